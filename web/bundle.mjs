// Writes the page as one file: its script modules, bundled by esbuild, inline in place of
// index.html's module script, and the game's WebAssembly, in base64, in its first script.
// So the first frame waits for no other request, and the script starts as the parser
// reaches it rather than after the whole page, as a module script would:
//   node web/bundle.mjs web/index.html kolvex.wasm OUT/index.html
import fs from 'node:fs';
import path from 'node:path';

import * as esbuild from 'esbuild';

const [source, wasm, target] = process.argv.slice(2);
const page = fs.readFileSync(source, 'utf8');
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
  logLevel: 'warning',
});
if (warnings.length > 0 && process.env.CI === 'true') process.exit(1);
const script = outputFiles[0].text;
// esbuild writes "</script" inside strings as "<\/script"; anything else would end the tag.
if (script.includes('</script')) throw new Error('the bundle holds "</script"');

const bundled = page
  .replace(wasmMark, () => `'${fs.readFileSync(wasm).toString('base64')}'`)
  .replace(entry[0], () => `<script>\n${script}</script>`);
fs.writeFileSync(target, bundled);
