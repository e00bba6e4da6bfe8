import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage, fakeToast } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';
import { importHosts, addedText, scannedText } from '../../src/js/network/hosts.js';
import { hostName } from '../../src/js/network/merge.js';
import { linksThroughCards } from '../../src/js/map/tidy.js';
import { guessSize } from '../../src/js/map/geometry.js';
import { isFresh } from '../../src/js/map/fresh.js';

let toasts;
let renders;
beforeEach(() => {
  fakeStorage();
  toasts = fakeToast();
  D.resetDoc();
  renders = 0;
  hooks.render = () => (renders += 1);
  hooks.syncSnap = () => {};
});

// A record as the map holds it.
const dev = (type, ip, extra = {}) => D.mk(type, extra.x ?? 0, extra.y ?? 0, { ip, ...extra });
const defaultRouter = () => dev('router', '192.168.1.1', { name: 'Router', x: 1100, y: 80, on: true });
// A host entry as the scan answers it.
const host = (ip, extra = {}) => ({
  ip,
  mac: '',
  vendor: '',
  hostname: '',
  private_mac: false,
  link: '',
  is_self: false,
  online: true,
  ...extra,
});
// What a test compares of each resulting device.
const view = (n) => [n.type, n.name, n.ip, n.mac, n.on, n.det, n.notes];

test('importHosts: each rule, in its order, and the count it gives', () => {
  const cases = [
    {
      what: 'a known address only updates: online, the missing hardware address, the link',
      start: () => [dev('nas', '192.168.1.9', { name: 'Box', on: false, det: 'wired' })],
      hosts: [host('192.168.1.9', { mac: '00:11:22:33:44:55', link: 'wifi', hostname: 'x.lan', vendor: 'Espressif' })],
      want: [['nas', 'Box', '192.168.1.9', '00:11:22:33:44:55', true, 'wifi', '']],
      count: 0,
    },
    {
      what: 'a known address that did not answer turns offline and keeps its own hardware address and link',
      start: () => [dev('pc', '192.168.1.9', { mac: 'aa:aa:aa:aa:aa:aa', det: 'wired', on: true })],
      hosts: [host('192.168.1.9', { online: false, link: 'wifi' })],
      want: [['pc', 'PC', '192.168.1.9', 'aa:aa:aa:aa:aa:aa', false, 'wired', '']],
      count: 0,
    },
    {
      what: 'addresses match trimmed, as everywhere else: no second device for blanks around one',
      start: () => [dev('pc', ' 192.168.1.9\t'), dev('tv', '192.168.1.7')],
      hosts: [host('192.168.1.9', { mac: '00:11:22:33:44:55' }), host(' 192.168.1.7 ', { link: 'wifi' })],
      want: [
        ['pc', 'PC', ' 192.168.1.9\t', '00:11:22:33:44:55', true, '', ''],
        ['tv', 'TV', '192.168.1.7', '', true, 'wifi', ''],
      ],
      count: 0,
    },
    {
      what: 'the gateway moves the first router that has no hardware address, and counts',
      start: () => [defaultRouter(), dev('router', '10.0.0.1', { name: 'Second' })],
      hosts: [host('192.168.0.1', { mac: '3c:52:82:00:00:01', hostname: 'gw.lan' })],
      gateway: '192.168.0.1',
      want: [
        ['router', 'Router', '192.168.0.1', '3c:52:82:00:00:01', true, '', ''],
        ['router', 'Second', '10.0.0.1', '', false, '', ''],
      ],
      count: 1,
    },
    {
      what: 'the gateway stays a plain device when the first router already has a hardware address',
      start: () => [dev('router', '192.168.1.1', { mac: 'aa:aa:aa:aa:aa:aa' })],
      hosts: [host('192.168.0.1', { hostname: 'gw.home.lan', is_self: true, vendor: 'Espressif' })],
      gateway: '192.168.0.1',
      want: [
        ['router', 'Router', '192.168.1.1', 'aa:aa:aa:aa:aa:aa', false, '', ''],
        ['other', 'gw', '192.168.0.1', '', true, '', 'Vendor: Espressif'],
      ],
      count: 1,
    },
    {
      what: 'the gateway becomes a new router when the map has none',
      start: () => [],
      hosts: [host('10.1.2.254', { vendor: 'Raspberry Pi', mac: 'b8:27:eb:00:00:01' })],
      gateway: '10.1.2.254',
      want: [['router', 'Router', '10.1.2.254', 'b8:27:eb:00:00:01', true, '', 'Vendor: Raspberry Pi']],
      count: 1,
    },
    {
      what: 'without a gateway the first .1 becomes the router; routers added in the same merge count',
      start: () => [dev('pc', '192.168.5.5')],
      hosts: [host('10.0.0.1'), host('10.0.1.1'), host('10.0.2.2')],
      want: [
        ['pc', 'PC', '192.168.5.5', '', false, '', ''],
        ['router', 'Router', '10.0.0.1', '', true, '', ''],
        ['other', 'Device .1', '10.0.1.1', '', true, '', ''],
        ['other', 'Device .2', '10.0.2.2', '', true, '', ''],
      ],
      count: 3,
    },
    {
      what: 'with a gateway known, a .1 that is not it is a plain device',
      start: () => [],
      hosts: [host('10.0.0.1')],
      gateway: '10.0.0.254',
      want: [['other', 'Device .1', '10.0.0.1', '', true, '', '']],
      count: 1,
    },
    {
      what: 'this computer, then Raspberry Pi, then Espressif, then a private address; hosts that did not answer are not added',
      start: () => [defaultRouter()],
      hosts: [
        host('192.168.1.23', { is_self: true, hostname: 'me.lan', vendor: 'Raspberry Pi', private_mac: true }),
        host('192.168.1.2', { vendor: 'Raspberry Pi', hostname: 'pi.home.lan', private_mac: true, link: 'wifi' }),
        host('192.168.1.37', { vendor: 'Raspberry Pi', mac: 'dc:a6:32:00:00:37' }),
        host('192.168.1.10', { vendor: 'Espressif', private_mac: true, link: 'wifi' }),
        host('192.168.1.17', { private_mac: true, mac: '02:5e:10:00:00:17', link: 'wifi' }),
        host('192.168.1.42', { online: false }),
        host('192.168.1.43', { online: false, mac: 'b8:27:eb:00:00:43', vendor: 'Raspberry Pi' }),
      ],
      want: [
        ['router', 'Router', '192.168.1.1', '', true, '', ''],
        ['pc', 'This PC', '192.168.1.23', '', true, '', 'Vendor: Raspberry Pi'],
        ['pi', 'pi', '192.168.1.2', '', true, 'wifi', 'Vendor: Raspberry Pi'],
        ['pi', 'Raspberry Pi', '192.168.1.37', 'dc:a6:32:00:00:37', true, '', 'Vendor: Raspberry Pi'],
        ['iot', 'Espressif', '192.168.1.10', '', true, 'wifi', 'Vendor: Espressif'],
        ['phone', 'Device .17', '192.168.1.17', '02:5e:10:00:00:17', true, 'wifi', ''],
      ],
      count: 5,
    },
    {
      what: 'a kind the device told only replaces other; the model follows the maker on its own line',
      start: () => [defaultRouter()],
      hosts: [
        host('192.168.1.5', { vendor: 'Brother', kind: 'printer', model: 'HL-L2350DW', hostname: 'office-printer' }),
        host('192.168.1.6', { kind: 'tv', model: 'Smart TV 43' }),
        host('192.168.1.7', { vendor: 'Raspberry Pi', kind: 'nas', model: 'RS' }),
        host('192.168.1.8', { private_mac: true, kind: 'pc' }),
        host('192.168.1.9', { is_self: true, kind: 'printer' }),
        host('192.168.1.10', { kind: 'router' }),
        host('192.168.1.11', { kind: 'port' }),
        host('192.168.1.12', { kind: 'toaster', model: '' }),
        host('192.168.1.13', { kind: 7, model: null }),
        host('192.168.1.1', { kind: 'nas' }),
      ],
      want: [
        ['router', 'Router', '192.168.1.1', '', true, '', ''],
        ['printer', 'office-printer', '192.168.1.5', '', true, '', 'Vendor: Brother\nModel: HL-L2350DW'],
        ['tv', 'Device .6', '192.168.1.6', '', true, '', 'Model: Smart TV 43'],
        ['pi', 'Raspberry Pi', '192.168.1.7', '', true, '', 'Vendor: Raspberry Pi\nModel: RS'],
        ['phone', 'Device .8', '192.168.1.8', '', true, '', ''],
        ['pc', 'This PC', '192.168.1.9', '', true, '', ''],
        ['other', 'Device .10', '192.168.1.10', '', true, '', ''],
        ['other', 'Device .11', '192.168.1.11', '', true, '', ''],
        ['other', 'Device .12', '192.168.1.12', '', true, '', ''],
        ['other', 'Device .13', '192.168.1.13', '', true, '', ''],
      ],
      count: 9,
    },
    {
      what: 'a gateway the map already has a router for takes the kind it told',
      start: () => [dev('router', '192.168.1.1', { name: 'Router', mac: '3c:52:82:00:00:01', on: true })],
      hosts: [host('192.168.1.254', { kind: 'nas' })],
      gateway: '192.168.1.254',
      want: [
        ['router', 'Router', '192.168.1.1', '3c:52:82:00:00:01', true, '', ''],
        ['nas', 'Device .254', '192.168.1.254', '', true, '', ''],
      ],
      count: 1,
    },
    {
      what: 'the same address twice: the second only updates the device the first added',
      start: () => [defaultRouter()],
      hosts: [host('192.168.1.7'), host('192.168.1.7', { mac: '00:00:00:00:00:07', link: 'wifi', hostname: 'late' })],
      want: [
        ['router', 'Router', '192.168.1.1', '', true, '', ''],
        ['other', 'Device .7', '192.168.1.7', '00:00:00:00:00:07', true, 'wifi', ''],
      ],
      count: 1,
    },
    {
      what: 'entries without an address are passed over',
      start: () => [],
      hosts: [null, host(''), { mac: 'aa:aa:aa:aa:aa:aa' }, host(7)],
      want: [],
      count: 0,
    },
  ];
  for (const c of cases) {
    D.resetDoc();
    D.S.nodes.push(...c.start());
    toasts.length = 0;
    const before = JSON.stringify(D.S);
    const count = importHosts(c.hosts, c.gateway ?? '');
    assert.equal(count, c.count, c.what);
    assert.deepEqual(D.S.nodes.map(view), c.want, c.what);
    assert.deepEqual(toasts, [addedText(c.count)], c.what);
    const changed = JSON.stringify(D.S) !== before;
    assert.deepEqual(D.undoSteps(), changed ? [before] : [], `${c.what}: one Undo step, taken before the merge, where it changed the map`);
  }
});

test('the services a scan reports stay on the device, new or found again; a host without a list leaves them', () => {
  const cases = [
    {
      what: 'a new device takes the cleaned list; one without a list gets no member',
      start: () => [defaultRouter()],
      hosts: [host('192.168.1.5', { services: [631, 22, 9100, 22, '80', 70000] }), host('192.168.1.6')],
      want: [undefined, [22, 631, 9100], undefined],
    },
    {
      what: 'a device found again takes the new list, even an empty one',
      start: () => [defaultRouter(), dev('nas', '192.168.1.9', { services: [22, 80] }), dev('pc', '192.168.1.10', { services: [22] })],
      hosts: [host('192.168.1.9', { services: [445] }), host('192.168.1.10', { services: [] })],
      want: [undefined, [445], []],
    },
    {
      what: 'a host without a list, or with something else, keeps what the last scan found',
      start: () => [defaultRouter(), dev('nas', '192.168.1.9', { services: [22, 80] }), dev('pc', '192.168.1.10')],
      hosts: [host('192.168.1.9', { services: '22' }), host('192.168.1.10', { services: null })],
      want: [undefined, [22, 80], undefined],
    },
    {
      what: 'the router that moves to the gateway takes its list',
      start: () => [defaultRouter()],
      hosts: [host('10.0.0.1', { services: [80, 53, 443] })],
      gateway: '10.0.0.1',
      want: [[53, 80, 443]],
    },
  ];
  for (const c of cases) {
    D.resetDoc();
    D.S.nodes.push(...c.start());
    importHosts(c.hosts, c.gateway ?? '');
    assert.deepEqual(D.S.nodes.map((n) => n.services), c.want, c.what);
    assert.deepEqual(D.S.nodes.map((n) => Object.hasOwn(n, 'services')), c.want.map((w) => w !== undefined), c.what);
  }
});

// Top-left corners as the map holds them, for the arrangement checks.
const corners = (nodes) => new Map(nodes.map((n) => [n, { x: n.x, y: n.y }]));
const overlapping = (nodes) =>
  nodes.flatMap((a, i) =>
    nodes.slice(i + 1).filter((b) => {
      const sa = guessSize(a);
      const sb = guessSize(b);
      return a.x < b.x + sb.w && b.x < a.x + sa.w && a.y < b.y + sb.h && b.y < a.y + sa.h;
    }),
  );

test('a scan into the fresh start arranges the whole map: every device beneath the router, nothing selected', () => {
  D.load();
  D.setSel(D.S.nodes[0].id);
  const seq = D.S.seq;
  importHosts([1, 2, 3, 4, 5, 6, 7, 8].map((i) => host('192.168.1.' + (i + 1))), '', new Date(Date.UTC(2026, 0, 2, 3, 4, 5)));
  const [router, ...added] = D.S.nodes;
  assert.equal(added.length, 8);
  assert.ok(added.every((n) => n.parent === null && n.conn === 'auto' && n.port === '' && n.pass === ''));
  assert.ok(added.every((n) => n.y >= router.y + guessSize(router).h), 'each card starts below the router card');
  assert.ok(added.every((n) => n.x % 10 === 0 && n.y % 10 === 0), 'on the snap grid');
  assert.deepEqual(overlapping(D.S.nodes), []);
  assert.deepEqual(linksThroughCards(D.S.nodes, corners(D.S.nodes), guessSize), []);
  assert.equal(D.S.seq, seq + 8);
  assert.deepEqual(Object.keys(added[0]), [...Object.keys(D.mk('pc', 0, 0)), 'firstSeen', 'lastSeen', 'since'], 'members in the record order');
  assert.ok(added.every((n) => n.firstSeen === '2026-01-02T03:04:05.000Z' && n.lastSeen === n.firstSeen && n.since === n.firstSeen));
  assert.deepEqual(added.map((n) => isFresh(n.id)), Array(8).fill(true));
  assert.equal(D.sel, D.S.nodes[0].id);
  assert.equal(renders, 1);
  assert.equal(D.savePending(), true);
  D.flush();
  assert.equal(JSON.parse(localStorage.getItem('zemvo')).nodes.length, 9);
});

test('a scan into an arranged map moves nothing placed and puts the new devices beneath their router, clear of every card and line', () => {
  const router = dev('router', '10.0.0.1', { x: 700, y: 60 });
  const sw = dev('switch', '', { x: 65, y: 61 });
  // A PC wired through the switch, standing where the router's new devices would
  // otherwise go first, and a line from it that they must not cover.
  const pc = dev('pc', '10.0.0.9', { x: 700, y: 260, parent: sw.id });
  D.S.nodes.push(router, sw, pc);
  const before = JSON.stringify(D.S);
  const placed = D.S.nodes.map((n) => [n.id, n.x, n.y]);
  importHosts([host('10.0.0.5'), host('10.0.0.6'), host('10.0.0.9'), host('10.0.0.7')], '10.0.0.1', new Date(0));
  assert.deepEqual(D.S.nodes.slice(0, 3).map((n) => [n.id, n.x, n.y]), placed);
  const added = D.S.nodes.slice(3);
  assert.equal(added.length, 3);
  assert.ok(added.every((n) => n.y >= router.y + guessSize(router).h));
  assert.deepEqual(overlapping(D.S.nodes), []);
  assert.deepEqual(linksThroughCards(D.S.nodes, corners(D.S.nodes), guessSize), []);
  assert.equal(pc.lastSeen, '1970-01-01T00:00:00.000Z', 'a device found again is seen again');
  assert.equal(pc.firstSeen, pc.lastSeen);
  assert.deepEqual(D.S.nodes.map((n) => isFresh(n.id)), [false, false, false, true, true, true]);
  D.undo();
  assert.equal(JSON.stringify(D.S), before);

  // The next scan's additions replace the marks.
  importHosts([host('10.0.0.5'), host('10.0.0.8')], '10.0.0.1', new Date(1000));
  assert.deepEqual(D.S.nodes.map((n) => isFresh(n.id)), [false, false, false, true, true]);
  importHosts([host('10.0.0.5')], '10.0.0.1', new Date(2000));
  assert.deepEqual(D.S.nodes.map((n) => isFresh(n.id)), [false, false, false, false, false]);
  assert.deepEqual([D.S.nodes[3].firstSeen, D.S.nodes[3].lastSeen], ['1970-01-01T00:00:01.000Z', '1970-01-01T00:00:02.000Z']);
});

test('a card far out on a loaded map leaves the merge working: the new devices are placed, drawn and saved', () => {
  for (const far of [{ x: 1e8, y: 60 }, { x: 1e8, y: 1e8 }, { x: 1e19, y: 1e19 }, { x: 1.7e308, y: 0 }]) {
    D.resetDoc();
    renders = 0;
    const router = dev('router', '10.0.0.1', { x: 700, y: 60 });
    const lost = dev('pc', '10.0.0.99', far);
    D.S.nodes.push(router, lost);
    const what = JSON.stringify(far);
    assert.equal(importHosts([host('10.0.0.5'), host('10.0.0.6')], '10.0.0.1', new Date(0)), 2, what);
    const added = D.S.nodes.slice(2);
    assert.deepEqual([lost.x, lost.y], [far.x, far.y], what);
    assert.ok(added.every((n) => Number.isFinite(n.x) && n.y >= router.y + guessSize(router).h && n.x < 1e4), what);
    assert.deepEqual(overlapping(D.S.nodes), [], what);
    assert.equal(renders, 1, what);
    assert.ok(D.flush(), what);
    assert.deepEqual(JSON.parse(localStorage.getItem('zemvo')).nodes.slice(2).map((n) => [n.x, n.y]), added.map((n) => [n.x, n.y]), what);
  }
});

test('an empty or missing list takes no Undo step and says nothing was found', () => {
  for (const hosts of [[], undefined, 'text']) {
    D.resetDoc();
    toasts.length = 0;
    assert.equal(importHosts(hosts, ''), 0);
    assert.equal(D.undoSteps().length, 0);
    assert.deepEqual(toasts, ['No new devices found']);
  }
});

test('the merge and scan messages and their plurals', () => {
  const cases = [
    [addedText(0), 'No new devices found'],
    [addedText(1), 'Added 1 device — drag them into place'],
    [addedText(2), 'Added 2 devices — drag them into place'],
    [scannedText('192.168.1.0/24', 0), 'Scanned 192.168.1.0/24: 0 devices found'],
    [scannedText('192.168.1.0/24', 1), 'Scanned 192.168.1.0/24: 1 device found'],
    [scannedText('10.0.0.0/24', 13), 'Scanned 10.0.0.0/24: 13 devices found'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});

test('a merge that moves one device and replaces another: records kept in place, only the stranger marked NEW, one Undo takes it all back', () => {
  const router = dev('router', '192.168.1.1', { x: 700, y: 60, mac: '3c:52:82:00:00:01', on: true });
  const nas = dev('nas', '192.168.1.20', { x: 100, y: 300, mac: 'a4:cf:12:0b:3c:5d', name: 'Attic NAS', pass: 'secret', notes: 'RAID 1', on: true });
  const tv = dev('tv', '192.168.1.30', { x: 300, y: 300, mac: '3c:52:82:00:00:30', name: 'Lounge TV', user: 'me', on: true });
  D.S.nodes.push(router, nas, tv);
  const before = JSON.stringify(D.S);
  const now = new Date(2026, 11, 14, 9);
  const count = importHosts(
    [host('192.168.1.1', { mac: '3c:52:82:00:00:01' }), host('192.168.1.30', { mac: 'a4:cf:12:0b:3c:5d' }), host('192.168.1.44', { mac: '3c:52:82:00:00:30', online: false })],
    '192.168.1.1',
    now,
    '192.168.1.0/24',
  );
  assert.equal(count, 0);
  assert.deepEqual(toasts, [addedText(0)]);
  assert.deepEqual(D.S.nodes.slice(0, 3), [router, nas, tv], 'the same records, changed in place');
  assert.deepEqual(
    D.S.nodes.map((n) => [n.name, n.ip, n.on, n.pass, n.user, n.notes, isFresh(n.id)]),
    [
      ['Router', '192.168.1.1', true, '', '', '', false],
      ['Attic NAS', '192.168.1.30', true, 'secret', '', 'RAID 1\nAddress changed from 192.168.1.20 on 14 Dec 2026', false],
      ['Lounge TV', '', false, '', 'me', 'Address 192.168.1.30 went to another device on 14 Dec 2026', false],
    ],
  );
  assert.equal(tv.lastSeen, undefined, 'a device that did not answer is not seen');
  assert.deepEqual([nas.x, nas.y, tv.x, tv.y], [100, 300, 300, 300], 'nothing moves on the map');
  assert.equal(D.undoSteps().length, 1);
  D.undo();
  assert.equal(JSON.stringify(D.S), before);

  // A stranger at a known address is a new card of its own, marked NEW.
  importHosts([host('192.168.1.20', { mac: '02:11:22:33:44:55', private_mac: true })], '192.168.1.1', now, '192.168.1.0/24');
  const added = D.S.nodes[3];
  assert.deepEqual([added.type, added.name, added.ip, added.pass, isFresh(added.id)], ['phone', 'Device .20', '192.168.1.20', '', true]);
  assert.deepEqual([D.S.nodes[1].ip, D.S.nodes[1].name, D.S.nodes[1].on], ['', 'Attic NAS', false]);
  assert.deepEqual(toasts.slice(-1), [addedText(1)]);
});

test('hostName: only a DNS name is cut to its first label; names devices give themselves stay whole', () => {
  const cases = [
    ['nas.lan', 'nas'],
    ['my-pc.local.', 'my-pc'],
    ['printer', 'printer'],
    ['Philips hue (192.168.1.130)', 'Philips hue (192.168.1.130)'],
    ['192.168.1.23 - Sonos One', '192.168.1.23 - Sonos One'],
    ['Office Printer v2.0', 'Office Printer v2.0'],
    ['Brother HL-L2350DW series', 'Brother HL-L2350DW series'],
    ['  ', 'Acme'],
    ['', 'Acme'],
  ];
  for (const [hostname, shown] of cases) {
    assert.equal(hostName({ hostname, vendor: 'Acme' }, '9'), shown, hostname);
  }
  assert.equal(hostName({}, '9'), 'Device .9');
});
