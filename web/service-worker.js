// The service worker of one build: it keeps that build's files (the page, its manifest and
// icons, the sounds) in a cache of its own, named by their hash, and answers from there
// first, so the game plays offline.
//
// A build's cache is filled whole before its worker answers anything: each file is checked
// against the digest the build gave it (fetched past the HTTP cache when the copy there is
// not it), so a server caught in the middle of an update fails the install (the next visit
// tries again) rather than mixing two builds. The new worker waits until the open page has
// all of its own files (offline.js sends "take over"), then deletes the older builds'
// caches.
//
// Its digests are taken as the build's (digest.js); web/precache.mjs bundles it with that
// module and writes the build's list in as KOLVEX_BUILD.
import { hex, joined, pieceSize } from './digest.js';

/* global KOLVEX_BUILD */
const build = KOLVEX_BUILD; // { name, files: [{ path, digest, address }] }

const cachePrefix = `kolvex ${self.registration.scope} `;
const cacheName = cachePrefix + build.name;
const address = (path) => new URL(path, self.location).href;
const files = new Map(build.files.map((file) => [address(file.path), file]));
const page = address('index.html');

const sha256 = (bytes) => crypto.subtle.digest('SHA-256', bytes);

// Calls take(bytes) with each piece of `size` bytes of the stream (the last one shorter),
// all in one buffer: read straight into it where the stream is a byte stream, copied into
// it where it is not.
async function eachPiece(stream, size, take) {
  let buffer = new ArrayBuffer(size);
  let filled = 0;
  let bytes = null;
  try {
    bytes = stream.getReader({ mode: 'byob' });
  } catch {
    // Not a byte stream: chunks as they come.
  }
  if (bytes !== null) {
    for (;;) {
      const { done, value } = await bytes.read(new Uint8Array(buffer, filled));
      if (value) [buffer, filled] = [value.buffer, filled + value.byteLength];
      if (filled > 0 && (done || filled === size)) {
        await take(new Uint8Array(buffer, 0, filled));
        filled = 0;
      }
      if (done) return;
    }
  }
  const chunks = stream.getReader();
  const piece = new Uint8Array(buffer);
  for (let read = await chunks.read(); !read.done; read = await chunks.read()) {
    for (let at = 0; at < read.value.length;) {
      const count = Math.min(read.value.length - at, size - filled);
      piece.set(read.value.subarray(at, at + count), filled);
      [filled, at] = [filled + count, at + count];
      if (filled === size) {
        await take(piece);
        filled = 0;
      }
    }
  }
  if (filled > 0) await take(piece.subarray(0, filled));
}

// A file's digest (digest.js), taken a piece at a time, so that its bytes never pile up.
async function digestOf(stream) {
  const digests = [];
  await eachPiece(stream, pieceSize, async (piece) => digests.push(await sha256(piece)));
  return hex(await sha256(joined(digests)));
}

// Fetches the file into the cache and tells whether it is this build's: kept as it
// streams in, then read back for its digest, held whole nowhere. It is asked for by the
// address the page asks by, so the HTTP cache has what the page fetched.
async function fetchChecked(cache, url, { path, digest, address: asked }, mode) {
  const response = await fetch(address(asked), { cache: mode });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  await cache.put(url, response);
  return (await digestOf((await cache.match(url)).body)) === digest;
}

async function precache() {
  // Filled from empty: a cache of this name left by an earlier worker of the same build
  // (one unregistered, its caches kept) is made anew, as WebKit does not always read back
  // an entry put over another, which failed the install.
  await caches.delete(cacheName);
  const cache = await caches.open(cacheName);
  try {
    for (const [url, file] of files) {
      // Revalidated first, so that what the page has just fetched is not fetched again;
      // a file that is not this build's is then fetched past the HTTP cache altogether,
      // since a server whose validators miss a change (the same size and time) answers
      // the revalidation 304 and leaves the old build's file in place.
      const ours =
        (await fetchChecked(cache, url, file, 'no-cache')) ||
        (await fetchChecked(cache, url, file, 'no-store'));
      if (!ours) throw new Error(`${file.path} is not this build's`);
    }
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  // The first worker has no page of an older build to wait for.
  event.waitUntil(precache().then(() => self.registration.active || self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// The build's own file for a request, by its address without query or fragment (the
// folder's address is its page's), or undefined.
function fileOf(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const key = url.href === address('./') ? page : url.href;
  return files.has(key) ? key : undefined;
}

// The bytes a Range header asks for, as media elements ask for the music: one range.
async function part(whole, range) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
  if (!match || (match[1] === '' && match[2] === '')) return whole;
  const blob = await whole.blob();
  const size = blob.size;
  const [start, end] =
    match[1] === ''
      ? [Math.max(0, size - Number(match[2])), size - 1]
      : [Number(match[1]), match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1)];
  if (start >= size || start > end) {
    return new Response(null, { status: 416, headers: { 'content-range': `bytes */${size}` } });
  }
  return new Response(blob.slice(start, end + 1), {
    status: 206,
    headers: {
      'content-type': whole.headers.get('content-type'),
      'content-length': String(end + 1 - start),
      'content-range': `bytes ${start}-${end}/${size}`,
      'accept-ranges': 'bytes',
    },
  });
}

async function answer(request, key) {
  const cached = await caches.open(cacheName).then((cache) => cache.match(key));
  if (!cached) return fetch(request);
  const range = request.headers.get('range');
  return range ? part(cached, range) : cached;
}

self.addEventListener('fetch', (event) => {
  const key = event.request.method === 'GET' ? fileOf(event.request) : undefined;
  if (key !== undefined) event.respondWith(answer(event.request, key));
});
