// The Settings dialog in Chromium: theme, browser button choices, where
// alerts also go, privacy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launch, BUILD } from './browser.mjs';
import { open, rec, calls, openDevice, setAnswer } from './device-kit.mjs';

const SHOTS = process.env.ZEMVO_SHOTS ?? path.join(BUILD, 'screenshots');

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const MAP = [rec('r', 'router', 700, 60, { name: 'Router', ip: '127.0.0.1', on: true })];

const state = (page) =>
  page.evaluate(() => ({
    open: !document.getElementById('mSet').hidden,
    theme: document.documentElement.getAttribute('data-theme'),
    cur: [...document.querySelectorAll('#themes .cur')].map((b) => b.dataset.th),
    browser: document.getElementById('setBrowser').value,
    https: document.getElementById('setHttps').checked,
    stats: document.getElementById('setStats').checked,
    id: document.getElementById('setId').value,
    stored: Object.fromEntries(['theme', 'browser', 'https', 'stats', 'id'].map((k) => [k, localStorage.getItem('zemvo-' + k)])),
  }));

test('the dialog: its parts in order, opened by the gear and closed by Done, backdrop and Escape', async () => {
  const { context, page, errors } = await open(browser, { map: MAP });
  const parts = await page.evaluate(() => {
    const m = document.querySelector('#mSet .modal');
    return {
      head: m.querySelector('h2').textContent,
      icon: !!m.querySelector('h2 svg.ic.dev'),
      sections: [...m.querySelectorAll('h3')].map((h) => h.textContent),
      themes: [...m.querySelectorAll('#themes button')].map((b) => [b.dataset.th, b.textContent]),
      browsers: [...m.querySelectorAll('#setBrowser option')].map((o) => [o.value, o.textContent]),
      rounds: [...m.querySelectorAll('#setWatchMin option')].map((o) => [o.value, o.textContent]),
      keep: [...m.querySelectorAll('#setKeep option')].map((o) => [o.value, o.textContent]),
      lines: [...m.querySelectorAll('label.chk')].map((l) => l.textContent),
      privacy: m.querySelector('h3:last-of-type + label + p').textContent,
      id: [document.getElementById('setId').readOnly, document.getElementById('setId').spellcheck],
      copy: [document.getElementById('setIdCp').className, document.getElementById('setIdCp').title],
      done: [document.getElementById('setClose').textContent, document.getElementById('setClose').className],
    };
  });
  assert.deepEqual(parts, {
    head: 'Settings',
    icon: true,
    sections: ['Theme', 'Browser button', 'Network to scan', 'Watching', 'History', 'Privacy'],
    themes: [['dark', 'Dark'], ['light', 'Light'], ['neon', 'Neon']],
    browsers: [['default', 'Default browser'], ['chrome', 'Google Chrome'], ['edge', 'Microsoft Edge'], ['firefox', 'Firefox']],
    rounds: [['5', '5 minutes'], ['15', '15 minutes'], ['60', '60 minutes']],
    keep: [['30', '30 days'], ['90', '90 days'], ['365', '365 days']],
    lines: ['Use https:// (for devices that only answer securely)', 'Watch the network', 'Send anonymous usage statistics'],
    privacy:
      'Zemvo can tell updates.zemvo.example that it is running, so the number of users, versions in use and countries can be counted. ' +
      'It sends only a random installation ID, the program version, the operating system and your language. ' +
      'No callsign, name, location, device list, password, network detail, log or audio is ever sent.',
    id: [true, false],
    copy: ['cp', 'Copy'],
    done: ['Done', 'pri'],
  });
  for (const close of ['Done', 'backdrop', 'Escape']) {
    await page.locator('#bSet').click();
    await page.locator('#mSet h3').first().click();
    assert.equal((await state(page)).open, true, 'a press inside the box');
    if (close === 'Done') await page.locator('#setClose').click();
    else if (close === 'backdrop') await page.mouse.click(5, 795);
    else await page.keyboard.press('Escape');
    assert.equal((await state(page)).open, false, close);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('choices apply and are stored at once, and show again on reopening', async () => {
  const { context, page } = await open(browser, { map: MAP, answers: { open_browser: { ok: null } } });
  await page.locator('#bSet').click();
  let s = await state(page);
  assert.deepEqual([s.theme, s.cur, s.browser, s.https, s.stats], ['dark', ['dark'], 'default', false, true]);
  assert.deepEqual([s.stored.theme, s.stored.browser, s.stored.https], [null, null, null], 'nothing written by opening');
  assert.match(s.id, /^[0-9a-f-]{36}$/);
  assert.equal(s.stored.id, s.id, 'opening makes and keeps the ID');

  await page.locator('#themes [data-th="light"]').click();
  await page.locator('#setBrowser').selectOption('edge');
  await page.locator('#setHttps').check();
  s = await state(page);
  assert.deepEqual([s.theme, s.cur], ['light', ['light']]);
  assert.deepEqual([s.stored.theme, s.stored.browser, s.stored.https], ['light', 'edge', '1']);
  await page.locator('#setClose').click();

  // The device dialog's Browser button uses them at once.
  await openDevice(page, 'r');
  await page.locator('#dWeb').click();
  await page.waitForFunction(() => !document.getElementById('pingRes').hidden);
  assert.deepEqual(await calls(page, 'open_browser'), [{ ip: '127.0.0.1', browser: 'edge', https: true }]);
  assert.equal(await page.$eval('#pingRes', (r) => r.textContent), 'Opened https://127.0.0.1 in Microsoft Edge.');
  await page.keyboard.press('Escape');

  await page.locator('#bSet').click();
  s = await state(page);
  assert.deepEqual([s.cur, s.browser, s.https], [['light'], 'edge', true]);
  await page.locator('#setHttps').uncheck();
  await page.locator('#themes [data-th="neon"]').click();
  s = await state(page);
  assert.deepEqual([s.theme, s.cur, s.stored.theme, s.stored.https], ['neon', ['neon'], 'neon', '0']);
  await context.close();
});

test('unknown stored values show as the defaults', async () => {
  const cases = [
    [{ 'zemvo-browser': 'opera', 'zemvo-https': 'yes', 'zemvo-theme': 'blue' }, ['default', false, ['dark']]],
    [{ 'zemvo-browser': 'firefox', 'zemvo-https': '1', 'zemvo-theme': 'neon' }, ['firefox', true, ['neon']]],
  ];
  for (const [entries, want] of cases) {
    const { context, page } = await open(browser, { map: MAP, entries });
    await page.locator('#bSet').click();
    const s = await state(page);
    assert.deepEqual([s.browser, s.https, s.cur], want, JSON.stringify(entries));
    await context.close();
  }
});

test('privacy: the switch shows the stored state, stores the change and sends "start" when ticked; the ID can be copied', async () => {
  const id = 'abcdef12-3456';
  const { context, page } = await open(browser, {
    map: MAP,
    entries: { 'zemvo-stats': 'off', 'zemvo-id': id },
    answers: { send_ping: { ok: true }, check_update: { ok: { available: false } } },
  });
  await page.locator('#bSet').click();
  let s = await state(page);
  assert.deepEqual([s.stats, s.id], [false, id]);
  assert.deepEqual(await calls(page, 'send_ping'), []);
  await page.locator('#setStats').check();
  s = await state(page);
  assert.equal(s.stored.stats, 'on');
  assert.deepEqual((await calls(page, 'send_ping')).map((c) => [c.installId, c.state]), [[id, 'start']]);
  await page.locator('#setStats').uncheck();
  assert.equal((await state(page)).stored.stats, 'off');
  assert.equal((await calls(page, 'send_ping')).length, 1, 'switching off sends nothing');

  await page.locator('#setIdCp').click();
  await page.waitForFunction(() => document.getElementById('setIdCp').classList.contains('ok'));
  assert.deepEqual(await page.evaluate(() => window.__clip), [id]);
  await context.close();
});

test('the browser version shows an ID that stays the same on the next opening', async () => {
  const { context, page } = await open(browser, { map: MAP });
  await page.locator('#bSet').click();
  const first = (await state(page)).id;
  assert.match(first, /^[0-9a-f-]{36}$/);
  await page.locator('#setClose').click();
  await page.locator('#bSet').click();
  assert.equal((await state(page)).id, first);
  await context.close();
});

test('storage that throws: the page works and every choice applies for the run', async () => {
  const { context, page, errors } = await open(browser, { map: MAP, storageThrows: true, answers: { open_browser: { ok: null } } });
  await page.locator('#bSet').click();
  assert.equal(await page.$eval('#setId', (i) => i.value), '', 'no ID without storage');
  await page.locator('#themes [data-th="neon"]').click();
  await page.locator('#setBrowser').selectOption('firefox');
  await page.locator('#setHttps').check();
  await page.locator('#setStats').uncheck();
  await page.locator('#setClose').click();
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'neon');

  // The default map (storage gave none) has a router at 192.168.1.1; the
  // Browser button goes through the stand-in bridge only.
  const id = await page.$eval('#nodes .node', (c) => c.dataset.id);
  await openDevice(page, id);
  await page.locator('#f-notes').fill('kept for the run');
  await page.locator('#dWeb').click();
  await page.waitForFunction(() => !document.getElementById('pingRes').hidden);
  assert.deepEqual(await calls(page, 'open_browser'), [{ ip: '192.168.1.1', browser: 'firefox', https: true }]);
  await page.keyboard.press('Escape');
  await page.clock.runFor(300);
  await page.locator('#bSet').click();
  assert.deepEqual(
    await page.evaluate(() => [document.getElementById('setBrowser').value, document.getElementById('setHttps').checked]),
    ['firefox', true],
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test('"Also send alerts to": stored once both fields make a setting, tested by the button, and the address shown in its own field only', async () => {
  const url = 'https://ntfy.example/zemvo-k3y-9f2a';
  const { context, page, errors } = await open(browser, { map: MAP, answers: { post_alert: { ok: true } } });
  const stored = () => page.evaluate(() => localStorage.getItem('zemvo-alerts'));
  await page.locator('#bSet').click();
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll('#setAlertKind option')].map((o) => [o.value, o.textContent])),
    [['', 'Nowhere else'], ['ntfy', 'An ntfy topic'], ['webhook', 'A webhook']],
  );
  assert.equal(await stored(), null, 'off when absent');
  await page.locator('#setAlertKind').selectOption('ntfy');
  assert.equal(await stored(), null, 'a kind without an address is no setting yet');
  await page.locator('#setAlertUrl').fill('ntfy.example/no-scheme');
  await page.locator('#setAlertUrl').press('Tab');
  assert.equal(await page.$eval('#setAlertUrl', (i) => i.getAttribute('aria-invalid')), 'true');
  assert.equal(await stored(), null);
  await page.locator('#setAlertUrl').fill(url);
  await page.locator('#setAlertUrl').press('Tab');
  assert.equal(await stored(), JSON.stringify({ kind: 'ntfy', url }));
  assert.equal(await page.$eval('#setAlertUrl', (i) => i.hasAttribute('aria-invalid')), false);

  await page.locator('#setAlertTest').click();
  await page.waitForFunction(() => window.__toasts.includes('Test alert sent'));
  const [sent] = await calls(page, 'post_alert');
  assert.deepEqual([sent.kind, sent.url, sent.title], ['ntfy', url, 'Test alert from Zemvo']);
  await setAnswer(page, 'post_alert', { err: "Couldn't send the alert: the server answered 403" });
  await page.locator('#setAlertTest').click();
  await page.waitForFunction(() => window.__toasts.at(-1) === "Couldn't send the alert: the server answered 403");
  mkdirSync(SHOTS, { recursive: true });
  await page.locator('#mSet .modal').screenshot({ path: path.join(SHOTS, 'settings-alerts.png') });

  // Closed and opened again: the setting shows, and the address is in its field alone.
  await page.locator('#setClose').click();
  await page.locator('#bSet').click();
  assert.deepEqual(await page.evaluate(() => [document.getElementById('setAlertKind').value, document.getElementById('setAlertUrl').value]), ['ntfy', url]);
  assert.equal(await page.evaluate(() => document.body.innerText.includes('k3y')), false);
  assert.ok((await page.evaluate(() => window.__toasts)).every((t) => !t.includes('k3y')));
  await page.locator('#setAlertKind').selectOption('');
  assert.equal(await stored(), null, '"Nowhere else" turns it off');
  assert.deepEqual(errors, []);
  await context.close();
});
const NETWORKS = [
  { name: 'eth0', label: 'Ethernet', address: '10.0.5.7', prefix: 16, gateway: '10.0.0.1', kind: 'ethernet', chosen: true },
  { name: 'tun0', label: 'VPN', address: '10.8.0.2', prefix: 30, gateway: '', kind: 'vpn', chosen: false },
  { name: 'docker0', label: 'Virtual', address: '172.17.0.1', prefix: 16, gateway: '', kind: 'virtual', chosen: false },
];
const networkPart = (page) =>
  page.evaluate(() => ({
    hidden: document.getElementById('setNetPart').hidden,
    label: document.querySelector('label[for="setNet"]')?.textContent,
    options: [...document.querySelectorAll('#setNet option')].map((o) => [o.value, o.textContent]),
    value: document.getElementById('setNet').value,
    stored: localStorage.getItem('zemvo-network'),
  }));

test('Network to scan: Automatic names its pick, every adapter is listed, the choice is stored and scanned', async () => {
  const scan = { local_ip: '10.0.5.7', subnet: '10.0.4.0/22', part_of: '10.0.0.0/16', gateway: '10.0.0.1', hosts: [] };
  const { context, page, errors } = await open(browser, {
    map: MAP,
    answers: { list_networks: { ok: NETWORKS }, scan_network: { ok: scan } },
  });
  await page.locator('#bSet').click();
  await page.waitForFunction(() => document.querySelectorAll('#setNet option').length > 1);
  assert.deepEqual(await networkPart(page), {
    hidden: false,
    label: 'Scan',
    options: [
      ['', 'Automatic: Ethernet (eth0) 10.0.5.7/16'],
      ['eth0', 'Ethernet (eth0) 10.0.5.7/16'],
      ['tun0', 'tun0 10.8.0.2/30 (VPN)'],
      ['docker0', 'docker0 172.17.0.1/16 (virtual)'],
    ],
    value: '',
    stored: null,
  });
  await page.locator('#setNet').selectOption('tun0');
  assert.equal((await networkPart(page)).stored, '{"adapter":"tun0"}');
  await page.locator('#setClose').click();
  await page.locator('#bScan').click();
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('Scanned '));
  assert.deepEqual(await calls(page, 'scan_network'), [{ adapter: 'tun0' }]);
  assert.equal(await page.$eval('#toast', (t) => t.textContent), 'Scanned 10.0.4.0/22 (part of 10.0.0.0/16): 0 devices found');

  // Reopened: the choice shows; Automatic takes the key away again.
  await page.locator('#bSet').click();
  await page.waitForFunction(() => document.querySelectorAll('#setNet option').length > 1);
  assert.equal((await networkPart(page)).value, 'tun0');
  await page.locator('#setNet').selectOption('');
  assert.equal((await networkPart(page)).stored, null);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Network to scan: a chosen adapter that is gone stays shown; the browser version has no such part', async () => {
  const { context, page } = await open(browser, {
    map: MAP,
    entries: { 'zemvo-network': '{"adapter":"wlp2s0"}' },
    answers: { list_networks: { ok: NETWORKS.slice(1) }, scan_network: { err: 'That network adapter is not connected any more. Choose another in Settings.' } },
  });
  await page.locator('#bSet').click();
  await page.waitForFunction(() => document.querySelectorAll('#setNet option').length > 1);
  const part = await networkPart(page);
  assert.deepEqual(part.options.at(0), ['', 'Automatic']);
  assert.deepEqual(part.options.at(-1), ['wlp2s0', 'wlp2s0 (not connected)']);
  assert.equal(part.value, 'wlp2s0');
  await page.locator('#setClose').click();
  await page.locator('#bScan').click();
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('That network'));
  assert.equal(await page.$eval('#toast', (t) => t.textContent), 'That network adapter is not connected any more. Choose another in Settings.');
  await context.close();

  const web = await open(browser, { map: MAP });
  await web.page.locator('#bSet').click();
  assert.equal((await networkPart(web.page)).hidden, true);
  await web.context.close();
});
