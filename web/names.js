// The game's facts as the page's scripts use them, and the marks for the game's names they
// use (known.js). The build writes the facts in as KOLVEX_FACTS.
/* global KOLVEX_FACTS */
export { knownKey, knownScreen, knownSound } from './known.js';

export const facts = KOLVEX_FACTS;

// The game's bit for each of its keys, by name: key i is bit 1 << i.
export const keyBits = new Map(facts.keys.map((name, i) => [name, 1 << i]));

// The bit of the key `name` in `bits`; a name with none is a fault, not a key never held.
export function bitOf(bits, name) {
  const bit = bits.get(name);
  if (bit === undefined) throw new Error(`the game has no key "${name}"`);
  return bit;
}

// The name of the screen the game's state `state` is.
const screens = new Map(facts.screens.map(({ state, name }) => [state, name]));
export const screenOf = (state) => screens.get(state) ?? '';
