// What the browser tests share: the built page served from a folder of variants, a fresh
// browser page on it (in any engine, engines.mjs) with its console watched and its sound
// output tapped, and its picture as an Image for the screen reader (screen_reader.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { readFacts } from '../../web/facts.js';
import { writeWorker } from '../../web/precache.mjs';
import { serve } from './browser.mjs';
import { tabKinds } from './engines.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// Milliseconds of one of the game's ticks (60 a second: portable/tick_clock.h).
const tick = 1000 / 60;
export const builtFolder = process.env.KOLVEX_WEB ?? path.join(root, 'build-web');

// The game's WebAssembly, as the built page holds it, and its facts (web/facts.js).
export function builtWasm() {
  const html = fs.readFileSync(path.join(builtFolder, 'index.html'), 'utf8');
  const [wasm] = html.match(/(?<=')[A-Za-z0-9+/]{1000,}={0,2}(?=')/) ?? [];
  assert.ok(wasm, `no WebAssembly in ${builtFolder}/index.html`);
  return Buffer.from(wasm, 'base64');
}
export const facts = await readFacts(builtWasm());
// The path of the sound that plays `role`.
export const soundFor = (role) => {
  const sound = facts.sounds.find((each) => each.role === role);
  assert.ok(sound, `the game has no sound for ${role}`);
  return sound.path;
};

// A folder served on 127.0.0.1 holding the built page as variant "ok", plus any
// variants a test makes from it; each is served under its own path.
export class Site {
  static #running = new Map(); // by base address
  #withScripts = new Map(); // variant name: the pages of its copy given the scripts

  // The running site that serves `url`.
  static of(url) {
    return [...Site.#running.values()].find((site) => url.startsWith(site.base));
  }

  static async start() {
    const site = new Site();
    site.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-web-'));
    site.variant('ok', () => {});
    site.server = await serve(site.folder);
    site.base = `http://127.0.0.1:${site.server.address().port}/`;
    Site.#running.set(site.base, site);
    return site;
  }

  // The address of a copy of the variant at `url` whose page there (index.html for a
  // folder) runs `scripts` (functions) first of all, its service worker made anew for it:
  // for a browser whose driver cannot run them before the page's own. A copy per variant.
  withScripts(url, scripts) {
    const [name, ...rest] = url.slice(this.base.length).split('/');
    const file = rest.join('/') || 'index.html';
    const twin = `${name}.scripted`;
    const folder = path.join(this.folder, twin);
    if (!this.#withScripts.has(name)) {
      fs.cpSync(path.join(this.folder, name), folder, { recursive: true });
      this.#withScripts.set(name, new Set());
    }
    if (!this.#withScripts.get(name).has(file)) {
      const page = path.join(folder, file);
      const calls = scripts.map((script) => `(${script})();`).join('\n');
      const html = fs.readFileSync(page, 'utf8');
      fs.writeFileSync(
        page,
        html.replace('<head>', () => `<head><script>${calls}</script>`),
      );
      if (fs.existsSync(path.join(folder, 'service-worker.js'))) writeWorker(folder);
      this.#withScripts.get(name).add(file);
    }
    return `${this.base}${twin}/${rest.join('/')}`;
  }

  // A copy of the built page changed by change(folder); returns its address.
  variant(name, change) {
    const folder = path.join(this.folder, name);
    fs.cpSync(builtFolder, folder, { recursive: true });
    change(folder);
    return `${this.base}${name}/`;
  }

  url(name = 'ok') {
    return `${this.base}${name}/`;
  }

  // The folder variant `name` is served from.
  folderOf(name) {
    return path.join(this.folder, name);
  }

  // Stops answering, as a server gone or a network lost; the folder stays.
  async stopServing() {
    if (!this.server.listening) return;
    const closed = new Promise((resolve) => this.server.close(resolve));
    this.server.closeAllConnections();
    await closed;
  }

  async stop() {
    Site.#running.delete(this.base);
    await this.stopServing();
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

// Taps every audio context's output with an analyser and samples its level every 10 ms,
// so tests hear what the page plays rather than asking it; a second analyser keeps the
// output's last 0.74 s as it was, for lengths that late sampling on a busy page would
// shorten.
function tapSoundOutput() {
  const connect = AudioNode.prototype.connect;
  const levels = [];
  window.kolvexTestLevels = levels;
  window.kolvexTestContexts = [];
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const context = this.context;
      if (!context.testTap) {
        const tap = context.createAnalyser();
        tap.fftSize = 1024;
        context.testTap = tap;
        context.testRecent = context.createAnalyser();
        context.testRecent.fftSize = 32768;
        window.kolvexTestContexts.push(context);
        const samples = new Float32Array(tap.fftSize);
        setInterval(() => {
          tap.getFloatTimeDomainData(samples);
          let sum = 0;
          for (const v of samples) sum += v * v;
          levels.push([performance.now(), Math.sqrt(sum / samples.length)]);
        }, 10);
      }
      connect.call(this, context.testTap);
      connect.call(this, context.testRecent);
    }
    return result;
  };
}

// The devices the touch tests emulate: a phone held upright and a tablet on its side,
// with touch screens, and a desktop browser with a mouse.
export const devices = {
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, touch: true },
  tablet: { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, touch: true },
  desktop: { viewport: { width: 800, height: 600 }, deviceScaleFactor: 1, touch: false },
};

// Keeps the media elements the page makes, for tests that make one stumble.
function keepMediaElements() {
  const elements = [];
  window.kolvexTestMedia = elements;
  const Audio = window.Audio;
  window.Audio = function (...args) {
    const element = new Audio(...args);
    elements.push(element);
    return element;
  };
}

// Keeps the screen wake locks the page takes, to tell whether it keeps the screen on.
function watchWakeLocks() {
  const locks = [];
  window.kolvexTestWakeLocks = locks;
  const wakeLock = navigator.wakeLock;
  if (!wakeLock) return;
  const request = wakeLock.request.bind(wakeLock);
  wakeLock.request = (type) => request(type).then((lock) => (locks.push(lock), lock));
}

export class GamePage {
  // Opens the page at `url` in a new browser. Options: engine (a name in engines.mjs,
  // Chromium's unless told), viewport, deviceScaleFactor, touch (a mobile device with a
  // touch screen and no mouse), and in Chromium alone: insets (the safe area's, in CSS
  // pixels, as round a notch), profile (a lasting profile rather than a private one,
  // which browsers let install no app), insecureHost (a name for 127.0.0.1 to open the
  // page by, which the browser does not take for a secure origin, as it does 127.0.0.1);
  // in every engine, scripts (functions run in the page before its own, as stubs of what
  // the browser has).
  static async open(
    url,
    {
      engine = 'chromium',
      viewport = { width: 800, height: 600 },
      deviceScaleFactor = 1,
      touch = false,
      insets = null,
      profile = false,
      insecureHost = null,
      scripts = [],
    } = {},
  ) {
    const game = new GamePage();
    const kind = tabKinds[engine];
    const pageScripts = [tapSoundOutput, watchWakeLocks, keepMediaElements, ...scripts];
    game.engine = engine;
    game.tab = await kind.open(
      kind.servedScripts
        ? Site.of(url).withScripts(url, [...kind.servedScripts, ...pageScripts])
        : url,
      { viewport, deviceScaleFactor, touch, insets, profile, insecureHost, scripts: pageScripts },
    );
    // Playwright's page and DevTools session, for what only Chromium has.
    game.page = game.tab.page;
    game.session = game.tab.session;
    return game;
  }

  // What the page logged as errors, or threw, so far.
  async errors() {
    await this.tab.readErrors?.();
    return this.tab.errors;
  }

  close() {
    return this.tab.close();
  }

  // Loads the page again, or the page at `url`, in the same tab.
  async visit(url = null) {
    if (url === null) await this.tab.reload();
    else await this.tab.goto(url);
  }

  // The window's new size, as when a phone is turned.
  async resize(viewport) {
    await this.tab.resize(viewport);
  }

  // Presses touch screen point `id` at (x, y) in CSS pixels, on a frame of its own.
  async touchDown(id, x, y) {
    await this.tab.touchDown(id, x, y);
    await this.frames(1);
  }

  async touchMove(id, x, y) {
    await this.tab.touchMove(id, x, y);
    await this.frames(1);
  }

  async touchUp(id) {
    await this.tab.touchUp(id);
    await this.frames(1);
  }

  // Ends every touch as the browser does when it takes them over (pointercancel).
  async touchCancel() {
    await this.tab.touchCancel();
    await this.frames(1);
  }

  async click(x, y) {
    await this.tab.click(x, y);
  }

  // The middle of the touch button for `key` (a data-key: left, right, down, space,
  // action), in CSS pixels.
  async buttonCentre(key) {
    const box = await this.box(`#controls [data-key="${key}"]`);
    return [box.left + box.width / 2, box.top + box.height / 2];
  }

  // Holds the touch button for `key` with finger `id` over a few frames, then lets go.
  async tap(key, frames = 3, id = 1) {
    await this.touchDown(id, ...(await this.buttonCentre(key)));
    await this.frames(frames);
    await this.touchUp(id);
    await this.frames(2);
  }

  // The element's box in CSS pixels (left, top, width, height), or null where it is not
  // shown.
  async box(selector) {
    return this.evaluate((s) => {
      const element = document.querySelector(s);
      if (element === null || element.getClientRects().length === 0) return null;
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    }, selector);
  }

  // A screenshot of the box (CSS pixels) as PNG bytes: equal bytes, equal pixels.
  async shot(box) {
    return this.tab.shot(box);
  }

  // The buttons as assistive technology names them, in the page's order.
  async buttonNames() {
    const tree = await this.page.locator('body').ariaSnapshot();
    return [...tree.matchAll(/- button "([^"]*)"/g)].map((match) => match[1]);
  }

  // The value of fn(arg) in the page, awaited, without a user gesture.
  evaluate(fn, arg) {
    return this.tab.evaluate(fn, arg);
  }

  // Waits `milliseconds` of the test's own time.
  wait(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  // Resolves once fn(arg) is true in the page, polled every 20 ms; a page on its way to
  // the next one is asked again.
  async until(fn, arg, timeout = 60000) {
    const end = Date.now() + timeout;
    while (!(await this.evaluate(fn, arg).catch(() => false))) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // Resolves once the game has drawn its first frame.
  async started() {
    await this.until(() => performance.getEntriesByName('kolvex-first-frame').length > 0);
  }

  // Waits for n animation frames of the page whose timestamps span at least n of the
  // game's ticks (or, once it steps its frames, runs them). The game runs a tick only in a
  // frame one falls due in, and a busy browser can give frames closer together than that
  // (or a stall, which the game makes up with one tick): counting frames alone, a key held
  // over them might never reach a tick.
  async frames(n) {
    await this.evaluate(
      ([count, span]) =>
        window.kolvexTestStep?.(count) ??
        new Promise((resolve) => {
          let first = null;
          const step = (time) => {
            first ??= time;
            if (--count <= 0 && time - first >= span) resolve();
            else requestAnimationFrame(step);
          };
          requestAnimationFrame(step);
        }),
      [n, n * tick],
    );
  }

  // From now on the page's animation frames come only from frames(n), each 1/60 s after
  // the last by its timestamp, so that the game runs one tick a frame however slowly the
  // test reads it (a piece held down falls 20 rows in a third of a second).
  async stepFrames() {
    await this.evaluate(async (step) => {
      const waiting = [];
      const browserFrame = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => waiting.push(callback);
      // The page's frame asked for before now still comes from the browser, at its own
      // time: the steps start from that frame's time, else the first steps would be
      // earlier than it and run no tick at all.
      let now = await new Promise((resolve) => browserFrame(resolve));
      window.kolvexTestStep = async (count) => {
        for (let i = 0; i < count; i++) {
          now += step;
          for (const callback of waiting.splice(0)) callback(now);
          // Room for the events that came in between.
          await new Promise((resolve) => setTimeout(resolve));
        }
      };
    }, tick);
  }

  // Holds a key (its KeyboardEvent.code) over a few frames, so that the once-a-frame
  // sample sees it, then lets go.
  async press(key, frames = 3) {
    await this.keyDown(key);
    await this.frames(frames);
    await this.keyUp(key);
    await this.frames(2);
  }

  // A key's going down or up, resolved once the page has had its event: a driver may hand
  // it to the page after it returns, and frames counted before then could end before the
  // key was down (a press that the game never sees).
  async keyDown(key) {
    await this.#delivered('keydown', () => this.tab.keyDown(key));
  }

  async keyUp(key) {
    await this.#delivered('keyup', () => this.tab.keyUp(key));
  }

  async #delivered(type, send) {
    await this.evaluate((event) => {
      window.kolvexTestDelivered = { ...window.kolvexTestDelivered, [event]: false };
      const heard = () => (window.kolvexTestDelivered[event] = true);
      window.addEventListener(event, heard, { once: true, capture: true });
    }, type);
    await send();
    await this.until((event) => window.kolvexTestDelivered?.[event] === true, type);
  }

  // The picture at the device's pixels as an Image: the canvas backing store, and where the
  // page has the compositor enlarge it pixel for pixel (image-rendering: pixelated), that
  // store so enlarged to its box's device pixels (screen.test.mjs holds the real screen to
  // it). With `factor`, reduced by it in the page (each block's top-left pixel), which
  // spares reading a phone's millions of pixels.
  async canvas(factor = 1) {
    const { width, height, data } = await this.evaluate((by) => {
      let canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      const device = [box.width, box.height].map((side) => Math.round(side * devicePixelRatio));
      const enlarged = device[0] !== canvas.width || device[1] !== canvas.height;
      if (enlarged && getComputedStyle(canvas).imageRendering === 'pixelated') {
        const shown = document.createElement('canvas');
        [shown.width, shown.height] = device;
        const context = shown.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.drawImage(canvas, 0, 0, ...device);
        canvas = shown;
      }
      const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const [width, height] = [Math.floor(canvas.width / by), Math.floor(canvas.height / by)];
      let text = '';
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const i = (y * by * canvas.width + x * by) * 4;
          text += String.fromCharCode(bytes[i], bytes[i + 1], bytes[i + 2]);
        }
      }
      return { width, height, data: btoa(text) };
    }, factor);
    return new Image(width, height, Buffer.from(data, 'base64'));
  }

  // Sound levels sampled at the output since `since` (page milliseconds).
  async levels(since = 0) {
    return this.evaluate((from) => window.kolvexTestLevels.filter(([t]) => t >= from), since);
  }

  // From the first to the last 10 ms stretch of the output's last 0.74 s whose RMS is
  // above `level`, in milliseconds, read from the waveform itself; 0 when none is.
  async recentSoundLength(level) {
    return this.evaluate((threshold) => {
      const context = window.kolvexTestContexts.at(-1);
      const samples = new Float32Array(context.testRecent.fftSize);
      context.testRecent.getFloatTimeDomainData(samples);
      const stretch = Math.round(context.sampleRate / 100);
      const loud = [];
      for (let at = 0; at + stretch <= samples.length; at += stretch) {
        let sum = 0;
        for (let i = at; i < at + stretch; i++) sum += samples[i] * samples[i];
        if (Math.sqrt(sum / stretch) > threshold) loud.push(at);
      }
      return loud.length === 0
        ? 0
        : ((loud.at(-1) + stretch - loud[0]) / context.sampleRate) * 1000;
    }, level);
  }

  // What keeps the browser from offering to install the page as an app, in its words.
  async installabilityErrors() {
    const { installabilityErrors } = await this.session.send('Page.getInstallabilityErrors');
    return installabilityErrors.map(({ errorId }) => errorId);
  }

  // Whether the browser grants the page a screen wake lock (headless Firefox refuses it);
  // the one asked for here is let go at once.
  grantsWakeLock() {
    return this.evaluate(() =>
      'wakeLock' in navigator
        ? navigator.wakeLock.request('screen').then(
            (lock) => (lock.release(), true),
            () => false,
          )
        : false,
    );
  }

  // Whether the page holds a screen wake lock now.
  async keepsScreenOn() {
    return this.evaluate(() => window.kolvexTestWakeLocks.some((lock) => !lock.released));
  }

  async now() {
    return this.evaluate(() => performance.now());
  }

  async assertNoErrors() {
    assert.deepEqual(await this.errors(), [], 'console errors');
  }
}

// An RGB image, rows top to bottom.
export class Image {
  constructor(width, height, pixels) {
    this.width = width;
    this.height = height;
    this.pixels = pixels;
  }

  at(x, y) {
    const i = (y * this.width + x) * 3;
    return [this.pixels[i], this.pixels[i + 1], this.pixels[i + 2]];
  }

  // As a binary PPM, the screen reader's input.
  toPpm() {
    const header = Buffer.from(`P6\n${this.width} ${this.height}\n255\n`, 'latin1');
    return Buffer.concat([header, this.pixels]);
  }
}
