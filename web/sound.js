// The three players over Web Audio, with the desktop's semantics: a new player is paused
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

export class SoundOutput {
  context = null;
  players = [];
  #wanted = false;  // a key or click has asked for sound

  // Makes the audio context. Its first in a browser process can take a fifth of a second
  // on the main thread, so the page calls this only once its first frame is up.
  Open() {
    try {
      this.context = new AudioContext({ latencyHint: 'interactive' });
    } catch (error) {
      throw new Fatal(`Failed to open audio device: ${error.message}`);
    }
    this.context.addEventListener('statechange', () => {
      if (this.Running()) for (const player of this.players) player.Resume();
    });
    // A key or click that came before the context was there still counts.
    if (this.#wanted) this.context.resume().catch(() => {});
    // A hidden tab gets no animation frames, so the game stands still; its sound waits
    // with it, where it was, and goes on when the tab shows again.
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) {
        for (const player of this.players) player.Hold();
        this.context.suspend().catch(() => {});
      } else if (this.#wanted) {
        this.context.resume().catch(() => {});
      }
    });
  }

  Running() {
    return this.context?.state === 'running';
  }

  // Asks to start the sound; the browser grants it inside a key or click handler.
  Start() {
    this.#wanted = true;
    if (this.context !== null && !this.Running() && !document.hidden) {
      this.context.resume().catch(() => {});
    }
  }

  Close() {
    for (const player of this.players) player.Close();
    this.context?.close().catch(() => {});
  }

  Add(player) {
    this.players.push(player);
    return player;
  }
}

// Decodes the bytes of a short sound whole. Throws Fatal when they are not audio.
export async function decodeSound(output, path, bytes) {
  try {
    return await output.context.decodeAudioData(bytes);
  } catch (error) {
    throw new Fatal(`Failed to decode MP3: ${path}: ${error.message}`);
  }
}

// A sound held decoded in memory; every start is a new source node.
export class BufferPlayer {
  #output;
  #buffer = null;
  #position = 0;  // seconds into the sound where the current run started
  #playing = false;
  #node = null;
  #startedAt = 0;  // context time of the current run's start

  constructor(output) {
    this.#output = output;
  }

  Attach(buffer) {
    this.#buffer = buffer;
    this.Resume();
  }

  IsPlaying() {
    this.#Settle();
    return this.#playing;
  }

  Rewind() {
    this.#Settle();
    this.#StopNode();
    this.#position = 0;
    if (this.#playing) this.#StartNode();
  }

  Play() {
    this.#Settle();
    if (this.#playing || this.#position >= this.#Duration()) return;
    this.#playing = true;
    this.#StartNode();
  }

  Pause() {
    this.#Settle();
    if (!this.#playing) return;
    this.#position = this.#Where();
    this.#StopNode();
    this.#playing = false;
  }

  Resume() {
    if (this.#playing && this.#node === null) this.#StartNode();
  }

  // The suspended context holds a playing source where it is.
  Hold() {}

  Close() {
    this.#StopNode();
  }

  #Duration() {
    return this.#buffer === null ? Infinity : this.#buffer.duration;
  }

  #Where() {
    const context = this.#output.context;
    if (this.#node === null) return this.#position;
    return Math.min(this.#position + context.currentTime - this.#startedAt, this.#Duration());
  }

  // The audio clock tells when the sound has run out, with no wait for its ended event.
  #Settle() {
    if (this.#playing && this.#Where() >= this.#Duration()) {
      this.#StopNode();
      this.#position = this.#Duration();
      this.#playing = false;
    }
  }

  #StartNode() {
    if (this.#buffer === null || !this.#output.Running()) return;
    const context = this.#output.context;
    const node = context.createBufferSource();
    node.buffer = this.#buffer;
    node.connect(context.destination);
    node.start(0, this.#position);
    this.#node = node;
    this.#startedAt = context.currentTime;
  }

  #StopNode() {
    if (this.#node === null) return;
    this.#node.stop();
    this.#node.disconnect();
    this.#node = null;
  }
}

// A long sound, decoded as it plays by a media element that reads the file from memory.
export class MediaPlayer {
  #output;
  #path;
  #element = new Audio();
  #ready = false;
  #playing = false;
  #atEnd = false;

  constructor(output, path) {
    this.#output = output;
    this.#path = path;
    this.#element.preload = 'auto';
    this.#element.addEventListener('ended', () => {
      // An ended event queued before a rewind belongs to the old run.
      if (!this.#element.ended) return;
      this.#playing = false;
      this.#atEnd = true;
    });
  }

  // Gives the player its file, once the output is open. Resolves once the browser has
  // read the file's format and length; rejects with Fatal when it cannot decode it, and
  // later calls onFailure so.
  Attach(bytes, onFailure) {
    const element = this.#element;
    const context = this.#output.context;
    context.createMediaElementSource(element).connect(context.destination);
    const failure = () => {
      const reason = element.error?.message || `media error ${element.error?.code}`;
      return new Fatal(`Failed to decode MP3: ${this.#path}: ${reason}`);
    };
    return new Promise((resolve, reject) => {
      element.addEventListener('loadedmetadata', resolve, { once: true });
      element.addEventListener('error', () => (this.#ready ? onFailure : reject)(failure()));
      element.src = URL.createObjectURL(new Blob([bytes], { type: 'audio/mpeg' }));
    }).then(() => {
      this.#ready = true;
      this.Resume();
    });
  }

  IsPlaying() {
    return this.#playing;
  }

  Rewind() {
    this.#atEnd = false;
    this.#element.currentTime = 0;
  }

  Play() {
    if (this.#playing || this.#atEnd) return;
    this.#playing = true;
    this.Resume();
  }

  Pause() {
    this.#playing = false;
    this.#element.pause();
  }

  Resume() {
    // A pause that comes before the element started rejects its play: nothing to do.
    if (this.#playing && this.#ready && this.#output.Running()) {
      this.#element.play().catch(() => {});
    }
  }

  // Stands still without stopping: the game still has it playing.
  Hold() {
    this.#element.pause();
  }

  Close() {
    this.#element.pause();
  }
}
