// Keeps the screen on while a game is played, where the browser has the Screen Wake Lock
// API. The browser lets the lock go while the page is hidden; it is asked for again when
// the page shows. A browser that refuses it leaves the screen to its own timeout.
import { whenVisibilityChanges } from './page_events.js';

export class WakeLock {
  #wanted = false;
  #lock = null; // a promise of the sentinel, or of null where it was refused

  constructor() {
    whenVisibilityChanges(() => this.#update());
  }

  // Whether the screen should stay on.
  hold(wanted) {
    this.#wanted = wanted;
    this.#update();
  }

  #update() {
    const wanted = this.#wanted && !document.hidden && 'wakeLock' in navigator;
    if (wanted && this.#lock === null) {
      const lock = navigator.wakeLock.request('screen').then(
        (sentinel) => {
          sentinel.addEventListener('release', () => {
            // Let go by the browser (the page was hidden): ask again when it is wanted.
            if (this.#lock === lock) this.#lock = null;
          });
          return sentinel;
        },
        () => null,
      );
      this.#lock = lock;
    } else if (!wanted && this.#lock !== null) {
      const lock = this.#lock;
      this.#lock = null;
      lock.then((sentinel) => sentinel?.release()).catch(() => {});
    }
  }
}
