// A failure the page cannot go on from, shown as the desktop build prints it: the local
// date and time, then the message, on one line.
export class Fatal extends Error {}

// The line for `message` at `when`, after the stamp `stamp`: the game's own, as printf
// fills it from the year, month, day, hour, minute and second (its facts' fatalStamp).
export function fatalLine(stamp, message, when = new Date()) {
  const fields = [
    when.getFullYear(),
    when.getMonth() + 1,
    when.getDate(),
    when.getHours(),
    when.getMinutes(),
    when.getSeconds(),
  ];
  let next = 0;
  const filled = stamp.replace(/%0(\d)d/g, (_, width) =>
    String(fields[next++]).padStart(Number(width), '0'),
  );
  if (next !== fields.length || filled.includes('%')) {
    throw new Error(`a fatal line's stamp this page cannot fill: ${stamp}`);
  }
  return `${filled}${message}`;
}
