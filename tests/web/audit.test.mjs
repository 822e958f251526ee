// The page as assistive technology meets it: axe-core (pinned in the lockfile) finds no
// violation on any of the three screens, with the touch controls shown (a phone) and
// hidden (a desktop window), every rule in force. In Chromium.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, it } from 'node:test';

import { GamePage, Site, devices } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

// axe's violations on the page as it is now: each rule's id and the elements it found.
async function violations(game) {
  return game.evaluate(async (source) => {
    if (!window.axe) (0, eval)(source);
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.map(({ id, nodes }) => `${id}: ${nodes.map((n) => n.target).join(', ')}`);
  }, axeSource);
}

// With the touch controls shown and hidden: how each plays the game's three actions here.
const ways = [
  {
    name: 'touch controls shown',
    device: devices.phone,
    reduce: 5, // the picture's device pixels per game pixel
    start: (game) => game.tap('action'),
    holdDown: async (game) => game.touchDown(1, ...(await game.buttonCentre('down'))),
    letGo: (game) => game.touchUp(1),
  },
  {
    name: 'touch controls hidden',
    device: devices.desktop,
    reduce: 1,
    start: (game) => game.press('Enter'),
    holdDown: (game) => game.keyDown('ArrowDown'),
    letGo: (game) => game.keyUp('ArrowDown'),
  },
];

describe('the accessibility audit', () => {
  for (const way of ways) {
    it(`finds nothing on the title, playing and game-over screens, ${way.name}`, async () => {
      const game = await GamePage.open(site.url(), way.device);
      try {
        await game.started();
        const read = async () => readScreen(await game.canvas(way.reduce)).screen;
        const shown = await game.evaluate(() => !document.getElementById('controls').hidden);
        assert.equal(shown, way.device.touch, 'the touch controls');
        assert.equal(await read(), 'title');
        assert.deepEqual(await violations(game), [], 'on the title screen');

        await way.start(game);
        assert.equal(await read(), 'playing');
        assert.deepEqual(await violations(game), [], 'while playing');

        await way.holdDown(game);
        let screen = await read();
        for (let waited = 0; waited < 60 && screen !== 'game_over'; waited++) {
          await sleep(500);
          screen = await read();
        }
        await way.letGo(game);
        assert.equal(screen, 'game_over');
        assert.deepEqual(await violations(game), [], 'on the game-over screen');
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });
  }
});
