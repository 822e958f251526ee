// The game's sounds: a player for each, and their files read, checked and handed to their
// players in the order the title needs them.
import { text } from './facts.js';
import { Fatal } from './fatal.js';
import { readFile, readHead } from './files.js';
import { facts } from './names.js';
import { BufferPlayer, MediaPlayer, decodeSound } from './sound.js';

// A file cut short fails as on the desktop, before it could go quiet in a game. Only its
// head is read: the check needs its length and first frames.
async function checkMp3(game, path, file) {
  let head = 0;
  for (let need = Math.min(file.size, facts.mp3HeadBytes); need > head;) {
    head = need;
    const bytes = new Uint8Array(await readHead(path, file, head));
    // The buffer may grow the memory, which replaces game.memory.buffer: ask for it first.
    const at = game.buffer(head);
    new Uint8Array(game.memory.buffer, at, head).set(bytes);
    need = game.checkMp3(file.size);
    if (need < 0) throw new Fatal(`${facts.failures.decode}: ${text(game, game.message())}`);
  }
}

// Whether the sound is a short effect, decoded whole so that it restarts at once, rather
// than music, streamed.
const isEffect = (sound) => sound.kind === 'effect';

// Whether the sound is wanted as the title shows, as the game's list of sounds says (the
// others load once these are in).
const wantedAtOnce = (sound) => sound.when === 'start';

// A player for each of the game's sounds, in the game's order of them; music wanted only
// later (the game-over music) fed to its element in pieces, well before it plays.
export function makePlayers(output) {
  return facts.sounds.map((sound) =>
    output.add(
      isEffect(sound)
        ? new BufferPlayer(output)
        : new MediaPlayer(output, sound.path, { inPieces: !wantedAtOnce(sound) }),
    ),
  );
}

// Reads, checks and hands each sound to its player as it comes in and the audio output
// (`audio`, a promise) is open: those wanted at start at once, the late ones once they are
// in, so that the title and its theme never wait on the largest file. A late track fed in
// pieces takes them in from then, in the title's quiet moments rather than a game's, the
// output open or not. A game can be played before any is in. `onFailure` hears of a music
// file that fails later.
export async function loadSounds(game, output, players, audio, onFailure) {
  const read = async (sound) => {
    // By the address the build gave it, with its digest, so that a host may keep it long.
    const file = await readFile(sound.path, sound.address);
    await checkMp3(game, sound.path, file);
    return file;
  };
  const attach = async (sound, i, file) => {
    if (isEffect(sound)) {
      await audio;
      const bytes = await readHead(sound.path, file, file.size);
      return players[i].attach(await decodeSound(output, sound.path, bytes));
    }
    // An element that reads its file itself takes in its first bytes on this thread at once:
    // it waits for the output.
    if (!players[i].fedInPieces()) await audio;
    return players[i].attach(file, onFailure, audio);
  };
  // Each one's failure is heard by the last wait below, however early it comes.
  const attaching = (...args) => {
    const attached = attach(...args);
    attached.catch(() => {});
    return attached;
  };
  const sounds = facts.sounds.map((sound, i) => ({ sound, i }));
  const atOnce = sounds.filter(({ sound }) => wantedAtOnce(sound));
  const files = await Promise.all(atOnce.map(({ sound }) => read(sound)));
  const attached = atOnce.map(({ sound, i }, k) => attaching(sound, i, files[k]));
  for (const { sound, i } of sounds.filter(({ sound }) => !wantedAtOnce(sound))) {
    attached.push(attaching(sound, i, await read(sound)));
  }
  await Promise.all(attached);
}
