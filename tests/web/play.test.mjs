// A whole game in the browser, read off the canvas by the screen reader: title, play,
// game over, restart. Played in each engine (engines.mjs) three ways: by real key events in
// a desktop browser, by real touches on the on-screen buttons of a phone (emulated at its
// pixel ratio where the engine can; at the display's elsewhere), and by a standard game
// controller (stubbed: tests/web/gamepad.mjs) on the desktop.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { leftColumn } from './board.mjs';
import { engines, lacking } from './engines.mjs';
import { TestPad, buttons, stubGamepads } from './gamepad.mjs';
import { GamePage, Site, devices } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

// Each way to play: the device, and how it holds and lets go of each of the game's
// actions.
const ways = [
  {
    name: 'by keys',
    device: devices.desktop,
    keys: {
      start: 'Enter',
      left: 'ArrowLeft',
      right: 'ArrowRight',
      turn: 'Space',
      down: 'ArrowDown',
      newGame: 'KeyR',
    },
    idle: {
      name: 'keypad Enter is not Enter',
      needs: 'keypadEnter',
      act: (game) => game.press('NumpadEnter', 6),
    },
    press: (game, key, frames) => game.press(key, frames),
    hold: (game, key) => game.keyDown(key),
    letGo: (game, key) => game.keyUp(key),
  },
  {
    name: 'by touch',
    needs: 'touch',
    device: devices.phone,
    keys: {
      start: 'action',
      left: 'left',
      right: 'right',
      turn: 'space',
      down: 'down',
      newGame: 'action',
    },
    // The action button works by its own key, not by where the screen is touched.
    idle: { name: 'a tap on the picture', act: (game) => tapOutside(game) },
    press: (game, key, frames) => game.tap(key, frames),
    hold: async (game, key) => game.touchDown(1, ...(await game.buttonCentre(key))),
    letGo: (game) => game.touchUp(1),
  },
  {
    name: 'by controller',
    device: { ...devices.desktop, scripts: [stubGamepads] },
    keys: {
      start: 'start',
      left: 'dpadLeft',
      right: 'dpadRight',
      turn: 'a',
      down: 'dpadDown',
      newGame: 'start',
    },
    // The page listens for pads from a task after its first frame.
    ready: async (game) => {
      await game.frames(2);
      pad = await TestPad.plug(game);
    },
    // Only A and Start start: every other button held at once, and the right stick pushed.
    idle: {
      name: 'every button but A and Start, and the right stick',
      act: async (game) => {
        await pad.hold(
          Object.keys(buttons).filter((name) => name !== 'a' && name !== 'start'),
          [0, 0],
          [1, 1],
        );
        await game.frames(6);
        await pad.hold();
        await game.frames(2);
      },
    },
    press: (game, key, frames) => pad.press([key], frames),
    hold: (game, key) => pad.hold([key]),
    letGo: () => pad.hold(),
  },
];

let pad = null; // the controller plugged in by way of playing 'by controller'

async function tapOutside(game) {
  const box = await game.box('#screen');
  await game.touchDown(1, box.left + box.width / 2, box.top + box.height / 2);
  await game.frames(6);
  await game.touchUp(1);
}

for (const engine of engines) {
  for (const way of ways) {
    describe(`a game in ${engine} ${way.name}`, { skip: lacking(engine, way.needs) }, () => {
      let site;
      let game;
      let factor; // device pixels of a game pixel
      let learntAt = null; // the canvas width that factor is of
      const press = (action, frames = 3) => way.press(game, way.keys[action], frames);
      // What the page's picture shows, read at the game's own size (the canvas reduced in
      // the page); fails unless it is `screen`.
      const read = async () => {
        // Learnt again whenever the picture changes size, as it does where the buttons
        // show only at the first touch (an engine that emulates no touch screen).
        const width = await game.evaluate(() => document.getElementById('screen').width);
        if (width !== learntAt) {
          factor = readScreen(await game.canvas()).scale;
          learntAt = width;
        }
        return readScreen(await game.canvas(factor));
      };
      const shown = async (screen) => {
        const reading = await read();
        assert.deepEqual([reading.screen, reading.scale], [screen, 1], reading.problem);
        return reading;
      };
      before(async () => {
        site = await Site.start();
        game = await GamePage.open(site.url(), { ...way.device, engine });
        await game.started();
        factor = readScreen(await game.canvas()).scale;
        await way.ready?.(game);
      });
      after(async () => {
        await game?.close();
        await site?.stop();
      });

      const idle = { skip: lacking(engine, way.idle.needs) };
      it(`stays on the title screen: ${way.idle.name}`, idle, async () => {
        await way.idle.act(game);
        await shown('title');
      });

      it('starts play: a coloured piece in the spawn columns, the score line, the screen kept on', async () => {
        assert.equal(await game.keepsScreenOn(), false, 'the screen kept on before play');
        await press('start');
        if (await game.grantsWakeLock()) {
          await game.until(() => window.kolvexTestWakeLocks.some((lock) => !lock.released));
        }
        const { cells, score } = await shown('playing');
        assert.equal(cells.length, 4, `piece cells ${JSON.stringify(cells)}`);
        for (const [column, row] of cells) {
          assert.ok(
            column >= 3 && column <= 6 && row <= 3,
            `cell ${column},${row} outside the spawn box`,
          );
        }
        assert.equal(score, 0, 'score line');
      });

      it('moves the piece one column per press of Left or Right, and turns it', async () => {
        // From here a tick a frame: a press held for n frames is n ticks however slowly a
        // busy machine gives frames (Down held over slow frames dropped piece after piece).
        // Not before: WebKit grants the wake lock only close to the key that started play.
        await game.stepFrames();
        // A square looks the same turned: drop it and take the next piece.
        let reading = await shown('playing');
        for (let tries = 0; !reading.turns && tries < 20; tries++) {
          await press('down', 60);
          await game.frames(40);
          reading = await shown('playing');
        }
        assert.ok(reading.turns, 'only squares came');
        const column = leftColumn(reading.cells);
        await press('left', 8);
        let moved = await shown('playing');
        assert.equal(leftColumn(moved.cells), column - 1, 'a held Left moves one column');
        assert.equal(moved.shape, reading.shape);

        await press('right');
        await press('right');
        moved = await shown('playing');
        assert.equal(leftColumn(moved.cells), column + 1, 'two presses of Right move two columns');

        await press('turn');
        const turned = await shown('playing');
        assert.equal(turned.cells.length, 4);
        assert.notEqual(turned.shape, moved.shape, 'Turn turns the piece');
      });

      it('reaches the game-over screen while Down is held', async () => {
        await way.hold(game, way.keys.down);
        let reading = await read();
        for (let waited = 0; waited < 60 && reading.screen !== 'game_over'; waited++) {
          await game.frames(30);
          reading = await read();
        }
        await way.letGo(game, way.keys.down);
        assert.equal(
          reading.screen,
          'game_over',
          `no game-over screen after 30 s of the game's time with Down held: ${reading.problem}`,
        );
        // The screen may go dark again.
        await game.until(() => window.kolvexTestWakeLocks.every((lock) => lock.released));
      });

      it('starts a new game: an empty board and the score line', async () => {
        await press('newGame');
        const { locked, score, cells } = await shown('playing');
        assert.equal(locked, 0, 'locked cells left on the board');
        assert.equal(score, 0, 'score line');
        assert.equal(cells.length, 4);
      });

      it('logs no errors on the console', () => game.assertNoErrors());
    });
  }
}
