// The web app manifest, which makes the page installable: its name, colours (the game's
// background) and icons (every PNG in the folder's icons/, drawn by tools/make_icon; those
// named "maskable" for launchers that cut icons to their own shape). Addresses are
// relative, so that the app works at any path.
import fs from 'node:fs';
import path from 'node:path';

// A PNG's width and height, from its header.
function pngSize(bytes) {
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

export function writeManifest(folder, { background }) {
  const icons = fs
    .readdirSync(path.join(folder, 'icons'))
    .filter((name) => name.endsWith('.png'))
    .sort()
    .map((name) => {
      const [width, height] = pngSize(fs.readFileSync(path.join(folder, 'icons', name)));
      return {
        src: `icons/${name}`,
        sizes: `${width}x${height}`,
        type: 'image/png',
        purpose: name.includes('maskable') ? 'maskable' : 'any',
      };
    });
  const manifest = {
    name: 'Kolvex',
    short_name: 'Kolvex',
    description: 'A falling-block puzzle game',
    id: './',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'portrait',
    background_color: background,
    theme_color: background,
    icons,
  };
  fs.writeFileSync(
    path.join(folder, 'manifest.webmanifest'),
    `${JSON.stringify(manifest, null, 2)}\n`,
  );
}
