import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseArp, OUI } from '../../src/js/network/arp-paste.js';

const SAMPLE = readFileSync(new URL('../../native/tests/data/windows/arp-a.txt', import.meta.url), 'utf8');

const entry = (ip, mac, vendor = '', priv = false) => ({
  ip,
  mac,
  online: true,
  vendor,
  private_mac: priv,
  link: priv ? 'wifi' : '',
});

test('the arp -a sample: dynamic neighbours kept, broadcast and multicast rows skipped', () => {
  assert.deepEqual(parseArp(SAMPLE), [
    entry('192.168.1.1', 'a4:91:b1:0c:22:10'),
    entry('192.168.1.10', 'b8:27:eb:3c:4d:02', 'Raspberry Pi'),
    entry('192.168.1.42', 'da:a1:19:5e:00:64', '', true),
    entry('192.168.1.100', '24:0a:c4:11:22:0a'),
  ]);
});

test('single lines: what is kept, how it is written, what is skipped', () => {
  const cases = [
    ['  192.168.1.1   aa-bb-cc-dd-ee-ff   dynamic', [entry('192.168.1.1', 'aa:bb:cc:dd:ee:ff', '', true)]],
    ['10.0.0.7  AA-BB-CC-DD-EE-0F', [entry('10.0.0.7', 'aa:bb:cc:dd:ee:0f', '', true)]],
    ['(10.0.0.8) 00:11:22:33:44:55', [entry('10.0.0.8', '00:11:22:33:44:55')]],
    ['10.0.0.9\t~!@#$%^&*_+=;\'"<>?  00-11-22-33-44-56', [entry('10.0.0.9', '00:11:22:33:44:56')]],
    ['192.168.1.255   ff-ff-ff-ff-ff-fe   static', []],
    ['224.0.0.22      01-00-5e-00-00-16   static', []],
    ['239.255.255.250 00-00-5e-7f-ff-fa   static', []],
    ['192.168.1.77    ff-ff-ff-ff-ff-ff   static', []],
    ['10.0.0.6        01-00-5e-00-00-01   static', []],
    ['10.0.0.300      00-11-22-33-44-57   dynamic', []],
    // The address and the hardware address must share a line.
    ['10.0.0.5\n00-11-22-33-44-58', []],
    // Text between them with a digit or a letter a-f is not an arp -a row.
    ['10.0.0.5 1 00-11-22-33-44-58', []],
    ['10.0.0.5 dynamic 00-11-22-33-44-58', []],
    ['no addresses at all', []],
    ['', []],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseArp(text), want, JSON.stringify(text));
});

test('makers from the page table, and private addresses from the value 2 bit of the first byte', () => {
  for (const prefix of Object.keys(OUI)) {
    const mac = prefix + ':01:02:03';
    assert.deepEqual(parseArp('10.0.0.2 ' + mac), [entry('10.0.0.2', mac, 'Raspberry Pi')], prefix);
  }
  const cases = [
    ['02', true], ['06', true], ['0a', true], ['da', true], ['0e', true], ['fe', true],
    ['00', false], ['01', false], ['04', false], ['b8', false], ['dc', false],
  ];
  for (const [b, priv] of cases) {
    const [h] = parseArp(`10.0.0.3 ${b}-00-00-00-00-01`);
    assert.equal(h.private_mac, priv, b);
    assert.equal(h.link, priv ? 'wifi' : '', b);
  }
  assert.equal(parseArp('10.0.0.4 b8-27-eb-00-00-01')[0].vendor, 'Raspberry Pi', 'dashes read like colons');
});

test('text that is not arp -a adds nothing wrong', () => {
  const ipNeigh = [
    '192.168.1.1 dev eth0 lladdr 3c:52:82:00:00:01 REACHABLE',
    '192.168.1.37 dev wlan0 lladdr dc:a6:32:00:00:37 STALE',
    'fe80::1 dev eth0 lladdr 3c:52:82:00:00:01 router REACHABLE',
    '192.168.1.99 dev eth0 FAILED',
  ].join('\n');
  assert.deepEqual(parseArp(ipNeigh), []);
  const json = JSON.stringify({ nodes: [{ ip: '192.168.1.5', mac: '00:11:22:33:44:55' }] });
  // Every address found in any text is one whose own line holds its hardware address.
  for (const h of parseArp(json)) assert.equal(h.ip, '192.168.1.5');
});
