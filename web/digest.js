// A file's digest as the build gives it (precache.mjs) and the service worker checks it:
// the SHA-256 of the SHA-256s of its pieces of pieceSize bytes, end to end, in hex. So the
// worker can take it a piece at a time as the file streams in, never holding it whole.
// Each side brings its own SHA-256 (Node's at build time, Web Crypto's in the worker).
export const pieceSize = 1 << 20;

// The pieces of `bytes` whose digests make the file's (none for no bytes).
export function* piecesOf(bytes) {
  for (let at = 0; at < bytes.length; at += pieceSize) yield bytes.subarray(at, at + pieceSize);
}

// What the file's digest is the SHA-256 of: its pieces' digests, in order.
export function joined(pieceDigests) {
  const all = new Uint8Array(pieceDigests.length * 32);
  pieceDigests.forEach((digest, i) => all.set(new Uint8Array(digest), i * 32));
  return all;
}

export const hex = (digest) =>
  [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
