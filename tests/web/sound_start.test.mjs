// When the page opens its audio device: at the first key, inside its handling, or, where
// no one asks for sound, not before the page's first seconds are over, so that the
// device's opening stays out of the page's start. Seen in the page's own record of each
// audio context it makes. In every engine (engines.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startSeconds } from '../../web/idle.js';
import { engines } from './engines.mjs';
import { GamePage, Site } from './page.mjs';

// Runs in the page before its own scripts: keeps each audio context's making, the time and
// whether it came in the task of a key, click or tap (the page's handlers included), and
// the time of the first of those.
function watchAudioContexts() {
  window.kolvexTestMadeContexts = [];
  window.kolvexTestFirstGesture = null;
  let inGesture = false;
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'touchend']) {
    const heard = () => {
      window.kolvexTestFirstGesture ??= performance.now();
      inGesture = true;
      setTimeout(() => (inGesture = false));
    };
    window.addEventListener(type, heard, { capture: true });
  }
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      window.kolvexTestMadeContexts.push({ at: performance.now(), inGesture });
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
    // A key that came only once the first seconds were over may find it made.
    check: ({ made: [context], gesture }) =>
      assert.ok(
        context.inGesture || gesture >= startEnd,
        `made ${Math.round(context.at - gesture)} ms from the key, not in its handling`,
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
