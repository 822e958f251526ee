// The page's own comings and goings, each heard here once and told to every part that
// minds it: the page hidden or shown again (a hidden tab gets no animation frames), and
// the window losing focus (keys and pointers held then never report their release).
const onVisibility = [];
const onBlur = [];
document.addEventListener('visibilitychange', () => {
  for (const listener of onVisibility) listener(document.hidden);
});
window.addEventListener('blur', () => {
  for (const listener of onBlur) listener();
});

// Calls `listener(hidden)` each time the page is hidden or shown.
export const whenVisibilityChanges = (listener) => onVisibility.push(listener);

// Calls `listener()` each time the window loses focus.
export const whenBlurred = (listener) => onBlur.push(listener);
