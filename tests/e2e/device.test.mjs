// The device dialog in Chromium: as the installed program (stand-in bridge)
// and as the browser version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { linkParts } from './editor-kit.mjs';
import { open, rec, calls, setAnswer, release, toasts, saved, openDevice, result, devState } from './device-kit.mjs';

// Plain letters and digits: an escaped copy of a secret would still be found.
const PASS = 'pwKx7q9zzQ';
const ADMIN = 'admZr4w2yyJ';

// A router, a switch, an access point hanging from the switch, a PC with
// secrets and a port label, and a phone on the access point without an address.
const MAP = () => [
  rec('r', 'router', 700, 60, { name: 'Router', ip: '192.168.1.1', on: true }),
  rec('sw', 'switch', 400, 260, { name: 'Hall switch', ip: '192.168.1.2', on: true }),
  rec('ap', 'ap', 200, 460, { name: 'Attic AP', ip: '192.168.1.3', parent: 'sw' }),
  rec('pc', 'pc', 600, 460, {
    name: 'Desk',
    ip: ' 127.0.0.1 ',
    mac: 'aa:bb:cc:00:11:22',
    user: ' admin ',
    pass: PASS,
    admin: ADMIN,
    port: 'LAN2',
    notes: 'under the desk',
  }),
  rec('ph', 'phone', 60, 460, { name: 'Phone', parent: 'ap' }),
];

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const click = (page, id) => page.locator('#' + id).click();

test('the content: rows, lists, note, port label, buttons; focus in Username', async () => {
  const { context, page, errors } = await open(browser, { map: MAP() });
  await openDevice(page, 'pc');
  const c = await page.evaluate(() => {
    const box = document.getElementById('devBox');
    return {
      head: box.querySelector('h2').textContent,
      headIcon: box.querySelector('h2 svg').getAttribute('class'),
      labels: [...box.querySelectorAll('.row > label')].map((l) => l.textContent),
      fields: [...box.querySelectorAll('input[data-k]')].map((i) => [
        i.dataset.k,
        i.type,
        i.value,
        i.getAttribute('autocomplete'),
        i.getAttribute('spellcheck'),
      ]),
      eyes: [...box.querySelectorAll('[data-eye]')].map((b) => [b.dataset.eye, b.title]),
      copies: [...box.querySelectorAll('[data-cp]')].map((b) => [b.dataset.cp, b.title]),
      via: [...box.querySelectorAll('#fVia option')].map((o) => [o.value, o.textContent]),
      online: [...box.querySelectorAll('#fOn option')].map((o) => [o.value, o.textContent]),
      port: document.getElementById('f-port').placeholder,
      notes: document.getElementById('f-notes').value,
      order: [...box.children].map((e) => (e.tagName === 'H2' ? 'H2' : e.id || e.querySelector('[id]')?.id || e.tagName)),
      buttons: [...box.querySelectorAll('.btns button')].map((b) => [b.id, b.textContent, b.title, b.className, !!b.querySelector('svg')]),
      result: document.getElementById('pingRes').hidden,
    };
  });
  assert.equal(c.head, 'Desk');
  assert.equal(c.headIcon, 'ic dev');
  assert.deepEqual(c.labels, [
    'Name', 'IP address', 'MAC address', 'Username', 'Password', 'Admin password',
    'Connected via', 'Online', 'after it has been gone for', 'Port label', 'Comments', 'Same device as…',
  ]);
  assert.deepEqual(c.fields, [
    ['name', 'text', 'Desk', 'off', 'false'],
    ['ip', 'text', ' 127.0.0.1 ', 'off', 'false'],
    ['mac', 'text', 'aa:bb:cc:00:11:22', 'off', 'false'],
    ['user', 'text', ' admin ', 'off', 'false'],
    ['pass', 'password', PASS, 'off', 'false'],
    ['admin', 'password', ADMIN, 'off', 'false'],
    ['port', 'text', 'LAN2', 'off', 'false'],
  ]);
  assert.deepEqual(c.eyes, [['pass', 'Show/hide'], ['admin', 'Show/hide']]);
  assert.deepEqual(c.copies.map((x) => x[0]), ['name', 'ip', 'mac', 'user', 'pass', 'admin', 'notes']);
  assert.ok(c.copies.every((x) => x[1] === 'Copy'));
  assert.deepEqual(c.via, [
    ['@auto', 'Router (auto)'], ['@wifi', 'WiFi'], ['@cable', 'Router (cable)'],
    ['sw', 'Hall switch (192.168.1.2)'], ['ap', 'Attic AP (192.168.1.3)'], ['ph', 'Phone'],
  ]);
  assert.deepEqual(c.online, [['yes', 'Yes'], ['no', 'No']]);
  assert.equal(c.port, 'e.g. LAN3 / Port 5');
  assert.equal(c.notes, 'under the desk');
  assert.deepEqual(c.order, ['H2', 'f-name', 'f-ip', 'f-mac', 'macNote', 'f-user', 'f-pass', 'f-admin', 'fVia', 'fOn', 'fWatch', 'fAfter', 'fSleepy', 'connNote', 'devHist', 'f-port', 'f-notes', 'fSame', 'pingRes', 'dDel']);
  assert.deepEqual(c.buttons, [
    ['dDel', 'Delete', '', 'danger l', false],
    ['dWeb', 'Browser', "Open this device's web page in your browser (choose the browser in Settings)", '', true],
    ['dSsh', 'SSH', 'Open an SSH session to this device (uses the Username above; the session asks for the password)', '', true],
    ['dTel', 'Telnet', 'Open a Telnet session to this device', '', true],
    ['dPing', 'Ping', 'Ping this device 4 times and show the reply times', '', true],
    ['dChk', 'Check now', '', '', false],
    ['dDone', 'Done', '', 'pri', false],
  ]);
  assert.equal(c.result, true);
  assert.deepEqual(await devState(page), {
    open: true,
    via: '@auto',
    online: 'no',
    note: 'Line: wired (solid), red (offline) - guess from the kind of device',
    focus: 'f-user',
  });

  // The show button switches its own row only, and back.
  await page.locator('[data-eye="pass"]').click();
  assert.deepEqual(await page.evaluate(() => [document.getElementById('f-pass').type, document.getElementById('f-admin').type]), ['text', 'password']);
  await page.locator('[data-eye="pass"]').click();
  assert.equal(await page.$eval('#f-pass', (i) => i.type), 'password');
  assert.deepEqual(errors, []);
  await context.close();
});

test('focus rules and the router dialog', async () => {
  const cases = [
    // [device, opened from the port label?, focus, via entries, via disabled, port field]
    ['pc', true, 'f-port', 6, false, true],
    ['pc', false, 'f-user', 6, false, true],
    ['r', false, 'f-user', 1, true, false],
  ];
  for (const [id, fromLabel, focus, entries, disabled, port] of cases) {
    const { context, page } = await open(browser, { map: MAP() });
    if (fromLabel) await page.locator(`#links .lbl[data-id="${id}"]`).click();
    else await openDevice(page, id);
    const got = await page.evaluate(() => ({
      focus: document.activeElement.id,
      entries: document.querySelectorAll('#fVia option').length,
      first: document.querySelector('#fVia option').textContent,
      disabled: document.getElementById('fVia').disabled,
      port: !!document.getElementById('f-port'),
      note: document.getElementById('connNote').textContent,
    }));
    assert.deepEqual([got.focus, got.entries, got.disabled, got.port], [focus, entries, disabled, port], `${id} ${fromLabel}`);
    if (id === 'r') {
      assert.equal(got.first, 'Internet (this is the router)');
      assert.equal(got.note, 'Online: the router badge and its own status are green.');
    }
    await context.close();
  }
});

test('edits apply at once, untrimmed; the heading keeps its name; one Undo takes back the lot', async () => {
  const { context, page, errors } = await open(browser, { map: MAP(), answers: { ping_hosts: { ok: [['10.9.8.7', true]] } } });
  await openDevice(page, 'pc');
  await page.locator('#f-name').fill('  Desk PC  ');
  await page.locator('#f-mac').fill('AA-BB');
  await page.locator('#f-notes').fill('line one\nline two ');
  await page.locator('#f-port').fill(' Port 5 ');
  await page.locator('#fVia').selectOption('@wifi');
  assert.equal((await devState(page)).note, 'Line: WiFi (dotted, moving), red (offline) - set by you');
  await page.locator('#fOn').selectOption('yes');
  assert.equal(await page.$eval('#nodes .node[data-id="pc"] .badge', (b) => b.className), 'badge on');
  assert.equal((await devState(page)).note, 'Line: WiFi (dotted, moving), green (online) - set by you');
  await page.locator('#fVia').selectOption('sw');
  assert.equal((await devState(page)).note, 'Line: wired (solid), green (online) - from what it is connected through');
  let doc = await saved(page);
  let pc = doc.nodes.find((n) => n.id === 'pc');
  assert.deepEqual(
    [pc.name, pc.mac, pc.notes, pc.port, pc.parent, pc.conn, pc.on],
    ['  Desk PC  ', 'AA-BB', 'line one\nline two ', ' Port 5 ', 'sw', 'auto', true],
  );
  // The heading and the card keep the old name until the dialog closes.
  assert.equal(await page.$eval('#devBox h2', (h) => h.textContent), 'Desk');
  assert.equal(await page.$eval('#nodes .node[data-id="pc"] .nm', (f) => f.textContent), 'Desk');

  // An address change, committed with Enter, is checked; the list and note follow.
  await page.locator('#fOn').selectOption('no');
  await page.locator('#f-ip').fill(' 10.9.8.7');
  await page.locator('#f-ip').press('Enter');
  await page.waitForFunction(() => document.getElementById('fOn').value === 'yes');
  assert.deepEqual(await calls(page, 'ping_hosts'), [{ ips: ['10.9.8.7'] }]);
  assert.equal((await devState(page)).note, 'Line: wired (solid), green (online) - from what it is connected through');
  // Leaving the field without a change checks nothing.
  await page.locator('#f-ip').focus();
  await page.locator('#f-mac').focus();
  assert.equal((await calls(page, 'ping_hosts')).length, 1);

  await click(page, 'dDone');
  assert.deepEqual(await devState(page).then((s) => s.open), false);
  assert.deepEqual(
    await page.$eval('#nodes .node[data-id="pc"]', (c) => [c.querySelector('.nm').textContent, c.querySelector('.ip').textContent]),
    ['  Desk PC  ', ' 10.9.8.7'],
  );
  doc = await saved(page);
  assert.equal(doc.nodes.find((n) => n.id === 'pc').ip, ' 10.9.8.7');

  await page.keyboard.press('Control+z');
  doc = await saved(page);
  pc = doc.nodes.find((n) => n.id === 'pc');
  assert.deepEqual(pc, MAP()[3], 'one Undo brings back the record as it was');
  assert.equal(await page.$eval('#nodes .node[data-id="pc"] .nm', (f) => f.textContent), 'Desk');
  assert.deepEqual(errors, []);
  await context.close();
});

test('looking into devices leaves no Undo step: after looking, one Undo takes back the last real edit', async () => {
  const { context, page, errors } = await open(browser, { map: MAP() });
  await openDevice(page, 'pc');
  await page.locator('#f-name').fill('Renamed');
  await page.keyboard.press('Escape');
  const looked = ['sw', 'ap', 'r', 'ph'];
  for (const id of looked) {
    await openDevice(page, id);
    await page.keyboard.press('Escape');
  }
  assert.equal((await devState(page)).open, false);
  assert.equal((await saved(page)).nodes.find((n) => n.id === 'pc').name, 'Renamed');
  await page.keyboard.press('Control+z');
  assert.deepEqual((await saved(page)).nodes, MAP(), 'the one Undo takes back the rename');
  await page.keyboard.press('Control+z');
  assert.equal((await toasts(page)).at(-1), 'Nothing to undo', 'and no step is left over');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a loop is refused and the list goes back; a link through a device is kept', async () => {
  const { context, page } = await open(browser, { map: MAP() });
  // The switch cannot hang from the access point that hangs from it, nor from the phone below that.
  await openDevice(page, 'sw');
  for (const target of ['ap', 'ph']) {
    await page.locator('#fVia').selectOption(target);
    assert.equal((await devState(page)).via, '@auto', target);
    assert.equal((await toasts(page)).at(-1), 'That would make a loop');
  }
  await page.locator('#fVia').selectOption('@cable');
  assert.equal((await devState(page)).note, 'Line: wired (solid), green (online) - set by you');
  await click(page, 'dDone');
  const sw = (await saved(page)).nodes.find((n) => n.id === 'sw');
  assert.deepEqual([sw.parent, sw.conn], [null, 'wired']);

  // The phone shows its parent and can move to the PC.
  await openDevice(page, 'ph');
  assert.equal((await devState(page)).via, 'ap');
  assert.equal((await devState(page)).note, 'Line: WiFi (dotted, moving), red (offline) - from what it is connected through');
  await page.locator('#fVia').selectOption('pc');
  await page.keyboard.press('Escape');
  assert.equal((await devState(page)).open, false);
  const ph = (await saved(page)).nodes.find((n) => n.id === 'ph');
  assert.deepEqual([ph.parent, ph.conn], ['pc', 'auto']);
  await context.close();
});

// Each action in the installed program: the bridge call it makes and the
// sentence (and class) it leaves, on success and on failure.
const APP_CASES = [
  {
    button: 'dWeb',
    entries: {},
    answer: { ok: null },
    call: ['open_browser', { ip: '127.0.0.1', browser: 'default', https: false }],
    line: ['pingres', 'Opened http://127.0.0.1 in your default browser.'],
  },
  {
    button: 'dWeb',
    entries: { 'zemvo-browser': 'firefox', 'zemvo-https': '1' },
    answer: { ok: null },
    call: ['open_browser', { ip: '127.0.0.1', browser: 'firefox', https: true }],
    line: ['pingres', 'Opened https://127.0.0.1 in Firefox.'],
  },
  {
    button: 'dWeb',
    entries: { 'zemvo-browser': 'edge' },
    answer: { err: 'Invalid IPv4 address' },
    call: ['open_browser', { ip: '127.0.0.1', browser: 'edge', https: false }],
    line: ['pingres bad', 'Could not open the browser: Invalid IPv4 address'],
  },
  {
    button: 'dSsh',
    answer: { ok: null },
    call: ['open_terminal', { kind: 'ssh', ip: '127.0.0.1', user: 'admin' }],
    line: [
      'pingres',
      'SSH window opened and running: ssh admin@127.0.0.1  (the user name comes from the Username box above). It will ask for the password: use the copy button next to Password here.',
    ],
  },
  {
    button: 'dSsh',
    answer: { err: 'No such file or directory (os error 2)' },
    call: ['open_terminal', { kind: 'ssh', ip: '127.0.0.1', user: 'admin' }],
    line: ['pingres bad', 'Could not open the window: No such file or directory (os error 2)'],
  },
  {
    button: 'dTel',
    answer: { ok: null },
    call: ['open_terminal', { kind: 'telnet', ip: '127.0.0.1', user: 'admin' }],
    line: [
      'pingres',
      'Telnet window opened and running: telnet 127.0.0.1  (the user name comes from the Username box above). Telnet sends everything, including passwords, unencrypted: use SSH if the device allows it. If Windows says telnet is not recognised, turn on "Telnet Client" in Windows Features.',
    ],
  },
  {
    button: 'dTel',
    answer: { err: 'boom' },
    call: ['open_terminal', { kind: 'telnet', ip: '127.0.0.1', user: 'admin' }],
    line: ['pingres bad', 'Could not open the window: boom'],
  },
  {
    button: 'dPing',
    answer: { ok: { ok: true, sent: 4, received: 4, min: 0.2, avg: 1.25, max: 3 } },
    call: ['ping_device', { ip: '127.0.0.1' }],
    line: ['pingres good', 'Reply from 127.0.0.1: 4 of 4 received, average 1.3 ms (fastest <1, slowest 3)'],
    on: true,
  },
  {
    button: 'dPing',
    answer: { ok: { ok: false, sent: 4, received: 0, min: null, avg: null, max: null } },
    start: true,
    call: ['ping_device', { ip: '127.0.0.1' }],
    line: ['pingres bad', 'No reply from 127.0.0.1 (0 of 4). It may be off, or set to ignore pings.'],
    on: false,
  },
  {
    button: 'dPing',
    answer: { ok: { ok: false, error: 'Invalid IPv4 address' } },
    start: true,
    call: ['ping_device', { ip: '127.0.0.1' }],
    line: ['pingres bad', 'Invalid IPv4 address'],
    on: true,
  },
  {
    button: 'dPing',
    answer: { err: 'internal error' },
    call: ['ping_device', { ip: '127.0.0.1' }],
    line: ['pingres bad', 'Ping failed: internal error'],
    on: false,
  },
];

test('every button in the installed program, success and failure', async () => {
  for (const c of APP_CASES) {
    const map = MAP();
    if (c.start) map[3].on = true;
    const name = c.call[0];
    const { context, page, errors } = await open(browser, { map, entries: c.entries, answers: { [name]: c.answer } });
    await openDevice(page, 'pc');
    await click(page, c.button);
    await page.waitForFunction(() => {
      const r = document.getElementById('pingRes');
      return !r.hidden && !/^Pinging/.test(r.textContent);
    });
    const label = `${c.button} ${JSON.stringify(c.answer)}`;
    assert.deepEqual(await calls(page, name), [c.call[1]], label);
    const r = await result(page);
    assert.deepEqual([r.hidden, r.cls, r.text], [false, ...c.line], label);
    if (c.on !== undefined) {
      const s = await devState(page);
      assert.equal(s.online, c.on ? 'yes' : 'no', label);
      assert.equal(await page.$eval('#nodes .node[data-id="pc"] .badge', (b) => b.classList.contains('on')), c.on, label);
      assert.equal((await saved(page)).nodes[3].on, c.on, label);
    }
    assert.equal(await page.$eval('#dPing', (b) => b.disabled), false, label);
    assert.deepEqual(errors, [], label);
    await context.close();
  }
});

const WAKE_TITLE = 'Wake this device from sleep (sends a Wake-on-LAN packet to its MAC address)';

test('Wake: shown for a hardware address in the installed program only; its call and result lines', async () => {
  const cases = [
    // [mac, answer, call's mac, result line]
    ['aa:bb:cc:00:11:22', { ok: true }, 'aa:bb:cc:00:11:22', ['pingres', 'Wake-up sent to AA:BB:CC:00:11:22. It may take a minute to answer.']],
    [' 00-1b-a9-00-00-05 ', { ok: true }, '00-1b-a9-00-00-05', ['pingres', 'Wake-up sent to 00:1B:A9:00:00:05. It may take a minute to answer.']],
    ['01:00:5e:00:00:fb', { err: 'That is not a valid hardware address.' }, '01:00:5e:00:00:fb', ['pingres bad', 'That is not a valid hardware address.']],
    ['aa:bb:cc:00:11:22', { err: 'Network is unreachable (os error 101)' }, 'aa:bb:cc:00:11:22', ['pingres bad', 'Network is unreachable (os error 101)']],
  ];
  for (const [mac, answer, sent, line] of cases) {
    const map = MAP();
    map[3].mac = mac;
    map[3].ip = '';
    const { context, page, errors } = await open(browser, { map, answers: { wake_device: answer } });
    await openDevice(page, 'pc');
    const btn = await page.$eval('#dWake', (b) => ({
      hidden: b.hidden,
      text: b.textContent,
      title: b.title,
      icon: b.querySelector('svg')?.getAttribute('class'),
      next: b.nextElementSibling.id,
      prev: b.previousElementSibling.id,
    }));
    assert.deepEqual(btn, { hidden: false, text: 'Wake', title: WAKE_TITLE, icon: 'ic u', next: 'dChk', prev: 'dPing' }, mac);
    await click(page, 'dWake');
    await page.waitForFunction(() => !document.getElementById('pingRes').hidden);
    assert.deepEqual(await calls(page, 'wake_device'), [{ mac: sent }], mac);
    const r = await result(page);
    assert.deepEqual([r.cls, r.text], line, mac);
    assert.deepEqual(errors, [], mac);
    await context.close();
  }
});

test('Wake follows the MAC address field, waits with its button disabled, and is absent from the browser version', async () => {
  const { context, page } = await open(browser, { map: MAP(), answers: { wake_device: { hold: true } } });
  await openDevice(page, 'ph');
  const hidden = () => page.$eval('#dWake', (b) => b.hidden);
  assert.equal(await hidden(), true, 'no hardware address');
  await page.locator('#f-mac').fill('  ');
  assert.equal(await hidden(), true, 'blanks only');
  await page.locator('#f-mac').fill('02:5e:10:00:00:17');
  assert.equal(await hidden(), false, 'typed in');
  await click(page, 'dWake');
  assert.equal(await page.$eval('#dWake', (b) => b.disabled), true);
  await release(page, 'wake_device', { ok: true });
  await page.waitForFunction(() => !document.getElementById('dWake').disabled);
  assert.equal((await result(page)).text, 'Wake-up sent to 02:5E:10:00:00:17. It may take a minute to answer.');
  await page.locator('#f-mac').fill('');
  assert.equal(await hidden(), true, 'emptied again');
  await context.close();

  const web = await open(browser, { map: MAP() });
  await openDevice(web.page, 'pc');
  assert.equal(await web.page.locator('#dWake').count(), 0);
  await web.context.close();
});

const TITLES = {
  dWeb: "Open this device's web page in your browser (choose the browser in Settings)",
  dSsh: 'Open an SSH session to this device (uses the Username above; the session asks for the password)',
  dTel: 'Open a Telnet session to this device',
};
const HINT = {
  web80: '\n(no web service on port 80 was found on the last scan)',
  web443: '\n(no web service on port 443 was found on the last scan)',
  ssh: '\n(no SSH service was found on the last scan)',
  tel: '\n(no Telnet service was found on the last scan)',
};

test('the services line and the tooltips of Browser, SSH and Telnet follow what the last scan found', async () => {
  const cases = [
    // [services, https, app, line (null: none), tooltip tails of dWeb, dSsh, dTel]
    [undefined, false, true, null, ['', '', '']],
    [[], false, true, 'No services found', [HINT.web80, HINT.ssh, HINT.tel]],
    [[445, 22, 80, 631, 443], false, true, 'Offers: SSH, Web (80), Web (443), File sharing (445), Printing (631)', ['', '', HINT.tel]],
    [[80, 23], true, true, 'Offers: Telnet, Web (80)', [HINT.web443, HINT.ssh, '']],
    [[22, 'x', 22, -1], false, false, 'Offers: SSH', [HINT.web80, '', HINT.tel]],
  ];
  for (const [services, https, app, line, tails] of cases) {
    const map = MAP();
    if (services !== undefined) map[3].services = services;
    const entries = https ? { 'zemvo-https': '1' } : {};
    const { context, page, errors } = await open(browser, { map, entries, answers: app ? {} : undefined });
    await openDevice(page, 'pc');
    const got = await page.evaluate(() => ({
      line: document.getElementById('svcLine')?.textContent ?? null,
      before: document.getElementById('svcLine')?.nextElementSibling.id ?? null,
      titles: ['dWeb', 'dSsh', 'dTel'].map((id) => document.getElementById(id).title),
      disabled: ['dWeb', 'dSsh', 'dTel'].map((id) => document.getElementById(id).disabled),
    }));
    const label = JSON.stringify([services, https, app]);
    assert.equal(got.line, line, label);
    if (line !== null) assert.equal(got.before, 'pingRes', label);
    assert.deepEqual(got.titles, ['dWeb', 'dSsh', 'dTel'].map((id, i) => TITLES[id] + tails[i]), label);
    assert.deepEqual(got.disabled, [false, false, false], label);
    assert.deepEqual(errors, [], label);
    await context.close();
  }
});

test('Auto trace keeps the services on the device: the dialog shows them, and SSH still calls', async () => {
  const map = [rec('r', 'router', 700, 60, { name: 'Router', ip: '127.0.0.1', on: true })];
  const scan = {
    subnet: '127.0.0.0/24',
    gateway: '127.0.0.1',
    hosts: [
      { ip: '127.0.0.1', mac: '', vendor: '', hostname: '', online: true, services: [80, 443] },
      { ip: '127.0.0.9', mac: 'b8:27:eb:00:00:09', vendor: 'Raspberry Pi', hostname: 'pi.lan', online: true, services: [] },
    ],
  };
  const { context, page, errors } = await open(browser, { map, answers: { scan_network: { ok: scan }, open_terminal: { ok: null } } });
  await page.locator('#bScan').click();
  await page.waitForFunction(() => window.__toasts.some((t) => t.startsWith('Scanned')));
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => [n.ip, n.services]), [['127.0.0.1', [80, 443]], ['127.0.0.9', []]]);
  const pi = doc.nodes[1].id;
  await openDevice(page, pi);
  assert.equal(await page.$eval('#svcLine', (e) => e.textContent), 'No services found');
  assert.equal(await page.$eval('#dSsh', (b) => b.title), TITLES.dSsh + HINT.ssh);
  assert.equal(await page.$eval('#dWake', (b) => b.hidden), false);
  await click(page, 'dSsh');
  await page.waitForFunction(() => !document.getElementById('pingRes').hidden);
  assert.deepEqual(await calls(page, 'open_terminal'), [{ kind: 'ssh', ip: '127.0.0.9', user: '' }]);
  await click(page, 'dDone');
  await openDevice(page, 'r');
  assert.equal(await page.$eval('#svcLine', (e) => e.textContent), 'Offers: Web (80), Web (443)');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Ping disables its button while it waits and says so', async () => {
  const { context, page } = await open(browser, { map: MAP(), answers: { ping_device: { hold: true } } });
  await openDevice(page, 'pc');
  await click(page, 'dPing');
  assert.deepEqual(await result(page), { hidden: false, cls: 'pingres', text: 'Pinging 127.0.0.1 ...' });
  assert.equal(await page.$eval('#dPing', (b) => b.disabled), true);
  await release(page, 'ping_device', { ok: { ok: true, sent: 4, received: 2, min: 12, avg: 12.34, max: 40.06 } });
  await page.waitForFunction(() => !document.getElementById('dPing').disabled);
  assert.equal((await result(page)).text, 'Reply from 127.0.0.1: 2 of 4 received, average 12.3 ms (fastest 12, slowest 40.1)');
  await context.close();
});

test('Check now reports the status in a toast; without an address it keeps the status', async () => {
  const cases = [
    // [device, online before, answer, toast, online after, questions asked]
    ['pc', false, [['127.0.0.1', true]], 'Responding ✓', 'yes', 1],
    ['pc', true, [['127.0.0.1', false]], 'No response ✕', 'no', 1],
    ['ph', true, [['x', false]], 'Responding ✓', 'yes', 0],
    ['r', false, [['x', true]], 'No response ✕', 'no', 0],
  ];
  for (const [id, on, answer, toast, online, asked] of cases) {
    const map = MAP();
    map[0].ip = '  ';
    for (const n of map) n.on = on;
    const { context, page } = await open(browser, { map, answers: { ping_hosts: { ok: answer } } });
    await openDevice(page, id);
    await click(page, 'dChk');
    await page.waitForFunction((t) => window.__toasts.at(-1) === t, toast);
    assert.equal((await devState(page)).online, online, `${id} ${toast}`);
    assert.equal((await calls(page, 'ping_hosts')).length, asked);
    await context.close();
  }
});

test('no address: Browser, SSH, Telnet and Ping say so in red in both versions and call nothing', async () => {
  for (const app of [true, false]) {
    const { context, page } = await open(browser, { map: MAP(), answers: app ? {} : undefined });
    await openDevice(page, 'ph');
    for (const b of ['dWeb', 'dSsh', 'dTel', 'dPing']) {
      await page.evaluate(() => (document.getElementById('pingRes').textContent = ''));
      await click(page, b);
      assert.deepEqual(await result(page), { hidden: false, cls: 'pingres bad', text: 'Type an IP address for this device first.' }, b);
    }
    const asked = await page.evaluate(() => (window.__calls ?? []).map((c) => c[0]).filter((n) => n !== 'send_ping' && n !== 'check_update'));
    assert.deepEqual(asked, []);
    assert.deepEqual(await page.evaluate(() => [window.__clip, window.__execCopies]), [[], []]);
    await context.close();
  }
});

test('the browser version copies the command lines and says so', async () => {
  const cases = [
    ['dSsh', 'ssh admin@127.0.0.1', 'The browser version cannot open a session. "ssh admin@127.0.0.1" has been copied: paste it into Command Prompt.'],
    ['dTel', 'telnet 127.0.0.1', 'The browser version cannot open a session. "telnet 127.0.0.1" has been copied: paste it into Command Prompt.'],
    [
      'dPing',
      'ping 127.0.0.1',
      'The browser version cannot ping. The command "ping 127.0.0.1" has been copied: paste it into Command Prompt. The installed program pings from here.',
    ],
  ];
  const { context, page, errors } = await open(browser, { map: MAP() });
  await openDevice(page, 'pc');
  for (const [button, copied, line] of cases) {
    await click(page, button);
    assert.deepEqual(await result(page), { hidden: false, cls: 'pingres', text: line }, button);
    assert.equal(await page.evaluate(() => window.__clip.at(-1)), copied);
    assert.equal(await page.$eval('#' + button, (b) => b.classList.contains('ok')), true, 'the success mark');
    await page.clock.runFor(900);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('the browser version opens a plain IPv4 address in a new tab with no opener', async () => {
  const cases = [
    ['router.lan', {}, null, 'That is not a valid IPv4 address.', 'pingres bad'],
    ['127.0.0.010', {}, null, 'That is not a valid IPv4 address.', 'pingres bad'],
    [' 127.0.0.1 ', {}, 'http://127.0.0.1/', 'Opened http://127.0.0.1 in a new browser tab.', 'pingres'],
    ['127.0.0.1', { 'zemvo-https': '1', 'zemvo-browser': 'chrome' }, 'https://127.0.0.1/', 'Opened https://127.0.0.1 in a new browser tab.', 'pingres'],
  ];
  for (const [ip, entries, url, line, cls] of cases) {
    const map = MAP();
    map[3].ip = ip;
    const { context, page } = await open(browser, { map, entries });
    // The new tab is answered here; nothing leaves the machine.
    await context.route(/^https?:\/\/127\.0\.0\.1\/$/, (route) => route.fulfill({ body: 'device page', contentType: 'text/plain' }));
    await openDevice(page, 'pc');
    const tab = url ? context.waitForEvent('page') : null;
    await click(page, 'dWeb');
    assert.deepEqual(await result(page), { hidden: false, cls, text: line }, ip);
    if (tab) {
      const t = await tab;
      await t.waitForLoadState();
      assert.equal(t.url(), url);
      assert.equal(await t.evaluate(() => window.opener), null);
    }
    assert.equal(context.pages().length, url ? 2 : 1);
    await context.close();
  }
});

test('Delete clears the parents of its children, closes, and one Undo brings it back with its links', async () => {
  const { context, page } = await open(browser, { map: MAP() });
  const links = () => linkParts(page);
  const linksBefore = await links();
  await openDevice(page, 'ap');
  await page.locator('#f-name').fill('Renamed');
  await click(page, 'dDel');
  assert.equal((await devState(page)).open, false);
  assert.equal((await toasts(page)).at(-1), 'Deleted (Ctrl+Z to undo)');
  let doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => n.id), ['r', 'sw', 'pc', 'ph']);
  assert.equal(doc.nodes.find((n) => n.id === 'ph').parent, null);
  assert.equal(await page.locator('#nodes .node[data-id="ap"]').count(), 0);

  await page.keyboard.press('Control+z');
  doc = await saved(page);
  assert.deepEqual(doc.nodes, MAP());
  assert.equal(await page.locator('#nodes .node[data-id="ap"] .nm').textContent(), 'Attic AP');
  assert.deepEqual(await links(), linksBefore);
  await context.close();
});

test('closing by Done, backdrop and Escape draws the edits and commits the address; a press inside the box does not close', async () => {
  for (const how of ['Done', 'backdrop', 'Escape']) {
    const { context, page } = await open(browser, { map: MAP(), answers: { ping_hosts: { ok: [['192.168.1.20', false]] } } });
    await openDevice(page, 'sw');
    await page.locator('#connNote').click();
    assert.equal((await devState(page)).open, true, 'a press inside the box');
    await page.locator('#f-ip').fill('192.168.1.20');
    if (how === 'Done') await click(page, 'dDone');
    else if (how === 'backdrop') await page.mouse.click(5, 795);
    else await page.keyboard.press('Escape');
    assert.equal((await devState(page)).open, false, how);
    assert.equal(await page.$eval('#nodes .node[data-id="sw"] .ip', (f) => f.textContent), '192.168.1.20', how);
    assert.deepEqual(await calls(page, 'ping_hosts'), [{ ips: ['192.168.1.20'] }], how);
    await page.waitForFunction(() => document.querySelector('#nodes .node[data-id="sw"] .badge.off'));
    await context.close();
  }
});

test('copy: the clipboard first, else the copy command; the mark lasts 900 ms', async () => {
  for (const clipboard of ['ok', 'refuse']) {
    const { context, page, errors } = await open(browser, { map: MAP(), clipboard });
    await openDevice(page, 'pc');
    const btn = page.locator('[data-cp="admin"]');
    const plain = await btn.innerHTML();
    await btn.click();
    await page.waitForFunction(() => document.querySelector('[data-cp="admin"]').classList.contains('ok'));
    const got = await page.evaluate(() => ({ clip: window.__clip, exec: window.__execCopies, areas: document.querySelectorAll('body > textarea').length }));
    assert.deepEqual(got, clipboard === 'ok' ? { clip: [ADMIN], exec: [], areas: 0 } : { clip: [], exec: [ADMIN], areas: 0 });
    assert.match(await btn.innerHTML(), /<polyline points="9,25 20,36 39,13"/);
    // A second press during the mark keeps the original content for later.
    await page.clock.runFor(500);
    await btn.click();
    await page.clock.runFor(899);
    assert.equal(await btn.evaluate((b) => b.classList.contains('ok')), true, clipboard);
    await page.clock.runFor(2);
    assert.equal(await btn.evaluate((b) => b.classList.contains('ok')), false, clipboard);
    assert.equal(await btn.innerHTML(), plain);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('passwords appear nowhere but storage: not in toasts, results, tooltips, markup, console or bridge calls', async () => {
  for (const app of [true, false]) {
    const answers = app
      ? {
          open_browser: { err: 'x' },
          open_terminal: { ok: null },
          ping_device: { ok: { ok: true, sent: 4, received: 4, min: 1, avg: 1, max: 1 } },
          ping_hosts: { ok: [['127.0.0.1', true]] },
          send_ping: { ok: true },
          check_update: { ok: { available: false } },
        }
      : undefined;
    const { context, page, consoleText } = await open(browser, { map: MAP(), answers });
    await context.route(/^https?:\/\/127\.0\.0\.1\/$/, (route) => route.fulfill({ body: '' }));
    const seen = [];
    const look = async () =>
      seen.push(
        await page.evaluate(() => [
          document.documentElement.outerHTML,
          document.getElementById('pingRes')?.textContent ?? '',
          [...document.querySelectorAll('[title]')].map((e) => e.title).join('\n'),
        ]),
      );
    await openDevice(page, 'pc');
    await page.locator('[data-eye="pass"]').click();
    for (const b of ['dWeb', 'dSsh', 'dTel', 'dPing', 'dChk']) {
      await click(page, b);
      await page.waitForFunction(() => !document.getElementById('dPing').disabled);
      await look();
    }
    await page.locator('#f-pass').fill(PASS + '2');
    await click(page, 'dDone');
    await page.locator('#bSet').click();
    await look();
    await page.keyboard.press('Escape');
    await look();
    const everything = JSON.stringify([seen, await toasts(page), consoleText, app ? await calls(page) : []]);
    for (const secret of [PASS, ADMIN]) assert.equal(everything.includes(secret), false, `${secret} leaked (app: ${app})`);
    // ... while storage keeps them.
    const stored = (await saved(page)).nodes.find((n) => n.id === 'pc');
    assert.deepEqual([stored.pass, stored.admin], [PASS + '2', ADMIN]);
    await context.close();
  }
});
