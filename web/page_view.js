// The page around the game: its elements, laid out for the window (layout.js) and kept so
// as it turns or changes size, the sound line under the picture, and the fatal line that
// takes the game's place.
import { arrange } from './layout.js';

const page = {
  name: document.getElementById('name'),
  canvas: document.getElementById('screen'),
  soundLine: document.getElementById('sound'),
  controls: document.getElementById('controls'),
  failure: document.getElementById('failure'),
};

export const canvas = page.canvas;
export const controlsRoot = page.controls;

// Puts the fatal line `line` in the game's place.
export function showFailure(line) {
  page.name.remove();
  page.canvas.remove();
  page.soundLine.remove();
  page.controls.remove();
  page.failure.textContent = line;
  page.failure.hidden = false;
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

// The line under the picture, until the sound runs (`running`), says how to start it.
export function showSoundLine(controls, running) {
  const line = page.soundLine;
  line.hidden = running;
  line.textContent = controls.shown() ? 'Tap for sound' : 'Click or press a key for sound';
}

// Lays out the picture, the sound line and the touch controls for the window, and keeps
// them so as it turns or changes size; `running` tells whether the sound runs. Returns
// the function that lays them out again.
export function watchLayout(screen, controls, picture, running) {
  const layout = () => {
    const plan = arrange(view(), picture, controls.shown());
    screen.place(plan.picture);
    const { left, top, width, height } = plan.line;
    Object.assign(page.soundLine.style, {
      left: `${left}px`,
      top: `${top}px`,
      width: `${width}px`,
      height: `${height}px`,
      lineHeight: `${height}px`,
    });
    if (plan.controls) controls.place(plan.controls.buttons);
    showSoundLine(controls, running());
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
