// The page asks for the sounds the game needs at start first, and for a late one only once
// those are in, so that the title and its theme never wait on the largest file; the game's
// facts say which sound is which. Seen in the page's own record of its requests.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { engines, lacking } from './engines.mjs';
import { GamePage, Site, facts } from './page.mjs';

const paths = (when) => facts.sounds.filter((sound) => sound.when === when).map(({ path }) => path);
const atStart = paths('start');
const late = paths('late');

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

// The page's requests for `wanted` (sound paths), as their start and end, once all are in.
function requestsFor(wanted) {
  const done = performance
    .getEntriesByType('resource')
    .map(({ name, startTime, responseEnd }) => ({
      path: wanted.find((each) => new URL(name).pathname.endsWith(`/${each}`)),
      start: startTime,
      end: responseEnd,
    }))
    .filter(({ path, end }) => path !== undefined && end > 0);
  return wanted.every((each) => done.some(({ path }) => path === each)) ? done : null;
}

for (const engine of engines) {
  describe(`the sounds' order in ${engine}`, { skip: lacking(engine, 'soundOutput') }, () => {
    it('asks for a late sound only once those needed at start are in', async () => {
      assert.ok(atStart.length > 0 && late.length > 0, 'the game has no late sound to order');
      const game = await GamePage.open(site.url(), { engine });
      try {
        await game.started();
        // The gesture that opens the sound output, which the sounds at start wait for.
        await game.press('Space');
        await game.until(requestsFor, [...atStart, ...late], 30000);
        const requests = await game.evaluate(requestsFor, [...atStart, ...late]);
        const lastIn = Math.max(
          ...requests.filter(({ path }) => atStart.includes(path)).map(({ end }) => end),
        );
        for (const { path, start } of requests.filter(({ path }) => late.includes(path))) {
          assert.ok(start >= lastIn, `${path} asked for at ${start} ms, before ${lastIn} ms`);
        }
      } finally {
        await game.close();
      }
    });
  });
}
