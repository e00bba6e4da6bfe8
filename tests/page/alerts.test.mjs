import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dropBridge, fakeStorage } from './fakes.mjs';
import { watchKit } from './watch-kit.mjs';
import * as A from '../../src/js/network/alert-rules.js';
import { alertsSetting, setAlerts, forwardAlert, testAlert, resetAlerts, NOT_HERE } from '../../src/js/network/alerts.js';
import { notify } from '../../src/js/network/notice.js';
import * as D from '../../src/js/map/doc.js';
import { applyRound } from '../../src/js/network/watch.js';
import { exportText } from '../../src/js/frame/files.js';

let toasts;
let calls;
let answers;
let storage;
beforeEach(() => {
  storage = fakeStorage();
  ({ toasts, calls, answers } = watchKit());
  resetAlerts();
});
afterEach(dropBridge);

const posts = () => calls.filter((c) => c.name === 'post_alert').map((c) => c.args);
const settle = () => new Promise((r) => setTimeout(r, 0));
const T0 = new Date('2027-01-04T19:00:00Z');
const NTFY = { kind: 'ntfy', url: 'https://ntfy.example/zemvo-k3y' };
const HOOK = { kind: 'webhook', url: 'http://192.168.1.5:8123/api/webhook/k3y' };

test('readAlerts: a kind it knows and an http or https address, else off', () => {
  const cases = [
    [null, null],
    ['', null],
    ['not json', null],
    ['[]', null],
    ['{"kind":"ntfy"}', null],
    ['{"kind":"email","url":"https://x.example/"}', null],
    ['{"kind":"ntfy","url":"ntfy.sh/topic"}', null],
    ['{"kind":"ntfy","url":"https:// spaced"}', null],
    ['{"kind":"ntfy","url":"ftp://x.example/"}', null],
    ['{"kind":"ntfy","url":"  https://ntfy.sh/my-topic  "}', { kind: 'ntfy', url: 'https://ntfy.sh/my-topic' }],
    ['{"kind":"webhook","url":"HTTP://nas.local/hook"}', { kind: 'webhook', url: 'HTTP://nas.local/hook' }],
  ];
  for (const [stored, want] of cases) assert.deepEqual(A.readAlerts(stored), want, String(stored));
});

test('the setting is stored as zemvo-alerts and removed when turned off', () => {
  assert.equal(alertsSetting(), null, 'off when absent');
  setAlerts({ kind: 'webhook', url: ' https://hook.example/k ' });
  assert.equal(storage.getItem('zemvo-alerts'), '{"kind":"webhook","url":"https://hook.example/k"}');
  assert.deepEqual(alertsSetting(), { kind: 'webhook', url: 'https://hook.example/k' });
  // Apart from the map: an exported map never holds the address.
  D.S.nodes.push(D.mk('router', 0, 0, { name: 'Router' }));
  assert.ok(!exportText().includes('hook.example'));
  assert.ok(!storage.getItem('zemvo')?.includes('hook.example'));
  setAlerts(null);
  assert.equal(storage.getItem('zemvo-alerts'), null);
  assert.equal(alertsSetting(), null);
});

test('a webhook is sent the title, body, device, event and time; ntfy the title and body', () => {
  const device = A.deviceFacts({ name: ' Printer ', ip: '192.168.1.40', mac: 'aa:00:00:00:00:40' }, 'Maker');
  const args = A.alertArgs(HOOK, { title: 'Printer went offline', body: 'No answer' }, { event: 'offline', device }, T0);
  assert.equal(args.kind, 'webhook');
  assert.equal(args.url, HOOK.url);
  assert.deepEqual(JSON.parse(args.json), {
    title: 'Printer went offline',
    body: 'No answer',
    device: { name: 'Printer', ip: '192.168.1.40', mac: 'aa:00:00:00:00:40', vendor: 'Maker' },
    event: 'offline',
    time: '2027-01-04T19:00:00.000Z',
  });
  // A notice about many devices names none of them.
  const many = JSON.parse(A.alertArgs(NTFY, { title: '5 new devices' }, { event: 'new', device: null }, T0).json);
  assert.deepEqual(many.device, { name: '', ip: '', mac: '', vendor: '' });
  assert.equal(many.body, '');
  // The time the news was found wins over the moment of sending.
  const later = new Date('2027-01-04T19:05:00Z');
  assert.equal(JSON.parse(A.alertArgs(NTFY, { title: 't' }, { event: 'new', time: T0 }, later).json).time, T0.toISOString());
});

test('every notification also goes to the chosen server, and nothing goes when none is chosen', async () => {
  await notify('Printer went offline', 'No answer');
  assert.deepEqual(posts(), [], 'off');
  setAlerts(NTFY);
  await notify('Printer went offline', 'No answer', { event: 'offline', device: A.deviceFacts({ name: 'Printer' }) });
  assert.equal(posts().length, 1);
  assert.equal(posts()[0].title, 'Printer went offline');
  assert.equal(posts()[0].body, 'No answer');
  assert.equal(calls.filter((c) => c.name === 'notify').length, 2, 'the desktop notification still comes');
});

test('a watch round sends its news on: a new device and a watched device gone for 10 minutes', async () => {
  setAlerts(HOOK);
  D.S.nodes.push(D.mk('router', 0, 0, { name: 'Router', ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', on: true }));
  D.S.nodes.push(D.mk('laptop', 0, 0, { name: 'laptop', ip: '192.168.1.20', mac: 'aa:00:00:00:00:20', on: true, watchOff: true }));
  const router = { ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', vendor: '', hostname: '', online: true };
  const cam = { ip: '192.168.1.44', mac: 'aa:00:00:00:00:44', vendor: 'Espressif', hostname: 'kitchen-cam.lan', online: true };
  applyRound([router, cam], '192.168.1.0/24', '192.168.1.1', T0);
  applyRound([router, cam], '192.168.1.0/24', '192.168.1.1', new Date('2027-01-04T19:10:00Z'));
  await settle();
  const sent = posts().map((p) => JSON.parse(p.json));
  assert.deepEqual(
    sent.map((j) => [j.event, j.device.name, j.device.ip, j.device.vendor, j.time]),
    [
      ['new', 'kitchen-cam', '192.168.1.44', 'Espressif', '2027-01-04T19:00:00.000Z'],
      ['offline', 'laptop', '192.168.1.20', '', '2027-01-04T19:10:00.000Z'],
    ],
  );
  assert.equal(sent[0].title, 'New device on your network');
  assert.equal(sent[1].title, 'laptop went offline');
});

test('a failure is shown once per run, never with the address; a new address gets its own first word', async () => {
  setAlerts(NTFY);
  answers.post_alert = () => Promise.reject("Couldn't send the alert: the server answered 403");
  for (let i = 0; i < 3; i += 1) await forwardAlert({ title: 'round', body: String(i) }, null, T0);
  assert.deepEqual(toasts, ["Couldn't send the alert: the server answered 403"]);
  assert.equal(posts().length, 3, 'each alert is still tried');
  setAlerts({ kind: 'ntfy', url: 'https://ntfy.example/another' });
  await forwardAlert({ title: 'round' }, null, T0);
  assert.equal(toasts.length, 2);
  assert.ok(toasts.every((t) => !t.includes('k3y') && !t.includes('ntfy.example')));
});

test('"Send a test alert" always says how it went', async () => {
  assert.equal(await testAlert(null, T0), false);
  assert.equal(await testAlert(NTFY, T0), true);
  assert.equal(posts()[0].title, 'Test alert from Zemvo');
  assert.equal(JSON.parse(posts()[0].json).event, 'test');
  answers.post_alert = () => Promise.reject("Couldn't send the alert: the server answered 404");
  assert.equal(await testAlert(NTFY, T0), false);
  assert.equal(await testAlert(NTFY, T0), false);
  assert.deepEqual(toasts, [
    'Choose where alerts go: an ntfy topic or a webhook, and its http or https address',
    'Test alert sent',
    "Couldn't send the alert: the server answered 404",
    "Couldn't send the alert: the server answered 404",
  ]);
  // The browser version cannot post.
  delete globalThis.__ZEMVO__;
  assert.equal(await testAlert(NTFY, T0), false);
  assert.equal(toasts.at(-1), NOT_HERE);
});

test('a phone back under a new private address is told as maybe that phone, not as a new device, to the desktop and the webhook', async () => {
  setAlerts(HOOK);
  D.S.nodes.push(D.mk('router', 0, 0, { name: 'Router', ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', on: true }));
  D.S.nodes.push(D.mk('phone', 0, 0, { name: 'Anna phone', ip: '192.168.1.57', mac: 'da:a1:19:00:11:22', on: true, reported: 'annas-phone.lan' }));
  const router = { ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', vendor: '', hostname: 'router.lan', online: true };
  const phone = { ip: '192.168.1.57', mac: '5e:7f:00:aa:bb:cc', vendor: '', hostname: 'annas-phone.lan', private_mac: true, online: true };
  applyRound([router, phone], '192.168.1.0/24', '192.168.1.1', T0);
  await settle();
  const told = calls.filter((c) => c.name === 'notify').map((c) => c.args);
  assert.deepEqual(told, [{ title: 'Anna phone may have a new private address', body: 'annas-phone at 192.168.1.57' }]);
  const [sent] = posts().map((p) => JSON.parse(p.json));
  assert.deepEqual([sent.event, sent.title, sent.device.mac], ['private-address', 'Anna phone may have a new private address', '5e:7f:00:aa:bb:cc']);
  const added = D.S.nodes.at(-1);
  assert.equal(added.maybe, D.S.nodes[1].id);
  assert.equal(added.notes, 'May be Anna phone with a new private address');
});
