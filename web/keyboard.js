// Held keys by physical position (KeyboardEvent.code), sampled once per frame as the key
// bits the game takes. Keypad Enter has its own code and is not Enter.
const keyBits = new Map([
  ['Enter', 1],
  ['Space', 2],
  ['ArrowLeft', 4],
  ['ArrowRight', 8],
  ['ArrowDown', 16],
  ['KeyR', 32],
]);
// Keys whose browser default (scrolling) would fight the game.
const keptFromPage = new Set(['Space', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'ArrowUp']);

export class Keyboard {
  #held = new Set();

  constructor(target) {
    target.addEventListener('keydown', (event) => {
      if (keptFromPage.has(event.code)) event.preventDefault();
      this.#held.add(event.code);
    });
    target.addEventListener('keyup', (event) => this.#held.delete(event.code));
    // Keys held as the page loses focus never report their release.
    target.addEventListener('blur', () => this.#held.clear());
    document.addEventListener('visibilitychange', () => this.#held.clear());
  }

  Sample() {
    let bits = 0;
    for (const code of this.#held) bits |= keyBits.get(code) ?? 0;
    return bits;
  }
}
