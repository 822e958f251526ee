// Resolves when the page next has nothing to do (soon, where the browser cannot tell): for
// work that must not take a frame's time from the game.
export function idle() {
  return new Promise((resolve) =>
    window.requestIdleCallback
      ? requestIdleCallback(resolve, { timeout: 1000 })
      : setTimeout(resolve, 50),
  );
}
