// The page's static server serves the files of its folder, with their types, and nothing
// outside it, however the path is spelled; it compresses text as the browser accepts,
// sending the build's compressed copy of a file only while it is of the file as it is,
// answers a revalidation of an unchanged file with 304, and tells how long each may be kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, it } from 'node:test';

import { serve } from '../../web/serve.mjs';

let folder;
let outside;
let server;
before(async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-serve-'));
  folder = path.join(top, 'site');
  outside = path.join(top, 'secret.txt');
  fs.mkdirSync(path.join(folder, 'sounds'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html>');
  fs.writeFileSync(path.join(folder, 'script.js'), 'let kolvex = 1;\n'.repeat(100));
  fs.writeFileSync(path.join(folder, 'kolvex.wasm'), '\0asm');
  fs.writeFileSync(path.join(folder, 'sounds/a b.mp3'), 'ID3');
  fs.writeFileSync(path.join(folder, 'manifest.webmanifest'), '{}');
  fs.writeFileSync(path.join(folder, 'service-worker.js'), '//');
  fs.mkdirSync(path.join(folder, 'icons'));
  fs.writeFileSync(path.join(folder, 'icons/kolvex-192.png'), 'PNG');
  fs.writeFileSync(outside, 'secret');
  fs.symlinkSync(outside, path.join(folder, 'link.txt'));
  server = await serve(folder);
});
after(async () => {
  await new Promise((resolve) => server.close(resolve));
  fs.rmSync(path.dirname(folder), { recursive: true, force: true });
});

// A request with the path sent exactly as written, and `headers`; the body as sent.
function request(target, method = 'GET', headers = {}) {
  return new Promise((resolve, reject) => {
    const sent = http.request(
      { host: '127.0.0.1', port: server.address().port, path: target, method, headers },
      (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ response, bytes: Buffer.concat(chunks) }));
      },
    );
    sent.on('error', reject);
    sent.end();
  });
}

async function get(target, method = 'GET') {
  const { response, bytes } = await request(target, method);
  return { status: response.statusCode, type: response.headers['content-type'], body: `${bytes}` };
}

const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

describe('the static server', () => {
  const served = [
    ['/', 'text/html; charset=utf-8', '<!doctype html>'],
    ['/kolvex.wasm', 'application/wasm', '\0asm'],
    ['/sounds/a%20b.mp3', 'audio/mpeg', 'ID3'],
    ['/sounds/a%20b.mp3?v=2', 'audio/mpeg', 'ID3'],
    // What an installed app needs: its manifest, its worker and its icons, by type.
    ['/manifest.webmanifest', 'application/manifest+json', '{}'],
    ['/service-worker.js', 'text/javascript; charset=utf-8', '//'],
    ['/icons/kolvex-192.png', 'image/png', 'PNG'],
  ];
  for (const [target, type, body] of served) {
    it(`serves ${target}`, async () => {
      assert.deepEqual(await get(target), { status: 200, type, body });
    });
  }

  const refused = [
    ['/missing.js', 404],
    ['/sounds', 404],
    ['/sounds/', 404],
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/sounds/..%2f..%2fsecret.txt', 404],
    ['/link.txt', 404],
    ['/%zz', 400],
  ];
  for (const [target, status] of refused) {
    it(`refuses ${target} with ${status}`, async () => {
      const response = await get(target);
      assert.equal(response.status, status);
      assert.ok(!response.body.includes('secret'));
    });
  }

  it('takes no uploads', async () => {
    assert.equal((await get('/', 'POST')).status, 405);
  });
});

describe('the static server as a static host', () => {
  const file = (target) => fs.readFileSync(path.join(folder, decodeURIComponent(target)));

  // [path, Accept-Encoding, the encoding sent]: text compressed, the rest as it is.
  const encodings = [
    ['/', 'br, gzip', 'br'],
    ['/script.js', 'gzip, deflate', 'gzip'],
    ['/script.js', 'gzip;q=0, br', 'br'],
    ['/script.js', 'br;q=0, gzip;q=0.5', 'gzip'],
    ['/script.js', 'identity', undefined],
    ['/script.js', '', undefined],
    ['/service-worker.js', 'gzip', 'gzip'],
    ['/manifest.webmanifest', 'br', 'br'],
    ['/kolvex.wasm', 'gzip', 'gzip'],
    ['/sounds/a%20b.mp3', 'br, gzip', undefined],
    ['/icons/kolvex-192.png', 'br, gzip', undefined],
  ];
  for (const [target, accepted, encoding] of encodings) {
    it(`sends ${target} ${encoding ?? 'as it is'} to "${accepted}"`, async () => {
      const { response, bytes } = await request(target, 'GET', { 'accept-encoding': accepted });
      assert.equal(response.statusCode, 200);
      assert.equal(response.headers['content-encoding'], encoding);
      const body = encoding ? decoders[encoding](bytes) : bytes;
      assert.deepEqual(body, file(target === '/' ? 'index.html' : target.slice(1)));
      if (encoding) {
        assert.equal(response.headers.vary, 'Accept-Encoding');
        assert.ok(bytes.length < body.length || body.length < 100, 'not smaller');
      } else {
        assert.equal(response.headers['content-length'], String(bytes.length));
      }
    });
  }

  // [case, what is written, in order]: the build's copy beside the file is sent for it
  // only where it was written after the file last changed, however the file's size and
  // time were kept; else the file as it is now, compressed.
  const copies = [
    ['a copy written after the file', ['file', 'copy'], 'copy'],
    ['a copy the file changed after', ['copy', 'file'], 'file'],
    ['a copy the file changed after, its size and time kept', ['file', 'copy', 'same'], 'file'],
  ];
  const compressors = { br: zlib.brotliCompressSync, gzip: zlib.gzipSync };
  const suffixes = { br: '.br', gzip: '.gz' };
  copies.forEach(([name, order, sent], i) => {
    for (const encoding of ['br', 'gzip']) {
      it(`sends the file ${encoding}, ${name}: the ${sent}'s bytes`, async () => {
        const file = path.join(folder, `copied${i}${encoding}.js`);
        const copy = file + suffixes[encoding];
        const time = new Date('2026-01-02T03:04:05Z');
        // The file system's clock is coarse: each write waits for its tick to move on.
        const after = (other) => (fs.existsSync(other) ? fs.statSync(other).ctimeMs : 0);
        const write = async (where, text, other) => {
          do {
            fs.writeFileSync(where, text);
            await new Promise(setImmediate);
          } while (fs.statSync(where).ctimeMs <= after(other));
        };
        const steps = {
          file: () => write(file, 'let file = 1;\n', copy),
          copy: () => write(copy, compressors[encoding]('let copy = 1;\n'), file),
          same: async () => {
            await write(file, 'let filf = 1;\n', copy);
            fs.utimesSync(file, time, time);
          },
        };
        for (const step of order) {
          await steps[step]();
          if (step === 'file') fs.utimesSync(file, time, time);
        }
        const { response, bytes } = await request(`/${path.basename(file)}`, 'GET', {
          'accept-encoding': encoding,
        });
        assert.equal(response.headers['content-encoding'], encoding);
        const want = sent === 'copy' ? 'let copy = 1;\n' : `${fs.readFileSync(file)}`;
        assert.equal(`${decoders[encoding](bytes)}`, want);
      });
    }
  });

  // The page, its worker and manifest name the build: always asked again. The sounds are
  // asked for by their digest: kept. The icons keep their names: kept a day.
  const kept = [
    ['/', 'no-cache'],
    ['/index.html', 'no-cache'],
    ['/service-worker.js', 'no-cache'],
    ['/manifest.webmanifest', 'no-cache'],
    ['/sounds/a%20b.mp3?v=2', 'public, max-age=31536000, immutable'],
    ['/icons/kolvex-192.png', 'public, max-age=86400'],
  ];
  for (const [target, caching] of kept) {
    it(`lets ${target} be kept: ${caching}`, async () => {
      const { response } = await request(target);
      assert.equal(response.headers['cache-control'], caching);
    });
  }

  it('answers a revalidation by size and time: 304 while they match, the file once either changes', async () => {
    const name = path.join(folder, 'changing.js');
    fs.writeFileSync(name, 'one');
    const time = new Date('2026-01-02T03:04:05Z');
    fs.utimesSync(name, time, time);
    const first = (await request('/changing.js')).response.headers;
    const ask = async (headers) => {
      const { response, bytes } = await request('/changing.js', 'GET', headers);
      return [response.statusCode, `${bytes}`];
    };
    const byTag = { 'if-none-match': first.etag };
    const byTime = { 'if-modified-since': first['last-modified'] };
    assert.deepEqual(await ask(byTag), [304, '']);
    assert.deepEqual(await ask(byTime), [304, '']);
    assert.deepEqual(await ask({ 'if-none-match': '"other"' }), [200, 'one']);
    // Another encoding is another tag.
    const gzip = await request('/changing.js', 'GET', { 'accept-encoding': 'gzip', ...byTag });
    assert.equal(gzip.response.statusCode, 200);
    // The same size and time: a host keyed on them cannot tell, and says unchanged.
    fs.writeFileSync(name, 'two');
    fs.utimesSync(name, time, time);
    assert.deepEqual(await ask(byTag), [304, '']);
    fs.writeFileSync(name, 'three');
    fs.utimesSync(name, time, time);
    assert.deepEqual(await ask(byTag), [200, 'three']);
    const later = new Date('2026-01-02T03:04:06Z');
    fs.utimesSync(name, later, later);
    assert.deepEqual(await ask(byTime), [200, 'three']);
  });
});
