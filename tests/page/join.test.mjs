import { test } from 'node:test';
import assert from 'node:assert/strict';
import { joinCards } from '../../src/js/device/join.js';
import { mergeScan } from '../../src/js/network/merge.js';
import * as D from '../../src/js/map/doc.js';
import { fakeStorage } from './fakes.mjs';

const OLD = 'da:a1:19:00:11:22';
const NEW = '5e:7f:00:aa:bb:cc';
const DAY = '4 Jan 2027';
const rec = (id, extra = {}) => ({
  id, type: 'other', name: id, ip: '', mac: '', x: 0, y: 0, on: false, parent: null, conn: 'auto', det: '',
  port: '', user: '', pass: '', admin: '', notes: '', ...extra,
});

// A map with the phone twice: the card the user filled in (offline, old
// private address) and the card a scan added for its new private address.
const map = () => [
  rec('router', { type: 'router', name: 'Router', ip: '192.168.1.1' }),
  rec('ap', { type: 'ap', name: 'Hall AP', parent: 'router' }),
  rec('anna', {
    type: 'phone', name: 'Anna phone', mac: OLD, x: 300, y: 200, parent: 'ap', conn: 'wifi', user: 'anna', pass: 'pw',
    notes: 'Bought in May', firstSeen: '2026-05-01T10:00:00.000Z', lastSeen: '2026-12-30T18:00:00.000Z', reported: 'annas-phone.lan',
  }),
  rec('new1', {
    type: 'phone', name: 'annas-phone', ip: '192.168.1.57', mac: NEW, x: 900, y: 600, on: true, since: '2027-01-04T09:00:00.000Z',
    notes: 'May be Anna phone with a new private address', firstSeen: '2027-01-04T09:00:00.000Z', lastSeen: '2027-01-04T09:05:00.000Z',
    maybe: 'anna', reported: 'annas-phone.lan', services: ['http'],
  }),
  // Hung from the card that goes, and a guess that named it.
  rec('watch', { type: 'iot', name: 'Watch', parent: 'new1' }),
  rec('other', { name: 'Other', maybe: 'new1' }),
];

test('joining two cards: the chosen card keeps the user\'s words, place and links and takes the newer address; both hardware addresses are remembered', () => {
  const start = map();
  const before = JSON.stringify(start);
  const out = joinCards(start, 'anna', 'new1', DAY);
  assert.equal(JSON.stringify(start), before, 'the records given are left as they were');
  assert.deepEqual(out.map((n) => n.id), ['router', 'ap', 'anna', 'watch', 'other']);
  const anna = out.find((n) => n.id === 'anna');
  assert.deepEqual(
    { ...anna },
    {
      ...start[2],
      // The newer card's word on the network.
      ip: '192.168.1.57', mac: NEW, on: true, since: '2027-01-04T09:00:00.000Z', lastSeen: '2027-01-04T09:05:00.000Z', services: ['http'],
      // The earliest first sighting, both hardware addresses, and the other's notes under a dated line (the guess's own line dropped).
      firstSeen: '2026-05-01T10:00:00.000Z',
      macs: [OLD, NEW],
      notes: 'Bought in May\nJoined with annas-phone on 4 Jan 2027',
    },
  );
  assert.equal(out.find((n) => n.id === 'watch').parent, 'anna', 'what hung from the removed card hangs from the kept one');
  assert.equal(out.find((n) => n.id === 'other').maybe, 'anna');
});

test('joining: cases of which card is newer, whose notes follow and which links change', () => {
  const cases = [
    {
      what: 'the kept card is the newer: its address stays, the other\'s notes follow',
      nodes: [
        rec('k', { ip: '10.0.0.5', mac: NEW, lastSeen: '2027-01-04T00:00:00.000Z', notes: 'Mine' }),
        rec('o', { ip: '10.0.0.9', mac: OLD, lastSeen: '2026-01-01T00:00:00.000Z', notes: 'Old words\nmore' }),
      ],
      keep: 'k', other: 'o',
      want: { ip: '10.0.0.5', mac: NEW, macs: [NEW, OLD], notes: 'Mine\nJoined with o on 4 Jan 2027\nOld words\nmore', parent: null },
    },
    {
      what: 'the kept card hung from the other: it takes the other\'s uplink',
      nodes: [rec('r', { type: 'router' }), rec('o', { parent: 'r', mac: OLD }), rec('k', { parent: 'o', mac: OLD })],
      keep: 'k', other: 'o',
      want: { ip: '', mac: OLD, macs: undefined, notes: 'Joined with o on 4 Jan 2027', parent: 'r' },
    },
    {
      what: 'a card that hung from the other while the kept card hangs from it: no loop is made',
      nodes: [rec('c', { parent: 'o' }), rec('o'), rec('k', { parent: 'c' })],
      keep: 'k', other: 'o',
      want: { ip: '', mac: '', macs: undefined, notes: 'Joined with o on 4 Jan 2027', parent: 'c' },
      child: ['c', null],
    },
  ];
  for (const c of cases) {
    const out = joinCards(c.nodes, c.keep, c.other, DAY);
    const k = out.find((n) => n.id === c.keep);
    assert.deepEqual({ ip: k.ip, mac: k.mac, macs: k.macs, notes: k.notes, parent: k.parent }, c.want, c.what);
    assert.equal(out.some((n) => n.id === c.other), false, c.what);
    if (c.child) assert.equal(out.find((n) => n.id === c.child[0]).parent, c.child[1], c.what);
  }
  assert.equal(joinCards(map(), 'anna', 'anna', DAY), null, 'a card is not joined with itself');
  assert.equal(joinCards(map(), 'anna', 'gone', DAY), null);
});

test('after the join, either hardware address finds the one card', () => {
  const joined = joinCards(map(), 'anna', 'new1', DAY);
  let i = 0;
  const make = (type, over) => ({ ...rec('made' + ++i, { type }), ...over });
  for (const [mac, ip] of [[OLD, '192.168.1.60'], [NEW, '192.168.1.61']]) {
    const r = mergeScan(joined, [{ ip, mac, hostname: 'annas-phone.lan', private_mac: true, online: true }], { now: new Date(2027, 0, 5), make });
    assert.deepEqual(r.summary.added, [], mac);
    const anna = r.nodes.find((n) => n.id === 'anna');
    assert.deepEqual([anna.ip, anna.mac, anna.on], [ip, mac, true], mac);
  }
});

test('a joined card the user deletes stays deleted under either hardware address', () => {
  fakeStorage();
  D.resetDoc();
  D.S.nodes.push(...joinCards(map(), 'anna', 'new1', DAY));
  assert.equal(D.removeNode('anna'), true);
  assert.deepEqual(D.S.deleted, [NEW, OLD]);
  const hosts = [OLD, NEW, '00:11:32:00:02:00'].map((mac, i) => ({ ip: `192.168.1.${60 + i}`, mac, online: true }));
  assert.deepEqual(D.withoutDeleted(hosts, D.S.deleted).map((h) => h.mac), ['00:11:32:00:02:00']);
});
