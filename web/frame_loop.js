// The game's frames: one game frame per animation frame, its picture shown as it changes.
import { facts, screenOf } from './names.js';

// Runs `game` one frame per animation frame, each with one snapshot of the keys held on
// every input (`inputs`, merged into one key word), its picture shown on `screen`, until
// `stopped()`. Tells `onScreen` the name of each screen the game comes to, `onError` of a
// frame that throws (the last), and calls `onFirstFrame` once the first frame has been
// painted; the first frame's picture shows in `canvas` from then on.
export function run({ game, inputs, screen, canvas, stopped, onScreen, onError, onFirstFrame }) {
  let rgba = null;
  let first = true;
  let shown = null;
  const frame = (milliseconds) => {
    if (stopped()) return;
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
      onError(error);
      return;
    }
    if (first) {
      first = false;
      canvas.hidden = false;
      performance.mark('kolvex-first-frame');
      setTimeout(onFirstFrame); // a task after this frame's painting
    }
    requestAnimationFrame(frame);
  };
  // The first frame at once, on the time now; then at every animation frame.
  frame(performance.now());
}
