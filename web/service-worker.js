// The service worker of one build: it keeps that build's files (the page, its manifest and
// icons, the sounds) in a cache of its own, named by their hash, and answers from there
// first, so the game plays offline. web/precache.mjs writes the build's list in below.
//
// A build's cache is filled whole before its worker answers anything: each file is fetched
// past the HTTP cache and checked against the hash the build gave it, so a server caught
// in the middle of an update fails the install (the next visit tries again) rather than
// mixing two builds. The new worker waits until the open page has all of its own files
// (offline.js sends "take over"), then deletes the older builds' caches.
const build = 'KOLVEX_BUILD'; // { name, files: [{ path, sha256, type }] }

const cachePrefix = `kolvex ${self.registration.scope} `;
const cacheName = cachePrefix + build.name;
const address = (path) => new URL(path, self.location).href;
const files = new Map(build.files.map((file) => [address(file.path), file]));
const page = address('index.html');

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0'));

async function precache() {
  const cache = await caches.open(cacheName);
  try {
    for (const [url, { path, sha256, type }] of files) {
      const response = await fetch(url, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      const bytes = await response.arrayBuffer();
      const digest = hex(await crypto.subtle.digest('SHA-256', bytes)).join('');
      if (digest !== sha256) throw new Error(`${path} is not this build's`);
      const headers = {
        'content-type': type,
        'content-length': String(bytes.byteLength),
        'accept-ranges': 'bytes',
      };
      await cache.put(url, new Response(bytes, { headers }));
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
