import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeScan, summaryText, changedAnything, emptySummary } from '../../src/js/network/merge.js';
import { macKey, macText, inSubnet } from '../../src/js/device/identity.js';
import { dayText } from '../../src/js/network/day.js';
import { parseArp } from '../../src/js/network/arp-paste.js';

// Local time, as the notes are written in the user's own zone.
const NOW = new Date(2026, 11, 14, 10, 30);
const AT = NOW.toISOString();
const EARLIER = '2026-12-01T08:00:00.000Z';
const A = 'a4:cf:12:0b:3c:5d';
const B = '3c:52:82:00:00:02';
const PHONE = '02:5e:10:00:00:17';
const OTHER_PHONE = 'da:a1:19:00:00:18';

// A card the user has filled in: name, notes and passwords are what must never
// move to another device.
const card = (id, ip, mac, extra = {}) => ({
  id, type: 'nas', name: 'Card ' + id, ip, mac, on: true, parent: null, conn: 'auto', det: '',
  port: '', user: 'admin', pass: 'pw-' + id, admin: 'adm-' + id, notes: 'Typed by hand ' + id,
  firstSeen: EARLIER, lastSeen: EARLIER, ...extra,
});
const host = (ip, mac, extra = {}) => ({
  ip, mac, vendor: '', hostname: '', private_mac: false, link: '', is_self: false, online: true, ...extra,
});
function maker() {
  let i = 0;
  return (type, over) => ({ id: 'new' + ++i, type, name: '', ip: '', mac: '', on: false, user: '', pass: '', admin: '', notes: '', ...over });
}
// What a case compares of each card.
const view = (n) => [n.id, n.name, n.ip, n.mac, n.on, n.pass, n.notes, n.lastSeen];
const moved = (from) => `Address changed from ${from} on 14 Dec 2026`;
const taken = (from) => `Address ${from} went to another device on 14 Dec 2026`;
const sum = (over) => ({ ...emptySummary(), ...over });

test('identity: a host is matched to its card by hardware address first, then by address; the user\'s words stay on the card they were typed on', () => {
  const cases = [
    {
      what: 'moved: the card follows its device to the new address, with a line in its notes and nothing else changed',
      start: [card('n1', '192.168.1.20', A)],
      hosts: [host('192.168.1.33', A, { hostname: 'renamed.lan', link: 'wifi' })],
      want: [['n1', 'Card n1', '192.168.1.33', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT]],
      summary: sum({ moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }] }),
    },
    {
      what: 'moved: a hardware address typed by hand in another form is the same device; empty notes get the line alone',
      start: [card('n1', ' 192.168.1.20 ', 'A4-CF-12-0B-3C-5D', { notes: '', on: false })],
      hosts: [host('192.168.1.33', A)],
      want: [['n1', 'Card n1', '192.168.1.33', 'A4-CF-12-0B-3C-5D', true, 'pw-n1', moved('192.168.1.20'), AT]],
      summary: sum({ moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }], back: ['n1'] }),
    },
    {
      what: 'replaced: a stranger at the card\'s address gets a card of its own; the old one keeps its words, gives the address up and is offline',
      start: [card('n1', '192.168.1.20', A)],
      hosts: [host('192.168.1.20', B, { hostname: 'tv.lan' })],
      want: [
        ['n1', 'Card n1', '', A, false, 'pw-n1', 'Typed by hand n1\n' + taken('192.168.1.20'), EARLIER],
        ['new1', 'tv', '192.168.1.20', B, true, '', '', AT],
      ],
      summary: sum({ added: ['new1'], replaced: [{ id: 'n1', from: '192.168.1.20' }], gone: ['n1'] }),
    },
    {
      what: 'replaced while the old device is away: the same, and it is not counted as gone again',
      start: [card('n1', '192.168.1.20', A, { on: false })],
      hosts: [host('192.168.1.20', B)],
      want: [
        ['n1', 'Card n1', '', A, false, 'pw-n1', 'Typed by hand n1\n' + taken('192.168.1.20'), EARLIER],
        ['new1', 'Device .20', '192.168.1.20', B, true, '', '', AT],
      ],
      summary: sum({ added: ['new1'], replaced: [{ id: 'n1', from: '192.168.1.20' }] }),
    },
    {
      what: 'replaced, then found again by its hardware address: it takes the new address, its words untouched',
      start: [card('n1', '', A, { on: false, notes: 'Typed by hand n1\n' + taken('192.168.1.20') })],
      hosts: [host('192.168.1.40', A)],
      want: [['n1', 'Card n1', '192.168.1.40', A, true, 'pw-n1', 'Typed by hand n1\n' + taken('192.168.1.20'), AT]],
      summary: sum({ back: ['n1'] }),
    },
    {
      what: 'moved and replaced in one scan: the device at its new address, a stranger at its old one, in either order',
      start: [card('n1', '192.168.1.20', A)],
      hosts: [host('192.168.1.20', B), host('192.168.1.33', A)],
      want: [
        ['n1', 'Card n1', '192.168.1.33', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT],
        ['new1', 'Device .20', '192.168.1.20', B, true, '', '', AT],
      ],
      summary: sum({ added: ['new1'], moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }] }),
    },
    {
      what: 'a device that moved onto another card\'s address takes it; that card keeps its words and is offline',
      start: [card('n1', '192.168.1.20', A), card('n2', '192.168.1.33', B)],
      hosts: [host('192.168.1.33', A)],
      subnet: '192.168.1.0/24',
      want: [
        ['n1', 'Card n1', '192.168.1.33', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT],
        ['n2', 'Card n2', '', B, false, 'pw-n2', 'Typed by hand n2\n' + taken('192.168.1.33'), EARLIER],
      ],
      summary: sum({ moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }], replaced: [{ id: 'n2', from: '192.168.1.33' }], gone: ['n2'] }),
    },
    {
      what: 'two devices that swapped addresses each keep their card',
      start: [card('n1', '192.168.1.20', A), card('n2', '192.168.1.21', B)],
      hosts: [host('192.168.1.20', B), host('192.168.1.21', A)],
      want: [
        ['n1', 'Card n1', '192.168.1.21', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT],
        ['n2', 'Card n2', '192.168.1.20', B, true, 'pw-n2', 'Typed by hand n2\n' + moved('192.168.1.21'), AT],
      ],
      summary: sum({
        moved: [
          { id: 'n2', from: '192.168.1.21', to: '192.168.1.20' },
          { id: 'n1', from: '192.168.1.20', to: '192.168.1.21' },
        ],
      }),
    },
    {
      what: 'private address: a phone keeps one per network, and is followed by it like any other',
      start: [card('n1', '192.168.1.17', PHONE, { type: 'phone' })],
      hosts: [host('192.168.1.18', PHONE, { private_mac: true, link: 'wifi' }), host('192.168.1.17', OTHER_PHONE, { private_mac: true })],
      want: [
        ['n1', 'Card n1', '192.168.1.18', PHONE, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.17'), AT],
        ['new1', 'Device .17', '192.168.1.17', OTHER_PHONE, true, '', '', AT],
      ],
      summary: sum({ added: ['new1'], moved: [{ id: 'n1', from: '192.168.1.17', to: '192.168.1.18' }] }),
    },
    {
      what: 'pasted: a neighbour table follows the same rules',
      start: [card('n1', '192.168.1.20', A), card('n2', '192.168.1.21', '3c:52:82:00:00:21')],
      hosts: parseArp(
        'Interface: 192.168.1.5 --- 0x7\n  Internet Address      Physical Address      Type\n' +
          '  192.168.1.33          a4-cf-12-0b-3c-5d     dynamic\n  192.168.1.21          3c-52-82-00-00-99     dynamic\n',
      ),
      want: [
        ['n1', 'Card n1', '192.168.1.33', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT],
        ['n2', 'Card n2', '', '3c:52:82:00:00:21', false, 'pw-n2', 'Typed by hand n2\n' + taken('192.168.1.21'), EARLIER],
        ['new1', 'Device .21', '192.168.1.21', '3c:52:82:00:00:99', true, '', '', AT],
      ],
      summary: sum({
        added: ['new1'],
        moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }],
        replaced: [{ id: 'n2', from: '192.168.1.21' }],
        gone: ['n2'],
      }),
    },
    {
      what: 'a card without a hardware address is the device at its address, and learns its hardware address',
      start: [card('n1', '192.168.1.20', '', { on: false })],
      hosts: [host('192.168.1.20', A)],
      want: [['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT]],
      summary: sum({ back: ['n1'] }),
    },
    {
      what: 'a host without a hardware address at a card\'s address is taken for the card: nothing says otherwise',
      start: [card('n1', '192.168.1.20', A, { on: false })],
      hosts: [host('192.168.1.20', '')],
      want: [['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT]],
      summary: sum({ back: ['n1'] }),
    },
    {
      what: 'a card whose hardware address is unreadable text is matched by address and keeps its text',
      start: [card('n1', '192.168.1.20', 'see sticker')],
      hosts: [host('192.168.1.20', A)],
      want: [['n1', 'Card n1', '192.168.1.20', 'see sticker', true, 'pw-n1', 'Typed by hand n1', AT]],
      summary: sum(),
    },
    {
      what: 'one device under two addresses keeps one card; the second address adds nothing',
      start: [card('n1', '192.168.1.20', A)],
      hosts: [host('192.168.1.20', A), host('192.168.1.21', A)],
      want: [['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT]],
      summary: sum(),
    },
    {
      what: 'one hardware address behind two cards (a repeater, a device with two addresses): each host settles the card at its own address, in either order',
      start: [card('n1', '192.168.1.50', A), card('n2', '192.168.1.51', A)],
      hosts: [host('192.168.1.51', A), host('192.168.1.50', 'A4-CF-12-0B-3C-5D')],
      subnet: '192.168.1.0/24',
      want: [
        ['n1', 'Card n1', '192.168.1.50', A, true, 'pw-n1', 'Typed by hand n1', AT],
        ['n2', 'Card n2', '192.168.1.51', A, true, 'pw-n2', 'Typed by hand n2', AT],
      ],
      summary: sum(),
    },
    {
      what: 'one device under two addresses, the second listed first: its card stays at its own address',
      start: [card('n1', '192.168.1.20', A)],
      hosts: [host('192.168.1.21', A), host('192.168.1.20', A)],
      subnet: '192.168.1.0/24',
      want: [['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT]],
      summary: sum(),
    },
    {
      what: 'one hardware address behind two cards, one of them away: only that one is gone',
      start: [card('n1', '192.168.1.50', A), card('n2', '192.168.1.51', A)],
      hosts: [host('192.168.1.50', A)],
      subnet: '192.168.1.0/24',
      want: [
        ['n1', 'Card n1', '192.168.1.50', A, true, 'pw-n1', 'Typed by hand n1', AT],
        ['n2', 'Card n2', '192.168.1.51', A, false, 'pw-n2', 'Typed by hand n2', EARLIER],
      ],
      summary: sum({ gone: ['n2'] }),
    },
    {
      what: 'two hardware addresses claiming one address in one scan: the first holds it, the second is passed over',
      start: [],
      hosts: [host('192.168.1.20', A), host('192.168.1.20', B)],
      want: [['new1', 'Device .20', '192.168.1.20', A, true, '', '', AT]],
      summary: sum({ added: ['new1'] }),
    },
  ];
  for (const c of cases) {
    for (const hosts of c.hosts.length === 2 && c.what.includes('either order') ? [c.hosts, [...c.hosts].reverse()] : [c.hosts]) {
      const before = JSON.stringify(c.start);
      const r = mergeScan(c.start, hosts, { now: NOW, subnet: c.subnet ?? '', make: maker() });
      assert.deepEqual(r.nodes.map(view), c.want, c.what);
      assert.deepEqual(r.summary, c.summary, c.what);
      assert.equal(JSON.stringify(c.start), before, `${c.what}: the records given are left as they were`);
    }
  }
});

test('presence: only a host that answered is added, moves a card, takes an address or counts as seen', () => {
  const cases = [
    {
      what: 'a host that did not answer is not added',
      start: [],
      hosts: [host('192.168.1.42', '', { online: false }), host('192.168.1.43', A, { vendor: 'Raspberry Pi', online: false })],
      want: [],
      summary: sum(),
    },
    {
      what: 'a known device that did not answer turns offline and keeps its last seen time',
      start: [card('n1', '192.168.1.20', A), card('n2', '192.168.1.21', '')],
      hosts: [host('192.168.1.20', A, { online: false, link: 'wifi' }), host('192.168.1.21', B, { online: false })],
      want: [
        ['n1', 'Card n1', '192.168.1.20', A, false, 'pw-n1', 'Typed by hand n1', EARLIER],
        ['n2', 'Card n2', '192.168.1.21', '', false, 'pw-n2', 'Typed by hand n2', EARLIER],
      ],
      summary: sum({ gone: ['n1', 'n2'] }),
    },
    {
      what: 'an unanswered row with the card\'s hardware address elsewhere does not move it; a stranger\'s unanswered row takes nothing',
      start: [card('n1', '192.168.1.20', A), card('n2', '192.168.1.21', B)],
      hosts: [host('192.168.1.30', A, { online: false }), host('192.168.1.21', '3c:52:82:00:00:99', { online: false })],
      want: [
        ['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', EARLIER],
        ['n2', 'Card n2', '192.168.1.21', B, true, 'pw-n2', 'Typed by hand n2', EARLIER],
      ],
      summary: sum(),
    },
    {
      what: 'an answer wins over an unanswered row for the same device, whichever comes first',
      start: [card('n1', '192.168.1.20', A, { on: false })],
      hosts: [host('192.168.1.20', A, { online: false }), host('192.168.1.33', A)],
      want: [['n1', 'Card n1', '192.168.1.33', A, true, 'pw-n1', 'Typed by hand n1\n' + moved('192.168.1.20'), AT]],
      summary: sum({ moved: [{ id: 'n1', from: '192.168.1.20', to: '192.168.1.33' }], back: ['n1'] }),
    },
    {
      what: 'with the subnet a scan covered, a tested card in it that nothing answered for is gone; others stay',
      start: [
        card('n1', '192.168.1.20', A),
        card('n2', '192.168.1.50', ''),
        card('n3', '10.0.0.5', ''),
        card('n4', '192.168.1.60', '', { type: 'port' }),
        card('n5', '', ''),
      ],
      hosts: [host('192.168.1.20', A)],
      subnet: '192.168.1.0/24',
      want: [
        ['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT],
        ['n2', 'Card n2', '192.168.1.50', '', false, 'pw-n2', 'Typed by hand n2', EARLIER],
        ['n3', 'Card n3', '10.0.0.5', '', true, 'pw-n3', 'Typed by hand n3', EARLIER],
        ['n4', 'Card n4', '192.168.1.60', '', true, 'pw-n4', 'Typed by hand n4', EARLIER],
        ['n5', 'Card n5', '', '', true, 'pw-n5', 'Typed by hand n5', EARLIER],
      ],
      summary: sum({ gone: ['n2'] }),
    },
    {
      what: 'a hardware address a host sends in another form is written as compared; one that is no device\'s is not written',
      start: [card('n1', '192.168.1.20', '')],
      hosts: [host('192.168.1.20', 'A4-CF-12-0B-3C-5D'), host('192.168.1.21', '00:00:00:00:00:00'), host('192.168.1.22', '<b>x</b>')],
      want: [
        ['n1', 'Card n1', '192.168.1.20', A, true, 'pw-n1', 'Typed by hand n1', AT],
        ['new1', 'Device .21', '192.168.1.21', '', true, '', '', AT],
        ['new2', 'Device .22', '192.168.1.22', '', true, '', '', AT],
      ],
      summary: sum({ added: ['new1', 'new2'] }),
    },
    {
      what: 'the first router takes the gateway\'s address only when this scan did not find it at its own',
      start: [card('n1', '192.168.1.1', '', { type: 'router', name: 'Router' })],
      hosts: [host('192.168.1.1', ''), host('192.168.1.254', B)],
      gateway: '192.168.1.254',
      want: [
        ['n1', 'Router', '192.168.1.1', '', true, 'pw-n1', 'Typed by hand n1', AT],
        ['new1', 'Device .254', '192.168.1.254', B, true, '', '', AT],
      ],
      summary: sum({ added: ['new1'] }),
    },
  ];
  for (const c of cases) {
    const r = mergeScan(c.start, c.hosts, { now: NOW, subnet: c.subnet ?? '', gateway: c.gateway ?? '', make: maker() });
    assert.deepEqual(r.nodes.map(view), c.want, c.what);
    assert.deepEqual(r.summary, c.summary, c.what);
  }
});

test('private addresses: a likely new private address is added marked as maybe the offline card, never merged; a remembered address finds its card', () => {
  // Phones: private (locally administered) hardware addresses.
  const OLD = 'da:a1:19:00:11:22';
  const NEW = '5e:7f:00:aa:bb:cc';
  const NEWER = '6a:01:02:03:04:05';
  const phone = (id, ip, mac, extra = {}) =>
    card(id, ip, mac, { type: 'phone', name: 'Anna phone', reported: 'annas-phone.lan', on: false, ...extra });
  const YESTERDAY = '2026-12-13T09:00:00.000Z';
  const pview = (n) => [n.id, n.name, n.ip, n.mac, n.on, n.notes, n.maybe ?? null];
  const maybe = 'May be Anna phone with a new private address';
  const cases = [
    {
      what: 'a new private address with the same name while the old card is offline: a new card that may be it',
      start: [phone('p1', '', OLD)],
      hosts: [host('192.168.1.57', NEW, { hostname: 'annas-phone.local', private_mac: true })],
      subnet: '192.168.1.0/24',
      want: [
        ['p1', 'Anna phone', '', OLD, false, 'Typed by hand p1', null],
        ['new1', 'annas-phone', '192.168.1.57', NEW, true, maybe, 'p1'],
      ],
      summary: sum({ added: ['new1'], guessed: [{ id: 'new1', of: 'p1' }] }),
    },
    {
      what: 'the phone took a new private address since the last round: its card goes offline in this one, and the newcomer may be it',
      start: [phone('p1', '192.168.1.57', OLD, { on: true })],
      hosts: [host('192.168.1.57', NEW, { hostname: 'Annas-Phone.lan', private_mac: true })],
      subnet: '192.168.1.0/24',
      want: [
        ['p1', 'Anna phone', '', OLD, false, 'Typed by hand p1\n' + taken('192.168.1.57'), null],
        ['new1', 'Annas-Phone', '192.168.1.57', NEW, true, maybe, 'p1'],
      ],
      summary: sum({ added: ['new1'], replaced: [{ id: 'p1', from: '192.168.1.57' }], gone: ['p1'], guessed: [{ id: 'new1', of: 'p1' }] }),
    },
    {
      what: 'the same name while the old card is online (a second phone): a newcomer, nothing more',
      start: [phone('p1', '192.168.1.40', OLD, { on: true })],
      hosts: [host('192.168.1.40', OLD, { hostname: 'annas-phone.lan' }), host('192.168.1.57', NEW, { hostname: 'annas-phone.lan', private_mac: true })],
      subnet: '192.168.1.0/24',
      want: [
        ['p1', 'Anna phone', '192.168.1.40', OLD, true, 'Typed by hand p1', null],
        ['new1', 'annas-phone', '192.168.1.57', NEW, true, '', null],
      ],
      summary: sum({ added: ['new1'] }),
    },
    {
      what: 'a newcomer with the same name but its maker\'s hardware address: a newcomer',
      start: [phone('p1', '', OLD)],
      hosts: [host('192.168.1.57', A, { hostname: 'annas-phone.lan' })],
      want: [
        ['p1', 'Anna phone', '', OLD, false, 'Typed by hand p1', null],
        ['new1', 'annas-phone', '192.168.1.57', A, true, '', null],
      ],
      summary: sum({ added: ['new1'] }),
    },
    {
      what: 'an offline card with the same name but its maker\'s hardware address is no guess',
      start: [phone('p1', '', A)],
      hosts: [host('192.168.1.57', NEW, { hostname: 'annas-phone.lan', private_mac: true })],
      want: [
        ['p1', 'Anna phone', '', A, false, 'Typed by hand p1', null],
        ['new1', 'annas-phone', '192.168.1.57', NEW, true, '', null],
      ],
      summary: sum({ added: ['new1'] }),
    },
    {
      what: 'a newcomer that reports no name, or another name, is no guess',
      start: [phone('p1', '', OLD)],
      hosts: [host('192.168.1.57', NEW, { private_mac: true }), host('192.168.1.58', NEWER, { hostname: 'bens-phone.lan', private_mac: true })],
      want: [
        ['p1', 'Anna phone', '', OLD, false, 'Typed by hand p1', null],
        ['new1', 'Device .57', '192.168.1.57', NEW, true, '', null],
        ['new2', 'bens-phone', '192.168.1.58', NEWER, true, '', null],
      ],
      summary: sum({ added: ['new1', 'new2'] }),
    },
    {
      what: 'two offline cards with the same name: only the one seen last is the guess, and two newcomers never share it',
      start: [phone('p1', '', OLD, { lastSeen: EARLIER }), phone('p2', '', '7a:00:00:00:00:02', { name: 'Old phone', lastSeen: YESTERDAY })],
      hosts: [
        host('192.168.1.57', NEW, { hostname: 'annas-phone.lan', private_mac: true }),
        host('192.168.1.58', NEWER, { hostname: 'annas-phone.lan', private_mac: true }),
      ],
      want: [
        ['p1', 'Anna phone', '', OLD, false, 'Typed by hand p1', null],
        ['p2', 'Old phone', '', '7a:00:00:00:00:02', false, 'Typed by hand p2', null],
        ['new1', 'annas-phone', '192.168.1.57', NEW, true, 'May be Old phone with a new private address', 'p2'],
        ['new2', 'annas-phone', '192.168.1.58', NEWER, true, '', null],
      ],
      summary: sum({ added: ['new1', 'new2'], guessed: [{ id: 'new1', of: 'p2' }] }),
    },
    {
      what: 'a remembered hardware address seen again: the card it belongs to, which takes that address again',
      start: [phone('p1', '192.168.1.40', NEW, { macs: [OLD, NEW] })],
      hosts: [host('192.168.1.41', 'DA-A1-19-00-11-22', { hostname: 'annas-phone.lan', private_mac: true })],
      want: [['p1', 'Anna phone', '192.168.1.41', OLD, true, 'Typed by hand p1\n' + moved('192.168.1.40'), null]],
      summary: sum({ moved: [{ id: 'p1', from: '192.168.1.40', to: '192.168.1.41' }], back: ['p1'] }),
    },
    {
      what: 'a remembered hardware address at the card\'s own address is the card, not a stranger taking it',
      start: [phone('p1', '192.168.1.40', NEW, { macs: [NEW, OLD], on: true })],
      hosts: [host('192.168.1.40', OLD, { hostname: 'annas-phone.lan', private_mac: true })],
      subnet: '192.168.1.0/24',
      want: [['p1', 'Anna phone', '192.168.1.40', OLD, true, 'Typed by hand p1', null]],
      summary: sum(),
    },
  ];
  for (const c of cases) {
    const before = JSON.stringify(c.start);
    const r = mergeScan(c.start, c.hosts, { now: NOW, subnet: c.subnet ?? '', make: maker() });
    assert.deepEqual(r.nodes.map(pview), c.want, c.what);
    assert.deepEqual(r.summary, c.summary, c.what);
    assert.equal(JSON.stringify(c.start), before, `${c.what}: the records given are left as they were`);
  }
  // The name a device reported is kept on its card, for the next round's guess.
  const r = mergeScan([], [host('192.168.1.57', NEW, { hostname: ' annas-phone.lan ' })], { now: NOW, make: maker() });
  assert.equal(r.nodes[0].reported, 'annas-phone.lan');
});

test('the summary as one line, and whether anything changed', () => {
  const ids = (n) => Array.from({ length: n }, (_, i) => 'n' + i);
  const cases = [
    [sum(), '', false],
    [sum({ added: ids(1) }), '1 new device', true],
    [sum({ added: ids(2), back: ids(1), gone: ids(3) }), '2 new devices, 1 back online, 3 gone', true],
    [sum({ back: ids(2) }), '2 back online', true],
    [sum({ gone: ids(1) }), '1 gone', true],
    [sum({ moved: [{ id: 'n1', from: 'a', to: 'b' }] }), '1 changed address', true],
    [sum({ adopted: ['n1'] }), '1 changed address', true],
    [sum({ replaced: [{ id: 'n1', from: 'a' }] }), '1 gave up its address', true],
    [
      sum({ added: ids(1), gone: ids(1), moved: [{ id: 'n1', from: 'a', to: 'b' }], adopted: ['n2'], replaced: [{ id: 'n3', from: 'b' }, { id: 'n4', from: 'c' }] }),
      '1 new device, 1 gone, 2 changed address, 2 gave up their addresses',
      true,
    ],
  ];
  for (const [s, text, changed] of cases) {
    assert.equal(summaryText(s), text);
    assert.equal(changedAnything(s), changed, JSON.stringify(s));
  }
});

test('dayText: day, short English month, year, in local time', () => {
  const cases = [
    [new Date(2026, 11, 14, 10, 30), '14 Dec 2026'],
    [new Date(2027, 0, 5, 0, 0), '5 Jan 2027'],
    [new Date(2027, 0, 5, 23, 59, 59), '5 Jan 2027'],
    [new Date(2024, 1, 29, 12), '29 Feb 2024'],
    [new Date(2026, 5, 30), '30 Jun 2026'],
    [new Date(2026, 8, 1).getTime(), '1 Sep 2026'],
    [new Date(NaN), ''],
    ['not a date', ''],
  ];
  for (const [d, want] of cases) assert.equal(dayText(d), want, String(d));
});

test('macKey: the forms a hardware address is written in, and what is no identity', () => {
  const cases = [
    ['a4:cf:12:0b:3c:5d', 'a4:cf:12:0b:3c:5d'],
    [' A4-CF-12-0B-3C-5D ', 'a4:cf:12:0b:3c:5d'],
    ['a-b-c-d-e-f', '0a:0b:0c:0d:0e:0f'],
    ['A4CF120B3C5D', 'a4:cf:12:0b:3c:5d'],
    ['a4cf.120b.3c5d', 'a4:cf:12:0b:3c:5d'],
    ['02:5e:10:00:00:17', '02:5e:10:00:00:17'],
    ['', ''],
    [null, ''],
    [42, ''],
    ['00:00:00:00:00:00', ''],
    ['ff:ff:ff:ff:ff:ff', ''],
    ['01:00:5e:00:00:16', ''],
    ['a4:cf:12:0b:3c', ''],
    ['a4:cf:12:0b:3c:5d:11', ''],
    ['g4:cf:12:0b:3c:5d', ''],
    ['see sticker', ''],
  ];
  for (const [v, want] of cases) assert.equal(macKey(v), want, String(v));
  // The written form alone keeps what is no identity, as a pasted table lists it.
  const written = [
    ['FF-FF-FF-FF-FF-FF', 'ff:ff:ff:ff:ff:ff'],
    ['00-00-00-00-00-00', '00:00:00:00:00:00'],
    ['01005E000016', '01:00:5e:00:00:16'],
    ['a-b-c-d-e-f', '0a:0b:0c:0d:0e:0f'],
    ['see sticker', ''],
    [7, ''],
  ];
  for (const [v, want] of written) assert.equal(macText(v), want, String(v));
});

test('inSubnet: what a scan covered, and nothing on a guess', () => {
  const cases = [
    ['192.168.1.20', '192.168.1.0/24', true],
    [' 192.168.1.255 ', '192.168.1.0/24', true],
    ['192.168.2.20', '192.168.1.0/24', false],
    ['10.1.2.3', '10.0.0.0/8', true],
    ['192.168.1.255', '192.168.0.0/22', true],
    ['192.168.3.0', '192.168.0.0/22', true],
    ['192.168.4.0', '192.168.0.0/22', false],
    ['10.0.3.255', '10.0.4.0/22', false],
    ['10.1.2.3', '10.1.2.3/32', true],
    ['10.1.2.4', '10.1.2.3/32', false],
    ['192.168.1.20', '', false],
    ['192.168.1.20', '192.168.1.0', false],
    ['192.168.1.20', '192.168.1.0/33', false],
    ['192.168.1.20', '192.168.1.0/0', false],
    ['192.168.1.300', '192.168.1.0/24', false],
    ['printer.lan', '192.168.1.0/24', false],
    [undefined, '192.168.1.0/24', false],
  ];
  for (const [ip, subnet, want] of cases) assert.equal(inSubnet(ip, subnet), want, `${ip} in ${subnet}`);
});
