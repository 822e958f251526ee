// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs [FOLDER] [PORT]    (default build-web and 8000; port 0: any free)
// Prints the address to open. Serves files under FOLDER and nothing else: no listings,
// no paths outside it. It answers as a static host should: text compressed (brotli or
// gzip, as the browser accepts), validators keyed on a file's size and time (so a
// revalidation of an unchanged file is answered 304), and the caching each file allows.
// Text is never compressed per request: it sends the copy the build made beside the file
// (web/compress.mjs) or, where there is none of the file as it is now, compresses it once
// and keeps it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';

import { compressible as compressed, encodings } from './compress.mjs';

// The types of the files a built folder holds.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// How long a browser may keep a file without asking again. The page, its worker and its
// manifest name the build, so they are always revalidated. The page asks for the sounds by
// their content's digest, so a sound at an address never changes. The icons keep their
// names from build to build, so they are kept a day only.
export function cacheControl(name) {
  if (name.startsWith('/sounds/')) return 'public, max-age=31536000, immutable';
  if (name.startsWith('/icons/')) return 'public, max-age=86400';
  return 'no-cache';
}

// The encoding to send, of those the request accepts: brotli first, then gzip.
function encodingFor(request) {
  const accepted = (request.headers['accept-encoding'] ?? '')
    .split(',')
    .map((part) => part.trim().split(';'))
    .filter(([, q]) => q === undefined || !/^q=0(\.0*)?$/.test(q.trim()))
    .map(([coding]) => coding.trim().toLowerCase());
  return encodings.find(({ coding }) => accepted.includes(coding));
}

// The bytes of the file `file` (its `stat`) in `encoding`: the compressed copy the build
// made beside it, where that was written after the file last changed, or else the file
// compressed once here and kept in `made`. A change to a file, even one that keeps its
// size and time, moves its status-change time, which no one can set: by that, a copy of
// the file as it was is never sent for it.
function compressedBytes(made, file, stat, encoding) {
  const key = `${file}\0${stat.ctimeMs}\0${stat.size}\0${encoding.coding}`;
  if (!made.has(key)) {
    made.set(
      key,
      fs.promises
        .lstat(file + encoding.suffix)
        .then((copy) => copy.isFile() && copy.ctimeMs > stat.ctimeMs)
        .catch(() => false)
        .then(async (fresh) =>
          fresh
            ? fs.promises.readFile(file + encoding.suffix)
            : encoding.compress(await fs.promises.readFile(file)),
        ),
    );
    // A file that could not be read is tried again at its next request.
    made.get(key).catch(() => made.delete(key));
  }
  return made.get(key);
}

export function serve(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const made = new Map();
  const server = http.createServer((request, response) => {
    const fail = (status) => {
      response.writeHead(status, { 'content-type': 'text/plain' });
      response.end(`${http.STATUS_CODES[status]}\n`);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      return fail(400);
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    // Symbolic links and ".." must not lead out of the folder.
    fs.realpath(file, (error, real) => {
      if (error || !(real === root || real.startsWith(root + path.sep))) return fail(404);
      fs.stat(real, (statError, stat) => {
        if (statError || !stat.isFile()) return fail(404);
        const extension = path.extname(real);
        const encoding = compressed.has(extension) ? encodingFor(request) : undefined;
        // As common static servers make it: the file's time and size, and the encoding.
        const version = `${Math.floor(stat.mtimeMs).toString(16)}-${stat.size.toString(16)}`;
        const tag = `"${version}${encoding ? `-${encoding.coding}` : ''}"`;
        const headers = {
          'content-type': types[extension] ?? 'application/octet-stream',
          'cache-control': cacheControl(`/${path.relative(root, real).split(path.sep).join('/')}`),
          etag: tag,
          'last-modified': stat.mtime.toUTCString(),
          ...(compressed.has(extension) ? { vary: 'Accept-Encoding' } : {}),
        };
        const since = Date.parse(request.headers['if-modified-since'] ?? '');
        const match = request.headers['if-none-match'];
        const tags = (match ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
        const fresh =
          match !== undefined
            ? tags.includes(tag) || tags.includes('*')
            : since >= Math.floor(stat.mtimeMs / 1000) * 1000;
        if (fresh) {
          response.writeHead(304, headers);
          return response.end();
        }
        if (!encoding) {
          headers['content-length'] = stat.size;
          response.writeHead(200, headers);
          if (request.method === 'HEAD') return response.end();
          // A browser that goes away mid-file is no error of ours.
          return pipeline(fs.createReadStream(real), response, () => {});
        }
        compressedBytes(made, real, stat, encoding).then(
          (bytes) => {
            headers['content-encoding'] = encoding.coding;
            headers['content-length'] = bytes.length;
            response.writeHead(200, headers);
            response.end(request.method === 'HEAD' ? undefined : bytes);
          },
          () => fail(404),
        );
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] ?? 'build-web';
  const server = await serve(folder, Number(process.argv[3] ?? 8000));
  console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
