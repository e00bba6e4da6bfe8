// Launches Debian's Chromium through playwright-core for the page tests, with
// a fresh profile and no background traffic (this machine has no network).
import { chromium } from 'playwright-core';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { existsSync } from 'node:fs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '..', '..');
export const BUILD = process.env.ZEMVO_BUILD ?? path.join(ROOT, 'build');
export const PAGE = path.join(BUILD, 'page', 'index.html');
export const PAGE_URL = 'file://' + PAGE;

const CHROMIUM = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => existsSync(p));

export async function launch() {
  if (!CHROMIUM) throw new Error('Chromium is not installed (apt-get install chromium)');
  if (!existsSync(PAGE)) throw new Error(`${PAGE} is missing: build first (make build)`);
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A new page on the built document. `init` runs before the page's own scripts
// (to seed storage or install a stand-in bridge). `clock` (true or Playwright's
// clock.install options) puts the page's timers on a fake clock from the start.
export async function openPage(browser, { init, initArg, clock, viewport = { width: 1280, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport });
  if (clock) await context.clock.install(clock === true ? {} : clock);
  if (init) await context.addInitScript(init, initArg);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(PAGE_URL);
  return { context, page, errors };
}
