// Puts the page's script modules into index.html as one inline script, dependencies
// first, so that the first frame waits for no script request, and the script starts as
// the parser reaches it rather than after the whole page:
//   node web/bundle.mjs web/index.html OUT/index.html
// The modules are written to be joined: they import only names from each other, and no
// two declare the same top-level name.
import fs from 'node:fs';
import path from 'node:path';

const [source, target] = process.argv.slice(2);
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
const entry = page.match(/<script type="module" src="([\w.]+)"><\/script>\n/);
if (!entry) throw new Error(`${source}: no module script to inline`);
add(entry[1]);
const script = joined.join('\n');
if (script.includes('</script')) throw new Error('a module holds "</script"');
const bundled = page
  .replace(entry[0], () => `<script>\n(() => {\n'use strict';\n${script}})();\n</script>\n`)
  .replace(/<link rel="modulepreload" href="[\w.]+">\n/g, '')
  .replace(/<!-- Everything the first frame needs.*-->\n/, '');
fs.writeFileSync(target, bundled);
