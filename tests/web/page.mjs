// What the browser tests share: the built page served from a folder of variants, a fresh
// browser page on it with its console watched and its sound output tapped, and its
// picture as an Image for the screen reader (screen_reader.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, serve } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const builtFolder = process.env.KOLVEX_WEB ?? path.join(root, 'build-web');

// A folder served on 127.0.0.1 holding the built page as variant "ok", plus any
// variants a test makes from it; each is served under its own path.
export class Site {
  static async start() {
    const site = new Site();
    site.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-web-'));
    site.variant('ok', () => {});
    site.server = await serve(site.folder);
    site.base = `http://127.0.0.1:${site.server.address().port}/`;
    return site;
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

  async stop() {
    await new Promise((resolve) => this.server.close(resolve));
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

export class GamePage {
  // Opens the page at `url` in a new browser. Options: viewport, deviceScaleFactor.
  static async open(url, { viewport = { width: 800, height: 600 }, deviceScaleFactor = 1 } = {}) {
    const game = new GamePage();
    game.browser = await launch();
    const context = await game.browser.newContext({ viewport, deviceScaleFactor });
    await context.addInitScript(tapSoundOutput);
    game.page = await context.newPage();
    // Playwright's own evaluate counts as a user gesture, which would let the page start
    // its sound unasked; a plain DevTools evaluation does not.
    game.session = await context.newCDPSession(game.page);
    game.errors = [];
    game.page.on('console', (message) => {
      if (message.type() === 'error') game.errors.push(message.text());
    });
    game.page.on('pageerror', (error) => game.errors.push(String(error)));
    await game.page.goto(url);
    return game;
  }

  async close() {
    await this.browser.close();
  }

  // The value of fn(arg) in the page, awaited, without a user gesture.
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

  // Resolves once fn(arg) is true in the page, polled every 20 ms.
  async until(fn, arg, timeout = 10000) {
    const end = Date.now() + timeout;
    while (!(await this.evaluate(fn, arg))) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // Resolves once the game has drawn its first frame.
  async started() {
    await this.until(() => performance.getEntriesByName('kolvex-first-frame').length > 0);
  }

  // Waits for n animation frames of the page.
  async frames(n) {
    await this.evaluate(
      (count) =>
        new Promise((resolve) => {
          const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
          requestAnimationFrame(step);
        }),
      n,
    );
  }

  // Holds a key (Playwright's name for it) over a few frames, so that the once-a-frame
  // sample sees it, then lets go.
  async press(key, frames = 3) {
    await this.page.keyboard.down(key);
    await this.frames(frames);
    await this.page.keyboard.up(key);
    await this.frames(2);
  }

  // The canvas backing store as an Image.
  async canvas() {
    const { width, height, data } = await this.evaluate(() => {
      const canvas = document.getElementById('screen');
      const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 4) {
        text += String.fromCharCode(bytes[i], bytes[i + 1], bytes[i + 2]);
      }
      return { width: canvas.width, height: canvas.height, data: btoa(text) };
    });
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

  async now() {
    return this.evaluate(() => performance.now());
  }

  assertNoErrors() {
    assert.deepEqual(this.errors, [], 'console errors');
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
