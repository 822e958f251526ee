// Writes the page as one file: its script modules, bundled by esbuild, inline in place of
// index.html's module script, and the game's WebAssembly, in base64, in its first script.
// So the first frame waits for no other request, and the script starts as the parser
// reaches it rather than after the whole page, as a module script would. What the game
// tells of itself through its exports (facts.js) is read here, once: the page's colours,
// and the facts its script needs, written into it so that it does not ask them of the
// module as it starts, and the manifest's colours (written beside it). The touch buttons
// are written into the page from their table (buttons.js). Every game name the page's
// scripts use (known.js), the buttons' keys among them, is checked against the facts: an
// unknown one fails the build, naming its file and line. The sounds, already in OUT, give
// the page their addresses, each in its sound's facts:
//   node web/bundle.mjs web/index.html kolvex.wasm OUT    (OUT/index.html, manifest)
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import * as esbuild from 'esbuild';

import { readFacts } from './facts.js';
import { writeManifest } from './manifest.mjs';
import { addressOf, digest } from './precache.mjs';

const [source, wasm, out] = process.argv.slice(2);
const page = fs.readFileSync(source, 'utf8');
// The page's files as its messages name them: from the folder above the page's.
const shown = (file) => path.relative(path.resolve(path.dirname(source), '..'), file);

// The address the page asks for a sound by, from its bytes in the built folder.
const soundAddress = (sound) => addressOf(sound, digest(fs.readFileSync(path.join(out, sound))));

const wasmBytes = fs.readFileSync(wasm);
const facts = await readFacts(wasmBytes, wasm);
for (const sound of facts.sounds) sound.address = soundAddress(sound.path);
// The names each kind of mark may give.
const known = {
  Key: new Set(facts.keys),
  Screen: new Set(facts.screens.map(({ name }) => name)),
  Sound: new Set(facts.sounds.map(({ role }) => role)),
};

// Where `text` of the file `file` names something the game does not know, as esbuild's
// messages: each mark's argument must be a quoted name the facts hold.
function unknownNames(file, text) {
  const lines = text.split('\n');
  const errors = [];
  lines.forEach((lineText, i) => {
    for (const mark of lineText.matchAll(/\bknown(Key|Screen|Sound)\(([^)]*)\)/g)) {
      const name = /^\s*'([^']*)'\s*$/.exec(mark[2])?.[1];
      if (name !== undefined && known[mark[1]].has(name)) continue;
      const list = [...known[mark[1]]].join(', ');
      errors.push({
        text: `${mark[0]}: the game has no ${mark[1].toLowerCase()} of that name (it has ${list})`,
        location: { file, line: i + 1, column: mark.index, lineText },
      });
    }
  });
  return errors;
}

const checkNames = {
  name: 'kolvex-names',
  setup(build) {
    build.onLoad({ filter: /\.js$/ }, async ({ path: file }) => {
      const contents = await fs.promises.readFile(file, 'utf8');
      return { contents, loader: 'js', errors: unknownNames(shown(file), contents) };
    });
  },
};
// The buttons' table of the page's own scripts, beside it.
const { buttonsHtml } = await import(pathToFileURL(path.join(path.dirname(source), 'buttons.js')));
const buttonsMark = 'KOLVEX_BUTTONS';
if (page.split(buttonsMark).length !== 2) throw new Error(`${source}: not one ${buttonsMark}`);
const colourMark = 'KOLVEX_BACKGROUND';
if (!page.includes(colourMark)) throw new Error(`${source}: no ${colourMark} to fill`);
const wasmMark = "'KOLVEX_WASM_BASE64'";
if (page.split(wasmMark).length !== 2) throw new Error(`${source}: not one ${wasmMark} to fill`);
const entry = page.match(/<script type="module" src="([\w.]+)"><\/script>/);
if (!entry) throw new Error(`${source}: no module script to inline`);

// esbuild tells its own errors, the scripts' unknown names among them.
const bundle = await esbuild
  .build({
    entryPoints: [path.join(path.dirname(source), entry[1])],
    bundle: true,
    write: false,
    format: 'iife',
    // Modules are strict code; the classic script they become says so.
    banner: { js: "'use strict';" },
    minify: true,
    target: 'es2022',
    define: {
      KOLVEX_FACTS: JSON.stringify(facts),
    },
    plugins: [checkNames],
    logLevel: 'warning',
  })
  .catch(() => null);
if (bundle === null) process.exit(1);
const { outputFiles, warnings } = bundle;
if (warnings.length > 0 && process.env.CI === 'true') process.exit(1);
const script = outputFiles[0].text;
// esbuild writes "</script" inside strings as "<\/script"; anything else would end the tag.
if (script.includes('</script')) throw new Error('the bundle holds "</script"');

const bundled = page
  .replaceAll(colourMark, facts.background)
  .replace(buttonsMark, () => buttonsHtml())
  .replace(wasmMark, () => `'${wasmBytes.toString('base64')}'`)
  .replace(entry[0], () => `<script>\n${script}</script>`);
fs.writeFileSync(path.join(out, 'index.html'), bundled);
writeManifest(out, facts);
