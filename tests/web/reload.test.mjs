// Every load of the page plays: ten first visits in a row, each to the title screen with
// all of its sounds in and the theme at the output after a key. WebKitGTK's media path
// failed the load of a music track about one time in three.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { engines } from './engines.mjs';
import { GamePage, Site } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

const loads = 10;
const audible = 0.01; // RMS of the output; the theme runs at about 0.07

for (const engine of engines.filter((name) => name === 'webkit')) {
  describe(`the page in ${engine}`, () => {
    let site;
    before(async () => (site = await Site.start()));
    after(async () => site?.stop());

    it(`loads with its sound ready ${loads} times out of ${loads}`, async () => {
      const game = await GamePage.open(site.url(), { engine });
      const outcomes = [];
      try {
        for (let load = 0; load < loads; load++) {
          if (load > 0) await game.visit();
          await game.started();
          // The page registers its worker once all of its sounds are in; the fatal line
          // comes in place of that.
          await game.until(
            async () =>
              !document.getElementById('failure').hidden ||
              (await navigator.serviceWorker.getRegistration()) !== undefined,
            undefined,
            30000,
          );
          const failure = await game.evaluate(() => {
            const line = document.getElementById('failure');
            return line.hidden ? null : line.textContent;
          });
          if (failure !== null) {
            outcomes.push(failure);
          } else {
            const { screen, problem } = readScreen(await game.canvas());
            await game.press('Space');
            const heard = await game
              .until((level) => window.kolvexTestLevels.at(-1)?.[1] > level, audible)
              .then(
                () => true,
                () => false,
              );
            outcomes.push(
              screen !== 'title' ? `${screen}: ${problem}` : heard ? 'ready' : 'no theme',
            );
          }
          // The next load a first visit again, its sounds read from the server.
          await game.evaluate(async () =>
            (await navigator.serviceWorker.getRegistration())?.unregister(),
          );
        }
      } finally {
        await game.close();
      }
      assert.deepEqual(outcomes, Array(loads).fill('ready'));
    });
  });
}
