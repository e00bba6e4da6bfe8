import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import { chosenAdapter, setAdapter, scanArgs, networkEntry, networkOptions } from '../../src/js/network/choice.js';
import { scannedText } from '../../src/js/network/hosts.js';

afterEach(() => {
  delete globalThis.localStorage;
});

test('the stored choice: {"adapter": name}, nothing for Automatic, anything else read as Automatic', () => {
  const cases = [
    [{}, '', {}],
    [{ 'zemvo-network': '{"adapter":"wlp2s0"}' }, 'wlp2s0', { adapter: 'wlp2s0' }],
    [{ 'zemvo-network': '{"adapter":"vEthernet (Default Switch)"}' }, 'vEthernet (Default Switch)', { adapter: 'vEthernet (Default Switch)' }],
    [{ 'zemvo-network': '{"adapter":7}' }, '', {}],
    [{ 'zemvo-network': 'wlp2s0' }, '', {}],
    [{ 'zemvo-network': 'null' }, '', {}],
    [{ 'zemvo-network': '{"adapter":""}' }, '', {}],
  ];
  for (const [entries, adapter, args] of cases) {
    fakeStorage(entries);
    assert.equal(chosenAdapter(), adapter, JSON.stringify(entries));
    assert.deepEqual(scanArgs(), args, JSON.stringify(entries));
  }
});

test('choosing an adapter stores it; choosing Automatic removes the key', () => {
  const ls = fakeStorage({});
  setAdapter('tun0');
  assert.equal(ls.map.get('zemvo-network'), '{"adapter":"tun0"}');
  assert.deepEqual(scanArgs(), { adapter: 'tun0' });
  setAdapter('');
  assert.equal(ls.map.has('zemvo-network'), false);
  assert.deepEqual(scanArgs(), {});
});

const wifi = { name: 'wlp2s0', label: 'Wi-Fi', address: '192.168.1.23', prefix: 24, gateway: '192.168.1.1', kind: 'wifi', chosen: true };
const wg = { name: 'wg0', label: 'VPN', address: '10.13.13.2', prefix: 32, gateway: '', kind: 'vpn', chosen: false };
const docker = { name: 'docker0', label: 'Virtual', address: '172.17.0.1', prefix: 16, gateway: '', kind: 'virtual', chosen: false };

test('each adapter as Settings lists it, tunnels and virtual adapters marked', () => {
  const cases = [
    [wifi, 'Wi-Fi (wlp2s0) 192.168.1.23/24'],
    [{ ...wifi, name: 'enp3s0', label: 'Ethernet', kind: 'ethernet', address: '10.0.5.7', prefix: 16 }, 'Ethernet (enp3s0) 10.0.5.7/16'],
    [wg, 'wg0 10.13.13.2/32 (VPN)'],
    [docker, 'docker0 172.17.0.1/16 (virtual)'],
    [{ ...wifi, name: 'Wi-Fi' }, 'Wi-Fi 192.168.1.23/24'],
    [{ ...docker, name: 'vEthernet (Default Switch)', address: '172.22.80.1', prefix: 20 }, 'vEthernet (Default Switch) 172.22.80.1/20 (virtual)'],
  ];
  for (const [row, text] of cases) assert.equal(networkEntry(row), text);
});

test('the options: Automatic saying what it takes, every adapter, and a chosen one that is gone', () => {
  assert.deepEqual(networkOptions([docker, wifi, wg]), [
    { value: '', text: 'Automatic: Wi-Fi (wlp2s0) 192.168.1.23/24' },
    { value: 'docker0', text: 'docker0 172.17.0.1/16 (virtual)' },
    { value: 'wlp2s0', text: 'Wi-Fi (wlp2s0) 192.168.1.23/24' },
    { value: 'wg0', text: 'wg0 10.13.13.2/32 (VPN)' },
  ]);
  assert.deepEqual(networkOptions([{ ...wg, chosen: false }], 'eth1'), [
    { value: '', text: 'Automatic' },
    { value: 'wg0', text: 'wg0 10.13.13.2/32 (VPN)' },
    { value: 'eth1', text: 'eth1 (not connected)' },
  ]);
  assert.deepEqual(networkOptions('not a list', ''), [{ value: '', text: 'Automatic' }]);
  assert.deepEqual(networkOptions([null, { name: '' }, wifi], 'wlp2s0').map((o) => o.value), ['', 'wlp2s0']);
});

test('the scan toast names the whole network only where the scan covered part of it', () => {
  const cases = [
    [['192.168.1.0/24', 13], 'Scanned 192.168.1.0/24: 13 devices found'],
    [['192.168.1.0/24', 1, ''], 'Scanned 192.168.1.0/24: 1 device found'],
    [['192.168.0.0/22', 40], 'Scanned 192.168.0.0/22: 40 devices found'],
    [['10.0.4.0/22', 37, '10.0.0.0/16'], 'Scanned 10.0.4.0/22 (part of 10.0.0.0/16): 37 devices found'],
  ];
  for (const [args, text] of cases) assert.equal(scannedText(...args), text);
});
