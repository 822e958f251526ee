// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs [FOLDER] [PORT]    (default build-web and 8000; port 0: any free)
// Prints the address to open. Serves files under FOLDER and nothing else: no listings,
// no paths outside it. It answers as a static host should: text compressed (brotli or
// gzip, as the browser accepts), validators keyed on a file's size and time (so a
// revalidation of an unchanged file is answered 304), and the caching each file allows.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import zlib from 'node:zlib';

// The types of the files a built folder holds.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
// Worth compressing: the rest are compressed already.
const compressed = new Set(['.html', '.js', '.wasm', '.webmanifest']);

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
  return ['br', 'gzip'].find((coding) => accepted.includes(coding));
}

const encoders = {
  br: () => zlib.createBrotliCompress({ params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } }),
  gzip: () => zlib.createGzip({ level: 9 }),
};

export function serve(folder, port = 0) {
  const root = fs.realpathSync(folder);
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
        const tag = `"${version}${encoding ? `-${encoding}` : ''}"`;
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
        if (encoding) headers['content-encoding'] = encoding;
        else headers['content-length'] = stat.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') return response.end();
        const stream = fs.createReadStream(real);
        const done = () => {}; // a browser that goes away mid-file is no error of ours
        if (encoding) pipeline(stream, encoders[encoding](), response, done);
        else pipeline(stream, response, done);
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
