// The page's build checks every game name the page uses against the game's own facts: a
// key, screen or sound the game does not know, in a script or in the page's buttons, fails
// the build with a message naming the file and line, rather than a key that is never held.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, it } from 'node:test';

import { builtFolder, builtWasm, root } from './page.mjs';

let top;
let wasm;
before(() => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-bundle-'));
  wasm = path.join(top, 'kolvex.wasm');
  fs.writeFileSync(wasm, builtWasm());
});

// Builds the page from a copy of web/ with `from` changed to `to` in its file `file`.
// Returns the build's status and words, and the line the change is on.
function build(name, { file, from, to }) {
  const web = path.join(top, name, 'web');
  const out = path.join(top, name, 'out');
  fs.cpSync(path.join(root, 'web'), web, { recursive: true });
  fs.cpSync(builtFolder, out, { recursive: true });
  let line = 0;
  if (file) {
    const changed = path.join(web, file);
    const text = fs.readFileSync(changed, 'utf8');
    assert.ok(text.includes(from), `${file} holds no ${from}`);
    line = text.slice(0, text.indexOf(from)).split('\n').length;
    fs.writeFileSync(changed, text.replace(from, to));
  }
  // The project's own build script, on the changed copy of the page and its scripts.
  const result = spawnSync(
    process.execPath,
    [path.join(root, 'web/bundle.mjs'), path.join(web, 'index.html'), wasm, out],
    { encoding: 'utf8' },
  );
  return { status: result.status, words: result.stdout + result.stderr, line };
}

describe('the page build', () => {
  it('builds the page as it is', () => {
    const { status, words } = build('as-is', {});
    assert.equal(status, 0, words);
  });

  const cases = [
    {
      name: "a key in the page's buttons",
      file: 'buttons.js',
      from: "knownKey('left')",
      to: "knownKey('lefft')",
      says: /no key of that name/,
    },
    {
      name: 'a key in a script',
      file: 'keyboard.js',
      from: "knownKey('enter')",
      to: "knownKey('return')",
      says: /no key of that name/,
    },
    {
      name: 'a screen in a script',
      file: 'touch.js',
      from: "knownScreen('game_over')",
      to: "knownScreen('gameover')",
      says: /no screen of that name/,
    },
    {
      // The page's scripts name no sound today (the game's facts say which to load first),
      // so the check is shown on a name put in place of a key's.
      name: 'a sound in a script',
      file: 'keyboard.js',
      from: "knownKey('enter')",
      to: "knownSound('theme')",
      says: /no sound of that name/,
    },
    {
      name: 'a name that is not written out',
      file: 'keyboard.js',
      from: "knownKey('enter')",
      to: 'knownKey(`enter`)',
      says: /no key of that name/,
    },
  ];
  for (const { name, says, ...change } of cases) {
    it(`fails on ${name}, naming its file and line`, () => {
      const { status, words, line } = build(name.replaceAll(' ', '-').replaceAll("'", ''), change);
      assert.notEqual(status, 0, 'the build passed');
      assert.match(words, says);
      assert.ok(
        words.includes(`web/${change.file}:${line}:`),
        `no web/${change.file}:${line}: in\n${words}`,
      );
    });
  }
});
