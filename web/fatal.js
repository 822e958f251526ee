// A failure the page cannot go on from, shown as the desktop build prints it: the local
// date and time, then the message, on one line.
export class Fatal extends Error {}

export function fatalLine(message, when = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  const date = `${String(when.getFullYear()).padStart(4, '0')}/${two(when.getMonth() + 1)}/${two(when.getDate())}`;
  const time = `${two(when.getHours())}:${two(when.getMinutes())}:${two(when.getSeconds())}`;
  return `${date} ${time} ${message}`;
}
