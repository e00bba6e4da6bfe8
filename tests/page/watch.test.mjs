import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dropBridge, fakeStorage } from './fakes.mjs';
import { host, watchKit } from './watch-kit.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';
import { isFresh, setFresh } from '../../src/js/map/fresh.js';
import * as R from '../../src/js/network/watch-rules.js';
import { applyRound, round, watchSetting, setWatch } from '../../src/js/network/watch.js';
import { summaryText, emptySummary } from '../../src/js/network/merge.js';
import { userTurn } from '../../src/js/network/scan-turns.js';
import { importHosts } from '../../src/js/network/hosts.js';
import { seenText } from '../../src/js/dialogs/seen.js';

let toasts;
let calls;
let answers;
beforeEach(() => {
  fakeStorage();
  ({ toasts, calls, answers } = watchKit());
  hooks.syncSnap = () => {};
});
afterEach(dropBridge);

const notices = () => calls.filter((c) => c.name === 'notify').map((c) => c.args);
const T0 = new Date('2026-12-14T10:00:00Z');
const later = (minutes) => new Date(T0.getTime() + minutes * 60000);

// A map already traced: a router, a laptop and a printer, all present.
function tracedMap() {
  D.S.nodes.push(D.mk('router', 0, 0, { name: 'Router', ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', on: true }));
  D.S.nodes.push(D.mk('laptop', 0, 0, { name: 'laptop', ip: '192.168.1.20', mac: 'aa:00:00:00:00:20', on: true }));
  D.S.nodes.push(D.mk('printer', 0, 0, { name: 'printer', ip: '192.168.1.30', mac: 'aa:00:00:00:00:30', on: true }));
  return [host('192.168.1.1', 'aa:00:00:00:00:01'), host('192.168.1.20', 'aa:00:00:00:00:20'), host('192.168.1.30', 'AA-00-00-00-00-30')];
}

test('readWatch: the stored setting, with every unreadable part the default', () => {
  const cases = [
    [null, false, 15],
    ['', false, 15],
    ['not json', false, 15],
    ['[]', false, 15],
    ['{"on":true}', true, 15],
    ['{"on":"true","minutes":5}', false, 5],
    ['{"on":true,"minutes":60}', true, 60],
    ['{"on":true,"minutes":0.05}', true, 0.05],
    ['{"on":true,"minutes":0.04}', true, 15],
    ['{"on":true,"minutes":1440}', true, 1440],
    ['{"on":true,"minutes":1441}', true, 15],
    ['{"on":true,"minutes":"5"}', true, 15],
    ['{"on":true,"minutes":null}', true, 15],
  ];
  for (const [text, on, minutes] of cases) assert.deepEqual(R.readWatch(text), { on, minutes }, String(text));
});

test('setWatch stores zemvo-watch as JSON and keeps a refused choice for the run', () => {
  const ls = fakeStorage();
  setWatch({ on: true, minutes: 5 });
  assert.deepEqual(JSON.parse(ls.map.get('zemvo-watch')), { on: true, minutes: 5 });
  ls.setItem = () => {
    throw new Error('full');
  };
  setWatch({ on: true, minutes: 60 });
  assert.deepEqual(watchSetting(), { on: true, minutes: 60 });
  setWatch({ on: false, minutes: 60 });
  assert.deepEqual(watchSetting(), { on: false, minutes: 60 });
});

test('summaryText: singular and plural, zero parts left out', () => {
  const cases = [
    [{}, ''],
    [{ added: 1 }, '1 new device'],
    [{ added: 2, back: 1, gone: 3 }, '2 new devices, 1 back online, 3 gone'],
    [{ back: 1 }, '1 back online'],
    [{ added: 0, back: 0, gone: 1 }, '1 gone'],
    [{ added: 1, gone: 2 }, '1 new device, 2 gone'],
  ];
  // A summary holding so many devices of each part.
  const summary = (counts) =>
    Object.fromEntries(Object.entries(emptySummary()).map(([part]) => [part, Array.from({ length: counts[part] ?? 0 }, (_, i) => 'n' + i)]));
  for (const [counts, text] of cases) assert.equal(summaryText(summary(counts)), text, JSON.stringify(counts));
});

test('newDeviceBody: name, maker in brackets only when known and not the name, address', () => {
  const cases = [
    [{ name: 'kitchen-cam', ip: '192.168.1.44' }, { vendor: 'Espressif' }, 'kitchen-cam (Espressif) at 192.168.1.44'],
    [{ name: 'kitchen-cam', ip: '192.168.1.44' }, { vendor: '' }, 'kitchen-cam at 192.168.1.44'],
    [{ name: 'Espressif', ip: '192.168.1.44' }, { vendor: 'Espressif' }, 'Espressif at 192.168.1.44'],
    [{ name: 'nas', ip: '192.168.1.9', notes: 'Vendor: Synology\nModel: DS220' }, null, 'nas (Synology) at 192.168.1.9'],
    [{ name: '', ip: '192.168.1.9' }, null, 'A device at 192.168.1.9'],
  ];
  for (const [n, h, body] of cases) assert.equal(R.newDeviceBody(n, h), body);
});

test('a round that finds only known, present devices says nothing and takes no Undo step', async () => {
  const hosts = tracedMap();
  const depth = D.undoSteps().length;
  applyRound(hosts, '192.168.1.0/24', '192.168.1.1', T0);
  await Promise.resolve();
  assert.deepEqual(toasts, []);
  assert.deepEqual(notices(), []);
  assert.equal(D.undoSteps().length, depth);
  // Yet it noted when they were last seen.
  assert.ok(D.S.nodes.every((n) => n.lastSeen === T0.toISOString()));
});

test('a round with a new device: one toast, one Undo step, one notification, marked NEW under the router', async () => {
  const hosts = tracedMap();
  hosts.push(host('192.168.1.44', 'aa:00:00:00:00:44', { hostname: 'kitchen-cam.lan', vendor: 'Espressif' }));
  const depth = D.undoSteps().length;
  applyRound(hosts, '192.168.1.0/24', '192.168.1.1', T0);
  await Promise.resolve();
  assert.deepEqual(toasts, ['1 new device']);
  assert.equal(D.undoSteps().length, depth + 1);
  assert.deepEqual(notices(), [{ title: 'New device on your network', body: 'kitchen-cam (Espressif) at 192.168.1.44' }]);
  const cam = D.S.nodes.find((n) => n.ip === '192.168.1.44');
  assert.ok(isFresh(cam.id));
  assert.equal(cam.parent, null);
  assert.equal(cam.since, T0.toISOString());
  // One Undo takes the whole round back.
  D.undo();
  assert.equal(D.S.nodes.some((n) => n.ip === '192.168.1.44'), false);
});

test('gone, back and the offline notice once gone for 10 minutes (two 5-minute rounds), for watched devices only', async () => {
  const hosts = tracedMap();
  const laptop = () => D.S.nodes.find((n) => n.name === 'laptop');
  const printer = () => D.S.nodes.find((n) => n.name === 'printer');
  laptop().watchOff = true;
  const without = hosts.filter((h) => h.ip === '192.168.1.1');
  applyRound(without, '192.168.1.0/24', '192.168.1.1', later(5));
  assert.deepEqual(toasts, ['2 gone']);
  assert.equal(laptop().on, false);
  assert.equal(laptop().since, later(5).toISOString());
  assert.deepEqual(notices(), []);
  applyRound(without, '192.168.1.0/24', '192.168.1.1', later(10));
  assert.deepEqual(notices(), [{ title: 'laptop went offline', body: 'No answer at 192.168.1.20 for 10 minutes' }]);
  assert.equal(toasts.length, 1, 'nothing changed on the map in the second round');
  applyRound(without, '192.168.1.0/24', '192.168.1.1', later(15));
  assert.equal(notices().length, 1, 'once per absence');
  applyRound(hosts, '192.168.1.0/24', '192.168.1.1', later(20));
  assert.equal(toasts.at(-1), '2 back online');
  assert.equal(printer().since, later(20).toISOString());
  assert.match(seenText(laptop(), 'en-GB'), /\. Online since /);
});

test('a device the user deleted is not put back by a round; once a manual trace found it, rounds see it again', async () => {
  const hosts = tracedMap();
  const printer = D.S.nodes.find((n) => n.name === 'printer');
  D.removeNode(printer.id);
  assert.deepEqual(D.S.deleted, ['aa:00:00:00:00:30']);
  const kept = D.withoutDeleted(hosts, D.S.deleted);
  applyRound(kept, '192.168.1.0/24', '192.168.1.1', T0);
  assert.equal(D.S.nodes.some((n) => n.ip === '192.168.1.30'), false);
  assert.deepEqual(toasts, []);
  // The list travels with the document (Export, Load) and survives Load's normalising.
  const loaded = D.fixNodes(JSON.parse(JSON.stringify(D.S)));
  assert.deepEqual(loaded.deleted, ['aa:00:00:00:00:30']);
  D.forgetDeleted(['aa:00:00:00:00:30']);
  assert.equal(D.S.deleted, undefined);
  assert.equal(D.withoutDeleted(hosts, D.S.deleted).length, 3);
});

test('rounds never overlap, and none runs while Auto trace does; an overtaken round merges nothing', async () => {
  tracedMap();
  let release;
  answers.scan_network = () =>
    new Promise((r) => {
      release = () => r({ subnet: '192.168.1.0/24', gateway: '192.168.1.1', hosts: [host('192.168.1.50', 'aa:00:00:00:00:50')] });
    });
  const first = round(() => T0);
  assert.equal(await round(() => T0), false, 'a second round while one runs');
  let traced;
  const trace = userTurn(() => new Promise((r) => (traced = r)));
  release();
  assert.equal(await first, true);
  assert.equal(D.S.nodes.some((n) => n.ip === '192.168.1.50'), false, 'the manual trace merges instead');
  assert.equal(await round(() => T0), false, 'no round during a manual trace');
  traced();
  await trace;
  answers.scan_network = () => Promise.resolve({ subnet: '192.168.1.0/24', gateway: '192.168.1.1', hosts: [] });
  assert.equal(await round(() => T0), true);
  assert.equal(calls.filter((c) => c.name === 'scan_network').length, 2);
});

test('the first round on a fresh map sends one notification for many new devices', () => {
  const added = ['a', 'b', 'c', 'd', 'e'].map((name) => ({ name, ip: '192.168.1.2' }));
  assert.deepEqual(R.newDeviceNotices(added), [
    { title: '5 new devices on your network', body: 'a, b, c and 2 others', about: { event: 'new', device: null } },
  ]);
  assert.equal(R.newDeviceNotices(added.slice(0, 3)).length, 3);
});

test('quiet rounds keep every edit in Undo, even once the history is full', () => {
  const hosts = tracedMap();
  const laptop = D.S.nodes[1];
  for (let i = 0; i < D.HIST_MAX; i++) D.commit(() => (laptop.notes = 'edit ' + i));
  const steps = D.undoSteps();
  assert.equal(steps.length, D.HIST_MAX);
  for (const minutes of [5, 10, 15]) applyRound(hosts, '192.168.1.0/24', '192.168.1.1', later(minutes));
  assert.deepEqual(D.undoSteps(), steps, 'no step added, none pushed out');
  assert.equal(laptop.lastSeen, later(15).toISOString());
  assert.deepEqual(toasts, []);
});

test('a round in which a known device only moved, or gave up its address, says so and leaves one Undo step', () => {
  const cases = [
    {
      what: 'moved',
      hosts: (known) => [known[0], host('192.168.1.21', 'aa:00:00:00:00:20'), known[2]],
      toast: '1 changed address',
      notes: ['', 'Address changed from 192.168.1.20 on 14 Dec 2026', ''],
    },
    {
      what: 'moved onto the printer, which is away',
      hosts: (known) => [known[0], host('192.168.1.30', 'aa:00:00:00:00:20')],
      toast: '1 gone, 1 changed address, 1 gave up its address',
      notes: ['', 'Address changed from 192.168.1.20 on 14 Dec 2026', 'Address 192.168.1.30 went to another device on 14 Dec 2026'],
    },
  ];
  for (const c of cases) {
    D.resetDoc();
    toasts.length = 0;
    const known = tracedMap();
    const before = JSON.stringify(D.S);
    applyRound(c.hosts(known), '192.168.1.0/24', '192.168.1.1', T0);
    assert.deepEqual(toasts, [c.toast], c.what);
    assert.deepEqual(D.S.nodes.map((n) => n.notes), c.notes, c.what);
    assert.equal(D.undoSteps().length, 1, c.what);
    D.undo();
    assert.equal(JSON.stringify(D.S), before, `${c.what}: one Undo takes the round back`);
  }
});

test('a deleted "This PC", which the scan lists without a hardware address, stays deleted through rounds', async () => {
  const hosts = [...tracedMap(), host('192.168.1.23', '', { is_self: true, hostname: 'me.lan' })];
  answers.scan_network = () => Promise.resolve({ subnet: '192.168.1.0/24', gateway: '192.168.1.1', hosts });
  assert.equal(await round(() => T0), true);
  const self = D.S.nodes.find((n) => n.ip === '192.168.1.23');
  assert.deepEqual([self?.name, self?.mac], ['This PC', '']);
  assert.equal(notices().length, 1);
  D.removeNode(self.id);
  for (const minutes of [5, 10]) assert.equal(await round(() => later(minutes)), true);
  assert.equal(D.S.nodes.some((n) => n.ip === '192.168.1.23'), false, 'not put back');
  assert.equal(notices().length, 1, 'no "New device" for it again');
  assert.deepEqual(toasts, ['1 new device']);
});

test('a device deleted with its hardware address typed bare is found again by Auto trace, and rounds then keep it', async () => {
  const hosts = tracedMap();
  const printer = D.S.nodes[2];
  printer.mac = 'AA0000000030';
  D.removeNode(printer.id);
  assert.deepEqual(D.S.deleted, ['aa:00:00:00:00:30'], 'remembered in the one written form');
  assert.equal(importHosts(hosts, '192.168.1.1', T0, '192.168.1.0/24'), 1);
  assert.equal(D.S.deleted, undefined, 'found again: no longer deleted');
  toasts.length = 0;
  answers.scan_network = () => Promise.resolve({ subnet: '192.168.1.0/24', gateway: '192.168.1.1', hosts });
  assert.equal(await round(() => later(5)), true);
  assert.deepEqual(D.S.nodes.map((n) => [n.ip, n.on]), [['192.168.1.1', true], ['192.168.1.20', true], ['192.168.1.30', true]]);
  assert.deepEqual(toasts, [], 'the round finds it where the trace put it');
});
