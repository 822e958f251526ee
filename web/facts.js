// What the game tells of itself through its exports: its screen's size, its key bits by
// name, its sound files by player number and its background colour. The build reads them
// (bundle.mjs) and writes them into the page's script and colours and the app's manifest.

// A C string the game left in its memory.
export function text(game, at) {
  const bytes = new Uint8Array(game.memory.buffer, at);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

export function gameFacts(game) {
  const list = (count, item) => Array.from({ length: count }, (_, i) => item(i));
  return {
    width: game.screenWidth(),
    height: game.screenHeight(),
    keyBits: new Map(list(game.keyCount(), (i) => [text(game, game.keyName(i)), 1 << i])),
    soundPaths: list(game.soundCount(), (i) => text(game, game.soundFile(i))),
    background: `#${game.backgroundColor().toString(16).padStart(6, '0')}`,
  };
}
