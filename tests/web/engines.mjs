// The browser engines the tests drive, each through a tab of one kind with the same
// methods: goto, reload, evaluate (no user gesture), keyDown and keyUp (by
// KeyboardEvent.code), click, touchDown, touchMove and touchUp (finger by finger),
// resize, close, and errors (the console's). Chromium's also has touchCancel, shot, and
// its DevTools session and Playwright page.
//
// A kind may say what its engine or driver lacks (its static `lacks`, a reason by
// feature): keypadEnter, touch, soundOutput, mediaTiming. lacking(engine, feature) gives the reason, for a test's
// skip, or false.
//
// KOLVEX_ENGINES chooses which run the tests that every engine runs, by name, comma
// separated (all three unless set); the rest run in Chromium alone.
import { after } from 'node:test';

import { ChromiumTab, closeChromium } from './chromium_tab.mjs';
import { FirefoxTab, closeFirefox } from './firefox_tab.mjs';
import { WebKitTab } from './webkit_tab.mjs';

// The browsers a test file's pages shared, closed once its tests are done.
after(() => Promise.all([closeChromium(), closeFirefox()]));

export const tabKinds = { chromium: ChromiumTab, firefox: FirefoxTab, webkit: WebKitTab };

export const engines = (process.env.KOLVEX_ENGINES ?? Object.keys(tabKinds).join(','))
  .split(',')
  .filter(Boolean);

for (const name of engines) {
  if (!(name in tabKinds)) throw new Error(`KOLVEX_ENGINES: no engine ${name}`);
}

export const lacking = (engine, feature) => tabKinds[engine].lacks?.[feature] ?? false;
