// The page on touch screens, driven by real touches (several fingers at once): where the
// picture and the buttons go on a phone and a tablet, upright and turned, round a notch;
// buttons that act as held keys, finger by finger; a page that never scrolls, and zooms
// only at a pinch outside the game's well and buttons.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { leftColumn, topRow } from './board.mjs';
import { GamePage, Site, devices } from './page.mjs';
import { readScreen } from './screen_reader.mjs';
const controlKeys = ['left', 'right', 'down', 'space', 'action'];

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

const overlap = (a, b) =>
  a.left < b.left + b.width &&
  b.left < a.left + a.width &&
  a.top < b.top + b.height &&
  b.top < a.top + a.height;

// The scale at which the picture shows the title screen, each game pixel a block of
// that many device pixels, which is what the picture's box covers.
async function crispTitle(game, ratio) {
  const canvas = await game.canvas();
  const reading = readScreen(canvas);
  assert.deepEqual([reading.screen, reading.crisp], ['title', true], reading.problem);
  const box = await game.box('#screen');
  assert.deepEqual(
    // Boxes come in layout units of 1/64 CSS pixel.
    [Math.round(box.width * ratio), Math.round(box.height * ratio)],
    [canvas.width, canvas.height],
    'the picture in device pixels',
  );
  return reading.scale;
}

// The picture's box and every shown button's, by data-key.
async function layoutOf(game) {
  const picture = await game.box('#screen');
  const buttons = {};
  for (const key of controlKeys) buttons[key] = await game.box(`#controls [data-key="${key}"]`);
  return { picture, buttons };
}

describe('the layout', () => {
  const notch = { top: 47, right: 0, bottom: 34, left: 0 };
  const cases = [
    // A phone at 3 device pixels to the CSS pixel: 5 per game pixel, 333 CSS pixels wide.
    { name: 'a phone, upright', device: devices.phone, factor: 5, shape: 'portrait' },
    { name: 'a tablet on its side', device: devices.tablet, factor: 3, shape: 'landscape' },
    {
      name: 'a phone on its side',
      device: { ...devices.phone, viewport: { width: 844, height: 390 } },
      factor: 2,
      shape: 'landscape',
    },
    // The notch and the home bar take 81 CSS pixels of height: still 5 per game pixel,
    // the buttons in one row.
    {
      name: 'a phone with a notch',
      device: devices.phone,
      insets: notch,
      factor: 5,
      shape: 'portrait',
    },
    { name: 'a desktop browser', device: devices.desktop, factor: 1, shape: null },
  ];
  for (const { name, device, insets, factor, shape } of cases) {
    it(`places the picture and the buttons on ${name}`, async () => {
      const game = await GamePage.open(site.url(), { ...device, insets });
      try {
        await game.started();
        const { picture, buttons } = await layoutOf(game);
        assert.deepEqual(await crispTitle(game, device.deviceScaleFactor), factor);

        if (shape === null) {
          for (const key of controlKeys) assert.equal(buttons[key], null, `${key} shown`);
          // As before there were touch controls: the largest whole CSS factor, centred.
          assert.deepEqual(picture, { left: 300, top: 100, width: 200, height: 400 });
          return;
        }
        const view = device.viewport;
        const safe = insets ?? { top: 0, right: 0, bottom: 0, left: 0 };
        for (const [key, box] of Object.entries(buttons)) {
          assert.ok(box !== null, `${key} not shown`);
          assert.ok(
            Math.min(box.width, box.height) >= 48,
            `${key} is ${box.width} x ${box.height}`,
          );
          assert.ok(!overlap(box, picture), `${key} covers the picture`);
          assert.ok(
            box.left >= safe.left &&
              box.top >= safe.top &&
              box.left + box.width <= view.width - safe.right &&
              box.top + box.height <= view.height - safe.bottom,
            `${key} outside the safe area: ${JSON.stringify(box)}`,
          );
          for (const [other, otherBox] of Object.entries(buttons)) {
            if (other !== key) assert.ok(!overlap(box, otherBox), `${key} on ${other}`);
          }
        }
        assert.ok(picture.top >= safe.top, 'the picture under the notch');
        const right = picture.left + picture.width;
        if (shape === 'portrait') {
          for (const [key, box] of Object.entries(buttons)) {
            assert.ok(box.top >= picture.top + picture.height, `${key} not under the picture`);
          }
        } else {
          // Moves for the left hand, Down, Turn and the action for the right.
          for (const key of ['left', 'right']) {
            assert.ok(buttons[key].left + buttons[key].width <= picture.left, `${key} not left`);
          }
          for (const key of ['down', 'space', 'action']) {
            assert.ok(buttons[key].left >= right, `${key} not right of the picture`);
          }
        }
        // Moves on the left, Down and Turn on the right, in every shape.
        assert.ok(buttons.right.left + buttons.right.width <= buttons.down.left);
        assert.ok(Math.abs(picture.left + picture.width / 2 - view.width / 2) < 1, 'centred');
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });
  }

  it('follows the phone as it turns, at once', async () => {
    const game = await GamePage.open(site.url(), devices.phone);
    try {
      await game.started();
      await game.resize({ width: 844, height: 390 });
      await game.frames(1);
      let { picture, buttons } = await layoutOf(game);
      assert.equal(await crispTitle(game, 3), 2);
      assert.ok(buttons.right.left + buttons.right.width <= picture.left, 'moves not beside');
      await game.resize({ width: 390, height: 844 });
      await game.frames(1);
      ({ picture, buttons } = await layoutOf(game));
      assert.equal(await crispTitle(game, 3), 5);
      assert.ok(buttons.left.top >= picture.top + picture.height, 'moves not under the picture');
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });
});

describe('the touch controls', () => {
  let game;
  // What the picture shows, read at the game's own size (the canvas reduced in the page).
  const read = async () => readScreen(await game.canvas(5));
  const piece = async () => (await read()).cells;

  // A piece just spawned, well above the floor: Down holds until the next one comes.
  async function freshPiece() {
    await game.touchDown(1, ...(await game.buttonCentre('down')));
    let cells = await piece();
    for (let waited = 0; waited < 100 && !(cells.length === 4 && topRow(cells) <= 1); waited++) {
      await game.frames(1);
      cells = await piece();
    }
    await game.touchUp(1);
    assert.ok(cells.length === 4 && topRow(cells) <= 1, 'no new piece');
    await game.frames(1);
    return piece();
  }

  before(async () => {
    game = await GamePage.open(site.url(), devices.phone);
    await game.started();
    await game.stepFrames();
  });
  after(() => game?.close());

  it('are buttons named for what they do, the action for the screen it is on', async () => {
    assert.deepEqual(await game.buttonNames(), [
      'Move left',
      'Move right',
      'Drop',
      'Turn',
      'Start',
    ]);
    await game.tap('action');
    assert.equal((await read()).screen, 'playing', 'Start did not start play');
    // While a game is played the action button stands aside.
    assert.deepEqual(await game.buttonNames(), ['Move left', 'Move right', 'Drop', 'Turn']);
  });

  it('look pressed while held', async () => {
    const box = await game.box('#controls [data-key="left"]');
    const shot = () => game.shot(box);
    const before = await shot();
    await game.touchDown(1, box.left + box.width / 2, box.top + box.height / 2);
    await game.frames(2);
    const held = await shot();
    await game.touchUp(1);
    await game.frames(2);
    assert.ok(!held.equals(before), 'a held button looks as a free one');
    assert.ok((await shot()).equals(before), 'a button let go still looks held');
  });

  it('hold Down with one finger while another taps Left: the piece moves left and keeps dropping', async () => {
    const start = await freshPiece();
    await game.touchDown(1, ...(await game.buttonCentre('down')));
    await game.touchDown(2, ...(await game.buttonCentre('left')));
    await game.frames(2);
    await game.touchUp(2);
    const moved = await piece();
    await game.frames(3);
    const later = await piece();
    await game.touchUp(1);
    assert.equal(leftColumn(moved), leftColumn(start) - 1, 'Left did not move the piece');
    assert.ok(
      topRow(moved) >= topRow(start) + 3,
      `dropped ${topRow(moved) - topRow(start)} rows with Down held`,
    );
    assert.ok(topRow(later) >= topRow(moved) + 3, 'Down let go with the other finger');
  });

  // Each way a finger leaves Down; after it, the piece falls at the pace of gravity (a row
  // in 33 ticks), not a row a tick.
  const leavings = [
    {
      name: 'sliding off it onto the picture',
      leave: async () => {
        const box = await game.box('#screen');
        await game.touchMove(1, box.left + box.width / 2, box.top + box.height - 20);
      },
    },
    { name: 'a cancelled touch', leave: () => game.touchCancel() },
  ];
  for (const { name, leave } of leavings) {
    it(`let Down go on ${name}`, async () => {
      const start = await freshPiece();
      await game.touchDown(1, ...(await game.buttonCentre('down')));
      await game.frames(3);
      assert.ok(topRow(await piece()) >= topRow(start) + 3, 'Down did not act');
      await leave();
      const before = await piece();
      await game.frames(5);
      assert.ok(topRow(await piece()) - topRow(before) <= 1, 'the piece still drops a row a tick');
      await game.touchUp(1).catch(() => {});
      const pressed = await game.evaluate(() => document.querySelectorAll('.held').length);
      assert.equal(pressed, 0, 'a button still looks pressed');
    });
  }

  it('hide on a key, and show again at a touch', async () => {
    await game.press('ArrowLeft');
    assert.equal(await game.box('#controls [data-key="down"]'), null, 'still shown after a key');
    const box = await game.box('#screen');
    await game.touchDown(1, box.left + 10, box.top + 10);
    await game.touchUp(1);
    assert.notEqual(await game.box('#controls [data-key="down"]'), null, 'not shown at a touch');
  });

  it('log no errors on the console', () => game.assertNoErrors());
});

// [where two fingers pinch out, their starts from the page's boxes (CSS pixels), whether
// the page zooms]: outside the game a pinch zooms the page, as any page's; on the well or
// the buttons, never.
const pinches = [
  [
    'beside the picture',
    ({ picture }) => [
      [picture.left / 2, picture.top + picture.height / 2 - 40],
      [picture.left / 2, picture.top + picture.height / 2 + 40],
    ],
    true,
  ],
  [
    'on the well',
    ({ picture }) => [
      [picture.left + picture.width / 2 - 40, picture.top + picture.height / 2],
      [picture.left + picture.width / 2 + 40, picture.top + picture.height / 2],
    ],
    false,
  ],
  [
    'on the Left and Right buttons',
    ({ left, right }) => [
      [left.left + left.width / 2, left.top + left.height / 2],
      [right.left + right.width / 2, right.top + right.height / 2],
    ],
    false,
  ],
];

describe('the page under fingers', () => {
  for (const [where, startsOf, zooms] of pinches) {
    it(`${zooms ? 'zooms' : 'does not zoom'} at a pinch ${where}`, async () => {
      const game = await GamePage.open(site.url(), devices.phone);
      try {
        await game.started();
        const boxes = {
          picture: await game.box('#screen'),
          left: await game.box('#controls [data-key="left"]'),
          right: await game.box('#controls [data-key="right"]'),
        };
        const starts = startsOf(boxes);
        // Apart along the line between them, each finger 10 px a step for 10 steps.
        const [[x1, y1], [x2, y2]] = starts;
        const length = Math.hypot(x2 - x1, y2 - y1);
        const away = [(x1 - x2) / length, (y1 - y2) / length];
        await game.touchDown(1, x1, y1);
        await game.touchDown(2, x2, y2);
        for (let step = 1; step <= 10; step++) {
          await game.touchMove(1, x1 + away[0] * 10 * step, y1 + away[1] * 10 * step);
          await game.touchMove(2, x2 - away[0] * 10 * step, y2 - away[1] * 10 * step);
        }
        await game.touchUp(1);
        await game.touchUp(2);
        if (zooms) {
          await game.until(() => visualViewport.scale > 1.2);
        } else {
          await game.frames(20);
          assert.equal(await game.evaluate(() => visualViewport.scale), 1);
        }
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });
  }

  it('never scrolls or zooms, whatever is swiped, pinched or tapped twice', async () => {
    const game = await GamePage.open(site.url(), devices.phone);
    try {
      await game.started();
      const state = () =>
        game.evaluate(() => ({
          scroll: [scrollX, scrollY],
          zoom: visualViewport.scale,
          picture: document.getElementById('screen').getBoundingClientRect().toJSON(),
        }));
      const before = await state();
      const swipe = async (id, from, to) => {
        await game.touchDown(id, ...from);
        for (let step = 1; step <= 8; step++) {
          const at = from.map((v, i) => v + ((to[i] - v) * step) / 8);
          await game.touchMove(id, ...at);
        }
        await game.touchUp(id);
      };
      // Down the page from its top (pull-to-refresh), up, sideways, and from a button.
      await swipe(1, [195, 20], [195, 600]);
      await swipe(1, [195, 600], [195, 20]);
      await swipe(1, [20, 400], [370, 400]);
      await swipe(1, await game.buttonCentre('down'), [195, 100]);
      // A pinch out, two fingers moving apart.
      await game.touchDown(1, 150, 300);
      await game.touchDown(2, 240, 300);
      for (let step = 1; step <= 10; step++) {
        await game.touchMove(1, 150 - 10 * step, 300 - 10 * step);
        await game.touchMove(2, 240 + 10 * step, 300 + 10 * step);
      }
      await game.touchUp(1);
      await game.touchUp(2);
      // A double tap.
      for (let tap = 0; tap < 2; tap++) {
        await game.touchDown(1, 195, 300);
        await game.touchUp(1);
      }
      await game.frames(20);
      assert.deepEqual(await state(), before);
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });
});
