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
  wakeSent,
  serviceName,
  offersText,
  buttonHints,
  withHint,
} from '../../src/js/dialogs/device-text.js';
import { knownServices } from '../../src/js/network/services.js';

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

test('the wake-up sentence shows the address upper case with colons', () => {
  const cases = [
    ['aa:bb:cc:dd:ee:ff', 'Wake-up sent to AA:BB:CC:DD:EE:FF. It may take a minute to answer.'],
    ['00-11-32-00-02-0a', 'Wake-up sent to 00:11:32:00:02:0A. It may take a minute to answer.'],
    [' b8:27:EB:12:34:56 ', 'Wake-up sent to B8:27:EB:12:34:56. It may take a minute to answer.'],
  ];
  for (const [mac, want] of cases) assert.equal(wakeSent(mac), want, mac);
});

test('services: unknown without a list, cleaned and ordered with one', () => {
  const cases = [
    [undefined, null, ''],
    [null, null, ''],
    ['22,80', null, ''],
    [{ 0: 22, length: 1 }, null, ''],
    [[], [], 'No services found'],
    [['22', 0, -22, 65536, 2.5, null, {}, NaN], [], 'No services found'],
    [[22], [22], 'Offers: SSH'],
    [[445, 22, 80, 22, 631, 443], [22, 80, 443, 445, 631], 'Offers: SSH, Web (80), Web (443), File sharing (445), Printing (631)'],
    [[62078, 3389, 23, 21, 9100], [21, 23, 3389, 9100, 62078], 'Offers: FTP, Telnet, Remote desktop, Printing (9100), Apple device sync'],
    [[65535, 1, 8080], [1, 8080, 65535], 'Offers: Port 1, Web (8080), Port 65535'],
  ];
  for (const [v, known, line] of cases) {
    assert.deepEqual(knownServices(v), known, JSON.stringify(v));
    assert.equal(offersText(v), line, JSON.stringify(v));
  }
});

test('every port a scan looks for has a readable name of its own', () => {
  const scanned = [21, 22, 23, 80, 139, 443, 445, 515, 554, 631, 3389, 5000, 8008, 8009, 8080, 8443, 9100, 62078];
  const names = scanned.map(serviceName);
  assert.ok(names.every((n) => !n.startsWith('Port ')), names.join(', '));
  assert.equal(new Set(names).size, scanned.length, 'no two ports read alike');
  assert.equal(serviceName(4242), 'Port 4242');
  assert.equal(serviceName('toString'), 'Port toString');
});

test('the tooltip hints of Browser, SSH and Telnet follow the known services', () => {
  const none = { dWeb: '', dSsh: '', dTel: '' };
  const cases = [
    [undefined, false, none],
    [[22, 23, 80], false, none],
    [[22, 23, 80], true, { ...none, dWeb: 'no web service on port 443 was found on the last scan' }],
    [[443], true, { dWeb: '', dSsh: 'no SSH service was found on the last scan', dTel: 'no Telnet service was found on the last scan' }],
    [
      [],
      false,
      {
        dWeb: 'no web service on port 80 was found on the last scan',
        dSsh: 'no SSH service was found on the last scan',
        dTel: 'no Telnet service was found on the last scan',
      },
    ],
  ];
  for (const [services, https, want] of cases) assert.deepEqual(buttonHints(services, https), want, JSON.stringify([services, https]));
  assert.equal(withHint('Open a Telnet session to this device', ''), 'Open a Telnet session to this device');
  assert.equal(
    withHint('Open a Telnet session to this device', 'no Telnet service was found on the last scan'),
    'Open a Telnet session to this device\n(no Telnet service was found on the last scan)',
  );
});
