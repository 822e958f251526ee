// Shared by the browser tests and the benchmark: Debian's Chromium, headless, with a
// fresh profile and nothing reaching beyond this machine, and the page's static server.
import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

export { serve };

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

export const flags = ({ autoplay = false, args = [] } = {}) => [
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []),
  ...args,
];

// Playwright gives every launch a new temporary profile of its own, kept private.
export function launch(options = {}) {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: flags(options) });
}

// A browser with the lasting profile in `folder`, as one installs apps from; its one
// context, with `contextOptions` (viewport and the like).
export function launchPersistent(folder, contextOptions, options = {}) {
  return chromium.launchPersistentContext(folder, {
    executablePath: chromiumPath,
    headless: true,
    args: flags(options),
    ...contextOptions,
  });
}
