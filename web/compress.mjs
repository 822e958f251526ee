// The built folder's text, compressed once when the page is built, so that no host has to
// compress it per request: beside each file worth it, its brotli (.br) and gzip (.gz) copy.
// Their bytes depend on the file's bytes alone, so a build stays reproducible. A server
// sends a copy only where it was written after the file last changed (web/serve.mjs).
//   node web/compress.mjs FOLDER
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// Worth compressing: the rest are compressed already.
export const compressible = new Set(['.html', '.js', '.wasm', '.webmanifest']);

// Each encoding a browser may accept, brotli first: its copy's suffix and its compressor,
// at its best (made once, the time is not the reader's).
export const encodings = [
  {
    coding: 'br',
    suffix: '.br',
    compress: (bytes) =>
      zlib.brotliCompressSync(bytes, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
  },
  { coding: 'gzip', suffix: '.gz', compress: (bytes) => zlib.gzipSync(bytes, { level: 9 }) },
];

// Whether the folder's file `name` is a compressed copy of another.
export const isCopy = (name) => encodings.some(({ suffix }) => name.endsWith(suffix));

// Writes the compressed copies of every file of `folder` worth compressing.
export function writeCompressed(folder) {
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, name);
    if (!compressible.has(path.extname(name)) || !fs.statSync(file).isFile()) continue;
    const bytes = fs.readFileSync(file);
    for (const { suffix, compress } of encodings) {
      const copy = compress(bytes);
      // The file system's clock is coarse: a copy written in the file's tick is written
      // again, until its time is after the file's.
      const since = fs.statSync(file).ctimeMs;
      do fs.writeFileSync(file + suffix, copy);
      while (fs.statSync(file + suffix).ctimeMs <= since);
    }
  }
}

if (import.meta.url === `file://${process.argv[1]}`) writeCompressed(process.argv[2]);
