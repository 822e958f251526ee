// The game's names the page's scripts use, each written as a call of knownKey, knownScreen
// or knownSound (a sound by its role) on the name in quotes. Each stands for the name; as
// the page is built, bundle.mjs checks every one against the game's facts and fails, naming the
// file and line, on a name the game does not know. The build writes the facts in as
// KOLVEX_FACTS.
/* global KOLVEX_FACTS */
export const knownKey = (name) => name;
export const knownScreen = (name) => name;
export const knownSound = (role) => role;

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
