// The touch controls' buttons, in the page's order: the game key each holds, its name for
// assistive technology, its picture (an SVG path on a 24 x 24 box) and the side of the
// screen it sits on, the moves on the left thumb's; then the action button (Start, New
// game), whose key is the screen's (touch.js). The build writes the page's buttons from
// this table (bundle.mjs), the layout places them by it (layout.js), and the build's name
// check reads its keys.
import { knownKey } from './known.js';

export const sideButtons = [
  { key: knownKey('left'), label: 'Move left', side: 'left', path: 'M17 3 5 12l12 9z' },
  { key: knownKey('right'), label: 'Move right', side: 'left', path: 'm7 3 12 9-12 9z' },
  { key: knownKey('down'), label: 'Drop', side: 'right', path: 'M3 7h18l-9 12z' },
  {
    key: knownKey('space'),
    label: 'Turn',
    side: 'right',
    path: 'M12 2v3.1A7 7 0 1 1 5 12H2a10 10 0 1 0 10-10zm0 0 4 4.6L12 10z',
  },
];

// The action button's data-key, and its words before the game names its screen.
export const actionButton = { key: 'action', label: 'Start' };

// The buttons' markup, as index.html holds them.
export function buttonsHtml() {
  const side = ({ key, label, path }) =>
    `<button type="button" data-key="${key}" aria-label="${label}">` +
    `<svg viewBox="0 0 24 24" aria-hidden="true"><path d="${path}" /></svg></button>`;
  const action = `<button type="button" data-key="${actionButton.key}">${actionButton.label}</button>`;
  return [...sideButtons.map(side), action].join('\n');
}
