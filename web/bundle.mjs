// Puts the page's script modules into index.html as one inline script, dependencies
// first, and the game's WebAssembly into its first script, in base64, so that the first
// frame waits for no other request, and the script starts as the parser reaches it rather
// than after the whole page:
//   node web/bundle.mjs web/index.html kolvex.wasm OUT/index.html
// The modules are written to be joined: they import only names from each other, and no
// two declare the same top-level name.
import fs from 'node:fs';
import path from 'node:path';

const [source, wasm, target] = process.argv.slice(2);
const folder = path.dirname(source);
const importLine = /^import \{[^}]*\} from '\.\/([\w.]+)';\n/gm;

const joined = [];
const seen = new Set();
function add(name) {
  if (seen.has(name)) return;
  seen.add(name);
  const text = fs.readFileSync(path.join(folder, name), 'utf8');
  for (const [, dependency] of text.matchAll(importLine)) add(dependency);
  joined.push(`// ${name}\n${text.replace(importLine, '').replace(/^export (?=(async |function|class|const|let))/gm, '')}`);
}

const page = fs.readFileSync(source, 'utf8');
const wasmMark = "'KOLVEX_WASM_BASE64'";
if (page.split(wasmMark).length !== 2) throw new Error(`${source}: not one ${wasmMark} to fill`);
const entry = page.match(/<script type="module" src="([\w.]+)"><\/script>\n/);
if (!entry) throw new Error(`${source}: no module script to inline`);
add(entry[1]);
const script = joined.join('\n');
if (script.includes('</script')) throw new Error('a module holds "</script"');
const bundled = page
  .replace(wasmMark, () => `'${fs.readFileSync(wasm).toString('base64')}'`)
  .replace(entry[0], () => `<script>\n(() => {\n'use strict';\n${script}})();\n</script>\n`);
fs.writeFileSync(target, bundled);
