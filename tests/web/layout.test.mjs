// The page's layout arithmetic (web/layout.js) on its own, in Node: windows of phones,
// tablets and desktops, upright and turned, round notches, with and without the touch
// controls. What each must keep: a picture of whole device pixels, as large as the room
// allows, inside the safe area; buttons a finger can hit, clear of the picture, of the
// sound line and of each other, the moves for the left thumb. The page's own tests
// (touch.test.mjs) look at the same in Chromium.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { arrange, lineHeight } from '../../web/layout.js';

const picture = { width: 200, height: 400 }; // the game's screen
const noInsets = { top: 0, right: 0, bottom: 0, left: 0 };
const notchUpright = { top: 47, right: 0, bottom: 34, left: 0 };
const notchOnItsSide = { top: 0, right: 47, bottom: 21, left: 47 };
const finger = 48; // a button's side, at least
const largestButton = 96;
const epsilon = 1e-6;

const overlap = (a, b) =>
  a.left < b.left + b.width - epsilon &&
  b.left < a.left + a.width - epsilon &&
  a.top < b.top + b.height - epsilon &&
  b.top < a.top + a.height - epsilon;
const inside = (box, room) =>
  box.left >= room.left - epsilon &&
  box.top >= room.top - epsilon &&
  box.left + box.width <= room.left + room.width + epsilon &&
  box.top + box.height <= room.top + room.height + epsilon;
const onDevicePixels = (v, ratio) => Math.abs(v * ratio - Math.round(v * ratio)) < epsilon;

// factor: device pixels per game pixel; shape: where the controls go, null for none.
const cases = [
  { name: 'a small phone, upright', size: [320, 568], ratio: 2, factor: 2, shape: 'portrait' },
  // 333 CSS pixels wide, as the README says.
  { name: 'a phone, upright', size: [390, 844], ratio: 3, factor: 5, shape: 'portrait' },
  {
    name: 'a phone with a notch and a home bar',
    size: [390, 844],
    ratio: 3,
    insets: notchUpright,
    factor: 5,
    shape: 'portrait',
  },
  { name: 'a large phone, upright', size: [430, 932], ratio: 3, factor: 6, shape: 'portrait' },
  { name: 'a phone on its side', size: [844, 390], ratio: 3, factor: 2, shape: 'landscape' },
  {
    name: 'a phone on its side, notch to the left',
    size: [844, 390],
    ratio: 3,
    insets: notchOnItsSide,
    factor: 2,
    shape: 'landscape',
  },
  { name: 'a tablet, upright', size: [768, 1024], ratio: 2, factor: 4, shape: 'portrait' },
  { name: 'a tablet on its side', size: [1024, 768], ratio: 2, factor: 3, shape: 'landscape' },
  { name: 'a touch laptop', size: [1280, 800], ratio: 1, factor: 2, shape: 'landscape' },
  { name: 'a desktop browser', size: [800, 600], ratio: 1, factor: 1, shape: null },
  { name: 'a full HD desktop', size: [1920, 1080], ratio: 1, factor: 2, shape: null },
  { name: 'a desktop at 150 %', size: [1280, 720], ratio: 1.5, factor: 1.5, shape: null },
];

describe('arrange()', () => {
  for (const { name, size, ratio, insets = noInsets, factor, shape } of cases) {
    it(`lays out ${name}`, () => {
      const [width, height] = size;
      const plan = arrange({ width, height, ratio, insets }, picture, shape !== null);
      const safe = {
        left: insets.left,
        top: insets.top,
        width: width - insets.left - insets.right,
        height: height - insets.top - insets.bottom,
      };
      const shown = plan.picture;
      const shownFactor = (shown.width / picture.width) * ratio;
      assert.ok(Math.abs(shownFactor - factor) < epsilon, `${shownFactor} device pixels a pixel`);
      assert.ok(shown.whole, 'not a whole factor');
      assert.ok(Math.abs(shown.height / shown.width - 2) < epsilon, 'the picture stretched');
      assert.ok(inside(shown, safe), `the picture outside the safe area: ${JSON.stringify(shown)}`);
      for (const edge of [shown.left, shown.top]) {
        assert.ok(onDevicePixels(edge, ratio), `an edge between device pixels: ${edge}`);
      }
      assert.ok(
        Math.abs(shown.left + shown.width / 2 - (safe.left + safe.width / 2)) < 1,
        'not centred',
      );
      assert.ok(inside(plan.line, safe), `the sound line outside: ${JSON.stringify(plan.line)}`);
      assert.equal(plan.line.height, lineHeight);

      if (shape === null) {
        assert.equal(plan.controls, null);
        assert.ok(!overlap(plan.line, shown), 'the sound line over a picture with room under it');
        return;
      }
      assert.equal(plan.controls.shape, shape);
      const { buttons } = plan.controls;
      assert.deepEqual(Object.keys(buttons).sort(), ['action', 'down', 'left', 'right', 'space']);
      for (const [key, box] of Object.entries(buttons)) {
        assert.ok(inside(box, safe), `${key} outside the safe area: ${JSON.stringify(box)}`);
        assert.ok(
          Math.min(box.width, box.height) >= finger,
          `${key}: ${box.width} x ${box.height}`,
        );
        if (key !== 'action') {
          assert.equal(box.width, box.height, `${key} is not square`);
          assert.ok(box.width <= largestButton, `${key} is ${box.width} wide`);
        }
        assert.ok(!overlap(box, shown), `${key} covers the picture`);
        assert.ok(!overlap(box, plan.line), `${key} covers the sound line`);
        for (const [other, otherBox] of Object.entries(buttons)) {
          if (other !== key) assert.ok(!overlap(box, otherBox), `${key} on ${other}`);
        }
      }
      // The moves for the left thumb, Down and Turn for the right.
      assert.ok(buttons.left.left + buttons.left.width <= buttons.right.left + epsilon);
      assert.ok(buttons.right.left + buttons.right.width <= buttons.down.left + epsilon);
      assert.ok(buttons.down.left + buttons.down.width <= buttons.space.left + epsilon);
      if (shape === 'portrait') {
        for (const [key, box] of Object.entries(buttons)) {
          assert.ok(box.top >= shown.top + shown.height - epsilon, `${key} not under the picture`);
        }
      } else {
        for (const key of ['left', 'right']) {
          assert.ok(buttons[key].left + buttons[key].width <= shown.left + epsilon, `${key}`);
        }
        for (const key of ['down', 'space', 'action']) {
          assert.ok(buttons[key].left >= shown.left + shown.width - epsilon, `${key}`);
        }
      }
    });
  }

  it('places the desktop picture as before there were touch controls', () => {
    const plan = arrange({ width: 800, height: 600, ratio: 1, insets: noInsets }, picture, false);
    assert.deepEqual(plan.picture, { left: 300, top: 100, width: 200, height: 400, whole: true });
  });

  it('scales the picture down, unsharp, in a window smaller than the game', () => {
    const plan = arrange({ width: 150, height: 300, ratio: 1, insets: noInsets }, picture, false);
    assert.equal(plan.picture.whole, false);
    assert.deepEqual([plan.picture.width, plan.picture.height], [150, 300]);
    // No room under it: the sound line goes over the picture's foot, still on screen.
    assert.equal(plan.line.top + plan.line.height, 300);
  });

  it('takes the larger picture over the window shape, and the shape on a tie', () => {
    const shapeOf = (width, height) =>
      arrange({ width, height, ratio: 1, insets: noInsets }, picture, true);
    // Upright, but the buttons either side leave room for twice the picture.
    const tall = shapeOf(800, 820);
    assert.deepEqual([tall.controls.shape, tall.picture.width / picture.width], ['landscape', 2]);
    // Square or nearly: both ways give one CSS pixel a pixel, so the window's shape wins.
    assert.equal(shapeOf(700, 700).controls.shape, 'portrait');
    assert.equal(shapeOf(700, 699).controls.shape, 'landscape');
  });
});
