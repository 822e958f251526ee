// Time to first byte of the page and of each sound as web/serve.mjs serves the built
// folder, asked for as a browser asks (brotli or gzip accepted), and with gzip alone: the
// median of several requests of each, each on a new connection, and the bytes sent.
// bench/web/run.sh first-byte calls this:
//   node bench/web/first-byte.mjs BUILT_FOLDER    (REQUESTS=15 by default)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { serve } from '../../web/serve.mjs';

const built = process.argv[2];
const requests = Number(process.env.REQUESTS ?? 15);
const sounds = fs.readdirSync(path.join(built, 'sounds')).filter((name) => name.endsWith('.mp3'));
const files = ['/', '/service-worker.js', ...sounds.sort().map((name) => `/sounds/${name}`)];
const encodings = ['br, gzip', 'gzip'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// One request of `name` on a new connection: ms to its first byte of body, and its bytes.
function fetchOnce(port, name, encoding) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    let first = null;
    let bytes = 0;
    const request = http.get(
      {
        host: '127.0.0.1',
        port,
        path: name,
        agent: false,
        headers: { 'accept-encoding': encoding },
      },
      (response) => {
        response.on('data', (chunk) => {
          first ??= process.hrtime.bigint();
          bytes += chunk.length;
        });
        response.on('end', () =>
          resolve({ ms: Number((first ?? process.hrtime.bigint()) - start) / 1e6, bytes }),
        );
      },
    );
    request.on('error', reject);
  });
}

const server = await serve(built);
const { port } = server.address();
console.log(`time to first byte, median of ${requests} requests (bytes sent)`);
console.log(`${'file'.padEnd(54)} ${encodings.map((e) => e.padStart(22)).join(' ')}`);
for (const name of files) {
  const cells = [];
  for (const encoding of encodings) {
    const runs = [];
    for (let i = 0; i < requests; i++) runs.push(await fetchOnce(port, name, encoding));
    const ms = median(runs.map((run) => run.ms)).toFixed(1);
    cells.push(`${ms} ms (${runs[0].bytes})`.padStart(22));
  }
  console.log(`${name.padEnd(54)} ${cells.join(' ')}`);
}
server.close();
