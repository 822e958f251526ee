// The game controllers of the Gamepad API, sampled once per frame as key bits, as the
// keyboard is. Only pads in the browser's standard layout are read, and the game itself
// turns their buttons and left stick into its keys (its withGamepad export), so that a
// controller means in the page what it means on the desktop. A pad unplugged counts no
// more from the next frame on: nothing it held stays held.
export class Gamepads {
  #game;
  #connected = new Set(); // Gamepad.index of each pad the browser has reported

  // `game`: the game's exports.
  constructor(game) {
    this.#game = game;
  }

  // Starts listening for pads, where the browser has the API. The page calls it after its
  // first frame: the browser starts its gamepad service when a page first asks for it,
  // which need not hold up that frame.
  listen() {
    if (typeof navigator.getGamepads !== 'function') return;
    window.addEventListener('gamepadconnected', ({ gamepad }) =>
      this.#connected.add(gamepad.index),
    );
    window.addEventListener('gamepaddisconnected', ({ gamepad }) =>
      this.#connected.delete(gamepad.index),
    );
    // A pad the browser showed the page before it listened brings no event of its own.
    for (const pad of navigator.getGamepads()) if (pad?.connected) this.#connected.add(pad.index);
  }

  sample() {
    // With no pad there is nothing to ask the browser for.
    if (this.#connected.size === 0) return 0;
    let bits = 0;
    for (const pad of navigator.getGamepads()) {
      if (!pad?.connected || pad.mapping !== 'standard' || !this.#connected.has(pad.index)) {
        continue;
      }
      const [leftX = 0, leftY = 0] = pad.axes;
      bits = this.#game.withGamepad(bits, pressedButtons(pad), leftX, leftY);
    }
    return bits;
  }
}

// Bit i for each pressed button i, as the game takes them (a 32-bit word).
function pressedButtons(pad) {
  let bits = 0;
  pad.buttons.forEach((button, i) => {
    if (button.pressed && i < 32) bits |= 1 << i;
  });
  return bits;
}
