// Game controllers in a browser that has none. Headless Chromium reports no gamepad and
// DevTools has no call that adds one, so stubGamepads, run in the page before its own
// script, stands in for navigator.getGamepads with pads that the test plugs in, presses and
// unplugs, each plug and unplug told by the browser's event.

// The standard layout's buttons by their index there, as the W3C's Gamepad API gives it.
export const buttons = {
  a: 0,
  b: 1,
  x: 2,
  y: 3,
  leftShoulder: 4,
  rightShoulder: 5,
  leftTrigger: 6,
  rightTrigger: 7,
  back: 8,
  start: 9,
  leftStick: 10,
  rightStick: 11,
  dpadUp: 12,
  dpadDown: 13,
  dpadLeft: 14,
  dpadRight: 15,
  guide: 16,
};

// In the page: navigator.getGamepads lists the pads plugged in through
// window.kolvexTestPads, a slot of null for each one unplugged, as Chromium lists them.
export function stubGamepads() {
  const pads = [];
  const tell = (type, gamepad) => {
    // GamepadEvent takes only a real Gamepad; the page reads no more than this.
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: gamepad });
    window.dispatchEvent(event);
  };
  window.kolvexTestPads = {
    plug(mapping) {
      const pad = {
        index: pads.length,
        id: `Test pad ${pads.length}`,
        mapping,
        connected: true,
        timestamp: performance.now(),
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
        axes: [0, 0, 0, 0],
      };
      pads.push(pad);
      tell('gamepadconnected', pad);
      return pad.index;
    },
    hold(index, pressed, axes) {
      const pad = pads[index];
      pad.buttons.forEach((button, i) => {
        const held = pressed.includes(i);
        Object.assign(button, { pressed: held, touched: held, value: held ? 1 : 0 });
      });
      pad.axes = axes;
      pad.timestamp = performance.now();
    },
    unplug(index) {
      const pad = pads[index];
      pads[index] = null;
      pad.connected = false;
      tell('gamepaddisconnected', pad);
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    value: () => [...pads],
    configurable: true,
  });
}

// In the page, after stubGamepads: a standard pad already plugged in as the page starts,
// its event gone by before the page listens.
export function plugBeforeTheGame() {
  window.kolvexTestPads.plug('standard');
}

// In the page: a browser without the Gamepad API.
export function removeGamepadApi() {
  delete Navigator.prototype.getGamepads;
}

// One stubbed pad, driven from the test. The page must be listening for pads (a couple of
// frames after its first) before one is plugged in.
export class TestPad {
  #game;
  #index;

  // Plugs a pad with this `mapping` ('standard', or '' as the browser gives an unknown one)
  // into the page of GamePage `game`.
  static async plug(game, mapping = 'standard') {
    const pad = new TestPad();
    pad.#game = game;
    pad.#index = await game.evaluate((m) => window.kolvexTestPads.plug(m), mapping);
    return pad;
  }

  // Holds the buttons named (keys of `buttons`) and the left stick at `stick`, [x, y] from
  // -1 to 1, right and down positive; lets go of the rest. The right stick stays at
  // `rightStick`.
  async hold(names = [], stick = [0, 0], rightStick = [0, 0]) {
    await this.#game.evaluate(
      ([index, pressed, axes]) => window.kolvexTestPads.hold(index, pressed, axes),
      [this.#index, names.map((name) => buttons[name]), [...stick, ...rightStick]],
    );
  }

  // Holds them over a few frames, so that the once-a-frame sample sees them, then lets go.
  async press(names, frames = 3, stick = [0, 0]) {
    await this.hold(names, stick);
    await this.#game.frames(frames);
    await this.hold();
    await this.#game.frames(2);
  }

  // The pad plugged in at `index` before the page listened, as by plugBeforeTheGame.
  static existing(game, index = 0) {
    const pad = new TestPad();
    pad.#game = game;
    pad.#index = index;
    return pad;
  }

  async unplug() {
    await this.#game.evaluate((index) => window.kolvexTestPads.unplug(index), this.#index);
  }
}
