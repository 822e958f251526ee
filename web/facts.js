// What the game tells of itself through its `facts` export (web/exports.cpp), named and
// typed: its screen's size and background colour, its keys in bit order, its sounds (role,
// kind, when needed and path, in player order), its screens by state, the fatal line's
// stamp, the words of the start-up failures and the size of an MP3 file's head first read.
// The build reads them once (bundle.mjs), gives each sound its address and writes them into
// the page's script, colours and app manifest; the browser tests read them from the built
// page the same way (tests/web/page.mjs).

// Each fact's type: a typeof name, an object of facts, or a one-item array for a list.
const shape = {
  width: 'number',
  height: 'number',
  background: 'number',
  keys: ['string'],
  sounds: [{ role: 'string', kind: 'string', when: 'string', path: 'string' }],
  screens: [{ state: 'number', name: 'string' }],
  fatalStamp: 'string',
  failures: { readFile: 'string', decode: 'string', openDevice: 'string', missingFile: 'string' },
  mp3HeadBytes: 'number',
};
const soundKinds = ['effect', 'music'];
const soundNeeds = ['start', 'late'];

function check(value, type, where) {
  if (Array.isArray(type)) {
    if (!Array.isArray(value)) throw new Error(`the game's facts: ${where} is not a list`);
    value.forEach((item, i) => check(item, type[0], `${where}[${i}]`));
  } else if (typeof type === 'object') {
    if (typeof value !== 'object' || value === null) {
      throw new Error(`the game's facts: ${where} is not a record`);
    }
    for (const name of Object.keys(type)) check(value[name], type[name], `${where}.${name}`);
  } else if (typeof value !== type) {
    throw new Error(`the game's facts: ${where} is not a ${type}`);
  }
}

// A C string the game left in its memory.
export function text(game, at) {
  const bytes = new Uint8Array(game.memory.buffer, at);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The facts of an instantiated game, checked against their shape.
export function gameFacts(game) {
  const facts = JSON.parse(text(game, game.facts()));
  check(facts, shape, 'facts');
  for (const { path, kind, when } of facts.sounds) {
    if (!soundKinds.includes(kind)) throw new Error(`the game's facts: ${path} is a ${kind}`);
    if (!soundNeeds.includes(when)) throw new Error(`the game's facts: ${path} is needed ${when}`);
  }
  return { ...facts, background: `#${facts.background.toString(16).padStart(6, '0')}` };
}

// The facts of the game's module `bytes`; it is asked nothing that needs an import.
export async function readFacts(bytes, name = 'kolvex.wasm') {
  const module = await WebAssembly.compile(bytes);
  const imports = {};
  for (const { module: from, name: called } of WebAssembly.Module.imports(module)) {
    (imports[from] ??= {})[called] = () => {
      throw new Error(`${name} called ${from}.${called} while telling its facts`);
    };
  }
  const { exports } = await WebAssembly.instantiate(module, imports);
  exports._initialize();
  return gameFacts(exports);
}
