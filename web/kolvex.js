// Kolvex in the page: loads the game's WebAssembly and its three sounds, then runs one
// game frame per animation frame. Everything here runs on the page's main thread; the
// browser mixes and plays the sound on its own audio thread.
import { text } from './facts.js';
import { Fatal, fatalLine } from './fatal.js';
import { Gamepads } from './gamepad.js';
import { Keyboard } from './keyboard.js';
import { arrange } from './layout.js';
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
  const line = fatalLine(message);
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
  const where = `Failed to read embedded file: open ${path}`;
  let response;
  try {
    response = await fetch(address);
  } catch (error) {
    throw new Fatal(`${where}: ${error.message}`);
  }
  if (response.status === 404) throw new Fatal(`${where}: file does not exist`);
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
    throw new Fatal(`Failed to read embedded file: read ${path}: ${error.message}`);
  }
}

// The first `count` bytes of the Blob `file`, read from `path`.
async function readHead(path, file, count) {
  try {
    return await file.slice(0, count).arrayBuffer();
  } catch (error) {
    throw new Fatal(`Failed to read embedded file: read ${path}: ${error.message}`);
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
  for (let need = Math.min(file.size, 4096); need > head;) {
    head = need;
    const bytes = new Uint8Array(await readHead(path, file, head));
    // The buffer may grow the memory, which replaces game.memory.buffer: ask for it first.
    const at = game.buffer(head);
    new Uint8Array(game.memory.buffer, at, head).set(bytes);
    need = game.checkMp3(file.size);
    if (need < 0) throw new Fatal(`Failed to decode MP3: ${text(game, game.message())}`);
  }
}

// Reads, checks and hands each sound to its player as it comes in and the audio output
// (`audio`, a promise) is open: the lock's sound and the title's theme at once, the
// game-over music once they are in, so that the title and its theme never wait on the
// largest file. A game can be played before any is in.
async function loadSounds(game, soundPaths, players, audio) {
  const read = async (i) => {
    // By the address the build gave it, with its digest, so that a host may keep it long.
    // eslint-disable-next-line no-undef
    const file = await readFile(soundPaths[i], KOLVEX_SOUND_ADDRESSES[i]);
    await checkMp3(game, soundPaths[i], file);
    return file;
  };
  const readForOutput = (i) => Promise.all([read(i), audio]).then(([file]) => file);
  const music = (i) => readForOutput(i).then((file) => players[i].attach(file, fail));
  const lock = readForOutput(0)
    .then((file) => readHead(soundPaths[0], file, file.size))
    .then((bytes) => decodeSound(output, soundPaths[0], bytes))
    .then((buffer) => players[0].attach(buffer));
  await Promise.all([lock, music(1)]);
  await music(2);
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
// input (`inputs`, merged into one key word). Tells `onScreen` the name of each screen the
// game comes to. Calls firstFrameUp once the first frame has been painted.
function run(game, { width, height }, inputs, screen, onScreen, firstFrameUp) {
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
        rgba = new Uint8ClampedArray(game.memory.buffer, game.pixels(), width * height * 4);
      }
      // A picture that did not change stays as it is: on a phone, each copy to the device's
      // pixels costs much of a frame.
      if (first || moved || game.changed()) screen.present(rgba);
      if ((ticks > 0 || first) && game.screen() !== shown) {
        shown = game.screen();
        onScreen(text(game, game.screenName()));
      }
    } catch (error) {
      fail(error);
      return;
    }
    if (first) {
      first = false;
      page.canvas.hidden = false;
      performance.mark('kolvex-first-frame');
      setTimeout(firstFrameUp); // a task after this frame's painting
    }
    requestAnimationFrame(frame);
  };
  // The first frame at once, on the time now; then at every animation frame.
  frame(performance.now());
}

// Resolves when the page next has nothing to do (soon, where the browser cannot tell): the
// sounds' requests and the audio device wait until the title is on the screen.
function idle() {
  return new Promise((resolve) =>
    window.requestIdleCallback
      ? requestIdleCallback(resolve, { timeout: 1000 })
      : setTimeout(resolve, 50),
  );
}

async function main() {
  output = new SoundOutput();
  let game = null;
  let players = [];
  const imports = {
    kolvex: {
      soundIsPlaying: (id) => (players[id].isPlaying() ? 1 : 0),
      soundRewind: (id) => players[id].rewind(),
      soundPlay: (id) => players[id].play(),
      soundPause: (id) => players[id].pause(),
    },
    wasi_snapshot_preview1: wasiImports(() => game.memory),
  };

  // What the game tells of itself (facts.js), read from its module as the page was built.
  // eslint-disable-next-line no-undef
  const known = { ...KOLVEX_FACTS, keyBits: new Map(KOLVEX_FACTS.keyBits) };
  // The title screen shows as soon as the game is in. The sounds follow within moments,
  // not competing with it, and the players wait for them. A sound that fails stops the
  // page all the same.
  const gameLoaded = loadGame(imports).then((exports) => {
    game = exports;
    const [, theme, gameOver] = known.soundPaths;
    players = [
      new BufferPlayer(output),
      new MediaPlayer(output, theme),
      new MediaPlayer(output, gameOver),
    ].map((player) => output.add(player));
  });
  let firstFrameUp;
  const firstFrame = new Promise((resolve) => (firstFrameUp = resolve));
  let controls = null;
  let screenName = 'title';
  // The requests first, then, at the next idle moment, the audio device, whose opening is
  // the longest single piece of the page's start after its first frame.
  Promise.all([gameLoaded, firstFrame])
    .then(idle)
    .then(() => {
      const audio = idle().then(() => {
        output.open();
        output.context.addEventListener('statechange', () => showSoundLine(controls));
      });
      return loadSounds(game, known.soundPaths, players, audio);
    })
    // With all of its files in, the page can be kept for offline play.
    .then(() => keepOffline(() => screenName === 'title'))
    .catch(fail);
  await gameLoaded;
  if (stopped) return;

  const keyboard = new Keyboard(window, known.keyBits);
  const gamepads = new Gamepads(game);
  firstFrame.then(() => gamepads.listen());
  const screen = new Screen(page.canvas, known.width, known.height);
  let layout = () => {};
  controls = new TouchControls(page.controls, known.keyBits, () => layout());
  layout = watchLayout(screen, controls, known);
  // Browsers start sound only from a key, a click or a tap (which counts as it ends).
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'touchend']) {
    window.addEventListener(type, () => output.start());
  }
  // No menu on a long press while the game runs (the fatal line can still be copied); no
  // pinch zoom in Safari, which ignores the viewport's word.
  for (const type of ['contextmenu', 'gesturestart']) {
    window.addEventListener(type, (event) => stopped || event.preventDefault());
  }
  const wakeLock = new WakeLock();
  const onScreen = (name) => {
    screenName = name;
    controls.follow(name);
    wakeLock.hold(name === 'playing');
  };
  // The module has no entropy of its own: the piece dealer's seed comes from here.
  const [seedHigh, seedLow] = crypto.getRandomValues(new Uint32Array(2));
  game.start(seedHigh, seedLow);
  run(game, known, [keyboard, controls, gamepads], screen, onScreen, firstFrameUp);
}

main().catch(fail);
