// The falling piece's cells, as the screen reader gives them: their shape and place.

// The piece's shape, wherever it is: its cells from its top-left corner.
export function shape(cells) {
  const left = Math.min(...cells.map(([c]) => c));
  const top = Math.min(...cells.map(([, r]) => r));
  return cells
    .map(([c, r]) => `${c - left},${r - top}`)
    .sort()
    .join(' ');
}

export const leftColumn = (cells) => Math.min(...cells.map(([c]) => c));
