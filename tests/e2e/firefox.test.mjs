// The browser version in Firefox ESR, driven over WebDriver BiDi: the path a
// new user takes (open, place, link, paste, Export and Load, reload), and the
// scroll bars and the browser's own controls drawn in each theme's colours.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { PAGE, PAGE_URL } from './browser.mjs';

const FIREFOX = ['/usr/bin/firefox-esr', '/usr/bin/firefox'].find((p) => existsSync(p));
// Anything Firefox would fetch in the background goes to the discard port on
// this machine, never out: its services are pointed there, and every
// connection, names included, goes through a SOCKS proxy there that is not
// listening. The page itself is a file and needs no network.
const NOWHERE = 'http://127.0.0.1:9/';

let browser;
let dir;
before(async () => {
  if (!FIREFOX) throw new Error('Firefox is not installed (apt-get install firefox-esr)');
  if (!existsSync(PAGE)) throw new Error(`${PAGE} is missing: build first (make build)`);
  dir = mkdtempSync(path.join(tmpdir(), 'zemvo-firefox-'));
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    // Release builds take the settings server from the preference below only with this.
    env: { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' },
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': dir,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'network.proxy.type': 1,
      'network.proxy.socks': '127.0.0.1',
      'network.proxy.socks_port': 9,
      'network.proxy.socks_version': 5,
      'network.proxy.socks_remote_dns': true,
      'network.proxy.failover_direct': false,
      'network.proxy.allow_bypass': false,
      'network.trr.mode': 5,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'network.dns.disablePrefetch': true,
      'network.prefetch-next': false,
      'network.sntp.pools': '127.0.0.1',
      'browser.region.update.enabled': false,
      'browser.region.network.url': NOWHERE,
      'services.settings.server': NOWHERE,
      'toolkit.telemetry.enabled': false,
      'toolkit.telemetry.server': NOWHERE,
      'datareporting.healthreport.documentServerURI': NOWHERE,
      'extensions.webservice.discoverURL': NOWHERE,
      'app.update.url': NOWHERE,
    },
  });
});
after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const saved = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zemvo')));
// The page writes its storage 200 ms after a change: wait for the write, not for a time.
const savedWith = (page, nodes) =>
  page.waitForFunction((n) => JSON.parse(localStorage.getItem('zemvo'))?.nodes?.length === n, {}, nodes).then(() => saved(page));
const ids = (page) => page.$$eval('#nodes .node', (cs) => cs.map((c) => c.dataset.id));
const toastIs = (page, text) => page.waitForFunction((t) => document.getElementById('toast').textContent === t, {}, text);
const middle = (page, sel) =>
  page.$eval(sel, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });

const ARP = `Interface: 192.168.1.20 --- 0x7
  Internet Address      Physical Address      Type
  192.168.1.10          b8-27-eb-3c-4d-02     dynamic
  192.168.1.42          da-a1-19-5e-00-64     dynamic
`;

test('Firefox: open, place, link, paste, Export and Load, reload', async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(PAGE_URL);
  await page.waitForSelector('#nodes .node');
  assert.equal((await ids(page)).length, 1, 'a first start shows the default router');

  // Place a switch and a phone from the palette.
  await page.click('#palette .pal[data-t="switch"]');
  await page.click('#palette .pal[data-t="phone"]');
  const placed = await savedWith(page, 3);
  assert.deepEqual(placed.nodes.map((n) => n.type), ['router', 'switch', 'phone']);
  const [, sw, phone] = placed.nodes;

  // Link the phone (selected, so its handle shows) through the switch.
  await page.$eval(`.node[data-id="${phone.id}"]`, (c) => c.scrollIntoView({ block: 'center', inline: 'center' }));
  const from = await middle(page, `.node[data-id="${phone.id}"] .handle`);
  const to = await middle(page, `.node[data-id="${sw.id}"] .ico`);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await toastIs(page, `${phone.name} → ${sw.name}`);
  await page.waitForFunction(
    (id) => JSON.parse(localStorage.getItem('zemvo'))?.nodes?.[2]?.parent === id,
    {},
    sw.id,
  );
  assert.equal(await page.$$eval(`#links .hit[data-id="${phone.id}"]`, (l) => l.length), 1, 'an explicit link is drawn');

  // Paste a neighbour table: two devices are added.
  await page.click('#bScan');
  await page.locator('#scanTxt').fill(ARP);
  await page.click('#scanGo');
  await toastIs(page, 'Added 2 devices — drag them into place');
  assert.equal((await ids(page)).length, 5);

  // Export: the download holds the stored map.
  await page.click('#bExport');
  await toastIs(page, 'Exported (contains passwords — keep it safe)');
  const file = path.join(dir, 'home-network.json');
  for (let i = 0; i < 100 && !existsSync(file); i++) await new Promise((r) => setTimeout(r, 100));
  const exported = JSON.parse(readFileSync(file, 'utf8'));
  assert.deepEqual(exported, await savedWith(page, 5));

  // Load another map, then the exported one back.
  const other = path.join(dir, 'other.json');
  writeFileSync(other, JSON.stringify({ nodes: [{ id: 'n1zzz', type: 'router', name: 'Other', x: 100, y: 100 }] }));
  const input = await page.$('#file');
  await input.uploadFile(other);
  await toastIs(page, 'Loaded');
  assert.deepEqual(await ids(page), ['n1zzz']);
  await input.uploadFile(file);
  await page.waitForFunction((n) => document.querySelectorAll('#nodes .node').length === n, {}, exported.nodes.length);
  await toastIs(page, 'Loaded');
  const back = await ids(page);
  assert.deepEqual(back, exported.nodes.map((n) => n.id));

  // A reload keeps the map.
  await page.reload();
  await page.waitForSelector('#nodes .node');
  assert.deepEqual(await ids(page), back);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Firefox: scroll bars and the browser\'s own controls take the theme\'s colours', async () => {
  const page = await browser.newPage();
  await page.goto(PAGE_URL);
  await page.waitForSelector('#nodes .node');
  const cases = [
    // theme, color-scheme, scroll bar thumb and track (--bg-3 and --bg-1)
    ['dark', 'dark', 'rgb(20, 35, 58) rgb(8, 16, 27)'],
    ['light', 'light', 'rgb(242, 243, 252) rgb(255, 255, 255)'],
    ['neon', 'dark', 'rgb(16, 32, 58) rgb(5, 10, 22)'],
  ];
  for (const [theme, scheme, bars] of cases) {
    const got = await page.evaluate((t) => {
      document.documentElement.dataset.theme = t;
      const wrap = getComputedStyle(document.getElementById('wrap'));
      return [getComputedStyle(document.documentElement).colorScheme, wrap.scrollbarColor, wrap.scrollbarWidth];
    }, theme);
    assert.deepEqual(got, [scheme, bars, 'thin'], theme);
  }
  await page.close();
});
