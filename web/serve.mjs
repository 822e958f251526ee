// A static file server for the built page, on 127.0.0.1 only:
//   node web/serve.mjs [FOLDER] [PORT]    (default build-web and 8000; port 0: any free)
// Prints the address to open. Serves files under FOLDER and nothing else: no listings,
// no paths outside it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

// The types of the files a built folder holds.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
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
        response.writeHead(200, {
          'content-type': types[path.extname(real)] ?? 'application/octet-stream',
          'content-length': stat.size,
          'cache-control': 'no-cache',
        });
        if (request.method === 'HEAD') return response.end();
        fs.createReadStream(real).pipe(response);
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
