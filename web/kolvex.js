// Kolvex in the page: loads the game's WebAssembly, starts it, running one game frame per
// animation frame, then loads its sounds. Everything here runs on the page's main thread;
// the browser mixes and plays the sound on its own audio thread.
import { text } from './facts.js';
import { Fatal, fatalLine } from './fatal.js';
import { Gamepads } from './gamepad.js';
import { idle } from './idle.js';
import { Keyboard } from './keyboard.js';
import { arrange } from './layout.js';
import { facts, keyBits, knownScreen, knownSound, screenOf } from './names.js';
import { keepOffline } from './offline.js';
import { Screen } from './screen.js';
import { BufferPlayer, MediaPlayer, SoundOutput, decodeSound } from './sound.js';
import { TouchControls } from './touch.js';
import { WakeLock } from './wake_lock.js';
import { wasiImports } from './wasi.js';

const page = {
  name: document.getElementById('name'),
  canvas: document.getElementById('screen'),
  soundLine: document.getElementById('sound'),
  controls: document.getElementById('controls'),
  failure: document.getElementById('failure'),
};
let stopped = false;
let output = null;

function fail(error) {
  if (stopped) return;
  stopped = true;
  output?.close();
  const message = error instanceof Fatal ? error.message : String(error?.message ?? error);
  const line = fatalLine(facts.fatalStamp, message);
  page.name.remove();
  page.canvas.remove();
  page.soundLine.remove();
  page.controls.remove();
  page.failure.textContent = line;
  page.failure.hidden = false;
  console.error(line);
}

// The response for the file at `path`, relative to the page, asked for at `address`, or
// Fatal worded as the desktop's embedded file tree words it.
async function openFile(path, address) {
  const where = `${facts.failures.readFile}: open ${path}`;
  let response;
  try {
    response = await fetch(address);
  } catch (error) {
    throw new Fatal(`${where}: ${error.message}`);
  }
  if (response.status === 404) throw new Fatal(`${where}: ${facts.failures.missingFile}`);
  if (!response.ok) {
    throw new Fatal(`${where}: ${response.status} ${response.statusText}`.trimEnd());
  }
  return response;
}

// The whole file at `path`, asked for at `address`, as a Blob: its bytes stay with the
// browser, which takes them in off the page's thread.
async function readFile(path, address) {
  const response = await openFile(path, address);
  try {
    return await response.blob();
  } catch (error) {
    throw new Fatal(`${facts.failures.readFile}: read ${path}: ${error.message}`);
  }
}

// The first `count` bytes of the Blob `file`, read from `path`.
async function readHead(path, file, count) {
  try {
    return await file.slice(0, count).arrayBuffer();
  } catch (error) {
    throw new Fatal(`${facts.failures.readFile}: read ${path}: ${error.message}`);
  }
}

// The game, in the page itself and compiled by its first script, made ready here.
async function loadGame(imports) {
  let instance;
  try {
    instance = await WebAssembly.instantiate(await window.kolvexWasm, imports);
  } catch (error) {
    throw new Fatal(`Failed to load kolvex.wasm: ${error.message}`);
  }
  instance.exports._initialize();
  return instance.exports;
}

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

// A player for each of the game's sounds, in the game's order of them: an effect decoded
// whole, so that it restarts at once, music streamed.
function makePlayers(output) {
  return facts.sounds.map(({ kind, path }) =>
    output.add(kind === 'effect' ? new BufferPlayer(output) : new MediaPlayer(output, path)),
  );
}

// Reads, checks and hands each sound to its player as it comes in and the audio output
// (`audio`, a promise) is open: the effects and the title's theme at once, the other music
// once they are in, so that the title and its theme never wait on the largest file. A game
// can be played before any is in.
async function loadSounds(game, output, players, audio) {
  const read = async (sound, i) => {
    // By the address the build gave it, with its digest, so that a host may keep it long.
    // eslint-disable-next-line no-undef
    const file = await readFile(sound.path, KOLVEX_SOUND_ADDRESSES[i]);
    await checkMp3(game, sound.path, file);
    return file;
  };
  const load = (sound, i) =>
    Promise.all([read(sound, i), audio]).then(async ([file]) => {
      if (sound.kind === 'music') return players[i].attach(file, fail);
      const bytes = await readHead(sound.path, file, file.size);
      return players[i].attach(await decodeSound(output, sound.path, bytes));
    });
  const first = (sound) => sound.kind === 'effect' || sound.role === knownSound('start');
  const sounds = facts.sounds.map((sound, i) => ({ sound, i }));
  await Promise.all(
    sounds.filter(({ sound }) => first(sound)).map(({ sound, i }) => load(sound, i)),
  );
  for (const { sound, i } of sounds.filter(({ sound }) => !first(sound))) await load(sound, i);
}

// The window's room as the layout needs it: its CSS size, pixel ratio and safe area.
function view() {
  // The page never scrolls and has no scroll bars, so this is its room; unlike the root
  // element's client size, reading it does not make the browser lay out the page (nor do
  // the safe area's insets, custom properties of the root's style).
  const style = getComputedStyle(document.documentElement);
  const inset = (side) => parseFloat(style.getPropertyValue(`--safe-${side}`)) || 0;
  return {
    width: window.innerWidth,
    height: window.innerHeight,
    ratio: window.devicePixelRatio || 1,
    insets: {
      top: inset('top'),
      right: inset('right'),
      bottom: inset('bottom'),
      left: inset('left'),
    },
  };
}

// Lays out the picture, the sound line and the touch controls for the window, and keeps
// them so as it turns or changes size. Returns the function that lays them out again.
function watchLayout(screen, controls, picture) {
  const layout = () => {
    const plan = arrange(view(), picture, controls.shown());
    screen.place(plan.picture);
    const { left, top, width } = plan.line;
    Object.assign(page.soundLine.style, {
      left: `${left}px`,
      top: `${top}px`,
      width: `${width}px`,
    });
    if (plan.controls) controls.place(plan.controls.buttons);
    showSoundLine(controls);
  };
  window.addEventListener('resize', layout);
  // A move to a screen of another pixel ratio changes no CSS size: watch the ratio too.
  const watchRatio = () => {
    const query = matchMedia(`(resolution: ${devicePixelRatio}dppx)`);
    query.addEventListener('change', () => (layout(), watchRatio()), { once: true });
  };
  watchRatio();
  layout();
  return layout;
}

// The line under the picture, until the sound runs, says how to start it.
function showSoundLine(controls) {
  const line = page.soundLine;
  line.hidden = output.running();
  line.textContent = controls.shown() ? 'Tap for sound' : 'Click or press a key for sound';
}

// One game frame per animation frame, each with one snapshot of the keys held on every
// input (`inputs`, merged into one key word), its picture shown on `screen`. Tells
// `onScreen` the name of each screen the game comes to. Calls `onFirstFrame` once the
// first frame has been painted.
function run({ game, inputs, screen, onScreen, onFirstFrame }) {
  let rgba = null;
  let first = true;
  let shown = null;
  const frame = (milliseconds) => {
    if (stopped) return;
    try {
      const keyBits = inputs.reduce((bits, input) => bits | input.sample(), 0);
      const ticks = game.frame(milliseconds, keyBits);
      // Pixels in a memory the game has since grown are gone: they are shown anew.
      const moved = rgba === null || rgba.buffer !== game.memory.buffer;
      if (moved) {
        const size = facts.width * facts.height * 4;
        rgba = new Uint8ClampedArray(game.memory.buffer, game.pixels(), size);
      }
      // A picture that did not change stays as it is: on a phone, each copy to the device's
      // pixels costs much of a frame.
      if (first || moved || game.changed()) screen.present(rgba);
      if ((ticks > 0 || first) && game.screen() !== shown) {
        shown = game.screen();
        onScreen(screenOf(shown));
      }
    } catch (error) {
      fail(error);
      return;
    }
    if (first) {
      first = false;
      page.canvas.hidden = false;
      performance.mark('kolvex-first-frame');
      setTimeout(onFirstFrame); // a task after this frame's painting
    }
    requestAnimationFrame(frame);
  };
  // The first frame at once, on the time now; then at every animation frame.
  frame(performance.now());
}

// The running game: its inputs, picture, layout and touch controls wired to the page, and
// its frames begun. Resolves, once the first frame is up, to what the sounds' loading
// needs of it: its touch controls and the screen it is on.
function startGame(game) {
  const keyboard = new Keyboard(window, keyBits);
  const gamepads = new Gamepads(game);
  const screen = new Screen(page.canvas, facts.width, facts.height);
  const controls = new TouchControls(page.controls, keyBits);
  controls.onToggle(watchLayout(screen, controls, facts));
  // Browsers start sound only from a key, a click or a tap (which counts as it ends).
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'touchend']) {
    window.addEventListener(type, () => output.start());
  }
  // No menu on a long press while the game runs (the fatal line can still be copied).
  window.addEventListener('contextmenu', (event) => stopped || event.preventDefault());
  const wakeLock = new WakeLock();
  let screenName = knownScreen('title');
  const onScreen = (name) => {
    screenName = name;
    controls.follow(name);
    wakeLock.hold(name === knownScreen('playing'));
  };
  // The module has no entropy of its own: the piece dealer's seed comes from here.
  const [seedHigh, seedLow] = crypto.getRandomValues(new Uint32Array(2));
  game.start(seedHigh, seedLow);
  return new Promise((onFirstFrame) =>
    run({ game, inputs: [keyboard, controls, gamepads], screen, onScreen, onFirstFrame }),
  ).then(() => {
    gamepads.listen();
    return { controls, onTitle: () => screenName === knownScreen('title') };
  });
}

async function main() {
  output = new SoundOutput(facts.failures);
  const players = makePlayers(output);
  const game = await loadGame({
    kolvex: {
      soundIsPlaying: (id) => (players[id].isPlaying() ? 1 : 0),
      soundRewind: (id) => players[id].rewind(),
      soundPlay: (id) => players[id].play(),
      soundPause: (id) => players[id].pause(),
    },
    wasi_snapshot_preview1: wasiImports(() => game.memory),
  });
  if (stopped) return;
  // The title screen shows as soon as the game is in. The sounds follow within moments,
  // not competing with it, and the players wait for them. A sound that fails stops the
  // page all the same.
  const { controls, onTitle } = await startGame(game);
  // The sounds' requests and the audio device wait until the title is on the screen.
  await idle();
  // The requests first, then, at the next idle moment, the audio device, whose opening is
  // the longest single piece of the page's start after its first frame.
  const audio = idle().then(() => {
    output.open();
    output.context.addEventListener('statechange', () => showSoundLine(controls));
  });
  await loadSounds(game, output, players, audio);
  // With all of its files in, the page can be kept for offline play.
  keepOffline(onTitle);
}

main().catch(fail);
