// A page whose WebAssembly does not load, or whose sound cannot be fetched or decoded,
// shows the one line the desktop build prints, in place of the game, and logs it as an
// error. In every engine (engines.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fatalLine } from '../../web/fatal.js';
import { engines } from './engines.mjs';
import { GamePage, Site, facts, soundFor } from './page.mjs';

// `text` as it stands, in a pattern.
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

// The date and time the page's fatalLine puts before a message, its digits left open.
const when = literal(fatalLine(facts.fatalStamp, '', new Date(2000, 9, 20, 10, 20, 30)));
const stamp = new RegExp(`^${when.replace(/\d/g, '\\d')}`);

const place = soundFor('place');
const theme = soundFor('start');
const gameOver = soundFor('gameOver');
const { readFile, decode, missingFile } = facts.failures;

// Puts `game` (bytes, or text as it stands) in place of the WebAssembly in the page.
function replaceGame(folder, game) {
  const file = path.join(folder, 'index.html');
  const page = fs.readFileSync(file, 'utf8');
  const text = Buffer.isBuffer(game) ? game.toString('base64') : game;
  const changed = page.replace(/'[A-Za-z0-9+/]{1000,}={0,2}'/, () => `'${text}'`);
  assert.notEqual(changed, page, 'no WebAssembly in the page');
  fs.writeFileSync(file, changed);
}

const cases = [
  {
    name: 'a missing sound',
    change: (folder) => fs.rmSync(path.join(folder, place)),
    message: new RegExp(`^${literal(`${readFile}: open ${place}: ${missingFile}`)}$`),
  },
  {
    name: 'a sound cut short',
    change: (folder) => {
      const file = path.join(folder, theme);
      fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
    },
    message: new RegExp(`^${literal(decode)}: cut short: \\d+ of its \\d+ bytes are there$`),
  },
  {
    name: 'a sound that is not MP3',
    change: (folder) =>
      fs.writeFileSync(path.join(folder, gameOver), 'not an MP3 file\n'.repeat(200)),
    message: new RegExp(`^${literal(`${decode}: ${gameOver}`)}: .+$`),
  },
  {
    name: 'a collision sound that does not decode',
    change: (folder) => fs.writeFileSync(path.join(folder, place), Buffer.alloc(3000, 0x55)),
    message: new RegExp(`^${literal(`${decode}: ${place}`)}: .+$`),
  },
  {
    name: 'broken WebAssembly',
    change: (folder) => replaceGame(folder, Buffer.from('\0asm broken')),
    message: /^Failed to load kolvex\.wasm: .+$/,
  },
  {
    name: 'WebAssembly that is not base64',
    change: (folder) => replaceGame(folder, '%%% not base64 %%%'),
    message: /^Failed to load kolvex\.wasm: .+$/,
  },
];

let site;
before(async () => (site = await Site.start()));
after(async () => site?.stop());

const variants = new Map(); // by case, made once for every engine
for (const engine of engines) {
  describe(`a broken build in ${engine}`, () => {
    cases.forEach(({ name, change, message }, i) => {
      it(`shows the fatal line for ${name}`, async () => {
        if (!variants.has(i)) variants.set(i, site.variant(`broken${i}`, change));
        const game = await GamePage.open(variants.get(i), { engine });
        try {
          await game.until(() => !document.getElementById('failure').hidden);
          const page = await game.evaluate(() => ({
            canvas: document.getElementById('screen') !== null,
            soundLine: document.getElementById('sound') !== null,
            text: document.body.innerText.trim(),
          }));
          assert.equal(page.canvas, false, 'the canvas is still there');
          assert.equal(page.soundLine, false, 'the sound line is still there');
          assert.match(page.text, stamp);
          assert.match(page.text.replace(stamp, ''), message);
          assert.ok(!page.text.includes('\n'), 'more than one line');
          // Logged as an error too; besides it only the browser's own note of a 404.
          const logged = (await game.errors()).filter(
            (e) => !e.startsWith('Failed to load resource'),
          );
          assert.deepEqual(logged, [page.text]);
        } finally {
          await game.close();
        }
      });
    });
  });
}
