// The page frame in a real browser: the built document as the browser version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage } from './browser.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Seeds storage before the page's own scripts, and records the root's theme at
// the moment the header is parsed: before any body content exists to be drawn.
function seed(theme) {
  if (theme !== null) localStorage.setItem('zemvo-theme', theme);
  new MutationObserver((records, obs) => {
    for (const r of records)
      for (const n of r.addedNodes)
        if (n.nodeName === 'HEADER') {
          window.__themeAtHeader = document.documentElement.getAttribute('data-theme');
          obs.disconnect();
        }
  }).observe(document, { childList: true, subtree: true });
}

const roles = () =>
  Object.fromEntries(
    ['--bg-0', '--accent', '--accent-2', '--radius', '--green', '--text-hi'].map((r) => [
      r,
      getComputedStyle(document.documentElement).getPropertyValue(r).trim(),
    ]),
  );

test('each stored theme shows from the first frame with its colour roles', async () => {
  const cases = [
    [null, null, { '--bg-0': '#04070d', '--accent': '#2dd4bf', '--accent-2': '#8b5cf6', '--radius': '6px', '--green': '#3ddc84', '--text-hi': '#f1f4fb' }, null],
    ['light', 'light', { '--bg-0': '#eef0fa', '--accent': '#0f766e', '--accent-2': '#7c3aed', '--radius': '6px', '--green': '#3ddc84', '--text-hi': '#161b33' }, 'light'],
    ['neon', 'neon', { '--bg-0': '#03060d', '--accent': '#19d3ff', '--accent-2': '#ff2a6d', '--radius': '3px', '--green': '#2dffb2', '--text-hi': '#d8f6ff' }, 'neon'],
    ['blue', null, { '--bg-0': '#04070d', '--accent': '#2dd4bf', '--accent-2': '#8b5cf6', '--radius': '6px', '--green': '#3ddc84', '--text-hi': '#f1f4fb' }, 'blue'],
  ];
  for (const [stored, early, want, keptValue] of cases) {
    const { context, page, errors } = await openPage(browser, { init: seed, initArg: stored });
    assert.equal(await page.evaluate(() => window.__themeAtHeader), early, `early step for ${stored}`);
    assert.deepEqual(await page.evaluate(roles), want, `roles for ${stored}`);
    // Start-up applies the theme without writing it: an unknown value stays as stored.
    assert.equal(await page.evaluate(() => localStorage.getItem('zemvo-theme')), keptValue);
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), stored === 'light' || stored === 'neon' ? stored : 'dark');
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('each theme has the browser draw its own parts to match, and the themed scroll bars stay', async () => {
  const { context, page } = await openPage(browser, { init: seed, initArg: null });
  for (const [theme, scheme] of [['dark', 'dark'], ['light', 'light'], ['neon', 'dark']]) {
    const got = await page.evaluate((t) => {
      document.documentElement.dataset.theme = t;
      // The standard scroll bar colours would replace the rounded thumb here.
      return [getComputedStyle(document.documentElement).colorScheme, getComputedStyle(document.getElementById('wrap')).scrollbarColor];
    }, theme);
    assert.deepEqual(got, [scheme, 'auto'], theme);
  }
  await context.close();
});

test('a stored theme persists across reloads', async () => {
  const { context, page } = await openPage(browser, { init: seed, initArg: null });
  await page.evaluate(() => localStorage.setItem('zemvo-theme', 'neon'));
  await page.reload();
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'neon');
  await context.close();
});

test('the document and its header are complete and in order', async () => {
  const { context, page, errors } = await openPage(browser);
  const doc = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    charset: document.characterSet,
    title: document.title,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  assert.deepEqual(doc, {
    lang: 'en-GB',
    charset: 'UTF-8',
    title: 'Zemvo',
    viewport: 'width=device-width,initial-scale=1',
  });

  const header = await page.evaluate(() =>
    [...document.querySelector('header').children].map((el) => ({
      id: el.id || el.className,
      text: el.textContent.replace(/\s+/g, ' ').trim(),
      title: el.getAttribute('title'),
      hidden: el.hidden,
      icons: el.querySelectorAll('svg.ic').length,
      cls: el.className,
    })),
  );
  assert.deepEqual(
    header.map((e) => [e.id, e.text, e.title, e.hidden, e.icons]),
    [
      ['title', 'Zemvo Version 1', null, false, 1],
      ['bUpd', 'Update available', null, true, 1],
      ['bScan', 'Auto trace', "Paste 'arp -a' output to auto-add devices", false, 1],
      ['bCheck', 'Check all', 'Check which devices respond', false, 1],
      ['bTidy', 'Tidy', 'Arrange the devices under their connections', false, 1],
      ['chk', 'Snap', null, false, 0],
      ['spacer', '', null, false, 0],
      ['bList', '', 'List of devices (D)', false, 1],
      ['bLog', 'Changes', 'Changes on the network (C)', false, 1],
      ['bHelp', '?', 'Keyboard shortcuts (?)', false, 0],
      ['bSet', '', 'Settings', false, 1],
      ['bUndo', 'Undo', 'Ctrl+Z', false, 1],
      ['bImage', 'Picture', 'Save the map as a picture', false, 1],
      ['bExport', 'Export', null, false, 1],
      ['bLoad', 'Load', null, false, 1],
      ['bClear', 'Clear', null, false, 1],
      ['file', '', null, true, 0],
    ],
  );
  assert.equal(header[1].cls, 'pri upd');
  assert.equal(header[2].cls, 'pri');
  assert.equal(header.find((e) => e.id === 'bClear').cls, 'danger');
  assert.equal(await page.getAttribute('.title .tag', 'title'), 'Build 1.0.16');
  assert.equal(await page.isChecked('#snap'), true);
  assert.equal(await page.getAttribute('#file', 'accept'), '.json');
  assert.equal(await page.evaluate(() => document.querySelector('header').getBoundingClientRect().height), 48);
  // The browser version has no bridge.
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('app')), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the fonts are inside the page and nothing is fetched', async () => {
  const { context, page } = await openPage(browser);
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.reload();
  await page.evaluate(() => document.fonts.ready);
  const faces = await page.evaluate(() =>
    [...document.fonts].map((f) => `${f.family.replace(/"/g, '')} ${f.weight} ${f.display}`),
  );
  for (const want of ['Rajdhani 500', 'Rajdhani 600', 'Rajdhani 700', 'Orbitron 500', 'Orbitron 700'])
    assert.ok(faces.includes(`${want} swap`), `${want} in ${faces}`);
  assert.deepEqual(
    requests.filter((u) => !u.startsWith('file:') && !u.startsWith('data:')),
    [],
  );
  await context.close();
});
