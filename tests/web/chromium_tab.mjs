// A page in Debian's headless Chromium, through Playwright and DevTools: a real touch
// screen, any pixel ratio, and DevTools' own views (installability, the accessibility
// tree) for the tests that need them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launch, launchPersistent } from './browser.mjs';

// One Chromium for every page of a test file that needs no flags of its own, each page in
// a new context (a profile of its own, as private as a new browser's): starting the
// browser is much of a page's cost on a small machine. Closed after the file's tests.
let shared = null;
const sharedChromium = () => (shared ??= launch());
export async function closeChromium() {
  const browser = shared;
  shared = null;
  await (await browser)?.close();
}

export class ChromiumTab {
  errors = [];

  // Options as GamePage.open takes them; `scripts` run before the page's own on every load.
  static async open(
    url,
    { viewport, deviceScaleFactor, touch, insets, profile, insecureHost, scripts },
  ) {
    const tab = new ChromiumTab();
    const options = { viewport, deviceScaleFactor, isMobile: touch, hasTouch: touch };
    let context;
    if (profile) {
      tab.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-profile-'));
      context = await launchPersistent(tab.profile, options);
    } else if (insecureHost) {
      tab.browser = await launch({ args: [`--host-resolver-rules=MAP ${insecureHost} 127.0.0.1`] });
      context = await tab.browser.newContext(options);
    } else {
      context = await (await sharedChromium()).newContext(options);
    }
    tab.context = context;
    for (const script of scripts) await context.addInitScript(script);
    tab.page = context.pages()[0] ?? (await context.newPage());
    // Playwright's own evaluate counts as a user gesture, which would let the page start
    // its sound unasked; a plain DevTools evaluation does not.
    tab.session = await context.newCDPSession(tab.page);
    tab.touchScreen = new TouchScreen(tab.session);
    if (insets) await tab.session.send('Emulation.setSafeAreaInsetsOverride', { insets });
    tab.page.on('console', (message) => {
      if (message.type() === 'error') tab.errors.push(message.text());
    });
    tab.page.on('pageerror', (error) => tab.errors.push(String(error)));
    await tab.page.goto(insecureHost ? url.replace('127.0.0.1', insecureHost) : url);
    return tab;
  }

  async close() {
    await this.context.close();
    await this.browser?.close();
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  async evaluate(fn, arg) {
    const { result, exceptionDetails } = await this.session.send('Runtime.evaluate', {
      expression: `(${fn})(${JSON.stringify(arg)})`,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description}`);
    }
    return result.value;
  }

  keyDown(key) {
    return this.page.keyboard.down(key);
  }

  keyUp(key) {
    return this.page.keyboard.up(key);
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  touchDown(id, x, y) {
    return this.touchScreen.down(id, x, y);
  }

  touchMove(id, x, y) {
    return this.touchScreen.move(id, x, y);
  }

  touchUp(id) {
    return this.touchScreen.up(id);
  }

  touchCancel() {
    return this.touchScreen.cancel();
  }

  resize(viewport) {
    return this.page.setViewportSize(viewport);
  }

  shot({ left, top, width, height }) {
    return this.page.screenshot({ clip: { x: left, y: top, width, height } });
  }
}

// A touch screen driven through DevTools (Input.dispatchTouchEvent): real touches, which
// the browser turns into touch and pointer events and gestures as it would a finger's.
// Each event lists every point still down; an ended one is listed alone.
class TouchScreen {
  #session;
  #points = new Map();

  constructor(session) {
    this.#session = session;
  }

  #send(type, points) {
    return this.#session.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([id, [x, y]]) => ({ id, x, y })),
    });
  }

  down(id, x, y) {
    this.#points.set(id, [x, y]);
    return this.#send('touchStart', [...this.#points]);
  }

  move(id, x, y) {
    this.#points.set(id, [x, y]);
    return this.#send('touchMove', [...this.#points]);
  }

  up(id) {
    const point = this.#points.get(id);
    this.#points.delete(id);
    return this.#send('touchEnd', [[id, point]]);
  }

  cancel() {
    this.#points.clear();
    return this.#send('touchCancel', []);
  }
}
