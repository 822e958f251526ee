// Writes the page as one file: its script modules, bundled by esbuild, inline in place of
// index.html's module script, and the game's WebAssembly, in base64, in its first script.
// So the first frame waits for no other request, and the script starts as the parser
// reaches it rather than after the whole page, as a module script would. What the game
// tells of itself through its exports (facts.js) is read here, once: the page's colours,
// and the facts its script needs, written into it so that it does not ask them of the
// module as it starts, and the manifest's colours (written beside it). The sounds, already
// in OUT, give the page their addresses:
//   node web/bundle.mjs web/index.html kolvex.wasm OUT    (OUT/index.html, manifest)
import fs from 'node:fs';
import path from 'node:path';

import * as esbuild from 'esbuild';

import { gameFacts } from './facts.js';
import { writeManifest } from './manifest.mjs';
import { addressOf, digest } from './precache.mjs';

const [source, wasm, out] = process.argv.slice(2);
const page = fs.readFileSync(source, 'utf8');

// The game's facts, from the module itself; it is asked nothing that needs an import.
async function readFacts(bytes) {
  const module = await WebAssembly.compile(bytes);
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    (imports[from] ??= {})[name] = () => {
      throw new Error(`${wasm} called ${from}.${name} while telling its facts`);
    };
  }
  const { exports } = await WebAssembly.instantiate(module, imports);
  exports._initialize();
  return gameFacts(exports);
}
// The address the page asks for a sound by, from its bytes in the built folder.
const soundAddress = (sound) => addressOf(sound, digest(fs.readFileSync(path.join(out, sound))));

const wasmBytes = fs.readFileSync(wasm);
const facts = await readFacts(wasmBytes);
const colourMark = 'KOLVEX_BACKGROUND';
if (!page.includes(colourMark)) throw new Error(`${source}: no ${colourMark} to fill`);
const wasmMark = "'KOLVEX_WASM_BASE64'";
if (page.split(wasmMark).length !== 2) throw new Error(`${source}: not one ${wasmMark} to fill`);
const entry = page.match(/<script type="module" src="([\w.]+)"><\/script>/);
if (!entry) throw new Error(`${source}: no module script to inline`);

const { outputFiles, warnings } = await esbuild.build({
  entryPoints: [path.join(path.dirname(source), entry[1])],
  bundle: true,
  write: false,
  format: 'iife',
  // Modules are strict code; the classic script they become says so.
  banner: { js: "'use strict';" },
  minify: true,
  target: 'es2022',
  define: {
    // The Map of key bits as its entries, which the page makes a Map again.
    KOLVEX_FACTS: JSON.stringify({ ...facts, keyBits: [...facts.keyBits] }),
    KOLVEX_SOUND_ADDRESSES: JSON.stringify(facts.soundPaths.map(soundAddress)),
  },
  logLevel: 'warning',
});
if (warnings.length > 0 && process.env.CI === 'true') process.exit(1);
const script = outputFiles[0].text;
// esbuild writes "</script" inside strings as "<\/script"; anything else would end the tag.
if (script.includes('</script')) throw new Error('the bundle holds "</script"');

const bundled = page
  .replaceAll(colourMark, facts.background)
  .replace(wasmMark, () => `'${wasmBytes.toString('base64')}'`)
  .replace(entry[0], () => `<script>\n${script}</script>`);
fs.writeFileSync(path.join(out, 'index.html'), bundled);
writeManifest(out, facts);
