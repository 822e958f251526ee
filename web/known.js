// The marks for the game's names the page's scripts use: knownKey, knownScreen or
// knownSound (a sound by its role) called on the name in quotes. Each stands for the
// name; as the page is built, bundle.mjs checks every one against the game's facts and
// fails, naming the file and line, on a name the game does not know.
export const knownKey = (name) => name;
export const knownScreen = (name) => name;
export const knownSound = (role) => role;
