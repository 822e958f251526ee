// Writes a built folder's service worker: web/service-worker.js with every file of the
// folder in its list, each with its digest, and its cache named by their digests, so that
// a change to any file makes a new worker and a new cache:
//   node web/precache.mjs FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const worker = 'service-worker.js';
const here = path.dirname(fileURLToPath(import.meta.url));
const mark = "'KOLVEX_BUILD'";
// The worker checks a file as it streams in, a piece of this size at a time.
const pieceSize = 1 << 20;

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest();

// The SHA-256 of the SHA-256s of the file's pieces, as the worker takes it.
export function digest(bytes) {
  const pieces = [];
  for (let at = 0; at < bytes.length; at += pieceSize) {
    pieces.push(sha256(bytes.subarray(at, at + pieceSize)));
  }
  return sha256(Buffer.concat(pieces)).toString('hex');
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
    .filter((name) => name !== worker && fs.statSync(path.join(folder, name)).isFile())
    .sort();
  const files = names.map((name) => {
    const fileDigest = digest(fs.readFileSync(path.join(folder, name)));
    return { path: name, digest: fileDigest, address: addressOf(name, fileDigest) };
  });
  const list = files.map((file) => `${file.digest} ${file.path}\n`).join('');
  const name = sha256(list).toString('hex').slice(0, 16);
  const source = fs.readFileSync(path.join(here, worker), 'utf8');
  if (source.split(mark).length !== 2) throw new Error(`${worker}: not one ${mark} to fill`);
  const build = JSON.stringify({ name, pieceSize, files });
  fs.writeFileSync(
    path.join(folder, worker),
    source.replace(mark, () => build),
  );
  return name;
}

if (import.meta.url === `file://${process.argv[1]}`) writeWorker(process.argv[2]);
