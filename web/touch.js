// The on-screen buttons of a touch device, sampled once per frame as key bits, as the
// keyboard is. Each finger is its own pointer and holds the button under it: one can hold
// Down while another taps Left; a finger that slides off a button lets it go (and one that
// slides onto another holds that one); a cancelled pointer lets go too.
//
// They show when the device's main pointer is coarse, or at the first touch, and hide when
// a mouse button or a key is pressed.

import { actionButton } from './buttons.js';
import { bitOf, knownKey, knownScreen } from './names.js';
import { whenBlurred, whenVisibilityChanges } from './page_events.js';

// The action button's key and words on the screens that have one.
const actions = new Map([
  [knownScreen('title'), { key: knownKey('enter'), label: 'Start' }],
  [knownScreen('game_over'), { key: knownKey('r'), label: 'New game' }],
]);

export class TouchControls {
  #root;
  #bits;
  #action;
  #screen = knownScreen('title');
  #held = new Map(); // pointer id -> { button, key }
  #onChange = () => {};

  // `root` holds the buttons (buttons.js); a button's data-key names the game key it
  // holds, or is the action button's. `keyBits`: the game's bit for each of its keys, by
  // name.
  constructor(root, keyBits) {
    this.#root = root;
    this.#bits = keyBits;
    this.#action = root.querySelector(`[data-key="${actionButton.key}"]`);
    const coarse = matchMedia('(pointer: coarse)');
    coarse.addEventListener('change', () => this.#show(coarse.matches));
    this.#show(coarse.matches);

    window.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'mouse') return this.#show(false);
      this.#show(true);
      this.#follow(event);
    });
    window.addEventListener('pointermove', (event) => {
      if (this.#held.has(event.pointerId)) this.#follow(event);
    });
    for (const type of ['pointerup', 'pointercancel']) {
      window.addEventListener(type, (event) => this.#let(event.pointerId));
    }
    window.addEventListener('keydown', () => this.#show(false));
    // As with keys, a page that loses focus hears no more of its pointers.
    whenBlurred(() => this.#letAll());
    whenVisibilityChanges(() => this.#letAll());
  }

  // Calls `onChange` whenever the controls show or hide from now on.
  onToggle(onChange) {
    this.#onChange = onChange;
  }

  shown() {
    return !this.#root.hidden;
  }

  // Places the buttons: `buttons` holds a CSS box for each data-key.
  place(buttons) {
    for (const button of this.#root.querySelectorAll('button')) {
      const { left, top, width, height } = buttons[button.dataset.key];
      Object.assign(button.style, {
        left: `${left}px`,
        top: `${top}px`,
        width: `${width}px`,
        height: `${height}px`,
      });
    }
  }

  // The screen the game shows: the action button says what it does there, or stands
  // aside while a game is played.
  follow(screen) {
    this.#screen = screen;
    const action = actions.get(screen);
    this.#action.style.visibility = action ? '' : 'hidden';
    if (action) this.#action.textContent = action.label;
  }

  sample() {
    let bits = 0;
    for (const { key } of this.#held.values()) if (key !== null) bits |= bitOf(this.#bits, key);
    return bits;
  }

  #show(shown) {
    if (shown === this.shown()) return;
    this.#root.hidden = !shown;
    if (!shown) this.#letAll();
    this.#onChange();
  }

  // The pointer holds the button under it now, if any.
  #follow(event) {
    if (this.#root.hidden) return;
    const under = document.elementFromPoint(event.clientX, event.clientY);
    const button = under?.closest('#controls button') ?? null;
    const held = this.#held.get(event.pointerId);
    if (held?.button === button) return;
    this.#let(event.pointerId);
    if (button === null || button.style.visibility === 'hidden') {
      // A finger may come onto a button later, so it is still followed.
      this.#held.set(event.pointerId, { button: null, key: null });
      return;
    }
    // The action's key is the one of the screen it was pressed on, until it is let go.
    const name = button.dataset.key;
    const key = name === actionButton.key ? (actions.get(this.#screen)?.key ?? null) : name;
    this.#held.set(event.pointerId, { button, key });
    this.#mark(button);
  }

  #let(pointerId) {
    const held = this.#held.get(pointerId);
    if (!held) return;
    this.#held.delete(pointerId);
    if (held.button) this.#mark(held.button);
  }

  #letAll() {
    for (const pointerId of [...this.#held.keys()]) this.#let(pointerId);
  }

  // A button looks pressed while any finger holds it.
  #mark(button) {
    const pressed = [...this.#held.values()].some((held) => held.button === button);
    button.classList.toggle('held', pressed);
  }
}
