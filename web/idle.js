// Resolves when the page next has nothing to do (soon, where the browser cannot tell): for
// work that must not take a frame's time from the game.
export function idle() {
  return new Promise((resolve) =>
    window.requestIdleCallback
      ? requestIdleCallback(resolve, { timeout: 1000 })
      : setTimeout(resolve, 50),
  );
}

// The page's first seconds from the visit's start, busy with the browser's own start of a
// new page (its first paints and layers, the tab's icon): work that a player has not asked
// for yet keeps out of them.
export const startSeconds = 3;

// Resolves at an idle moment once the page's first seconds are over.
export function afterStart() {
  const milliseconds = Math.max(0, startSeconds * 1000 - performance.now());
  return new Promise((resolve) => setTimeout(resolve, milliseconds)).then(idle);
}
