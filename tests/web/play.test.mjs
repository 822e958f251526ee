// A whole game in the browser, driven by real key events and read off the canvas: title,
// play, game over, restart.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  isSquare,
  leftColumn,
  lockedCells,
  pieceCells,
  shape,
  showsScoreLine,
  showsSkyline,
} from './board.mjs';
import { GamePage, Site, golden } from './page.mjs';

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
    assert.equal((await game.canvas()).firstDifference(golden('title')), null);
  });

  it('starts play on Enter: a coloured piece in the spawn columns and the score line', async () => {
    await game.press('Enter');
    const image = await game.canvas();
    const cells = pieceCells(image);
    assert.equal(cells.length, 4, `piece cells ${JSON.stringify(cells)}`);
    for (const [column, row] of cells) {
      assert.ok(
        column >= 3 && column <= 6 && row <= 3,
        `cell ${column},${row} outside the spawn box`,
      );
    }
    assert.ok(showsScoreLine(image), 'score line');
  });

  it('moves the piece one column per press of Left or Right, and turns it on Space', async () => {
    // A square looks the same turned: drop it and take the next piece.
    let cells = pieceCells(await game.canvas());
    for (let tries = 0; isSquare(cells) && tries < 20; tries++) {
      await game.press('ArrowDown', 60);
      await game.frames(40);
      cells = pieceCells(await game.canvas());
    }
    assert.ok(!isSquare(cells), 'only squares came');

    const column = leftColumn(cells);
    await game.press('ArrowLeft', 8);
    let moved = pieceCells(await game.canvas());
    assert.equal(leftColumn(moved), column - 1, 'a held Left moves one column');
    assert.equal(shape(moved), shape(cells));

    await game.press('ArrowRight');
    await game.press('ArrowRight');
    moved = pieceCells(await game.canvas());
    assert.equal(leftColumn(moved), column + 1, 'two presses of Right move two columns');

    await game.press('Space');
    const turned = pieceCells(await game.canvas());
    assert.equal(turned.length, 4);
    assert.notEqual(shape(turned), shape(moved), 'Space turns the piece');
  });

  it('reaches the game-over screen with its skyline while Down is held', async () => {
    await game.page.keyboard.down('ArrowDown');
    let image;
    for (let waited = 0; waited < 60 && !showsSkyline((image = await game.canvas())); waited++) {
      await game.page.waitForTimeout(500);
    }
    await game.page.keyboard.up('ArrowDown');
    assert.ok(showsSkyline(image), 'no game-over skyline after 30 s of Down');
  });

  it('starts a new game on R: an empty board and the score line', async () => {
    await game.press('KeyR');
    const image = await game.canvas();
    assert.equal(lockedCells(image), 0, 'locked cells left on the board');
    assert.ok(showsScoreLine(image), 'score line');
    assert.equal(pieceCells(image).length, 4);
  });

  it('logs no errors on the console', () => game.assertNoErrors());
});
