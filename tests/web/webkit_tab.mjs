// A page in WebKitGTK's MiniBrowser, through Debian's WebKitWebDriver over classic W3C
// WebDriver, on the X display the test runs under (tests/web/run.sh starts Xvfb). That
// protocol has no scripts run before the page's own and no console events: the page is
// served with the test's scripts in its head (Site.withScripts), one of them keeping the
// page's errors for the tab to read (MiniBrowser under automation writes no console).
import { WebDriver, keyValue } from './webdriver.mjs';

export const miniBrowserPath =
  process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export class WebKitTab {
  // Run first in the page it opens, with the test's own.
  static servedScripts = [keepErrors];
  // What its driver cannot do, with why (engines.mjs).
  static lacks = {
    keypadEnter: 'its WebDriver sends keypad Enter as Enter',
    touch: 'its WebDriver turns a touch pointer into a mouse',
    mediaTiming:
      'a media element tapped into an audio context that waited for a key reads ahead: ' +
      'a 0.14 s sound ends 30 ms into its play',
  };
  #fingers = new Set();

  static async open(url, { viewport }) {
    const tab = new WebKitTab();
    tab.driver = await WebDriver.start('WebKitWebDriver', {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {
        binary: miniBrowserPath,
        args: [
          '--automation',
          // As Safari: sound only after a key, click or tap.
          '--autoplay-policy=allow-without-sound',
        ],
      },
    });
    await tab.resize(viewport);
    await tab.goto(url);
    return tab;
  }

  // The errors the page logged or threw, as far as it has run: those of earlier loads
  // are read before each new one.
  errors = [];

  async readErrors() {
    const errors = await this.evaluate(() => window.kolvexTestErrors?.splice(0) ?? []);
    this.errors.push(...errors);
  }

  async close() {
    await this.readErrors().catch(() => {});
    await this.driver.quit();
  }

  async goto(url) {
    await this.readErrors().catch(() => {});
    await this.driver.navigate(url);
  }

  async reload() {
    await this.readErrors().catch(() => {});
    await this.driver.refresh();
  }

  async evaluate(fn, arg) {
    const value = await this.driver.execute(
      `return (async () => JSON.stringify(await (${fn})(arguments[0])))()`,
      [arg ?? null],
    );
    return value === null ? undefined : JSON.parse(value);
  }

  #key(type, code) {
    const value = keyValue(code);
    return this.driver.performActions([{ type: 'key', id: 'keys', actions: [{ type, value }] }]);
  }

  keyDown(code) {
    return this.#key('keyDown', code);
  }

  keyUp(code) {
    return this.#key('keyUp', code);
  }

  #pointer(id, pointerType, actions) {
    return this.driver.performActions([
      { type: 'pointer', id, parameters: { pointerType }, actions },
    ]);
  }

  #at = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 });

  click(x, y) {
    return this.#pointer('mouse', 'mouse', [
      this.#at(x, y),
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]);
  }

  // Each finger is a touch pointer of its own (WebDriver's input actions).
  touchDown(id, x, y) {
    this.#fingers.add(id);
    return this.#pointer(`finger${id}`, 'touch', [
      this.#at(x, y),
      { type: 'pointerDown', button: 0 },
    ]);
  }

  touchMove(id, x, y) {
    return this.#pointer(`finger${id}`, 'touch', [this.#at(x, y)]);
  }

  touchUp(id) {
    this.#fingers.delete(id);
    return this.#pointer(`finger${id}`, 'touch', [{ type: 'pointerUp', button: 0 }]);
  }

  // The window made so that the page's own room (its inner size) is `viewport`.
  async resize({ width, height }) {
    const rect = await this.driver.setWindowRect({ width, height });
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await this.driver.setWindowRect({
      width: 2 * rect.width - inner[0],
      height: 2 * rect.height - inner[1],
    });
  }
}

// Keeps what the page logs as an error, and what it throws and leaves unhandled.
function keepErrors() {
  const errors = [];
  window.kolvexTestErrors = errors;
  const log = console.error.bind(console);
  console.error = (...parts) => {
    errors.push(parts.map(String).join(' '));
    log(...parts);
  };
  window.addEventListener('error', (event) => errors.push(String(event.error ?? event.message)));
  window.addEventListener('unhandledrejection', (event) => errors.push(String(event.reason)));
}
