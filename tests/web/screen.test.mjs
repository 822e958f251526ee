// The page's picture: the core's own pixels, scaled by a whole factor that fits the
// window (or down to fit), centred, crisp at any pixel ratio; and its keys.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { GamePage, Image, Site } from './page.mjs';
import { readBackground, readScreen } from './screen_reader.mjs';

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

describe('the title screen', () => {
  const cases = [
    {
      name: 'scale 1',
      viewport: { width: 800, height: 600 },
      ratio: 1,
      css: [300, 100, 200, 400],
      backing: 1,
    },
    {
      name: 'scale 2',
      viewport: { width: 1000, height: 900 },
      ratio: 1,
      css: [300, 50, 400, 800],
      backing: 2,
    },
    {
      name: 'pixel ratio 2',
      viewport: { width: 800, height: 600 },
      ratio: 2,
      css: [300, 100, 200, 400],
      backing: 2,
    },
    {
      name: 'scale 3, ratio 2',
      viewport: { width: 700, height: 1300 },
      ratio: 2,
      css: [50, 50, 600, 1200],
      backing: 6,
    },
  ];
  for (const { name, viewport, ratio, css, backing } of cases) {
    it(`shows the desktop's title pixels at ${name}`, async () => {
      const game = await GamePage.open(site.url(), { viewport, deviceScaleFactor: ratio });
      try {
        await game.started();
        assert.equal(await game.page.title(), 'Kolvex');
        const box = await game.evaluate(() => {
          const r = document.getElementById('screen').getBoundingClientRect();
          return [r.left, r.top, r.width, r.height];
        });
        assert.deepEqual(box, css, 'place and size in CSS pixels');

        // The picture at the device's pixels (the backing store, as the compositor enlarges
        // it): the title screen as the core draws it, every pixel a block of the factor.
        const canvas = await game.canvas();
        const reading = readScreen(canvas);
        assert.deepEqual(
          [reading.screen, reading.scale, reading.crisp],
          ['title', backing, true],
          reading.problem,
        );

        // What reaches the screen: the same blocks, on the background colour all round.
        // The sound line's rows, as they were before the shot and after it: the line goes
        // once the sound runs, which may be as it is taken.
        const soundLine = () =>
          game.evaluate(() => {
            const r = document.getElementById('sound').getBoundingClientRect();
            return [r.top * devicePixelRatio, r.bottom * devicePixelRatio];
          });
        const lines = [await soundLine()];
        const shot = await game.page.screenshot({ scale: 'device' });
        lines.push(await soundLine());
        const screen = await decodePng(game, shot);
        const [x0, y0] = [css[0] * ratio, css[1] * ratio];
        const inside = (x, y) =>
          x >= x0 && x < x0 + canvas.width && y >= y0 && y < y0 + canvas.height;
        const onLine = (y) => lines.some(([top, bottom]) => y >= top && y <= bottom);
        const background = readBackground();
        for (let y = 0; y < screen.height; y += 3) {
          if (onLine(y)) continue; // the sound line
          for (let x = 0; x < screen.width; x += 3) {
            const want = inside(x, y) ? canvas.at(x - x0, y - y0) : background;
            assert.deepEqual(screen.at(x, y), want, `screen pixel (${x}, ${y})`);
          }
        }
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });
  }

  it('comes with the page alone: its scripts inline and classic, nothing fetched before it', async () => {
    const game = await GamePage.open(site.url());
    try {
      await game.started();
      const load = await game.evaluate(() => {
        const first = performance.getEntriesByName('kolvex-first-frame')[0].startTime;
        return {
          // A module script, even inline, waits for the whole page.
          scripts: [...document.scripts].map((s) => ({ src: s.src, type: s.type })),
          before: performance
            .getEntriesByType('resource')
            .filter((entry) => entry.startTime < first)
            .map((entry) => entry.name),
        };
      });
      assert.deepEqual(load.scripts, [
        { src: '', type: '' },
        { src: '', type: '' },
      ]);
      assert.deepEqual(load.before, [], 'requests before the first frame');
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });

  it('scales down to fit a window smaller than 200 x 400, and follows a resize', async () => {
    const game = await GamePage.open(site.url(), { viewport: { width: 300, height: 300 } });
    try {
      await game.started();
      const box = () =>
        game.evaluate(() => {
          const r = document.getElementById('screen').getBoundingClientRect();
          return [r.left, r.top, r.width, r.height];
        });
      assert.deepEqual(await box(), [75, 0, 150, 300]);
      await game.page.setViewportSize({ width: 1000, height: 900 });
      await game.frames(2);
      assert.deepEqual(await box(), [300, 50, 400, 800]);
      const reading = readScreen(await game.canvas());
      assert.deepEqual(
        [reading.screen, reading.scale, reading.crisp],
        ['title', 2, true],
        reading.problem,
      );
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });
});

// The browser decodes the screenshot: a PNG, read back through a canvas.
async function decodePng(game, png) {
  const { width, height, data } = await game.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(
      await (await fetch(`data:image/png;base64,${base64}`)).blob(),
      {
        colorSpaceConversion: 'none',
      },
    );
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const bytes = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 4) {
      text += String.fromCharCode(bytes[i], bytes[i + 1], bytes[i + 2]);
    }
    return { width: bitmap.width, height: bitmap.height, data: btoa(text) };
  }, png.toString('base64'));
  return new Image(width, height, Buffer.from(data, 'base64'));
}

describe('the keys', () => {
  it('keep arrows and Space from scrolling the page, and count as released on a blur', async () => {
    const game = await GamePage.open(site.url());
    try {
      await game.started();
      // A tick a frame, so that the frames counted below are the game's ticks however
      // slowly a busy machine gives them.
      await game.stepFrames();
      await game.evaluate(() => {
        window.kolvexTestPrevented = {};
        window.addEventListener(
          'keydown',
          (e) => (window.kolvexTestPrevented[e.code] = e.defaultPrevented),
        );
      });
      for (const key of ['Space', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'ArrowUp']) {
        await game.press(key, 1);
      }
      assert.deepEqual(await game.evaluate(() => window.kolvexTestPrevented), {
        Space: true,
        ArrowLeft: true,
        ArrowRight: true,
        ArrowDown: true,
        ArrowUp: true,
      });

      // Down held as the page loses focus counts as released: the piece falls at the
      // pace of gravity (a row in 33 ticks), not a row a tick, though no key-up came.
      await game.press('Enter');
      await game.keyDown('ArrowDown');
      await game.frames(2);
      await game.evaluate(() => window.dispatchEvent(new Event('blur')));
      await game.frames(1);
      const top = async () =>
        Math.min(...readScreen(await game.canvas()).cells.map(([, row]) => row));
      // Few enough ticks that a piece dropping a row a tick meets no floor.
      const before = await top();
      await game.frames(5);
      assert.ok((await top()) - before <= 1, 'the piece still drops a row a tick');
      await game.keyUp('ArrowDown');
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });
});
