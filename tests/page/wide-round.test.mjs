// A watch round on the network named in Settings: scan_network is asked for
// that adapter, and a /22's answer marks away only the cards inside the block,
// its inner .0 and .255 among them.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dropBridge, fakeStorage } from './fakes.mjs';
import { host, watchKit } from './watch-kit.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';
import { round } from '../../src/js/network/watch.js';

let calls;
let answers;
beforeEach(() => {
  ({ calls, answers } = watchKit());
  hooks.syncSnap = () => {};
});
afterEach(() => {
  dropBridge();
  delete globalThis.localStorage;
});

const T0 = new Date('2026-12-14T10:00:00Z');

test('a round scans the chosen adapter, and a /22 answer marks away only what the block holds', async () => {
  const cases = [
    [{ 'zemvo-network': '{"adapter":"enp3s0"}' }, { adapter: 'enp3s0' }],
    [{}, {}],
  ];
  for (const [entries, args] of cases) {
    fakeStorage(entries);
    D.resetDoc();
    calls.length = 0;
    const card = (ip, last) => D.mk('pc', 0, 0, { name: ip, ip, mac: `aa:00:00:00:00:${last}`, on: true });
    D.S.nodes.push(D.mk('router', 0, 0, { name: 'Router', ip: '192.168.0.1', mac: 'aa:00:00:00:00:01', on: true }));
    D.S.nodes.push(card('192.168.1.255', '02'), card('192.168.3.0', '03'), card('192.168.4.9', '04'), card('192.168.2.77', '05'));
    answers.scan_network = { subnet: '192.168.0.0/22', gateway: '192.168.0.1', hosts: [host('192.168.0.1', 'aa:00:00:00:00:01'), host('192.168.2.77', 'aa:00:00:00:00:05')] };
    assert.equal(await round(() => T0), true);
    assert.deepEqual(calls.filter((c) => c.name === 'scan_network').map((c) => c.args), [args], JSON.stringify(entries));
    const on = Object.fromEntries(D.S.nodes.map((n) => [n.ip, n.on]));
    assert.deepEqual(on, { '192.168.0.1': true, '192.168.1.255': false, '192.168.3.0': false, '192.168.4.9': true, '192.168.2.77': true });
  }
});

test('unnamed devices of a scan wider than a /24 are told apart by their last two octets', async () => {
  const cases = [
    ['192.168.0.0/22', ['Router', 'Device .1.1', 'Device .3.1', 'Device .2.255', 'pi']],
    ['192.168.1.0/24', ['Router', 'Device .1', 'Device .1', 'Device .255', 'pi']],
    ['', ['Router', 'Device .1', 'Device .1', 'Device .255', 'pi']],
  ];
  for (const [subnet, names] of cases) {
    fakeStorage({});
    D.resetDoc();
    answers.scan_network = {
      subnet,
      gateway: '192.168.0.1',
      hosts: [host('192.168.0.1', 'aa:00:00:00:00:01'), host('192.168.1.1', 'aa:00:00:00:00:02'), host('192.168.3.1', 'aa:00:00:00:00:03'),
        host('192.168.2.255', 'aa:00:00:00:00:04'), { ...host('192.168.0.9', 'aa:00:00:00:00:05'), hostname: 'pi.lan' }],
    };
    await round(() => T0);
    assert.deepEqual(D.S.nodes.map((n) => n.name), names, subnet);
  }
});
