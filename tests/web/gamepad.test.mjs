// Game controllers in the page beyond the whole game that play.test.mjs plays with one:
// pads that are not in the standard layout, the left stick, a pad unplugged while it holds
// Down, and a browser without the Gamepad API. Every screen is read off the canvas by the
// screen reader.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { leftColumn, topRow } from './board.mjs';
import { TestPad, buttons, plugBeforeTheGame, removeGamepadApi, stubGamepads } from './gamepad.mjs';
import { GamePage, Site } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

// What the page's picture shows; fails unless it is `screen`.
async function shown(game, screen) {
  const reading = readScreen(await game.canvas());
  assert.deepEqual([reading.screen, reading.scale], [screen, 1], reading.problem);
  return reading;
}

// Holds Down on `pad` until the piece locks (the score grows), and lets go on that tick:
// the next piece is at the top, with the board's room under it.
async function dropPiece(game, pad) {
  const { score } = await shown(game, 'playing');
  await pad.hold(['dpadDown']);
  for (let ticks = 0; ticks < 60 && (await shown(game, 'playing')).score === score; ticks++) {
    await game.frames(1);
  }
  await pad.hold();
}

describe('a game controller in the browser', () => {
  let game;
  let pad;
  before(async () => {
    game = await GamePage.open(site.url(), { scripts: [stubGamepads] });
    await game.started();
    await game.frames(2); // the page listens for pads from a task after its first frame
  });
  after(async () => game?.close());

  it('ignores a pad that is not in the standard layout, while a standard one plays', async () => {
    const other = await TestPad.plug(game, '');
    await other.press(Object.keys(buttons), 6, [-1, 1]);
    await shown(game, 'title');

    // Its buttons would be the standard pad's keys too: Down and Left held throughout.
    await other.hold(['dpadDown', 'dpadLeft', 'a']);
    pad = await TestPad.plug(game);
    await pad.press(['start']);
    // From here on one tick a frame, however slowly the picture is read.
    await game.stepFrames();
    const before = (await shown(game, 'playing')).cells;
    await game.frames(8);
    // Gravity may take it a row in those 8 ticks, by when the busy page got to them; the
    // other pad's Down would take it 8, its Left a column, its A turn it.
    const after = (await shown(game, 'playing')).cells;
    const fallen = before.map(([column, row]) => [column, row + 1]);
    assert.ok(
      [before, fallen].some((cells) => JSON.stringify(cells) === JSON.stringify(after)),
      `the other pad moved it: ${JSON.stringify(before)} to ${JSON.stringify(after)}`,
    );
    await other.hold();
  });

  it('moves the piece by the left stick pushed past half way, diagonals both ways', async () => {
    const { cells } = await shown(game, 'playing');
    // A resting stick drifts; up is no key.
    await pad.press([], 8, [-0.45, 0.45]);
    await pad.press([], 8, [0, -1]);
    const rested = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(rested), leftColumn(cells), 'a stick under half way: moved');
    // Gravity may take it a row in those 20 ticks; a held Down would have taken 8.
    assert.ok(topRow(rested) <= topRow(cells) + 1, 'a stick under half way: dropped');

    await pad.press([], 8, [-0.8, 0]);
    const left = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(left), leftColumn(rested) - 1, 'held left, one column');

    await pad.press([], 4, [0.7, 0.7]);
    const diagonal = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(diagonal), leftColumn(left) + 1, 'down and right: one column');
    assert.ok(topRow(diagonal) >= topRow(left) + 4, 'down and right: a row a tick');
  });

  it('counts the keys held on two pads and the keyboard at once', async () => {
    const second = await TestPad.plug(game);
    const { cells } = await shown(game, 'playing');
    await pad.hold(['dpadDown']);
    await second.press(['dpadRight'], 3);
    const both = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(both), leftColumn(cells) + 1, "the second pad's Right");
    assert.ok(topRow(both) >= topRow(cells) + 4, "the first pad's Down, held throughout");

    await game.keyDown('ArrowLeft');
    await second.hold(['dpadDown']);
    await pad.hold();
    await game.frames(2);
    await game.keyUp('ArrowLeft');
    const moved = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(moved), leftColumn(both) - 1, "the keyboard's Left");
    assert.ok(topRow(moved) >= topRow(both) + 2, "the second pad's Down");

    await second.unplug();
  });

  it('stops the fast fall when the pad is unplugged while it holds Down', async () => {
    await dropPiece(game, pad);
    await pad.hold(['dpadDown']);
    const start = topRow((await shown(game, 'playing')).cells);
    await game.frames(4);
    const held = topRow((await shown(game, 'playing')).cells);
    assert.ok(held >= start + 4, `${held - start} rows in 4 ticks with Down held`);

    await pad.unplug();
    await game.frames(10);
    const { cells } = await shown(game, 'playing');
    // Gravity alone takes 33 ticks a row at this score.
    assert.ok(topRow(cells) <= held + 1, `${topRow(cells) - held} rows in 10 ticks unplugged`);
  });

  it('logs no errors on the console', () => game.assertNoErrors());
});

describe('a pad plugged in before the page listens', () => {
  let game;
  before(async () => {
    game = await GamePage.open(site.url(), { scripts: [stubGamepads, plugBeforeTheGame] });
    await game.started();
    await game.frames(2);
  });
  after(async () => game?.close());

  it('plays, though its event came before the page listened', async () => {
    await TestPad.existing(game).press(['start']);
    await shown(game, 'playing');
    await game.assertNoErrors();
  });
});

describe('a browser without the Gamepad API', () => {
  let game;
  before(async () => {
    game = await GamePage.open(site.url(), { scripts: [removeGamepadApi] });
    await game.started();
  });
  after(async () => game?.close());

  it('plays with keys', async () => {
    assert.equal(await game.evaluate(() => 'getGamepads' in navigator), false);
    await game.frames(2);
    await game.press('Enter');
    const { cells } = await shown(game, 'playing');
    await game.press('ArrowLeft');
    assert.equal(leftColumn((await shown(game, 'playing')).cells), leftColumn(cells) - 1);
    await game.assertNoErrors();
  });
});
