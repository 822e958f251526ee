// The page's sound as it reaches the output (an analyser tapped onto the audio
// context's destination): nothing until the first key or click, the theme then, silence
// once play starts, the collision sound at a lock. In each engine that has a sound output
// here (engines.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { engines, lacking } from './engines.mjs';
import { GamePage, Site, devices } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

const audible = 0.01; // RMS of the output; the theme runs at about 0.07

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

// The share of output samples over `milliseconds` that are audible.
async function audibleShare(game, milliseconds) {
  const since = await game.now();
  await game.wait(milliseconds);
  const levels = await game.levels(since);
  assert.ok(levels.length > milliseconds / 100, `only ${levels.length} samples of the output`);
  return levels.filter(([, level]) => level > audible).length / levels.length;
}

// After a gesture that asks for sound: the line under the picture goes and the theme
// plays (WebKit's media element may start a moment after the audio context).
async function themeStarts(game) {
  await game.until(() => document.getElementById('sound').hidden);
  await game.until((level) => window.kolvexTestLevels.at(-1)?.[1] > level, audible);
  assert.ok((await audibleShare(game, 500)) > 0.9, 'the theme is not playing');
}

const soundLine = (game) =>
  game.evaluate(() => {
    const line = document.getElementById('sound');
    return line.hidden ? null : line.textContent;
  });

for (const engine of engines) {
  describe(`the sound in ${engine}`, { skip: lacking(engine, 'soundOutput') }, () => {
    it('waits for a key, plays the theme on the title screen, stops on Enter, thuds on a lock', async () => {
      const game = await GamePage.open(site.url(), { engine });
      try {
        await game.started();
        await game.until(() => window.kolvexTestLevels.length > 0);
        assert.equal(await soundLine(game), 'Click or press a key for sound');
        assert.equal(await audibleShare(game, 500), 0, 'sound before any key');

        // Space does nothing on the title screen but count as the gesture.
        await game.press('Space');
        assert.equal(await soundLine(game), null);
        assert.ok((await audibleShare(game, 800)) > 0.9, 'the theme is not playing');

        await game.press('Enter');
        await game.wait(200);
        assert.equal(await audibleShare(game, 500), 0, 'sound after Enter');

        // Down brings the piece to the floor; the next gravity step locks it.
        await game.keyDown('ArrowDown');
        let locked = false;
        for (let i = 0; i < 40 && !locked; i++) {
          await game.frames(3);
          locked = (await game.evaluate(() => window.kolvexTestLevels.at(-1)[1])) > audible;
        }
        await game.keyUp('ArrowDown');
        assert.ok(locked, 'no sound within 2 s of Down');
        // The collision sound is short, and nothing follows it. Measured before the picture
        // is read, which a WebDriver engine takes long enough over to let the sound pass out
        // of the output's last 0.74 s.
        await game.wait(300);
        const length = await game.recentSoundLength(audible);
        const picture = await game.canvas();
        assert.ok(length > 50 && length < 300, `collision sound ${length} ms long`);
        assert.equal(await audibleShare(game, 400), 0, 'sound after the collision');
        // It was a lock: the piece is white on the board now.
        const reading = readScreen(picture);
        assert.equal(reading.screen, 'playing', reading.problem);
        assert.ok(reading.locked > 0, 'nothing locked');
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });

    it('holds the sound while its tab is hidden and goes on when it shows again', async () => {
      // Headless Chromium keeps every tab visible, so the page is told it is hidden as a
      // browser tells it: its visibility state and the event.
      const setHidden = (game, hidden) =>
        game.evaluate((h) => {
          Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
          const state = h ? 'hidden' : 'visible';
          Object.defineProperty(document, 'visibilityState', {
            configurable: true,
            get: () => state,
          });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      const contextsAre = (game, state) =>
        game.until((s) => window.kolvexTestContexts.every((c) => c.state === s), state);
      const game = await GamePage.open(site.url(), { engine });
      try {
        await game.started();
        await game.press('Space');
        // The theme plays once its file is in.
        await game.until((level) => window.kolvexTestLevels.at(-1)?.[1] > level, audible);
        await setHidden(game, true);
        await contextsAre(game, 'suspended');
        await setHidden(game, false);
        await contextsAre(game, 'running');
        assert.ok((await audibleShare(game, 500)) > 0.9, 'the theme did not go on');
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });

    it('starts on a click as well', async () => {
      const game = await GamePage.open(site.url(), { engine });
      try {
        await game.started();
        await game.until(() => window.kolvexTestLevels.length > 0);
        assert.equal(await soundLine(game), 'Click or press a key for sound');
        await game.click(400, 300);
        await themeStarts(game);
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });

    const touch = { skip: lacking(engine, 'touch') };
    it('starts at the first tap on a touch device, whose line says so', touch, async () => {
      const game = await GamePage.open(site.url(), { ...devices.phone, engine });
      try {
        await game.started();
        await game.until(() => window.kolvexTestLevels.length > 0);
        assert.equal(await soundLine(game), 'Tap for sound');
        const box = await game.box('#screen');
        await game.touchDown(1, box.left + box.width / 2, box.top + box.height / 2);
        await game.touchUp(1);
        await themeStarts(game);
        await game.assertNoErrors();
      } finally {
        await game.close();
      }
    });
  });
}
