// Where the picture, the sound line and the touch controls go in the window. In CSS
// pixels, within the safe area (clear of notches and rounded corners).
//
// Without touch controls the picture is as on the desktop: the largest whole factor of CSS
// pixels that fits, or scaled down to fit. With them, the controls go under the picture in
// a portrait window and either side of it in a landscape one, and the picture takes the
// largest whole number of device pixels per game pixel that fits the room they leave, so
// that it stays crisp at any pixel ratio (a phone at 3 gets 5, not 3). The buttons are the
// table's (buttons.js): each side's in a row from its edge, the action button between or
// over them.
import { actionButton, sideButtons } from './buttons.js';

const margin = 12; // from the safe area's edges
const gap = 10; // between two buttons
const finger = 48; // a button's side at least: a fingertip's width
const smallest = 56; // a button's side as planned when the picture is sized; less may be left
const largest = 96;
const actionHeight = 48; // the Start / New game button
const actionWidth = 136;
export const lineHeight = 20; // the sound line's

const onSide = (side) => sideButtons.filter((button) => button.side === side);
const count = sideButtons.length;
// The most buttons on one side.
const most = Math.max(onSide('left').length, onSide('right').length);

// Portrait: the sound line, the action button, then a row of buttons for either thumb;
// or, where that leaves room for a larger picture (under a notch and over a home bar),
// one row with the action button in its middle and the sound line over the picture's foot.
const bandHeight = lineHeight + actionHeight + gap + smallest + margin;
const rowHeight = smallest + margin;
const inlineAction = 96; // the action button's width at least, in the row
const rowWidth = 2 * margin + count * finger + count * gap + inlineAction;
// Landscape: each side's buttons side by side.
const sideWidth = most * smallest + (most - 1) * gap + 2 * margin;

const clamp = (v, low, high) => Math.min(Math.max(v, low), high);
const box = (left, top, width, height) => ({ left, top, width, height });

// The side buttons' boxes, squares of `size` at `top`: the left side's from `leftEdge`
// rightwards, the right side's ending at `rightEdge`, by data-key.
function sideBoxes(leftEdge, rightEdge, top, size) {
  const boxes = {};
  for (const side of ['left', 'right']) {
    const buttons = onSide(side);
    buttons.forEach(({ key }, i) => {
      const left =
        side === 'left'
          ? leftEdge + i * (size + gap)
          : rightEdge - (buttons.length - i) * size - (buttons.length - i - 1) * gap;
      boxes[key] = box(left, top, size, size);
    });
  }
  return boxes;
}
// The width a side's buttons take, of `size`.
const sideSpan = (side, size) => onSide(side).length * (size + gap) - gap;

// The picture's size for a room: by whole device pixels (`ratio` to a CSS pixel), whole
// CSS pixels, or, where even one does not fit, a fraction. `factor` is in device pixels.
function fit(picture, roomWidth, roomHeight, ratio, wholeDevicePixels) {
  const unit = wholeDevicePixels ? 1 / ratio : 1;
  const whole = Math.floor(
    Math.min(roomWidth / unit / picture.width, roomHeight / unit / picture.height),
  );
  const cssFactor =
    whole >= 1
      ? whole * unit
      : Math.max(0, Math.min(roomWidth / picture.width, roomHeight / picture.height));
  return {
    width: picture.width * cssFactor,
    height: picture.height * cssFactor,
    factor: cssFactor * ratio,
    whole: whole >= 1,
  };
}

// On whole device pixels, so that no edge falls between two and blurs.
const snapper = (ratio) => (v) => Math.round(v * ratio) / ratio;

// The plan for a window: `view` holds its CSS size, pixel ratio and safe-area insets;
// `picture` the game's screen size; `touch` whether the touch controls show.
export function arrange(view, picture, touch) {
  const { insets, ratio } = view;
  const safe = box(
    insets.left,
    insets.top,
    Math.max(0, view.width - insets.left - insets.right),
    Math.max(0, view.height - insets.top - insets.bottom),
  );
  if (!touch) return desktop(safe, picture, ratio);
  const banded = fit(picture, safe.width, safe.height - bandHeight, ratio, true);
  const rowed = fit(picture, safe.width, safe.height - rowHeight, ratio, true);
  const inline = rowed.factor > banded.factor && safe.width >= rowWidth;
  const portrait = inline ? rowed : banded;
  const landscape = fit(picture, safe.width - 2 * sideWidth, safe.height, ratio, true);
  // The larger picture; on a tie, the window's own shape.
  const tall =
    portrait.factor === landscape.factor
      ? safe.height >= safe.width
      : portrait.factor > landscape.factor;
  return tall
    ? below(safe, portrait, snapper(ratio), inline)
    : beside(safe, landscape, snapper(ratio));
}

function desktop(safe, picture, ratio) {
  const size = fit(picture, safe.width, safe.height, ratio, false);
  const snap = snapper(ratio);
  const left = snap(safe.left + (safe.width - size.width) / 2);
  const top = snap(safe.top + (safe.height - size.height) / 2);
  // In the middle of the room under the picture, or over its foot where there is none.
  const room = safe.top + safe.height - top - size.height;
  const lineTop = safe.top + safe.height - lineHeight - Math.max(0, (room - lineHeight) / 2);
  return {
    picture: { ...box(left, top, size.width, size.height), whole: size.whole },
    line: box(safe.left, lineTop, safe.width, lineHeight),
    controls: null,
  };
}

// Portrait: the picture at the top, centred; under it the sound line, the action button,
// and the buttons at the foot, where the thumbs are: moves on the left, Down and Turn on
// the right (`inline`: the action button between them, the sound line over the picture).
function below(safe, size, snap, inline) {
  const left = snap(safe.left + (safe.width - size.width) / 2);
  const room = safe.height - size.height - (inline ? rowHeight : bandHeight);
  const top = snap(safe.top + Math.min(margin, Math.max(0, room)));
  const bottom = safe.top + safe.height - margin;
  const free = bottom - top - size.height;
  const lineBelow = !inline || free >= lineHeight + smallest;
  const lineTop = lineBelow ? top + size.height : top + size.height - lineHeight;
  const actionRoom = inline ? 0 : actionHeight + gap;
  const sideRoom = inline ? count * gap + inlineAction : (count - 1) * gap;
  const button = clamp(
    Math.min(
      free - (lineBelow ? lineHeight : 0) - actionRoom,
      (safe.width - 2 * margin - sideRoom) / count,
    ),
    finger,
    largest,
  );
  const rowTop = bottom - button;
  const actionTop = lineTop + lineHeight;
  const between = [
    safe.left + margin + sideSpan('left', button) + gap,
    safe.left + safe.width - margin - sideSpan('right', button) - gap,
  ];
  const actionSide = Math.min(actionWidth, between[1] - between[0]);
  return {
    picture: { ...box(left, top, size.width, size.height), whole: size.whole },
    line: box(safe.left, lineTop, safe.width, lineHeight),
    controls: {
      shape: 'portrait',
      buttons: {
        ...sideBoxes(safe.left + margin, safe.left + safe.width - margin, rowTop, button),
        [actionButton.key]: inline
          ? box(
              (between[0] + between[1] - actionSide) / 2,
              rowTop + (button - actionHeight) / 2,
              actionSide,
              actionHeight,
            )
          : box(
              safe.left + (safe.width - actionWidth) / 2,
              actionTop + Math.max(0, (rowTop - actionTop - actionHeight) / 2),
              actionWidth,
              actionHeight,
            ),
      },
    },
  };
}

// Landscape: the picture in the middle; the moves beside it on the left, Down and Turn on
// the right with the action button over them, a little below the middle of the height,
// where thumbs holding the sides rest.
function beside(safe, size, snap) {
  const left = snap(safe.left + (safe.width - size.width) / 2);
  const top = snap(safe.top + (safe.height - size.height) / 2);
  const side = (safe.width - size.width) / 2;
  const button = clamp(
    Math.min((side - 2 * margin - (most - 1) * gap) / most, safe.height / 4),
    finger,
    largest,
  );
  const rowTop = clamp(
    safe.top + safe.height * 0.6 - button / 2,
    safe.top + margin + actionHeight + 2 * gap,
    safe.top + safe.height - margin - button,
  );
  const leftEdge = safe.left + Math.max(margin, (side - sideSpan('left', button)) / 2);
  const rightEdge =
    safe.left + safe.width - Math.max(margin, (side - sideSpan('right', button)) / 2);
  const lineRoom = safe.top + safe.height - top - size.height;
  return {
    picture: { ...box(left, top, size.width, size.height), whole: size.whole },
    line: box(
      left,
      lineRoom >= lineHeight ? top + size.height : top + size.height - lineHeight,
      size.width,
      lineHeight,
    ),
    controls: {
      shape: 'landscape',
      buttons: {
        ...sideBoxes(leftEdge, rightEdge, rowTop, button),
        // Over the right side's buttons, in their middle.
        [actionButton.key]: box(
          rightEdge - sideSpan('right', button) / 2 - actionWidth / 2,
          rowTop - 2 * gap - actionHeight,
          actionWidth,
          actionHeight,
        ),
      },
    },
  };
}
