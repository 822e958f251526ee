// The sounds' players over Web Audio, with the desktop's semantics: a new player is paused
// at the start; play continues from where it is; pause keeps the position; a rewind of a
// playing player restarts it at once; at its end a player stops and reports not playing.
// Until its sound has loaded and the browser lets the audio context run (after the first
// key or click), a player keeps its state but stands still, so the theme begins from its
// start then.
//
// The music streams through media elements: decoding a whole track up front would take
// over a second and tens of megabytes. The short collision sound is decoded into memory,
// so that each lock restarts it within one audio quantum.
import { Fatal } from './fatal.js';
import { idle } from './idle.js';
import { whenVisibilityChanges } from './page_events.js';

export class SoundOutput {
  context = null;
  players = [];
  failures; // the words of its failures, the game's own (facts.js)
  #wanted = false; // a key or click has asked for sound
  #asked;
  // Resolves at the first key or click that asks for sound, inside its handler.
  asked = new Promise((resolve) => (this.#asked = resolve));

  constructor(failures) {
    this.failures = failures;
  }

  // Makes the audio context. Its first in a browser process can hold the main thread for
  // half a second, so the page calls this only at the first key or once its start is over.
  open() {
    try {
      this.context = new AudioContext({ latencyHint: 'interactive' });
    } catch (error) {
      throw new Fatal(`${this.failures.openDevice}: ${error.message}`);
    }
    this.context.addEventListener('statechange', () => {
      if (this.running()) for (const player of this.players) player.resume();
    });
    // A key or click that came before the context was there still counts.
    if (this.#wanted) this.context.resume().catch(() => {});
    // A hidden tab gets no animation frames, so the game stands still; its sound waits
    // with it, where it was, and goes on when the tab shows again.
    whenVisibilityChanges((hidden) => {
      if (hidden) {
        for (const player of this.players) player.hold();
        this.context.suspend().catch(() => {});
      } else if (this.#wanted) {
        this.context.resume().catch(() => {});
      }
    });
  }

  running() {
    return this.context?.state === 'running';
  }

  // Asks to start the sound; the browser grants it inside a key or click handler.
  start() {
    this.#wanted = true;
    this.#asked();
    if (this.context !== null && !this.running() && !document.hidden) {
      this.context.resume().catch(() => {});
    }
  }

  close() {
    for (const player of this.players) player.close();
    this.context?.close().catch(() => {});
  }

  add(player) {
    this.players.push(player);
    return player;
  }
}

// Decodes the bytes of a short sound whole. Throws Fatal when they are not audio.
export async function decodeSound(output, path, bytes) {
  try {
    return await output.context.decodeAudioData(bytes);
  } catch (error) {
    throw new Fatal(`${output.failures.decode}: ${path}: ${error.message}`);
  }
}

// A sound held decoded in memory; every start is a new source node.
export class BufferPlayer {
  #output;
  #buffer = null;
  #position = 0; // seconds into the sound where the current run started
  #playing = false;
  #node = null;
  #startedAt = 0; // context time of the current run's start

  constructor(output) {
    this.#output = output;
  }

  attach(buffer) {
    this.#buffer = buffer;
    this.resume();
  }

  isPlaying() {
    this.#settle();
    return this.#playing;
  }

  rewind() {
    this.#settle();
    this.#stopNode();
    this.#position = 0;
    if (this.#playing) this.#startNode();
  }

  play() {
    this.#settle();
    if (this.#playing || this.#position >= this.#duration()) return;
    this.#playing = true;
    this.#startNode();
  }

  pause() {
    this.#settle();
    if (!this.#playing) return;
    this.#position = this.#where();
    this.#stopNode();
    this.#playing = false;
  }

  resume() {
    if (this.#playing && this.#node === null) this.#startNode();
  }

  // The suspended context holds a playing source where it is.
  hold() {}

  close() {
    this.#stopNode();
  }

  #duration() {
    return this.#buffer === null ? Infinity : this.#buffer.duration;
  }

  #where() {
    const context = this.#output.context;
    if (this.#node === null) return this.#position;
    return Math.min(this.#position + context.currentTime - this.#startedAt, this.#duration());
  }

  // The audio clock tells when the sound has run out, with no wait for its ended event.
  #settle() {
    if (this.#playing && this.#where() >= this.#duration()) {
      this.#stopNode();
      this.#position = this.#duration();
      this.#playing = false;
    }
  }

  #startNode() {
    if (this.#buffer === null || !this.#output.running()) return;
    const context = this.#output.context;
    const node = context.createBufferSource();
    node.buffer = this.#buffer;
    node.connect(context.destination);
    node.start(0, this.#position);
    this.#node = node;
    this.#startedAt = context.currentTime;
  }

  #stopNode() {
    if (this.#node === null) return;
    this.#node.stop();
    this.#node.disconnect();
    this.#node = null;
  }
}

// Loads of a music track tried again, in a row, before its failure is fatal.
const retries = 3;
// The time constant of a paused track's fade to silence, short enough to sound a cut.
const fadeSeconds = 0.005;

// The piece of a music file handed to its media source at a time, in a quiet moment: an
// element that reads a file itself takes it in by the megabyte, each a task of a fifth
// of a second on a phone's thread, as it starts to play (as a game ends, for one track).
const pieceBytes = 64 * 1024;
const mp3 = 'audio/mpeg';

// A long sound, decoded as it plays by a media element. One made to be fed in pieces, where
// the browser takes MP3 from a media source, is handed the whole file, a piece per quiet
// moment, from the moment the page has it: its bytes are all in well before the sound is
// wanted. A media source does not trim an MP3's encoder delay as an element reading the
// file does, so a sound wanted at once (the title's theme), or restarted in the middle of
// things, is not fed so: a few hundredths of a second late at a game's end is unheard, a
// gap in a restarting effect is not. Otherwise the element reads the file from memory,
// asking for its head alone until it plays:
// WebKitGTK's download buffer, filling the whole file ahead, asks for bytes past its end
// and fails the load now and then. A load that fails after the file passed its check is
// the engine's stumble, not the file's: it is tried again, from where it was, a few times
// before it is fatal.
export class MediaPlayer {
  #output;
  #path;
  #element = null; // made with the file: the first frame does not wait for it
  #gain = null;
  #ready = false;
  #playing = false;
  #atEnd = false;
  #failures = 0; // loads failed in a row
  #resumeAt = null; // seconds, where a reloaded element goes on
  #inPieces;

  // `inPieces`: whether it is fed its file in pieces, where the browser can.
  constructor(output, path, { inPieces = false } = {}) {
    this.#output = output;
    this.#path = path;
    this.#inPieces = inPieces;
  }

  // Gives the player its file (a Blob, or its bytes); `opened`, where the output is not open
  // yet, resolves once it is, and the element is joined to it then (one fed in pieces takes
  // them in before). Resolves once it is joined and the browser has read the file's format
  // and length; rejects with Fatal when it cannot decode it, and later calls onFailure so.
  attach(file, onFailure, opened = Promise.resolve()) {
    const element = new Audio();
    this.#element = element;
    element.preload = 'metadata';
    element.addEventListener('ended', () => {
      // An ended event queued before a rewind belongs to the old run.
      if (!element.ended) return;
      this.#playing = false;
      this.#atEnd = true;
    });
    const joined = opened.then(() => {
      const context = this.#output.context;
      this.#gain = context.createGain();
      context.createMediaElementSource(element).connect(this.#gain).connect(context.destination);
    });
    const failure = () => {
      const reason = element.error?.message || `media error ${element.error?.code}`;
      return new Fatal(`${this.#output.failures.decode}: ${this.#path}: ${reason}`);
    };
    const loaded = new Promise((resolve, reject) => {
      element.addEventListener('loadedmetadata', () => {
        this.#failures = 0;
        if (this.#resumeAt !== null) element.currentTime = this.#resumeAt;
        this.#resumeAt = null;
        if (this.#ready) this.resume();
        resolve();
      });
      const failed = (error) => (this.#ready ? onFailure : reject)(error);
      element.addEventListener('error', () => {
        if (++this.#failures <= retries) {
          this.#resumeAt ??= element.currentTime;
          load();
          return;
        }
        failed(failure());
      });
      // Of the type the element needs, whatever the server called it; the bytes not copied.
      const bytes = new Blob([file], { type: mp3 });
      let address = null;
      // Has the element read the file from its start: through a new media source (one,
      // once read, cannot be read again), or from memory.
      const load = () => {
        if (!this.fedInPieces()) {
          if (address === null) element.src = address = URL.createObjectURL(bytes);
          else element.load();
          return;
        }
        if (address !== null) URL.revokeObjectURL(address);
        const source = new MediaSource();
        const fed = () => feed(source, bytes).catch(failed);
        source.addEventListener('sourceopen', fed, { once: true });
        element.src = address = URL.createObjectURL(source);
      };
      load();
    });
    return Promise.all([loaded, joined]).then(() => {
      this.#ready = true;
      this.resume();
    });
  }

  // Whether it is fed its file in pieces: asked for and what the browser can.
  fedInPieces() {
    return this.#inPieces && window.MediaSource?.isTypeSupported(mp3) === true;
  }

  isPlaying() {
    return this.#playing;
  }

  rewind() {
    this.#atEnd = false;
    this.#resumeAt = null;
    if (this.#element !== null) this.#element.currentTime = 0;
  }

  play() {
    if (this.#playing || this.#atEnd) return;
    this.#playing = true;
    this.resume();
  }

  // Silent at once: WebKit's tap into Web Audio still plays what it holds for a second
  // after the element pauses.
  pause() {
    this.#playing = false;
    if (this.#gain !== null) {
      const gain = this.#gain.gain;
      gain.cancelScheduledValues(0);
      gain.setTargetAtTime(0, this.#output.context.currentTime, fadeSeconds);
    }
    this.#element?.pause();
  }

  resume() {
    // A pause that comes before the element started rejects its play: nothing to do.
    if (this.#playing && this.#ready && this.#output.running()) {
      const gain = this.#gain.gain;
      gain.cancelScheduledValues(0);
      gain.setValueAtTime(1, this.#output.context.currentTime);
      this.#element.play().catch(() => {});
    }
  }

  // Stands still without stopping: the game still has it playing.
  hold() {
    this.#element?.pause();
  }

  close() {
    this.#element?.pause();
  }
}

// Hands the whole of `file` (a Blob) to the media `source`, a piece at each quiet moment.
// A file that does not decode fails the source's element, which tells of it.
async function feed(source, file) {
  const buffer = source.addSourceBuffer(mp3);
  for (let at = 0; at < file.size; at += pieceBytes) {
    const bytes = await file.slice(at, at + pieceBytes).arrayBuffer();
    if (source.readyState !== 'open') return;
    buffer.appendBuffer(bytes);
    await new Promise((resolve) => buffer.addEventListener('updateend', resolve, { once: true }));
    await idle();
  }
  if (source.readyState === 'open') source.endOfStream();
}
