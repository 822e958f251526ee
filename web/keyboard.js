// Held keys by physical position (KeyboardEvent.code), sampled once per frame as the key
// bits the game takes. Keypad Enter has its own code and is not Enter.
import { bitOf, knownKey } from './names.js';
import { whenBlurred, whenVisibilityChanges } from './page_events.js';

const gameKeys = new Map([
  ['Enter', knownKey('enter')],
  ['Space', knownKey('space')],
  ['ArrowLeft', knownKey('left')],
  ['ArrowRight', knownKey('right')],
  ['ArrowDown', knownKey('down')],
  ['KeyR', knownKey('r')],
]);
// Keys whose browser default (scrolling) would fight the game.
const keptFromPage = new Set(['Space', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'ArrowUp']);

export class Keyboard {
  #held = new Set();
  #bits;

  // `keyBits`: the game's bit for each of its keys, by name.
  constructor(target, keyBits) {
    this.#bits = new Map([...gameKeys].map(([code, key]) => [code, bitOf(keyBits, key)]));
    target.addEventListener('keydown', (event) => {
      if (keptFromPage.has(event.code)) event.preventDefault();
      this.#held.add(event.code);
    });
    target.addEventListener('keyup', (event) => this.#held.delete(event.code));
    // Keys held as the page loses focus never report their release.
    whenBlurred(() => this.#held.clear());
    whenVisibilityChanges(() => this.#held.clear());
  }

  sample() {
    let bits = 0;
    for (const code of this.#held) bits |= this.#bits.get(code) ?? 0;
    return bits;
  }
}
