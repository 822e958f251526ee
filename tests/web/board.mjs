// Reading the game's screens off the canvas at scale 1: the falling piece's cells, the
// score line, the board and the game-over skyline.
import { background, golden, white } from './page.mjs';

const same = (a, b) => a.every((v, i) => v === b[i]);
const coloured = (p) => !same(p, background) && !same(p, white);

// A point of board cell (column, row) that no text or preview covers on the playing
// screen: the score's glyphs end at y 31, the preview lies under the falling piece.
const cellPoint = (column, row) => [column * 20 + 10, row * 20 + 16];

// The cells of the falling piece: the only coloured ones, since locked cells are white.
export function pieceCells(image) {
  const cells = [];
  for (let row = 0; row < 20; row++) {
    for (let column = 0; column < 10; column++) {
      if (coloured(image.at(...cellPoint(column, row)))) cells.push([column, row]);
    }
  }
  return cells;
}

// The piece's shape, wherever it is: its cells from its top-left corner.
export function shape(cells) {
  const left = Math.min(...cells.map(([c]) => c));
  const top = Math.min(...cells.map(([, r]) => r));
  return cells
    .map(([c, r]) => `${c - left},${r - top}`)
    .sort()
    .join(' ');
}

export const isSquare = (cells) => shape(cells) === '0,0 0,1 1,0 1,1';
export const leftColumn = (cells) => Math.min(...cells.map(([c]) => c));

// Locked (white) cells of the board, below the rows where text and preview lie.
export function lockedCells(image) {
  let count = 0;
  for (let row = 3; row < 20; row++) {
    for (let column = 0; column < 10; column++) {
      count += same(image.at(...cellPoint(column, row)), white);
    }
  }
  return count;
}

// Whether rows y0..y1 of the image equal those of the named reference image.
export function rowsMatch(image, name, y0, y1, x0 = 0, x1 = 199) {
  const reference = golden(name);
  for (let y = y0; y <= y1; y++) {
    for (let x = x0; x <= x1; x++) if (!same(image.at(x, y), reference.at(x, y))) return false;
  }
  return true;
}

// "Score: " at pen (10, 30), as on the reference playing screen, then at least a digit.
export function showsScoreLine(image) {
  if (!rowsMatch(image, 'playing', 19, 31, 10, 58)) return false;
  for (let y = 19; y <= 31; y++) {
    for (let x = 59; x <= 65; x++) if (same(image.at(x, y), white)) return true;
  }
  return false;
}

// The bottom 100 rows of the game-over screen: the skyline and nothing else.
export const showsSkyline = (image) => rowsMatch(image, 'game_over', 300, 399);
