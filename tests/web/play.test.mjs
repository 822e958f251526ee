// A whole game in the browser, driven by real key events and read off the canvas by the
// screen reader: title, play, game over, restart.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { leftColumn, shape } from './board.mjs';
import { GamePage, Site } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

// What the page's picture shows, read at scale 1; fails unless it is `screen`.
async function shown(game, screen) {
  const reading = readScreen(await game.canvas());
  assert.deepEqual([reading.screen, reading.scale], [screen, 1], reading.problem);
  return reading;
}

describe('a game in the browser', () => {
  let site;
  let game;
  before(async () => {
    site = await Site.start();
    game = await GamePage.open(site.url());
    await game.started();
  });
  after(async () => {
    await game?.close();
    await site?.stop();
  });

  it('ignores keypad Enter on the title screen', async () => {
    await game.press('NumpadEnter', 6);
    await shown(game, 'title');
  });

  it('starts play on Enter: a coloured piece in the spawn columns and the score line', async () => {
    await game.press('Enter');
    const { cells, score } = await shown(game, 'playing');
    assert.equal(cells.length, 4, `piece cells ${JSON.stringify(cells)}`);
    for (const [column, row] of cells) {
      assert.ok(
        column >= 3 && column <= 6 && row <= 3,
        `cell ${column},${row} outside the spawn box`,
      );
    }
    assert.equal(score, 0, 'score line');
  });

  it('moves the piece one column per press of Left or Right, and turns it on Space', async () => {
    // A square looks the same turned: drop it and take the next piece.
    let reading = await shown(game, 'playing');
    for (let tries = 0; !reading.turns && tries < 20; tries++) {
      await game.press('ArrowDown', 60);
      await game.frames(40);
      reading = await shown(game, 'playing');
    }
    assert.ok(reading.turns, 'only squares came');
    const { cells } = reading;

    const column = leftColumn(cells);
    await game.press('ArrowLeft', 8);
    let moved = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(moved), column - 1, 'a held Left moves one column');
    assert.equal(shape(moved), shape(cells));

    await game.press('ArrowRight');
    await game.press('ArrowRight');
    moved = (await shown(game, 'playing')).cells;
    assert.equal(leftColumn(moved), column + 1, 'two presses of Right move two columns');

    await game.press('Space');
    const turned = (await shown(game, 'playing')).cells;
    assert.equal(turned.length, 4);
    assert.notEqual(shape(turned), shape(moved), 'Space turns the piece');
  });

  it('reaches the game-over screen with its skyline while Down is held', async () => {
    await game.page.keyboard.down('ArrowDown');
    let reading = readScreen(await game.canvas());
    for (let waited = 0; waited < 60 && reading.screen !== 'game_over'; waited++) {
      await game.page.waitForTimeout(500);
      reading = readScreen(await game.canvas());
    }
    await game.page.keyboard.up('ArrowDown');
    assert.equal(
      reading.screen,
      'game_over',
      `no game-over screen after 30 s of Down: ${reading.problem}`,
    );
  });

  it('starts a new game on R: an empty board and the score line', async () => {
    await game.press('KeyR');
    const { locked, score, cells } = await shown(game, 'playing');
    assert.equal(locked, 0, 'locked cells left on the board');
    assert.equal(score, 0, 'score line');
    assert.equal(cells.length, 4);
  });

  it('logs no errors on the console', () => game.assertNoErrors());
});
