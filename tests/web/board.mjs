// The falling piece's place, from the cells the screen reader gives (its shape the reader
// gives too).

export const leftColumn = (cells) => Math.min(...cells.map(([c]) => c));
export const topRow = (cells) => Math.min(...cells.map(([, r]) => r));
