// When the page opens its audio device: at the first key, or, where no one asks for sound,
// not before the page's first seconds are over, so that the device's opening stays out of
// the page's start. Seen in the page's own record of each audio context it makes. In
// every engine (engines.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startSeconds } from '../../web/idle.js';
import { engines } from './engines.mjs';
import { GamePage, Site } from './page.mjs';

// Runs in the page before its own scripts: keeps the time each audio context is made and
// that of the first key, click or tap.
function watchAudioContexts() {
  window.kolvexTestMadeContexts = [];
  window.kolvexTestFirstGesture = null;
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'touchend']) {
    const heard = () => (window.kolvexTestFirstGesture ??= performance.now());
    window.addEventListener(type, heard, { capture: true });
  }
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.kolvexTestMadeContexts.push({ at: performance.now() });
    }
  };
}

// The page's record once it has made its audio context: each context made and the first
// gesture's time, in milliseconds from the visit's start.
async function contextMade(game) {
  await game.until(() => window.kolvexTestMadeContexts.length > 0);
  return game.evaluate(() => ({
    made: window.kolvexTestMadeContexts,
    gesture: window.kolvexTestFirstGesture,
  }));
}

// The end of the page's first seconds, from the visit's start.
const startEnd = startSeconds * 1000;

// A timer and the clock read after it, coarsened to a millisecond, may differ by that much.
const clockGrain = 2;

const cases = [
  {
    name: 'not before its first seconds are over when no one asks for sound',
    act: async () => {},
    check: ({ made: [context] }) =>
      assert.ok(context.at >= startEnd - clockGrain, `made at ${Math.round(context.at)} ms`),
  },
  {
    name: 'at the first key',
    act: (game) => game.press('Space'),
    // Nothing but the key opens it before the first seconds are over; a key that came only
    // after them may find it made.
    check: ({ made: [context], gesture }) =>
      assert.ok(
        gesture >= startEnd || (context.at >= gesture && context.at < startEnd),
        `made at ${Math.round(context.at)} ms, the key at ${Math.round(gesture)} ms`,
      ),
  },
];

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

for (const engine of engines) {
  describe(`the audio device in ${engine}`, () => {
    for (const { name, act, check } of cases) {
      it(`opens ${name}`, async () => {
        const game = await GamePage.open(site.url(), { engine, scripts: [watchAudioContexts] });
        try {
          await game.started();
          await act(game);
          const record = await contextMade(game);
          assert.equal(record.made.length, 1, 'more than one audio context');
          check(record);
          await game.assertNoErrors();
        } finally {
          await game.close();
        }
      });
    }
  });
}
