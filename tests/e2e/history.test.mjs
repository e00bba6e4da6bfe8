// The presence history in the page: the log of changes after a day of
// rounds, its CSV and the device list's read back by a real CSV reader, the
// device dialog's History part, the retention setting, devices that sleep,
// and a database that fails.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { launch } from './browser.mjs';
import { open, rec } from './editor-kit.mjs';
import { active } from './access-kit.mjs';
import { seedScript } from '../../bench/history-seed.mjs';

let browser;
let seed;
before(async () => {
  browser = await launch();
  seed = await seedScript();
});
after(async () => {
  await browser?.close();
});

const AWKWARD = 'Kitchen "Hub", 2nd\nfloor';
const MAP = [
  rec('n1aaa', 'router', 500, 60, { name: 'Router', ip: '192.0.2.1', mac: 'aa:bb:cc:00:00:01', on: true }),
  rec('n2aaa', 'phone', 200, 300, { name: 'Phone', ip: '192.0.2.2', mac: 'aa:bb:cc:00:00:02', on: true }),
  rec('n3aaa', 'nas', 400, 300, { name: 'NAS', ip: '192.0.2.3', mac: 'aa:bb:cc:00:00:03', on: true }),
  rec('n4aaa', 'iot', 600, 300, {
    name: AWKWARD,
    ip: '192.0.2.4',
    mac: 'aa:bb:cc:00:00:04',
    on: true,
    user: 'admin',
    pass: 'hunter2-secret',
    admin: 'root-secret',
    notes: 'First line, "quoted"\nsecond line',
    firstSeen: '2026-12-01T10:00:00.000Z',
    lastSeen: '2027-01-04T09:30:00.000Z',
  }),
];
const seedNodes = MAP.map(({ id, name, ip, mac }) => ({ id, name, ip, mac }));

// The page with `rounds` 5-minute rounds of history behind it.
async function withHistory(opts = {}, rounds = 288) {
  const got = await open(browser, { map: MAP, viewport: { width: 1400, height: 950 }, ...opts });
  await got.page.addScriptTag({ content: seed });
  await got.page.evaluate(([nodes, rounds]) => window.seedHistory({ nodes, rounds }), [seedNodes, rounds]);
  await got.page.reload();
  return got;
}

const logRows = (page) =>
  page.$$eval('#logTable tbody tr:not(.seenmark)', (rows) =>
    rows.map((r) => ({ at: r.querySelector('time').getAttribute('datetime'), event: r.cells[1].textContent, device: r.cells[2].textContent })),
  );

// A CSV text as Python's csv module reads it (the BOM taken off as
// utf-8-sig does).
function pythonRows(text) {
  const read = 'import csv,io,sys,json; print(json.dumps(list(csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8-sig", newline="")))))';
  const py = spawnSync('python3', ['-c', read], { input: Buffer.from(text, 'utf8'), encoding: 'utf8' });
  assert.equal(py.status, 0, py.stderr);
  return JSON.parse(py.stdout);
}

test('the log shows ten days of rounds newest first, filters, marks what is new and opens a device over itself', async () => {
  const { context, page, errors } = await withHistory({}, 10 * 288);
  await page.keyboard.press('c');
  await page.waitForSelector('#logTable tbody tr');
  assert.equal(await active(page), 'logFilter');
  // A screenful first, the rest of the page in the next frame.
  await page.waitForFunction(() => document.querySelectorAll('#logTable tbody tr').length === 200);
  const rows = await logRows(page);
  assert.equal(rows.length, 200, 'one page of rows');
  assert.match(await page.textContent('#logCount'), /^The newest 200 changes; Show older for more$/);
  const times = rows.map((r) => Date.parse(r.at));
  assert.ok(times.every((t, i) => i === 0 || t <= times[i - 1]), 'newest first');
  assert.ok(rows.every((r) => /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/.test(r.at)));
  assert.equal(await page.$$eval('#logTable .seenmark', (m) => m.length), 0, 'never looked before: no mark');
  await page.click('#logMore');
  await page.waitForFunction(() => document.querySelectorAll('#logTable tbody tr').length > 200);

  // The filter and the kind, alone and together.
  await page.fill('#logFilter', 'kitchen');
  await page.waitForFunction(() => [...document.querySelectorAll('#logTable tbody th')].every((c) => c.textContent.startsWith('Kitchen')));
  assert.ok((await logRows(page)).length > 0);
  await page.selectOption('#logKind', 'back');
  await page.waitForFunction(() => [...document.querySelectorAll('#logTable tbody tr')].every((r) => r.cells[1].textContent === 'Back online'));
  const backs = await logRows(page);
  assert.ok(backs.length > 0 && backs.every((r) => r.device === AWKWARD.replace('\n', '\n')));
  await page.fill('#logFilter', '');
  await page.selectOption('#logKind', 'moved');
  await page.waitForFunction(() => document.querySelector('#logTable tbody tr')?.cells[1].textContent === 'Address changed');
  assert.match(await page.textContent('#logTable tbody tr td:last-child'), /^192\.0\.2\.\d+ → 192\.0\.2\.\d+$/);
  await page.selectOption('#logKind', '');

  // A name opens its device above the log; Escape closes only that, and the focus is back on the row.
  await page.focus('#logTable button.open[data-id="n3aaa"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  assert.equal(await page.textContent('#devBox h2'), 'NAS');
  await page.fill('#f-name', 'Big NAS');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  assert.equal(await page.isVisible('#mLog'), true);
  await page.waitForFunction(() => document.querySelector('#logTable button.open[data-id="n3aaa"]')?.textContent === 'Big NAS');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'n3aaa', 'the focus is back on the row');
  // A press anywhere on a row opens its device too.
  await page.click('#logTable tbody tr:has(button.open[data-id="n2aaa"]) td:first-child');
  await page.waitForSelector('#mDev:not([hidden])');
  assert.equal(await page.textContent('#devBox h2'), 'Phone');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#mLog'), false);

  // Changes after this look come above the mark at the next opening.
  await page.addScriptTag({ content: seed });
  await page.evaluate(([nodes]) => window.seedHistory({ nodes: nodes.map((n) => ({ ...n, id: n.id + 'x' })), rounds: 1, end: Date.now() + 60000 }), [seedNodes]);
  await page.click('#bLog');
  await page.waitForSelector('#logTable .seenmark');
  const before = await page.$$eval('#logTable tbody tr', (trs) => trs.findIndex((r) => r.classList.contains('seenmark')));
  assert.equal(before, MAP.length, 'the mark follows the four new devices');
  assert.match(await page.textContent('#logTable .seenmark'), /^Since you last looked, at \d\d:\d\d: the changes above are new$/);
  assert.equal(await page.$$eval('#logTable tbody tr:nth-child(-n+4) .gone', (g) => g.length), 4, 'cards not on the map keep their names');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the CSV of the log and of the device list reads back in a real CSV reader, passwords never in it', async () => {
  const { context, page, errors } = await withHistory({}, 48);
  const saved = async (button) => {
    const [dl] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    return [dl.suggestedFilename(), await readFile(await dl.path(), 'utf8')];
  };
  await page.click('#bLog');
  await page.waitForSelector('#logTable tbody tr');
  await page.waitForTimeout(200);
  const [logName, log] = await saved('#logCsv');
  assert.equal(logName, 'zemvo-changes.csv');
  assert.ok(log.startsWith('\uFEFFTime,Event,Device,Address,Details\r\n'));
  const logCsv = pythonRows(log);
  assert.deepEqual(logCsv[0], ['Time', 'Event', 'Device', 'Address', 'Details']);
  const shown = await page.$$eval('#logTable tbody tr:not(.seenmark)', (r) => r.length);
  assert.equal(logCsv.length - 1, shown, 'every change, one record each');
  assert.ok(logCsv.slice(1).every((r) => r.length === 5 && /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/.test(r[0])));
  assert.ok(logCsv.some((r) => r[2] === AWKWARD && r[1] === 'New device' && r[3] === '192.0.2.4'));
  await page.keyboard.press('Escape');

  await page.keyboard.press('d');
  await page.fill('#listFilter', 'kitchen');
  const [listName, list] = await saved('#listCsv');
  assert.equal(listName, 'zemvo-devices.csv');
  const listCsv = pythonRows(list);
  assert.deepEqual(listCsv[0], ['Name', 'Kind', 'Address', 'Maker', 'Online', 'Last seen', 'Services', 'Hardware address', 'First seen', 'Notes']);
  assert.equal(listCsv.length, 2, 'the rows the list shows');
  const row = listCsv[1];
  assert.deepEqual([row[0], row[2], row[4], row[7], row[9]], [AWKWARD, '192.0.2.4', 'Yes', 'aa:bb:cc:00:00:04', 'First line, "quoted"']);
  assert.match(row[5], /^2027-01-04T\d\d:30:00[+-]\d\d:\d\d$/);
  assert.match(row[8], /^2026-12-01T\d\d:00:00[+-]\d\d:\d\d$/);
  for (const secret of ['hunter2', 'root-secret', 'admin']) assert.ok(!list.includes(secret), secret);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the installed program saves each CSV through export_text and says where, or why not', async () => {
  const cases = [
    [{ ok: '/home/u/Documents/zemvo-devices.csv' }, 'Saved to /home/u/Documents/zemvo-devices.csv'],
    [{ err: 'Permission denied (os error 13)' }, 'Permission denied (os error 13)'],
  ];
  for (const [answer, toast] of cases) {
    const { context, page, errors } = await open(browser, { map: MAP, bridge: { export_text: answer } });
    await page.keyboard.press('d');
    await page.click('#listCsv');
    await page.waitForFunction((t) => document.getElementById('toast').textContent === t, toast);
    const calls = await page.evaluate(() => window.__calls.filter(([n]) => n === 'export_text'));
    assert.equal(calls.length, 1);
    assert.equal(calls[0][1].name, 'zemvo-devices.csv');
    assert.ok(calls[0][1].text.startsWith('\uFEFFName,Kind,'));
    assert.deepEqual(Object.keys(calls[0][1]), ['name', 'text']);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the device dialog shows its strips and sessions after a day of rounds', async () => {
  const { context, page, errors } = await withHistory();
  await page.dblclick('#nodes .node[data-id="n2aaa"]');
  await page.waitForSelector('#devHist .strip');
  const part = await page.evaluate(() => ({
    strips: [...document.querySelectorAll('#devHist .strip')].map((s) => ({ label: s.getAttribute('aria-label'), cells: s.children.length, kinds: [...new Set([...s.children].map((c) => c.className))].sort() })),
    sessions: [...document.querySelectorAll('#devHist .sessions li')].map((l) => l.textContent),
    since: document.getElementById('devSeen')?.textContent ?? '',
  }));
  assert.equal(part.strips.length, 2);
  assert.deepEqual(part.strips.map((s) => s.cells), [96, 84]);
  assert.match(part.strips[0].label, /^Last 24 hours: online \d/);
  assert.match(part.strips[1].label, /^Last 7 days: online .*nobody looked \d/);
  // The phone leaves at night and at lunch: it has been offline, and nobody looked before the day began.
  assert.deepEqual(part.strips[0].kinds, ['off', 'on']);
  assert.deepEqual(part.strips[1].kinds, ['none', 'off', 'on']);
  assert.ok(part.sessions.length >= 2 && part.sessions.length <= 5, part.sessions.join(' | '));
  for (const s of part.sessions) assert.match(s, /^Online (\d+ \w{3} )?\d\d:\d\d – ((\d+ \w{3} )?\d\d:\d\d|now) \((under 1 m|(\d+ d ?)?(\d+ h )?(\d+ m)?)\)$/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Auto trace, a watch round, Check all and a paste each add what they saw to the log', async () => {
  const host = (ip, mac, more = {}) => ({ ip, mac, online: true, hostname: '', vendor: '', ...more });
  const hosts = [host('192.0.2.1', 'aa:bb:cc:00:00:01'), host('192.0.2.2', 'aa:bb:cc:00:00:02'), host('192.0.2.3', 'aa:bb:cc:00:00:03'), host('192.0.2.4', 'aa:bb:cc:00:00:04'), host('192.0.2.50', 'aa:bb:cc:00:00:50', { hostname: 'tv.lan' })];
  const answer = (list) => ({ subnet: '192.0.2.0/24', gateway: '192.0.2.1', hosts: list });
  const { context, page, errors } = await open(browser, { map: MAP, bridge: { scan_network: { ok: answer(hosts) }, ping_hosts: { ok: [] } } });
  const scanned = async (n) => {
    await page.click('#bScan');
    await page.waitForFunction((n) => document.getElementById('toast').textContent.startsWith(`Scanned 192.0.2.0/24: ${n} device`), n);
  };
  const events = async () => {
    await page.click('#bLog');
    await page.waitForFunction(() => document.getElementById('logCount').textContent !== '');
    const got = await logRows(page);
    await page.keyboard.press('Escape');
    return got.map((r) => `${r.event}: ${r.device}`);
  };
  await scanned(5);
  assert.deepEqual(await events(), ['New device: tv']);
  // The phone leaves and the NAS moves to another address.
  await page.evaluate((a) => {
    window.__ZEMVO__.invoke = ((real) => (name, args) => (name === 'scan_network' ? Promise.resolve(a) : real(name, args)))(window.__ZEMVO__.invoke);
  }, answer([hosts[0], { ...hosts[2], ip: '192.0.2.33' }, hosts[3], hosts[4]]));
  await scanned(4);
  assert.deepEqual(await events(), ['Went offline: Phone', 'Address changed: NAS', 'New device: tv']);
  // Check all finds nobody answering but the router (whose probe gives no pair is left as it was).
  await page.evaluate(() => {
    window.__ZEMVO__.invoke = ((real) => (name, args) => (name === 'ping_hosts' ? Promise.resolve(args.ips.map((ip) => [ip, ip === '192.0.2.1'])) : real(name, args)))(window.__ZEMVO__.invoke);
  });
  await page.click('#bCheck');
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('Check complete'));
  const after = await events();
  assert.deepEqual(after.slice(0, 3).sort(), ['Went offline: Kitchen "Hub", 2nd\nfloor', 'Went offline: NAS', 'Went offline: tv'].sort());
  // A device deleted by hand, then its card's events keep its name.
  await page.dblclick('#nodes .node[data-id="n3aaa"]');
  await page.click('#dDel');
  const last = await events();
  assert.equal(last[0], 'Deleted: NAS (not on the map)');
  assert.deepEqual(errors, []);
  await context.close();

  // The browser version's paste.
  const web = await open(browser, { map: MAP.slice(0, 1) });
  await web.page.click('#bScan');
  await web.page.fill('#scanTxt', 'Interface: 192.0.2.20 --- 0x7\n  192.0.2.1   aa-bb-cc-00-00-01   dynamic\n  192.0.2.77   aa-bb-cc-00-00-77   dynamic\n');
  await web.page.click('#scanGo');
  await web.page.click('#bLog');
  await web.page.waitForFunction(() => document.getElementById('logCount').textContent === '1 change');
  assert.deepEqual((await logRows(web.page)).map((r) => r.event), ['New device']);
  assert.deepEqual(web.errors, []);
  await web.context.close();
});

// Ways the page's database can fail, each set up before the page's scripts
// run, with every toast the page shows noted from the start.
function breakDatabase(how) {
  window.__toasts = [];
  new MutationObserver(() => {
    const t = document.getElementById('toast')?.textContent;
    if (t && t !== window.__toasts[window.__toasts.length - 1]) window.__toasts.push(t);
  }).observe(document, { childList: true, characterData: true, subtree: true });
  if (how === 'refused') {
    Object.defineProperty(window, 'indexedDB', { get: () => { throw new DOMException('The user denied permission', 'SecurityError'); } });
  } else if (how === 'private') {
    IDBFactory.prototype.open = () => { throw new DOMException('A mutation operation was attempted on a database that did not allow mutations.', 'InvalidStateError'); };
  } else if (how === 'corrupt') {
    IDBFactory.prototype.open = function () {
      const r = new EventTarget();
      setTimeout(() => {
        Object.defineProperty(r, 'error', { value: new DOMException('Internal error opening backing store', 'UnknownError') });
        r.onerror?.();
      }, 0);
      return r;
    };
  } else if (how === 'full') {
    const refuse = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    IDBObjectStore.prototype.put = refuse;
    IDBObjectStore.prototype.add = refuse;
  }
}

const FAILED = 'History is not being kept: the page could not use its database (it may be full or switched off). The map is saved as before.';

test('a database that fails is told once as a toast, and the map and its saving go on', async () => {
  for (const how of ['refused', 'private', 'corrupt', 'full']) {
    const { context, page, errors } = await open(browser, { map: MAP });
    await context.addInitScript(breakDatabase, how);
    await page.reload();
    // Two deletions, each an event the history would write.
    for (const id of ['n2aaa', 'n1aaa']) {
      await page.dblclick(`#nodes .node[data-id="${id}"]`);
      await page.click('#dDel');
      await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
    }
    await page.waitForFunction((t) => window.__toasts.includes(t), FAILED, { timeout: 8000 });
    // The map is edited and saved as before.
    await page.dblclick('#nodes .node[data-id="n3aaa"]');
    await page.waitForSelector('#devHist .histnote');
    assert.match(await page.textContent('#devHist'), /not being kept/, how);
    await page.fill('#f-name', 'Renamed ' + how);
    await page.click('#dDone');
    await page.waitForFunction((n) => JSON.parse(localStorage.getItem('zemvo')).nodes.some((d) => d.name === n), 'Renamed ' + how);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('zemvo')).nodes.map((n) => n.id)), ['n3aaa', 'n4aaa'], how);
    await page.click('#bLog');
    await page.waitForFunction(() => document.getElementById('logCount').textContent === '0 changes');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(2500);
    const told = await page.evaluate(() => window.__toasts);
    assert.equal(told.filter((t) => t === FAILED).length, 1, `${how}: ${told.join(' | ')}`);
    assert.deepEqual(errors, [], how);
    await context.close();
  }
});

test('Settings keeps the history for the time chosen', async () => {
  const cases = [
    [{}, '90'],
    [{ 'zemvo-history-days': '365' }, '365'],
    [{ 'zemvo-history-days': '7' }, '90'],
  ];
  for (const [entries, shown] of cases) {
    const { context, page, errors } = await open(browser, { map: MAP, entries });
    await page.click('#bSet');
    assert.equal(await page.inputValue('#setKeep'), shown);
    await page.selectOption('#setKeep', '30');
    assert.equal(await page.evaluate(() => localStorage.getItem('zemvo-history-days')), '30');
    await page.keyboard.press('Escape');
    await page.click('#bSet');
    assert.equal(await page.inputValue('#setKeep'), '30');
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('a device that sleeps often shows asleep for a day, and the dialog keeps its choices', async () => {
  const ago = (h) => new Date(Date.now() - h * 3600000).toISOString();
  const { context, page, errors } = await open(browser, {
    map: [
      rec('n1aaa', 'router', 500, 60, { name: 'Router', on: true }),
      rec('n2aaa', 'phone', 200, 300, { name: 'Phone', on: false, sleepy: true, since: ago(3) }),
      rec('n3aaa', 'laptop', 400, 300, { name: 'Laptop', on: false, sleepy: true, since: ago(25) }),
      rec('n4aaa', 'pc', 600, 300, { name: 'PC', on: false, since: ago(3) }),
    ],
  });
  const badge = (id) => page.getAttribute(`#nodes .node[data-id="${id}"] .badge`, 'class');
  assert.deepEqual([await badge('n2aaa'), await badge('n3aaa'), await badge('n4aaa')], ['badge asleep', 'badge off', 'badge off']);
  assert.match(await page.getAttribute('#nodes .node[data-id="n2aaa"]', 'aria-label'), /asleep/);
  await page.dblclick('#nodes .node[data-id="n4aaa"]');
  assert.equal(await page.inputValue('#fAfter'), '10');
  await page.check('#fWatch');
  await page.selectOption('#fAfter', '60');
  await page.check('#fSleepy');
  assert.equal(await badge('n4aaa'), 'badge asleep');
  await page.click('#dDone');
  const stored = async () => page.evaluate(() => JSON.parse(localStorage.getItem('zemvo')).nodes.find((n) => n.id === 'n4aaa'));
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('zemvo')).nodes.find((n) => n.id === 'n4aaa').sleepy === true);
  const n = await stored();
  assert.deepEqual([n.watchOff, n.watchAfter, n.sleepy], [true, 60, true]);
  await page.dblclick('#nodes .node[data-id="n4aaa"]');
  assert.equal(await page.inputValue('#fAfter'), '60');
  await page.selectOption('#fAfter', '10');
  await page.uncheck('#fSleepy');
  await page.click('#dDone');
  await page.waitForFunction(() => !('sleepy' in JSON.parse(localStorage.getItem('zemvo')).nodes.find((n) => n.id === 'n4aaa')));
  const m = await stored();
  assert.equal('watchAfter' in m, false, 'the default is not stored');
  assert.equal(await badge('n4aaa'), 'badge off');
  assert.deepEqual(errors, []);
  await context.close();
});
