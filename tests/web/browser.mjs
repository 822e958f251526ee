// Shared by the browser tests and the benchmark: Debian's Chromium, headless, with a
// fresh profile and nothing reaching beyond this machine, and the page's static server.
import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

export { serve };

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Playwright gives every launch a new temporary profile of its own.
export function launch({ autoplay = false, args = [] } = {}) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []),
      ...args,
    ],
  });
}
