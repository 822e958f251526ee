// Kolvex in the page: loads the game's WebAssembly, starts it, running one game frame per
// animation frame, then loads its sounds. Here the page's parts are made and wired to each
// other; each lives in its own module. Everything here runs on the page's main thread;
// the browser mixes and plays the sound on its own audio thread.
import { Fatal, fatalLine } from './fatal.js';
import { run } from './frame_loop.js';
import { Gamepads } from './gamepad.js';
import { afterStart, idle } from './idle.js';
import { Keyboard } from './keyboard.js';
import { facts, keyBits, knownScreen } from './names.js';
import { keepOffline } from './offline.js';
import { canvas, controlsRoot, showFailure, showSoundLine, watchLayout } from './page_view.js';
import { Screen } from './screen.js';
import { SoundOutput } from './sound.js';
import { loadSounds, makePlayers } from './sound_loading.js';
import { TouchControls } from './touch.js';
import { WakeLock } from './wake_lock.js';
import { wasiImports } from './wasi.js';

let stopped = false;
let output = null;

function fail(error) {
  if (stopped) return;
  stopped = true;
  output?.close();
  const message = error instanceof Fatal ? error.message : String(error?.message ?? error);
  const line = fatalLine(facts.fatalStamp, message);
  showFailure(line);
  console.error(line);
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

// The running game: its inputs, picture, layout and touch controls wired to the page, and
// its frames begun. Resolves, once the first frame is up, to what the sounds' loading
// needs of it: its touch controls and the screen it is on.
function startGame(game) {
  const keyboard = new Keyboard(window, keyBits);
  const gamepads = new Gamepads(game);
  const screen = new Screen(canvas, facts.width, facts.height);
  const controls = new TouchControls(controlsRoot, keyBits);
  controls.onToggle(watchLayout(screen, controls, facts, () => output.running()));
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
  const inputs = [keyboard, controls, gamepads];
  return new Promise((onFirstFrame) =>
    run({
      game,
      inputs,
      screen,
      canvas,
      stopped: () => stopped,
      onScreen,
      onError: fail,
      onFirstFrame,
    }),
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
  // The sounds' requests wait until the title is on the screen.
  await idle();
  // The audio device opens at the first key, click or tap, before which browsers play no
  // sound, or else once the page's first seconds are over: its opening can hold this
  // thread for half a second, the longest single piece of the page's start, and the
  // players it makes take in the first bytes of their music. A page no one touches still
  // checks its sounds and plays where the browser lets it.
  const audio = Promise.race([output.asked, afterStart()]).then(() => {
    output.open();
    output.context.addEventListener('statechange', () => showSoundLine(controls, output.running()));
  });
  await loadSounds(game, output, players, audio, fail);
  // With all of its files in, the page can be kept for offline play.
  keepOffline(onTitle);
}

main().catch(fail);
