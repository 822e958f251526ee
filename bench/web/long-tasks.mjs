// Reads a Chromium performance trace (bench/web/phone.mjs with TRACE=FILE) and tells where
// the page's long frames come from: each task of the page's main thread longer than the
// limit, when it ran, and what took its time (scripts by function, compiling, garbage
// collection, decoding, painting, the canvas's copies), and, over the whole trace, the main
// thread's time by kind of work.
//   node bench/web/long-tasks.mjs TRACE [LIMIT_MS]    (50 by default)
import fs from 'node:fs';

const [file, limitArg] = process.argv.slice(2);
const limit = Number(limitArg ?? 50);
const trace = JSON.parse(fs.readFileSync(file, 'utf8'));
const events = trace.traceEvents ?? trace;

// The renderer's main thread of the page: the one that ran its frames' animation callbacks.
const threadNames = new Map();
for (const e of events) {
  if (e.ph === 'M' && e.name === 'thread_name') threadNames.set(`${e.pid}:${e.tid}`, e.args.name);
}
const frames = new Map();
for (const e of events) {
  if (e.name === 'FireAnimationFrame') {
    const key = `${e.pid}:${e.tid}`;
    frames.set(key, (frames.get(key) ?? 0) + 1);
  }
}
const [main] = [...frames].sort((a, b) => b[1] - a[1])[0] ?? [];
if (!main) throw new Error(`${file}: no animation frames`);
const start = Math.min(
  ...events.filter((e) => e.ts > 0 && e.name === 'navigationStart').map((e) => e.ts),
);
const onMain = events
  .filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && e.dur !== undefined)
  .sort((a, b) => a.ts - b.ts || b.dur - a.dur);

// What names a piece of work: a script's function and file, or the event's own name.
function label(e) {
  const data = e.args?.data ?? e.args?.beginData ?? {};
  if (e.name === 'FunctionCall' || e.name === 'EvaluateScript' || e.name === 'v8.compile') {
    const where = (data.url ?? '').split('/').pop();
    return `${e.name} ${data.functionName || ''} ${where}:${data.lineNumber ?? ''}`.replace(
      /\s+/g,
      ' ',
    );
  }
  return e.name;
}

// The events inside a task, each with its own time (less that of the events inside it).
function breakdown(task, inside) {
  const stack = [];
  const self = new Map();
  const add = (e, ms) => self.set(label(e), (self.get(label(e)) ?? 0) + ms);
  for (const e of inside) {
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
    if (stack.length) add(stack.at(-1), -e.dur / 1000);
    add(e, e.dur / 1000);
    stack.push(e);
  }
  return [...self].filter(([, ms]) => ms >= 1).sort((a, b) => b[1] - a[1]);
}

const tasks = onMain.filter(
  (e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask',
);
const totals = new Map();
for (let i = 0; i < tasks.length; i++) {
  const task = tasks[i];
  if (i > 0 && task.ts < tasks[i - 1].ts + tasks[i - 1].dur) continue; // a nested one
  const inside = onMain.filter(
    (e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur,
  );
  const parts = breakdown(task, inside);
  for (const [name, ms] of parts) totals.set(name, (totals.get(name) ?? 0) + ms);
  if (task.dur / 1000 > limit) {
    console.log(
      `${((task.ts - start) / 1000).toFixed(0).padStart(6)} ms: task of ${(task.dur / 1000).toFixed(0)} ms`,
    );
    for (const [name, ms] of parts.slice(0, 8)) {
      console.log(`          ${ms.toFixed(1).padStart(7)} ms  ${name}`);
    }
  }
}
console.log(`main thread (${threadNames.get(main) ?? main}), whole trace, own time by kind:`);
for (const [name, ms] of [...totals].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
  console.log(`  ${ms.toFixed(0).padStart(7)} ms  ${name}`);
}
