// The page's static server serves the files of its folder, with their types, and nothing
// outside it, however the path is spelled.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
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

// A request with the path sent exactly as written.
function get(target, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request(
      { host: '127.0.0.1', port: server.address().port, path: target, method },
      (response) => {
        let body = '';
        response.on('data', (chunk) => (body += chunk));
        response.on('end', () =>
          resolve({ status: response.statusCode, type: response.headers['content-type'], body }),
        );
      },
    );
    request.on('error', reject);
    request.end();
  });
}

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
