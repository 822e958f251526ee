// The screen reader (tests/screen) on a picture of the page: its read_screen command, given
// the picture as a binary PPM. tests/web/run.sh builds it; KOLVEX_READ_SCREEN names it.
import { spawnSync } from 'node:child_process';
import path from 'node:path';

import { root } from './page.mjs';

export const readScreenCommand =
  process.env.KOLVEX_READ_SCREEN ?? path.join(root, 'build-screen/tests/screen/read_screen');

// The command's "name value" lines as an object.
function run(args, input) {
  const result = spawnSync(readScreenCommand, args, {
    input,
    encoding: 'utf8',
    maxBuffer: 1 << 20,
  });
  if (result.error) {
    throw new Error(
      `cannot run ${readScreenCommand} (tests/web/run.sh builds it): ${result.error.message}`,
    );
  }
  if (result.status !== 0 && result.status !== 1) throw new Error(`read_screen: ${result.stderr}`);
  const lines = {};
  for (const line of result.stdout.split('\n')) {
    const space = line.indexOf(' ');
    if (space > 0) lines[line.slice(0, space)] = line.slice(space + 1);
  }
  return lines;
}

// What an Image shows: screen ('title', 'playing', 'game_over' or 'unknown', with the
// problem then), scale and crisp (a whole scale, every block one colour), and of the
// record read: score, locked cells, message index, preview and falling piece (indices, -1
// for none), the piece's board cells as [column, row], its shape (the same cells moved to
// the top left corner, as one string to compare), and turns (a quarter turn changes its
// look).
export function readScreen(image) {
  const r = run(['-'], image.toPpm());
  return {
    screen: r.screen,
    problem: r.problem,
    scale: Number(r.scale),
    crisp: r.crisp === 'yes',
    score: Number(r.score),
    locked: Number(r.locked),
    message: Number(r.message),
    preview: Number(r.preview),
    piece: Number(r.piece),
    cells: (r.cells ?? '')
      .split(' ')
      .filter(Boolean)
      .map((cell) => cell.split(',').map(Number)),
    shape: r.shape ?? '',
    turns: r.turns === 'yes',
  };
}

// The game's background colour, [R, G, B].
export const readBackground = () => run(['--background']).background.split(',').map(Number);
