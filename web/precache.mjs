// Writes a built folder's service worker: web/service-worker.js with every file of the
// folder in its list, each with its SHA-256 and type, and its cache named by their hash,
// so that a change to any file makes a new worker and a new cache:
//   node web/precache.mjs FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { types } from './serve.mjs';

const worker = 'service-worker.js';
const here = path.dirname(fileURLToPath(import.meta.url));
const mark = "'KOLVEX_BUILD'";

export function writeWorker(folder) {
  const names = fs
    .readdirSync(folder, { recursive: true })
    .map((name) => name.split(path.sep).join('/'))
    .filter((name) => name !== worker && fs.statSync(path.join(folder, name)).isFile())
    .sort();
  const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
  const files = names.map((name) => ({
    path: name,
    sha256: sha256(fs.readFileSync(path.join(folder, name))),
    type: types[path.extname(name)] ?? 'application/octet-stream',
  }));
  const name = sha256(files.map((file) => `${file.sha256} ${file.path}\n`).join('')).slice(0, 16);
  const source = fs.readFileSync(path.join(here, worker), 'utf8');
  if (source.split(mark).length !== 2) throw new Error(`${worker}: not one ${mark} to fill`);
  const build = JSON.stringify({ name, files });
  fs.writeFileSync(
    path.join(folder, worker),
    source.replace(mark, () => build),
  );
  return name;
}

if (import.meta.url === `file://${process.argv[1]}`) writeWorker(process.argv[2]);
