// The page as an installed app: once its service worker has it, it plays with the server
// gone, music and all; a new build replaces the old one whole at the next visit, and the
// old build's cache goes; the browser finds it installable, its icons there; and where no
// service worker may run, the page plays without one. Offline play in every engine
// (engines.mjs); the rest through Chromium's DevTools.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { isCopy } from '../../web/compress.mjs';
import { writeWorker } from '../../web/precache.mjs';
import { engines, lacking } from './engines.mjs';
import { GamePage, Site, soundFor } from './page.mjs';
import { readScreen } from './screen_reader.mjs';

const theme = soundFor('start');
const audible = 0.01; // RMS of the output; the theme runs at about 0.07

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

const controlled = (game) =>
  game.until(() => navigator.serviceWorker.controller !== null, undefined, 30000);
const cacheNames = (game) => game.evaluate(() => caches.keys());

// Each file of the build as the page gets it now, by its SHA-256.
const servedHashes = (game, files) =>
  game.evaluate(async (paths) => {
    const hex = (buffer) =>
      [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
    const hashes = {};
    for (const file of paths) {
      const bytes = await (await fetch(file)).arrayBuffer();
      hashes[file] = hex(await crypto.subtle.digest('SHA-256', bytes));
    }
    return hashes;
  }, files);

// Each file of the build in `folder` but its worker and the compressed copies sent in the
// files' place, by its SHA-256.
function folderHashes(folder) {
  const hashes = {};
  for (const file of fs.readdirSync(folder, { recursive: true }).sort()) {
    const where = path.join(folder, file);
    const name = file.split(path.sep).join('/');
    if (name === 'service-worker.js' || isCopy(name) || !fs.statSync(where).isFile()) continue;
    hashes[name] = crypto.createHash('sha256').update(fs.readFileSync(where)).digest('hex');
  }
  return hashes;
}

// The page runs on the build in `folder` alone: its cache the only one, every file served
// as that build has it.
async function assertOnBuild(game, name, folder) {
  const now = await cacheNames(game);
  assert.equal(now.length, 1, `caches ${now}`);
  assert.ok(now[0].endsWith(name), `${now[0]} is not the new build's`);
  const files = folderHashes(folder);
  assert.deepEqual(await servedHashes(game, Object.keys(files)), files);
}

describe('the installed app', () => {
  for (const engine of engines) {
    it(`plays offline in ${engine} once its worker has it: the title, the theme, play, music by ranges`, async () => {
      const offline = await Site.start();
      const game = await GamePage.open(offline.url(), { engine });
      try {
        await game.started();
        await controlled(game);
        await offline.stopServing();
        await game.visit();
        await game.started();
        const read = async () => readScreen(await game.canvas());
        assert.equal((await read()).screen, 'title', 'no title screen');

        // The theme, from the audio output, once a key asks for sound (where the engine
        // has an output here).
        await game.press('Space');
        if (!lacking(engine, 'soundOutput')) {
          await game.until((level) => window.kolvexTestLevels.at(-1)?.[1] > level, audible);
          const since = await game.now();
          await new Promise((resolve) => setTimeout(resolve, 800));
          const levels = await game.levels(since);
          const share = levels.filter(([, level]) => level > audible).length / levels.length;
          assert.ok(share > 0.9, `the theme plays ${share} of the time`);
        }
        await game.press('Enter');
        assert.equal((await read()).screen, 'playing', 'Enter did not start play');

        // Media elements ask for the music in byte ranges; a part comes as the file has it.
        const part = await game.evaluate(async (file) => {
          const response = await fetch(file, { headers: { range: 'bytes=1000-1999' } });
          const bytes = new Uint8Array(await response.arrayBuffer());
          return {
            status: response.status,
            range: response.headers.get('content-range'),
            bytes: btoa(String.fromCharCode(...bytes)),
          };
        }, theme);
        const file = fs.readFileSync(path.join(offline.folderOf('ok'), theme));
        assert.deepEqual(part, {
          status: 206,
          range: `bytes 1000-1999/${file.length}`,
          bytes: file.subarray(1000, 2000).toString('base64'),
        });
        // And a media element reading the file itself plays it offline, from the middle too.
        const seeked = await game.evaluate(
          (file) =>
            new Promise((resolve) => {
              const audio = new Audio(file);
              audio.addEventListener('error', () => resolve(`error ${audio.error?.code}`));
              audio.addEventListener(
                'loadedmetadata',
                () => (audio.currentTime = audio.duration / 2),
              );
              audio.addEventListener('seeked', () =>
                resolve(audio.readyState >= 2 ? 'seeked' : 'no data'),
              );
            }),
          theme,
        );
        assert.equal(seeked, 'seeked');
        await game.assertNoErrors();
      } finally {
        await game.close();
        await offline.stop();
      }
    });
  }

  it('takes a new build whole at the next visit, and deletes the old one', async () => {
    const url = site.variant('update', () => {});
    const folder = site.folderOf('update');
    const game = await GamePage.open(url);
    const isNew = () => document.querySelector('meta[name="build"]') !== null;
    try {
      await game.started();
      await controlled(game);
      const old = await cacheNames(game);
      assert.equal(old.length, 1, `caches ${old}`);

      // A new build: its page and a sound changed (the sound's tag, so it still plays).
      const page = path.join(folder, 'index.html');
      const html = fs.readFileSync(page, 'utf8');
      fs.writeFileSync(page, html.replace('<title>', '<meta name="build" content="2" /><title>'));
      const collide = path.join(folder, soundFor('place'));
      const sound = fs.readFileSync(collide);
      const tag = sound.indexOf('Collide');
      fs.writeFileSync(
        collide,
        Buffer.concat([sound.subarray(0, tag), Buffer.from('Collid2'), sound.subarray(tag + 7)]),
      );
      writeWorker(folder);

      // Caught in the middle of an update, the server already has the new worker but a
      // file that is neither build's: the new worker does not install, the old build stays.
      sound.write('Collid3', tag, 'latin1');
      fs.writeFileSync(collide, sound);
      await game.visit();
      await game.started();
      const install = await game.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        const worker = registration.installing ?? registration.waiting;
        if (worker === null) return 'no new worker';
        return new Promise((resolve) => {
          const settled = () => ['installed', 'redundant'].includes(worker.state);
          if (settled()) resolve(worker.state);
          worker.addEventListener('statechange', () => settled() && resolve(worker.state));
        });
      });
      assert.equal(install, 'redundant', 'a worker of mixed files installed');
      assert.deepEqual(await cacheNames(game), old);
      assert.equal(await game.evaluate(isNew), false, 'the new page came with the old files');

      // Whole again: the old build answers the visit, hands over and reloads.
      const name = writeWorker(folder);
      await game.visit();
      await game.until(isNew, undefined, 30000);
      await game.started();
      await assertOnBuild(game, name, folder);
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });

  it('takes a new build whose server answers its revalidation 304: a page of the same size and time', async () => {
    // Every file's time a whole second, as a build sets it, so that it can be set again.
    const time = new Date('2026-01-02T03:04:05Z');
    const pageOf = (folder) => path.join(folder, 'index.html');
    const url = site.variant('validators', (folder) => fs.utimesSync(pageOf(folder), time, time));
    const page = pageOf(site.folderOf('validators'));
    const folder = site.folderOf('validators');
    const game = await GamePage.open(url);
    const isNew = () => document.title === 'KolveX';
    try {
      await game.started();
      await controlled(game);

      // One byte of the page changed, its size and time kept, as a build that sets every
      // file's time to its commit's: a server keyed on size and time calls it unchanged.
      const html = fs.readFileSync(page, 'utf8');
      fs.writeFileSync(page, html.replace('<title>Kolvex</title>', '<title>KolveX</title>'));
      fs.utimesSync(page, time, time);
      const name = writeWorker(folder);

      const install = await game.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        const worker = registration.installing ?? registration.waiting;
        if (worker === null) return 'no new worker';
        return new Promise((resolve) => {
          const settled = () => ['installed', 'activated', 'redundant'].includes(worker.state);
          if (settled()) resolve(worker.state);
          worker.addEventListener('statechange', () => settled() && resolve(worker.state));
        });
      });
      assert.notEqual(install, 'redundant', 'the new build did not install');
      // It takes over, and the page, on its title screen, reloads into it.
      await game.until(isNew, undefined, 30000);
      await game.started();
      await assertOnBuild(game, name, folder);
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });

  it('plays as a page where no service worker may run: a non-secure origin', async () => {
    const game = await GamePage.open(site.url(), { insecureHost: 'kolvex.test' });
    try {
      await game.started();
      assert.deepEqual(await game.evaluate(() => [isSecureContext, 'serviceWorker' in navigator]), [
        false,
        false,
      ]);
      await game.press('Space');
      await game.until(() => document.getElementById('sound').hidden);
      await game.press('Enter');
      assert.equal(readScreen(await game.canvas()).screen, 'playing', 'Enter did not start play');
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });

  it('is installable, its icons there at their sizes', async () => {
    const game = await GamePage.open(site.url(), { profile: true });
    try {
      await game.started();
      await controlled(game);
      assert.deepEqual(await game.installabilityErrors(), []);
      const icons = await game.evaluate(async () => {
        const manifest = await (await fetch('manifest.webmanifest')).json();
        const sizes = [];
        for (const icon of manifest.icons) {
          const image = await createImageBitmap(await (await fetch(icon.src)).blob());
          sizes.push([icon.purpose, icon.sizes, `${image.width}x${image.height}`]);
        }
        return sizes;
      });
      assert.deepEqual(
        icons.map(([purpose, declared]) => [purpose, declared]),
        [
          ['any', '192x192'],
          ['any', '48x48'],
          ['any', '512x512'],
          ['maskable', '512x512'],
        ],
      );
      for (const [, declared, size] of icons) assert.equal(size, declared);
      await game.assertNoErrors();
    } finally {
      await game.close();
    }
  });
});
