// A page in Debian's Firefox ESR, headless, through puppeteer-core over WebDriver BiDi,
// with a fresh profile and nothing reaching beyond this machine.
import puppeteer from 'puppeteer-core';

import { keyValue } from './webdriver.mjs';

export const firefoxPath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

// As a browser a person uses: sound only after a key, click or tap.
const prefs = {
  'media.autoplay.default': 1,
  'media.autoplay.blocking_policy': 0,
  'network.proxy.type': 0,
  'app.update.enabled': false,
  'browser.safebrowsing.update.enabled': false,
};

// One Firefox for every page of a test file, each page in a user context of its own (its
// own cookies, storage, cache and service workers, as a fresh profile's): starting Firefox
// is most of a page's cost on a small machine. Closed after the file's tests.
let shared = null;
const sharedFirefox = () =>
  (shared ??= puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: true,
    extraPrefsFirefox: prefs,
  }));
export async function closeFirefox() {
  const browser = shared;
  shared = null;
  await (await browser)?.close();
}

export class FirefoxTab {
  // What it cannot do here, with why (engines.mjs).
  static lacks = {
    soundOutput: 'with no sound device its audio contexts never run',
  };

  errors = [];
  #fingers = new Map();

  static async open(url, { viewport, deviceScaleFactor, touch, scripts }) {
    const tab = new FirefoxTab();
    tab.context = await (await sharedFirefox()).createBrowserContext();
    tab.page = await tab.context.newPage();
    await tab.page.setViewport({ ...viewport, deviceScaleFactor, hasTouch: touch });
    for (const script of scripts) await tab.page.evaluateOnNewDocument(script);
    tab.page.on('console', (message) => {
      if (message.type() === 'error') tab.errors.push(message.text());
    });
    tab.page.on('pageerror', (error) => tab.errors.push(String(error)));
    await tab.page.goto(url);
    return tab;
  }

  close() {
    return this.context.close();
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  // Puppeteer's evaluate lends the page a user activation, which would let it start its
  // sound unasked: this asks the page's realm itself, without one.
  async evaluate(fn, arg) {
    const realm = this.page.mainFrame().browsingContext.defaultRealm;
    const expression = `(async () => JSON.stringify(await (${fn})(${JSON.stringify(arg)})))()`;
    const result = await realm.evaluate(expression, true, { userActivation: false });
    if (result.type === 'exception') {
      throw new Error(`in the page: ${result.exceptionDetails.text}`);
    }
    return result.result.value === undefined ? undefined : JSON.parse(result.result.value);
  }

  // By WebDriver's character for the key: puppeteer names no keypad Enter.
  keyDown(code) {
    return this.page.keyboard.down(keyValue(code));
  }

  keyUp(code) {
    return this.page.keyboard.up(keyValue(code));
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  // Each finger is a touch pointer of its own (WebDriver's input actions).
  async touchDown(id, x, y) {
    this.#fingers.set(id, await this.page.touchscreen.touchStart(x, y));
  }

  touchMove(id, x, y) {
    return this.#fingers.get(id).move(x, y);
  }

  async touchUp(id) {
    const finger = this.#fingers.get(id);
    this.#fingers.delete(id);
    await finger.end();
  }

  resize(viewport) {
    return this.page.setViewport({ ...this.page.viewport(), ...viewport });
  }

  async shot({ left, top, width, height }) {
    return Buffer.from(await this.page.screenshot({ clip: { x: left, y: top, width, height } }));
  }
}
