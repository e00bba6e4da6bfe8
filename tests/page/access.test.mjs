// What the cards say to a screen reader, where the arrow keys go, and the
// list of devices' columns, sorting and filter.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardName, linksTexts, nearestTowards } from '../../src/js/map/spoken.js';
import { rowOf, sortRows, filterRows, makerOf, countText } from '../../src/js/dialogs/list-rows.js';

const dev = (id, type, extra = {}) => ({ id, type, name: id, ip: '', on: false, parent: null, conn: 'auto', det: '', ...extra });

test('a card is named by name, address, status and the new mark', () => {
  for (const [n, fresh, want] of [
    [dev('Router', 'router', { ip: '10.77.0.1', on: true }), true, 'Router, 10.77.0.1, online, new'],
    [dev('PC', 'pc', { ip: ' 10.77.0.20 ' }), false, 'PC, 10.77.0.20, offline'],
    [dev('', 'nas'), false, 'NAS, no address, offline'],
    [dev('Spare', 'port'), false, 'Spare, no address'],
    [dev('Odd', 'toaster', { name: null }), false, 'Other, no address, offline'],
  ]) {
    assert.equal(cardName(n, fresh), want);
  }
});

test('a card tells what it is connected to and what connects through it', () => {
  const nodes = [
    dev('Router', 'router'),
    dev('Switch', 'switch', { conn: 'wired' }),
    dev('AP', 'ap', { parent: 'Switch' }),
    dev('Phone', 'phone', { parent: 'AP' }),
    dev('Laptop', 'laptop', { parent: 'AP' }),
    dev('TV', 'tv', { det: 'wifi' }),
  ];
  const want = {
    Router: '2 devices connect through it: Switch, TV',
    Switch: 'connected to Router by cable; AP connects through it',
    AP: 'connected to Switch by cable; 2 devices connect through it: Phone, Laptop',
    Phone: 'connected to AP by Wi-Fi',
    TV: 'connected to Router by Wi-Fi',
  };
  const texts = linksTexts(nodes);
  for (const [id, text] of Object.entries(want)) assert.equal(texts.get(nodes.find((n) => n.id === id)), text, id);
  assert.equal(texts.size, nodes.length);
  // A map with no router: a lone device says so.
  const pc = dev('PC', 'pc');
  assert.equal(linksTexts([pc]).get(pc), 'not connected');
  const lone = [dev('Sw', 'switch'), dev('PC', 'pc', { parent: 'Sw' })];
  assert.equal(linksTexts(lone).get(lone[0]), 'not connected; PC connects through it');
});

test('the arrow keys go to the nearest card that way, off-line counting double', () => {
  const at = (id, x, y) => ({ id, x, y });
  const cards = [at('up', 100, 0), at('farRight', 400, 100), at('nearRightHigh', 200, 10), at('down', 90, 300)];
  const from = { x: 100, y: 100 };
  const go = (dir) => nearestTowards(from, cards, dir)?.id ?? null;
  assert.equal(go('ArrowUp'), 'up');
  // 100 along and 90 off (280) beats 300 along and none off (300).
  assert.equal(go('ArrowRight'), 'nearRightHigh');
  assert.equal(go('ArrowDown'), 'down');
  assert.equal(go('ArrowLeft'), null, 'nothing lies to the left');
  assert.equal(nearestTowards(from, [], 'ArrowUp'), null);
});

const NODES = [
  dev('r', 'router', { name: 'Router', ip: '10.77.0.1', on: true, services: [80, 443] }),
  dev('p', 'phone', { name: 'phone 2', ip: '10.77.0.31', notes: 'Vendor: Acme Mobile\nModel: X', services: [], lastSeen: '2026-12-14T09:30:00.000Z' }),
  dev('q', 'phone', { name: 'Phone 10', ip: '10.77.0.4', vendor: 'Bolt', lastSeen: '2026-12-01T09:30:00.000Z' }),
  dev('s', 'switch', { name: 'Switch', ip: 'switch.lan' }),
  dev('f', 'port', { name: 'Free', lastSeen: 'garbage' }),
];
const rows = NODES.map((n) => rowOf(n, 'en-GB'));

test('each device is a row of the list', () => {
  assert.deepEqual(
    rows.map((r) => [r.name, r.kind, r.ip, r.maker, r.online, r.services]),
    [
      ['Router', 'Router', '10.77.0.1', '', 'Yes', 'Web (80), Web (443)'],
      ['phone 2', 'Phone', '10.77.0.31', 'Acme Mobile', 'No', 'None found'],
      ['Phone 10', 'Phone', '10.77.0.4', 'Bolt', 'No', ''],
      ['Switch', 'Switch', 'switch.lan', '', 'No', ''],
      ['Free', 'Free Port', '', '', 'No', ''],
    ],
  );
  assert.match(rows[1].seen, /14 Dec 2026/);
  assert.equal(rows[4].seen, '', 'a time that is not one shows nothing');
  assert.equal(makerOf({ notes: 'bought 2020\nVendor:  Zed  ' }), 'Zed');
});

test('the list sorts by any column both ways, empty cells last, ties in map order', () => {
  const names = (key, dir) => sortRows(rows, key, dir).map((r) => r.name);
  for (const [key, dir, want] of [
    ['name', 'ascending', ['Free', 'phone 2', 'Phone 10', 'Router', 'Switch']],
    ['name', 'descending', ['Switch', 'Router', 'Phone 10', 'phone 2', 'Free']],
    ['ip', 'ascending', ['Router', 'Phone 10', 'phone 2', 'Switch', 'Free']],
    ['ip', 'descending', ['phone 2', 'Phone 10', 'Router', 'Switch', 'Free']],
    ['maker', 'ascending', ['phone 2', 'Phone 10', 'Router', 'Switch', 'Free']],
    ['online', 'descending', ['Router', 'phone 2', 'Phone 10', 'Switch', 'Free']],
    ['seen', 'ascending', ['Phone 10', 'phone 2', 'Router', 'Switch', 'Free']],
    ['seen', 'descending', ['phone 2', 'Phone 10', 'Router', 'Switch', 'Free']],
    ['kind', 'ascending', ['Free', 'phone 2', 'Phone 10', 'Router', 'Switch']],
    ['services', 'ascending', ['phone 2', 'Router', 'Phone 10', 'Switch', 'Free']],
  ]) {
    assert.deepEqual(names(key, dir), want, `${key} ${dir}`);
  }
});

test('the filter keeps rows with every word somewhere in them', () => {
  const kept = (f) => filterRows(rows, f).map((r) => r.name);
  assert.deepEqual(kept(''), ['Router', 'phone 2', 'Phone 10', 'Switch', 'Free']);
  assert.deepEqual(kept('  PHONE '), ['phone 2', 'Phone 10']);
  assert.deepEqual(kept('phone acme'), ['phone 2']);
  assert.deepEqual(kept('10.77.0.3'), ['phone 2']);
  assert.deepEqual(kept('web'), ['Router']);
  assert.deepEqual(kept('nothing'), []);
  assert.equal(countText(2, 5), '2 of 5 devices');
  assert.equal(countText(1, 1), '1 device');
});
