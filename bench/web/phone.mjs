// The web benchmark's phone mode: one visit of a new player on a mid-range phone, the built
// page against the floor page drawn as on a phone (floor.html?phone). Headless Chromium
// emulates a 390 x 844 touch screen at 3 device pixels per CSS pixel with its CPU slowed
// 4 x (the slowdown web tools take for a mid-range phone), and the gaps between animation
// frames are counted per phase of the visit: load (the first 3 s from navigation start,
// the gap up to the first frame included), the title (2 s), a game played by holding the
// touch Down button from a tap on Start until the game-over screen shows, the moment the
// game ends (the first second of that screen, when its music starts), and the rest of the
// game-over screen (3 s). The floor runs through phases of the same lengths, its play as
// long as the game's of the same run. bench/web/run.sh phone calls this:
//   node bench/web/phone.mjs BUILT_FOLDER    (RUNS=5 by default; SLOWDOWN=4)
// TRACE=FILE keeps Chromium's performance trace of the first visit of the game there, for
// DevTools' Performance panel or bench/web/long-tasks.mjs.
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, serve } from '../../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const built = process.argv[2];
const runs = Number(process.env.RUNS ?? 5);
const slowdown = Number(process.env.SLOWDOWN ?? 4);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };
const phases = ['load', 'title', 'play', 'game ends', 'game over'];
const seconds = { load: 3, title: 2, 'game ends': 1, 'game over': 3 };
const playLimit = 120; // seconds: a game that has not ended by then has gone wrong

// What the page's threads do, with the script's functions sampled and the frames marked.
const traceCategories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'disabled-by-default-v8.cpu_profiler',
  'v8',
  'v8.execute',
  'blink',
  'blink.user_timing',
  'cc',
  'loading',
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// Runs in the page before its own scripts: keeps the time of every animation frame, from
// navigation start, and tells the benchmark each screen the touch controls' action button
// shows (its words, or none while a game is played), as the game's screen changes, keeping
// the time of each.
function recorder() {
  window.benchFrames = [0];
  window.benchScreens = [];
  const frame = (time) => {
    window.benchFrames.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  document.addEventListener('DOMContentLoaded', () => {
    const action = document.querySelector('#controls [data-key="action"]');
    if (!action) return;
    const tell = () => {
      const name = action.style.visibility === 'hidden' ? 'playing' : action.textContent;
      window.benchScreens.push({ name, at: performance.now() });
      window.benchScreen(name);
    };
    new MutationObserver(tell).observe(action, {
      attributes: true,
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
}

// A slowed phone tab in `browser`, in a context of its own, with the recorder in place.
async function phoneTab(browser) {
  const context = await browser.newContext({ ...phone, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const screens = [];
  const waiting = [];
  await page.exposeFunction('benchScreen', (name) => {
    screens.push(name);
    for (const [want, resolve] of waiting) if (want === name) resolve();
  });
  await page.addInitScript(recorder);
  const session = await context.newCDPSession(page);
  await session.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const screen = (name) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${name} screen`)), playLimit * 1000);
      waiting.push([name, () => (clearTimeout(timer), resolve())]);
    });
  return { context, page, session, screen };
}

const touch = (session, type, point) =>
  session.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [point] : [] });

// The middle of the touch button `key`, in CSS pixels.
const buttonAt = (page, key) =>
  page.evaluate((key) => {
    const box = document.querySelector(`#controls [data-key="${key}"]`).getBoundingClientRect();
    return { id: key === 'down' ? 1 : 0, x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, key);

// Gaps between the page's frames (`times`, ms from navigation start), by phase: the phase
// is the one in which a gap ends. `ends`: each phase's end.
function gapsByPhase(times, ends) {
  const gaps = Object.fromEntries(phases.map((phase) => [phase, []]));
  for (let i = 1; i < times.length; i++) {
    const phase = phases.find((_, p) => times[i] < ends[p]);
    if (phase !== undefined) gaps[phase].push(times[i] - times[i - 1]);
  }
  return gaps;
}

// Opens `url`; returns the clock of its page: ms since its navigation start.
async function navigate(page, url) {
  await page.goto(url, { waitUntil: 'commit' });
  const origin = await page.evaluate(() => performance.timeOrigin);
  return () => Date.now() - origin;
}

// One visit of the game; returns its gaps by phase and how long its play took.
async function gameVisit(browser, url, trace) {
  const { context, page, session, screen } = await phoneTab(browser);
  if (trace) await browser.startTracing(page, { path: trace, categories: traceCategories });
  try {
    const since = await navigate(page, url);
    await page.waitForTimeout(seconds.load * 1000 - since());
    const start = await buttonAt(page, 'action');
    const down = await buttonAt(page, 'down');
    await page.waitForTimeout(seconds.load * 1000 + seconds.title * 1000 - since());
    const titleEnd = since();
    const playing = screen('playing');
    await touch(session, 'touchStart', start);
    await touch(session, 'touchEnd', start);
    await playing;
    const over = screen('New game');
    await touch(session, 'touchStart', down);
    await over;
    await touch(session, 'touchEnd', down);
    // The game's end as the page saw it, not as this script heard of it a moment later.
    const screens = await page.evaluate(() => window.benchScreens);
    const playEnd = screens.findLast(({ name }) => name === 'New game').at;
    const endsAt = playEnd + seconds['game ends'] * 1000;
    await page.waitForTimeout(endsAt + seconds['game over'] * 1000 - since());
    const times = await page.evaluate(() => window.benchFrames);
    const ends = [seconds.load * 1000, titleEnd, playEnd, endsAt, since()];
    return { gaps: gapsByPhase(times, ends), play: playEnd - titleEnd };
  } finally {
    if (trace) await browser.stopTracing();
    await context.close();
  }
}

// The floor page through phases of the game's lengths.
async function floorVisit(browser, url, play) {
  const { context, page } = await phoneTab(browser);
  try {
    const since = await navigate(page, url);
    const ends = [seconds.load, seconds.load + seconds.title].map((s) => s * 1000);
    ends.push(ends[1] + play);
    ends.push(ends[2] + seconds['game ends'] * 1000);
    ends.push(ends[3] + seconds['game over'] * 1000);
    await page.waitForTimeout(ends[4] - since());
    const times = await page.evaluate(() => window.benchFrames);
    return { gaps: gapsByPhase(times, ends) };
  } finally {
    await context.close();
  }
}

const loadBefore = os.loadavg()[0];
const gameServer = await serve(built);
const floorServer = await serve(here);
const gameUrl = `http://127.0.0.1:${gameServer.address().port}/`;
const floorUrl = `http://127.0.0.1:${floorServer.address().port}/floor.html?phone`;

// Each visit a new player's, in a new context of a browser that has shown a page before;
// the game's and the floor's alternate, so that a change in the machine's load falls on
// both alike.
const browser = await launch();
const warm = await browser.newPage();
await warm.goto(floorUrl);
await warm.close();
const visits = { game: [], floor: [] };
for (let i = 0; i < runs; i++) {
  const game = await gameVisit(browser, gameUrl, i === 0 ? process.env.TRACE : undefined);
  visits.game.push(game);
  visits.floor.push(await floorVisit(browser, floorUrl, game.play));
}
await browser.close();
gameServer.close();
floorServer.close();

// Per phase: the medians over the runs of the gaps over 33 and over 50 ms, and the longest
// gap of all the runs.
const summary = (list, phase) => {
  const over = (ms) => median(list.map((visit) => visit.gaps[phase].filter((g) => g > ms).length));
  const longest = Math.max(...list.map((visit) => Math.max(0, ...visit.gaps[phase])));
  return { over33: over(33), over50: over(50), longest };
};
const cell = ({ over33, over50, longest }) =>
  `${over33} / ${over50}, ${Math.round(longest)} ms`.padStart(20);
const playSeconds = visits.game.map((visit) => (visit.play / 1000).toFixed(1));
console.log(
  `Phone: ${phone.viewport.width} x ${phone.viewport.height} at ${phone.deviceScaleFactor}x, ` +
    `CPU slowed ${slowdown}x; ${runs} runs (play took ${playSeconds.join(', ')} s)`,
);
console.log(`gaps > 33 ms / > 50 ms (medians), longest of all runs`);
console.log(`${'phase'.padEnd(16)} ${'kolvex'.padStart(20)} ${'floor'.padStart(20)}  goal`);
const runCounts = (list, phase) =>
  list
    .map(({ gaps }) => [33, 50].map((ms) => gaps[phase].filter((g) => g > ms).length).join(' / '))
    .join(', ');
const perRun = [];
for (const phase of phases) {
  perRun.push(
    `${phase.padEnd(16)} ${runCounts(visits.game, phase)}  |  ${runCounts(visits.floor, phase)}`,
  );
  const game = summary(visits.game, phase);
  const floor = summary(visits.floor, phase);
  // At load, frames over 50 ms; after it, frames over 33 ms: no more than the floor's.
  const [measure, limit] = phase === 'load' ? ['over50', '> 50'] : ['over33', '> 33'];
  const goal =
    phase === 'title' ? '' : `${limit} ms ${game[measure] <= floor[measure] ? 'ok' : 'OVER'}`;
  console.log(`${phase.padEnd(16)} ${cell(game)} ${cell(floor)}  ${goal}`);
}
console.log('each run, gaps > 33 ms / > 50 ms: kolvex | floor');
for (const line of perRun) console.log(line);
console.log(
  `load average (1 min): ${loadBefore.toFixed(2)} before, ${os.loadavg()[0].toFixed(2)} after, on ${os.cpus().length} cores`,
);
