// The players' semantics, on both kinds (decoded whole, and streamed through a media
// element), over the 0.14 s collision sound: what the game is told and what is heard. In
// each engine that has a sound output here (engines.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { engines, lacking } from './engines.mjs';
import { GamePage, Site, facts, root, soundFor } from './page.mjs';

const audible = 0.01;

// Runs steps in the page: each is [operation or 'wait', argument]. Returns, for each step,
// the page time it ran at and isPlaying() right after it.
function perform({ kind, steps }) {
  const player = window.players[kind];
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  return (async () => {
    const seen = [];
    for (const [what, ms] of steps) {
      if (what === 'wait') await sleep(ms);
      else if (what === 'untilStopped') {
        for (const end = performance.now() + 3000; player.isPlaying() && performance.now() < end;) {
          await sleep(2);
        }
      } else player[what]();
      seen.push({ what, at: performance.now(), playing: player.isPlaying() });
    }
    return seen;
  })();
}

// The output between two page times, sampled: how many samples, how many audible. A
// loaded machine takes fewer samples, so checks ask all or none of them, not a count.
async function heard(game, from, to) {
  const levels = (await game.levels(from)).filter(([t]) => t <= to);
  return { samples: levels.length, audible: levels.filter(([, level]) => level > audible).length };
}
const silent = ({ audible }) => audible === 0;
const sounding = ({ samples, audible }) => audible === samples;

let site;
let url;
before(async () => {
  site = await Site.start();
  url = site.variant('players', (folder) => {
    const modules = ['sound.js', 'fatal.js', 'idle.js', 'page_events.js'].map((m) => `web/${m}`);
    for (const file of [...modules, 'tests/web/players.html']) {
      fs.copyFileSync(path.join(root, file), path.join(folder, path.basename(file)));
    }
    const known = { path: soundFor('place'), failures: facts.failures };
    fs.writeFileSync(path.join(folder, 'facts.json'), JSON.stringify(known));
  });
});
after(async () => site?.stop());

for (const engine of engines) {
  for (const kind of ['buffer', 'media']) {
    const skip =
      lacking(engine, 'soundOutput') || (kind === 'media' && lacking(engine, 'mediaTiming'));
    describe(`a ${kind} player in ${engine}`, { skip }, () => {
      let game;
      let length;
      before(async () => {
        game = await GamePage.open(`${url}players.html`, { engine });
        await game.until(() => window.ready === true);
        await game.press('KeyA');
        await game.until(() => window.players.buffer && window.kolvexTestLevels.length > 0);
        length = await game.evaluate(() => window.duration);
      });
      after(async () => game?.close());
      const run = (steps) => game.evaluate(perform, { kind, steps });

      it('is paused at the start, and plays its sound once to the end', async () => {
        const [first, played, end, again] = await run([
          ['wait', 200],
          ['play'],
          ['untilStopped'],
          ['play'],
        ]);
        assert.equal(first.playing, false);
        assert.equal(played.playing, true);
        assert.ok(end.at - played.at >= length - 20, `stopped after ${end.at - played.at} ms`);
        assert.equal(again.playing, false, 'play at the end starts it again');
        await game.wait(300);
        assert.ok(silent(await heard(game, first.at - 200, played.at)), 'sound before play');
        const playing = await heard(game, played.at + 30, end.at - 10);
        assert.ok(
          playing.audible > 0 && sounding(playing),
          `heard while playing: ${JSON.stringify(playing)}`,
        );
        assert.ok(silent(await heard(game, end.at + 50, end.at + 300)), 'sound after the end');
      });

      it('plays from the start after a rewind, and keeps its place through a pause', async () => {
        const [, start, , paused, , resumed, end] = await run([
          ['rewind'],
          ['play'],
          ['wait', 60],
          ['pause'],
          ['wait', 200],
          ['play'],
          ['untilStopped'],
        ]);
        assert.equal(start.playing, true);
        assert.equal(paused.playing, false);
        assert.equal(resumed.playing, true);
        const before = paused.at - start.at;
        const afterwards = end.at - resumed.at;
        assert.ok(
          afterwards < length - before / 2,
          `played ${afterwards} ms after resuming at ${before} ms`,
        );
        assert.ok(
          before + afterwards >= length - 30,
          `played ${before} + ${afterwards} ms of ${length}`,
        );
        await game.wait(300);
        assert.ok(silent(await heard(game, paused.at + 40, resumed.at)), 'sound while paused');
      });

      it('restarts at once on a rewind while playing', async () => {
        const [, start, , rewound, end] = await run([
          ['rewind'],
          ['play'],
          ['wait', 70],
          ['rewind'],
          ['untilStopped'],
        ]);
        assert.equal(rewound.playing, true);
        assert.ok(
          end.at - rewound.at >= length - 30,
          `played ${end.at - rewound.at} ms after the rewind`,
        );
        await game.wait(300);
        const through = await heard(game, start.at + 30, end.at - 10);
        assert.ok(
          through.audible > 0 && sounding(through),
          `a gap in the sound: ${JSON.stringify(through)}`,
        );
        await game.assertNoErrors();
      });

      if (kind === 'media') {
        // A load that fails (as WebKit's media path now and then fails one) is tried again
        // and goes on from where it was; failing again and again, it is fatal.
        const failLoad = (times) =>
          game.evaluate((count) => {
            const element = window.kolvexTestMedia.at(-1);
            for (let i = 0; i < count; i++) element.dispatchEvent(new Event('error'));
            return performance.now();
          }, times);

        it('goes on from where it was when its load fails while it plays', async () => {
          await run([['rewind'], ['play'], ['wait', 60]]);
          const at = await game.evaluate(() => window.kolvexTestMedia.at(-1).currentTime);
          await failLoad(1);
          await game.until(() => !window.kolvexTestMedia.at(-1).paused);
          const [resumed] = await run([['wait', 0]]);
          const from = await game.evaluate(() => window.kolvexTestMedia.at(-1).currentTime);
          assert.ok(from >= at, `went on at ${from} s after failing at ${at} s`);
          const [end] = await run([['untilStopped']]);
          assert.equal(end.playing, false, 'did not play to its end');
          await game.wait(300);
          const rest = await heard(game, resumed.at, end.at);
          assert.ok(rest.audible > 0, `silent after the failure: ${JSON.stringify(rest)}`);
          await game.assertNoErrors();
        });

        it('stops the page when its load fails again and again', async () => {
          await failLoad(4);
          await game.until(() => true);
          assert.deepEqual(await game.errors(), [
            `${facts.failures.decode}: ${soundFor('place')}: media error undefined`,
          ]);
        });
      }
    });
  }
}
