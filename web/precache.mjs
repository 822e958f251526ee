// Writes a built folder's service worker: web/service-worker.js with every file of the
// folder in its list (but the compressed copies a host sends in their place), each with
// its digest, and its cache named by their digests, so that a change to any file makes a
// new worker and a new cache:
//   node web/precache.mjs FOLDER
// The worker is bundled with the digest it shares with this script (digest.js), as the
// classic script that every browser runs as a worker.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import * as esbuild from 'esbuild';

import { isCopy } from './compress.mjs';
import { hex, joined, piecesOf } from './digest.js';

const worker = 'service-worker.js';
const here = path.dirname(fileURLToPath(import.meta.url));

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest();

// The file's digest, as the worker takes it (digest.js).
export function digest(bytes) {
  return hex(sha256(joined([...piecesOf(bytes)].map(sha256))));
}

// The address the page asks for the file `name` of digest `fileDigest` by, relative to it:
// a sound's carries its digest, so that a host may keep each sound's address for good
// (web/serve.mjs), and the worker asks by the same, finding what the page has fetched.
export function addressOf(name, fileDigest) {
  return name.startsWith('sounds/') ? `${name}?${fileDigest.slice(0, 16)}` : name;
}

export function writeWorker(folder) {
  const names = fs
    .readdirSync(folder, { recursive: true })
    .map((name) => name.split(path.sep).join('/'))
    .filter((name) => name !== worker && !isCopy(name))
    .filter((name) => fs.statSync(path.join(folder, name)).isFile())
    .sort();
  const files = names.map((name) => {
    const fileDigest = digest(fs.readFileSync(path.join(folder, name)));
    return { path: name, digest: fileDigest, address: addressOf(name, fileDigest) };
  });
  const list = files.map((file) => `${file.digest} ${file.path}\n`).join('');
  const name = sha256(list).toString('hex').slice(0, 16);
  const { outputFiles } = esbuild.buildSync({
    entryPoints: [path.join(here, worker)],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2022',
    define: { KOLVEX_BUILD: JSON.stringify({ name, files }) },
    logLevel: 'warning',
  });
  fs.writeFileSync(path.join(folder, worker), outputFiles[0].text);
  return name;
}

if (import.meta.url === `file://${process.argv[1]}`) writeWorker(process.argv[2]);
