// The web's own audits of the built page, as web/serve.mjs serves it: Lighthouse (pinned in
// the lockfile), mobile and desktop, in Debian's headless Chromium. Prints each category's
// score, the total blocking time and largest contentful paint, and every audit that fell
// short. bench/web/run.sh lighthouse calls this:
//   node bench/web/lighthouse.mjs BUILT_FOLDER
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import lighthouse, { desktopConfig } from 'lighthouse';

import { chromiumPath, flags } from '../../tests/web/browser.mjs';
import { serve } from '../../web/serve.mjs';

const built = process.argv[2];
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

// Chromium with a DevTools port of its own choosing, which Lighthouse connects to.
async function startChromium(profile) {
  const chromium = spawn(
    chromiumPath,
    [
      ...flags(),
      '--headless',
      `--user-data-dir=${profile}`,
      '--remote-debugging-port=0',
      'about:blank',
    ],
    { stdio: 'ignore' },
  );
  const portFile = path.join(profile, 'DevToolsActivePort');
  for (let tries = 0; !fs.existsSync(portFile); tries++) {
    if (tries > 300) throw new Error('Chromium opened no DevTools port');
    await sleep(100);
  }
  await sleep(100); // the file's second line comes a moment after its first
  return { chromium, port: Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]) };
}

async function audit(url, port, config) {
  const { lhr } = await lighthouse(
    url,
    { port, logLevel: 'error', onlyCategories: categories },
    config,
  );
  if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
  return lhr;
}

const server = await serve(built);
const url = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kolvex-lighthouse-'));
const { chromium, port } = await startChromium(profile);
try {
  for (const [name, config] of [
    ['mobile', undefined],
    ['desktop', desktopConfig],
  ]) {
    const lhr = await audit(url, port, config);
    const scores = categories.map((c) => `${c} ${lhr.categories[c].score.toFixed(2)}`);
    const ms = (id) => `${Math.round(lhr.audits[id].numericValue)} ms`;
    console.log(
      `${name}: ${scores.join(', ')}; total blocking time ${ms('total-blocking-time')}, ` +
        `largest contentful paint ${ms('largest-contentful-paint')}`,
    );
    // The page's long tasks, as Lighthouse saw them (not slowed; it simulates the slowdown).
    for (const { url: where, startTime, duration } of lhr.audits['long-tasks'].details?.items ??
      []) {
      console.log(
        `  long task at ${Math.round(startTime)} ms: ${Math.round(duration)} ms (${where})`,
      );
    }
    for (const category of categories) {
      for (const { id, weight } of lhr.categories[category].auditRefs) {
        const { score, scoreDisplayMode, title, displayValue } = lhr.audits[id];
        const counts = weight > 0 || scoreDisplayMode === 'metricSavings';
        if (counts && score !== null && score < 0.9) {
          console.log(
            `  ${category}: ${title} (${score.toFixed(2)}${displayValue ? `, ${displayValue}` : ''})`,
          );
        }
      }
    }
  }
} finally {
  chromium.kill();
  server.close();
  await sleep(500);
  fs.rmSync(profile, { recursive: true, force: true });
}
