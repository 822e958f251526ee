// The web benchmark's measurements; bench/web/run.sh builds the page and calls this.
//   node bench/web/bench.mjs BUILT_FOLDER
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launch, serve } from '../../tests/web/browser.mjs';
import { isCopy } from '../../web/compress.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const built = process.argv[2];
const loads = Number(process.env.LOADS ?? 7);
const windowSeconds = Number(process.env.BENCH_SECONDS ?? 10);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// The page's renderer: of a browser that shows one page, the busiest renderer process
// that is not the browser's own user interface (nor a spare one kept idle).
async function renderer(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  const pages = processInfo.filter(
    (p) =>
      p.type === 'renderer' &&
      !fs.readFileSync(`/proc/${p.id}/cmdline`, 'utf8').includes('--top-chrome-webui'),
  );
  return pages.sort((a, b) => b.cpuTime - a.cpuTime)[0].id;
}

// CPU seconds the process has used so far, user and system.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime, stime in clock ticks
}

function peakKilobytes(pid) {
  return Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmHWM:\s+(\d+)/)[1]);
}

// From navigation start to the page's first frame, in `browser` (a fresh one when not
// given). Each load has a context of its own, so nothing is cached from the last.
async function firstFrame(url, running = null) {
  const browser = running ?? (await launch());
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('kolvex-first-frame').length > 0);
    return await page.evaluate(
      () => performance.getEntriesByName('kolvex-first-frame')[0].startTime,
    );
  } finally {
    await context.close();
    if (running === null) await browser.close();
  }
}

// The first frame of a repeat visit, which the page's service worker answers from its
// cache: a first visit in a new context, until the worker controls the page; the worker
// stopped, as a browser stops an idle one; then the same address again.
async function repeatFirstFrame(url, browser) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {
      timeout: 60000,
    });
    const session = await context.newCDPSession(page);
    await session.send('ServiceWorker.enable');
    await session.send('ServiceWorker.stopAllWorkers');
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('kolvex-first-frame').length > 0);
    return await page.evaluate(() => {
      if (navigator.serviceWorker.controller === null) throw new Error('not served by the worker');
      return performance.getEntriesByName('kolvex-first-frame')[0].startTime;
    });
  } finally {
    await context.close();
  }
}

// CPU share of one core over the window and peak memory, with the page as `ready` left it.
async function steadyRun(url, ready) {
  const browser = await launch();
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('kolvex-first-frame').length > 0);
    await ready(page);
    await page.waitForTimeout(2000);
    const pid = await renderer(browser);
    const before = cpuSeconds(pid);
    const start = performance.now();
    await page.waitForTimeout(windowSeconds * 1000);
    const cpu = (cpuSeconds(pid) - before) / ((performance.now() - start) / 1000);
    return { cpu, peak: peakKilobytes(pid) };
  } finally {
    await browser.close();
  }
}

// The game on its title screen with the theme playing: a key starts the sound.
async function themePlaying(page) {
  await page.keyboard.down('Space');
  await page.waitForTimeout(100);
  await page.keyboard.up('Space');
  await page.waitForFunction(() => document.getElementById('sound').hidden);
}

// Every file of the built folder but the sounds and the compressed copies: the page, its
// worker, manifest and icons.
function gzipBytes(folder) {
  const files = fs
    .readdirSync(folder, { recursive: true })
    .filter((name) => !name.endsWith('.mp3') && !isCopy(name))
    .filter((name) => fs.statSync(path.join(folder, name)).isFile());
  let raw = 0;
  let gzip = 0;
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(folder, name));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { files, raw, gzip };
}

const loadBefore = os.loadavg()[0];
const gameServer = await serve(built);
const floorServer = await serve(here);
const gameUrl = `http://127.0.0.1:${gameServer.address().port}/`;
const floorUrl = `http://127.0.0.1:${floorServer.address().port}/floor.html`;

// As a player meets the page: in a browser that is already running (its own processes
// started, a page shown before), each load in a new context. And, for reference, with the
// browser's own start-up just before, which weighs on both pages alike.
const first = { floor: [], game: [] };
const cold = { floor: [], game: [] };
const browser = await launch();
await firstFrame(floorUrl, browser);
for (let i = 0; i < loads; i++) {
  // Alternating, so that a change in the machine's load falls on both alike.
  first.floor.push(await firstFrame(floorUrl, browser));
  first.game.push(await firstFrame(gameUrl, browser));
}
const repeat = { floor: [], game: [] };
for (let i = 0; i < loads; i++) {
  repeat.floor.push(await repeatFirstFrame(`${floorUrl}?worker`, browser));
  repeat.game.push(await repeatFirstFrame(gameUrl, browser));
}
await browser.close();
for (let i = 0; i < loads; i++) {
  cold.floor.push(await firstFrame(floorUrl));
  cold.game.push(await firstFrame(gameUrl));
}
const floorRun = await steadyRun(floorUrl, async () => {});
const gameRun = await steadyRun(gameUrl, themePlaying);
gameServer.close();
floorServer.close();
const size = gzipBytes(built);

const row = (label, floor, game, goal) => {
  const ratio = game / floor;
  const verdict = ratio <= goal ? 'ok' : 'OVER';
  console.log(
    `${label.padEnd(24)} ${floor.toFixed(2).padStart(10)} ${game.toFixed(2).padStart(10)} ` +
      `${ratio.toFixed(2).padStart(7)}x ${`<=${goal}x`.padStart(7)}  ${verdict}`,
  );
};
console.log(
  `${'measure'.padEnd(24)} ${'floor'.padStart(10)} ${'kolvex'.padStart(10)} ${'ratio'.padStart(8)} ${'goal'.padStart(7)}`,
);
row('first frame (ms)', median(first.floor), median(first.game), 1.5);
console.log(
  `${'  with the browser start'.padEnd(24)} ${median(cold.floor).toFixed(2).padStart(10)} ` +
    `${median(cold.game).toFixed(2).padStart(10)} ${(median(cold.game) / median(cold.floor)).toFixed(2).padStart(7)}x`,
);
row('repeat visit (ms)', median(repeat.floor), median(repeat.game), 1.5);
row('CPU, title (% core)', floorRun.cpu * 100, gameRun.cpu * 100, 2);
row('peak memory (MB)', floorRun.peak / 1024, gameRun.peak / 1024, 1.5);
const kb = (n) => (n / 1024).toFixed(1);
console.log(
  `page without sounds: ${kb(size.gzip)} KB gzip (${kb(size.raw)} KB as stored; ` +
    `${size.files.join(', ')}); goal <= 150 KB ${size.gzip <= 150 * 1024 ? 'ok' : 'OVER'}`,
);
console.log(
  `first frame, each load (ms): floor ${first.floor.map(Math.round).join(' ')}; kolvex ${first.game.map(Math.round).join(' ')}`,
);
console.log(
  `repeat visit, each load (ms): floor ${repeat.floor.map(Math.round).join(' ')}; kolvex ${repeat.game.map(Math.round).join(' ')}`,
);
console.log(
  `  with the browser start: floor ${cold.floor.map(Math.round).join(' ')}; kolvex ${cold.game.map(Math.round).join(' ')}`,
);
console.log(
  `load average (1 min): ${loadBefore.toFixed(2)} before, ${os.loadavg()[0].toFixed(2)} after, on ${os.cpus().length} cores`,
);
