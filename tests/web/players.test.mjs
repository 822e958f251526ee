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

// In the page: where each kind of player's sound is, in milliseconds, as Web Audio and the
// media element tell it: the buffer player's from the source nodes it starts and stops,
// the media player's from its element. Positions rather than the page's clock, which a
// busy machine runs late against the sound.
function watchPositions() {
  let run = null; // the buffer source playing: its node, start offset and context time
  let stoppedAt = 0; // seconds into the sound where the last one stopped
  const into = ({ node, offset, at }) =>
    Math.min(offset + node.context.currentTime - at, node.buffer.duration);
  const { start, stop } = AudioBufferSourceNode.prototype;
  AudioBufferSourceNode.prototype.start = function (when = 0, offset = 0, ...rest) {
    run = { node: this, offset, at: this.context.currentTime };
    return start.call(this, when, offset, ...rest);
  };
  AudioBufferSourceNode.prototype.stop = function (...rest) {
    if (run?.node === this) [stoppedAt, run] = [into(run), null];
    return stop.apply(this, rest);
  };
  window.kolvexTestPosition = (kind) =>
    kind === 'media'
      ? window.kolvexTestMedia.at(-1).currentTime * 1000
      : (run === null ? stoppedAt : into(run)) * 1000;
}

// Runs steps in the page: each is [operation, argument]: a player's method; 'wait' (page
// milliseconds); 'untilAt' (until the sound has played to that many milliseconds in, or
// stopped); 'untilStopped'; 'untilResumed' (until its media element plays); 'failLoad' (its
// media element's load fails once, in the same task as the step before). Returns, for
// each step, the page time it ran at, isPlaying() and the sound's position right after it.
function perform({ kind, steps }) {
  const player = window.players[kind];
  const position = () => window.kolvexTestPosition(kind);
  const element = () => window.kolvexTestMedia.at(-1);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Waits, polling, while `going` holds, for as long as a slow machine may take.
  const during = async (going) => {
    for (const end = performance.now() + 30000; going() && performance.now() < end;) {
      await sleep(2);
    }
  };
  return (async () => {
    const seen = [];
    for (const [what, ms] of steps) {
      if (what === 'wait') await sleep(ms);
      else if (what === 'untilAt') await during(() => player.isPlaying() && position() < ms);
      else if (what === 'untilStopped') await during(() => player.isPlaying());
      else if (what === 'untilResumed') await during(() => element().paused);
      else if (what === 'failLoad') element().dispatchEvent(new Event('error'));
      else player[what]();
      seen.push({ what, at: performance.now(), playing: player.isPlaying(), position: position() });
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
        await game.evaluate(watchPositions);
        length = await game.evaluate(() => window.duration);
      });
      after(async () => game?.close());
      const run = (steps) => game.evaluate(perform, { kind, steps });
      // Runs the steps again until the step at `index` comes with the sound still playing
      // and more than `margin` ms of it left: a busy page can wake too late for one.
      const midway = async (steps, index, margin = 40) => {
        for (let tries = 1; ; tries++) {
          const seen = await run(steps);
          const { playing, position } = seen[index - 1];
          if ((playing && position < length - margin) || tries === 10) return seen;
        }
      };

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
        // Up to the sound's end, not to when the page saw it: a busy page sees it late.
        const playing = await heard(
          game,
          played.at + 30,
          Math.min(end.at, played.at + length) - 10,
        );
        assert.ok(
          playing.audible > 0 && sounding(playing),
          `heard while playing: ${JSON.stringify(playing)}`,
        );
        assert.ok(silent(await heard(game, end.at + 50, end.at + 300)), 'sound after the end');
      });

      it('plays from the start after a rewind, and keeps its place through a pause', async () => {
        const [, start, moved, paused, held, resumed, end] = await midway(
          [
            ['rewind'],
            ['play'],
            ['untilAt', 40],
            ['pause'],
            ['wait', 200],
            ['play'],
            ['untilStopped'],
          ],
          3,
        );
        assert.equal(start.playing, true);
        assert.ok(start.position < 10, `started ${start.position} ms in after a rewind`);
        assert.ok(moved.playing && moved.position >= 40, `paused at ${moved.position} ms`);
        assert.equal(paused.playing, false);
        assert.ok(Math.abs(held.position - paused.position) < 1, 'moved on while paused');
        assert.equal(resumed.playing, true);
        // Where it was as it paused, read in the same task as the pause.
        assert.ok(
          Math.abs(resumed.position - moved.position) < 10,
          `went on ${resumed.position} ms in after pausing ${moved.position} ms in`,
        );
        assert.equal(end.playing, false, 'did not play to its end');
        const afterwards = end.at - resumed.at;
        assert.ok(
          moved.position + afterwards >= length - 30,
          `played ${moved.position} + ${afterwards} ms of ${length}`,
        );
        await game.wait(300);
        assert.ok(silent(await heard(game, paused.at + 40, resumed.at)), 'sound while paused');
      });

      it('restarts at once on a rewind while playing', async () => {
        const [, start, , rewound, end] = await midway(
          [['rewind'], ['play'], ['untilAt', 50], ['rewind'], ['untilStopped']],
          3,
        );
        assert.equal(rewound.playing, true);
        assert.ok(rewound.position < 10, `went on ${rewound.position} ms in after the rewind`);
        assert.ok(
          end.at - rewound.at >= length - 30,
          `played ${end.at - rewound.at} ms after the rewind`,
        );
        await game.wait(300);
        // Up to the sound's end, not to when the page saw it: a busy page sees it late.
        const through = await heard(
          game,
          start.at + 30,
          Math.min(end.at, rewound.at + length) - 10,
        );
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
          const [, , moved, failed, resumed, end] = await midway(
            [
              ['rewind'],
              ['play'],
              ['untilAt', 50],
              ['failLoad'],
              ['untilResumed'],
              ['untilStopped'],
            ],
            3,
          );
          assert.ok(moved.playing, 'stopped before its load failed');
          assert.ok(
            resumed.position >= moved.position,
            `went on at ${resumed.position} ms after failing at ${moved.position} ms`,
          );
          assert.equal(end.playing, false, 'did not play to its end');
          await game.wait(300);
          // From past what the analyser held at the failure to past what the element's tap
          // still held at its end.
          const rest = await heard(game, failed.at + 30, end.at + 300);
          assert.ok(rest.audible > 0, `silent after the failure: ${JSON.stringify(rest)}`);
          await game.assertNoErrors();
        });

        it('stops the page when its load fails again and again', async () => {
          await failLoad(4);
          // The failure comes to the console when the browser gets to it.
          for (const end = Date.now() + 60000; (await game.errors()).length === 0;) {
            if (Date.now() > end) break;
            await game.wait(20);
          }
          assert.deepEqual(await game.errors(), [
            `${facts.failures.decode}: ${soundFor('place')}: media error undefined`,
          ]);
        });
      }
    });
  }
}
