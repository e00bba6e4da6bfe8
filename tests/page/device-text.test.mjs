import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mk, resetDoc } from '../../src/js/map/doc.js';
import {
  viaValue,
  viaOptions,
  noteText,
  fmtMs,
  pingLine,
  sessionCommand,
  sessionOpened,
  webSessionText,
  webPingText,
  browserOpened,
  pageUrl,
  isIPv4,
} from '../../src/js/dialogs/device-text.js';

const dev = (over) => ({ id: 'x', type: 'pc', name: 'X', ip: '', parent: null, conn: 'auto', det: '', on: false, ...over });

test('viaValue: the parent when set, else the connection choice', () => {
  const cases = [
    [{ parent: 'n7ab' }, 'n7ab'],
    [{ parent: 'n7ab', conn: 'wifi' }, 'n7ab'],
    [{ conn: 'wifi' }, '@wifi'],
    [{ conn: 'wired' }, '@cable'],
    [{ conn: 'auto' }, '@auto'],
    [{ conn: '' }, '@auto'],
    [{ conn: 'Wired' }, '@auto'],
    [{ conn: undefined }, '@auto'],
    [{ parent: undefined, conn: 'wifi' }, '@wifi'],
  ];
  for (const [over, want] of cases) assert.equal(viaValue(dev(over)), want, JSON.stringify(over));
});

test('the "Connected via" entries: routers left out, addresses shown when there are any', () => {
  resetDoc();
  const r = mk('router', 0, 0, { name: 'R', ip: '192.168.1.1' });
  const sw = mk('switch', 0, 0, { name: 'Hall <sw>', ip: '192.168.1.2' });
  const pc = mk('pc', 0, 0, { name: 'Desk', ip: '' });
  const nodes = [r, sw, pc];
  assert.deepEqual(viaOptions(pc, nodes), [
    { value: '@auto', label: 'Router (auto)' },
    { value: '@wifi', label: 'WiFi' },
    { value: '@cable', label: 'Router (cable)' },
    { value: sw.id, label: 'Hall <sw> (192.168.1.2)' },
  ]);
  assert.deepEqual(
    viaOptions(sw, nodes).map((o) => o.label),
    ['Router (auto)', 'WiFi', 'Router (cable)', 'Desk'],
  );
  assert.deepEqual(viaOptions(r, nodes), [{ value: '', label: 'Internet (this is the router)' }]);
});

test('the connection note in every wording', () => {
  resetDoc();
  const r = mk('router', 0, 0);
  const ap = mk('ap', 0, 0);
  const sw = mk('switch', 0, 0);
  const nodes = [r, ap, sw];
  const ix = { ids: new Map(nodes.map((n) => [n.id, n])), router: r };
  const cases = [
    [{ type: 'router', on: true }, 'Online: the router badge and its own status are green.'],
    [{ type: 'router', on: false }, 'Offline: the router badge is red.'],
    [{ conn: 'wired', on: true }, 'Line: wired (solid), green (online) - set by you'],
    [{ conn: 'wifi', on: false }, 'Line: WiFi (dotted, moving), red (offline) - set by you'],
    [{ parent: ap.id, on: true }, 'Line: WiFi (dotted, moving), green (online) - from what it is connected through'],
    [{ parent: sw.id }, 'Line: wired (solid), red (offline) - from what it is connected through'],
    [{ det: 'wifi', type: 'pc' }, 'Line: WiFi (dotted, moving), red (offline) - guessed from the scan'],
    [{ type: 'pc' }, 'Line: wired (solid), red (offline) - guess from the kind of device'],
    [{ type: 'phone', on: true }, 'Line: WiFi (dotted, moving), green (online) - guess from the kind of device'],
  ];
  for (const [over, want] of cases) assert.equal(noteText(dev(over), ix), want, JSON.stringify(over));
});

test('reply times: "-", "<1", whole, one decimal', () => {
  const cases = [
    [null, '-'],
    [undefined, '-'],
    ['12', '-'],
    [NaN, '-'],
    [0, '<1'],
    [0.4, '<1'],
    [0.999, '<1'],
    [1, '1'],
    [12, '12'],
    [12.34, '12.3'],
    [12.36, '12.4'],
    [12.04, '12'],
    [999.95, '1000'],
  ];
  for (const [t, want] of cases) assert.equal(fmtMs(t), want, String(t));
});

test('the ping sentences and the status they give', () => {
  const a = '192.168.1.5';
  const cases = [
    [
      { ok: true, sent: 4, received: 3, min: 0.4, avg: 12.34, max: 30 },
      { text: 'Reply from 192.168.1.5: 3 of 4 received, average 12.3 ms (fastest <1, slowest 30)', cls: 'good', on: true },
    ],
    [
      { ok: true, sent: 4, received: 4, min: null, avg: null },
      { text: 'Reply from 192.168.1.5: 4 of 4 received, average - ms (fastest -, slowest -)', cls: 'good', on: true },
    ],
    [
      { ok: false, sent: 4, received: 0, min: null, avg: null, max: null, error: '' },
      { text: 'No reply from 192.168.1.5 (0 of 4). It may be off, or set to ignore pings.', cls: 'bad', on: false },
    ],
    [{ ok: false, error: 'Invalid IPv4 address' }, { text: 'Invalid IPv4 address', cls: 'bad' }],
    [{ ok: true, sent: 4, received: 4, error: 'odd' }, { text: 'odd', cls: 'bad' }],
  ];
  for (const [report, want] of cases) assert.deepEqual(pingLine(a, report), want, JSON.stringify(report));
  assert.equal(
    webPingText(a),
    'The browser version cannot ping. The command "ping 192.168.1.5" has been copied: paste it into Command Prompt. The installed program pings from here.',
  );
});

test('session command lines: the user only for SSH, trimmed', () => {
  const cases = [
    ['ssh', 'admin', '192.168.1.1', 'ssh admin@192.168.1.1'],
    ['ssh', '', '192.168.1.1', 'ssh 192.168.1.1'],
    ['ssh', '  ', '10.0.0.2', 'ssh 10.0.0.2'],
    ['ssh', ' pi ', '10.0.0.2', 'ssh pi@10.0.0.2'],
    ['ssh', undefined, '10.0.0.2', 'ssh 10.0.0.2'],
    ['telnet', 'admin', '192.168.1.1', 'telnet 192.168.1.1'],
    ['telnet', '', '192.168.1.1', 'telnet 192.168.1.1'],
  ];
  for (const [kind, user, addr, want] of cases) assert.equal(sessionCommand(kind, user, addr), want);
});

test('the session sentences, with two blanks before the parenthesis', () => {
  assert.equal(
    sessionOpened('ssh', 'ssh admin@192.168.1.1'),
    'SSH window opened and running: ssh admin@192.168.1.1  (the user name comes from the Username box above). ' +
      'It will ask for the password: use the copy button next to Password here.',
  );
  assert.equal(
    sessionOpened('telnet', 'telnet 192.168.1.1'),
    'Telnet window opened and running: telnet 192.168.1.1  (the user name comes from the Username box above). ' +
      'Telnet sends everything, including passwords, unencrypted: use SSH if the device allows it. ' +
      'If Windows says telnet is not recognised, turn on "Telnet Client" in Windows Features.',
  );
  assert.equal(
    webSessionText('telnet 10.0.0.1'),
    'The browser version cannot open a session. "telnet 10.0.0.1" has been copied: paste it into Command Prompt.',
  );
});

test('the browser sentences and addresses', () => {
  const cases = [
    ['default', false, 'Opened http://10.0.0.1 in your default browser.'],
    ['chrome', true, 'Opened https://10.0.0.1 in Google Chrome.'],
    ['edge', false, 'Opened http://10.0.0.1 in Microsoft Edge.'],
    ['firefox', true, 'Opened https://10.0.0.1 in Firefox.'],
    ['toString', false, 'Opened http://10.0.0.1 in your default browser.'],
  ];
  for (const [browser, https, want] of cases) assert.equal(browserOpened(pageUrl('10.0.0.1', https), browser), want);
});

test('the browser version opens only a plain IPv4 address', () => {
  const cases = [
    ['192.168.1.1', true],
    ['0.0.0.0', true],
    ['255.255.255.255', true],
    ['10.0.0.10', true],
    ['router.lan', false],
    ['256.1.1.1', false],
    ['010.0.0.1', false],
    ['1.2.3', false],
    ['1.2.3.4.5', false],
    [' 1.2.3.4', false],
    ['1.2.3.4/24', false],
    ['１.2.3.4', false],
    ['', false],
  ];
  for (const [s, ok] of cases) assert.equal(isIPv4(s), ok, s);
});
