import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage, fakeToast } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { cycleConn, pillPos, linkItems, dotStrip, DOTS } from '../../src/js/map/links.js';
import { effConn, connWhy, nextConn } from '../../src/js/map/conn.js';
import { labelWidth } from '../../src/js/map/geometry.js';

const rec = (id, type, extra = {}) => ({ id, type, name: id, on: false, parent: null, conn: 'auto', det: '', port: '', x: 0, y: 0, ...extra });

let toasts;
beforeEach(() => {
  fakeStorage();
  toasts = fakeToast();
  D.resetDoc();
});

test('effConn and connWhy: choice, then what it hangs from, then the scan, then the kind', () => {
  const hubs = [rec('r', 'router'), rec('ap', 'ap'), rec('m', 'mesh'), rec('s', 'switch')];
  const cases = [
    // device, effective kind, why
    [rec('a', 'phone', { conn: 'wired', parent: 'ap' }), 'wired', 'set by you'],
    [rec('a', 'pc', { conn: 'wifi' }), 'wifi', 'set by you'],
    [rec('a', 'pc', { parent: 'ap', det: 'wired' }), 'wifi', 'from what it is connected through'],
    [rec('a', 'pc', { parent: 'm' }), 'wifi', 'from what it is connected through'],
    [rec('a', 'phone', { parent: 's' }), 'wired', 'from what it is connected through'],
    [rec('a', 'phone', { det: 'wired' }), 'wired', 'guessed from the scan'],
    [rec('a', 'pc', { det: 'wifi' }), 'wifi', 'guessed from the scan'],
    [rec('a', 'nas'), 'wired', 'guess from the kind of device'],
    [rec('a', 'port'), 'wired', 'guess from the kind of device'],
    [rec('a', 'phone'), 'wifi', 'guess from the kind of device'],
    [rec('a', 'toaster'), 'wifi', 'guess from the kind of device'],
    [rec('a', 'phone', { parent: 'gone' }), 'wifi', 'guess from the kind of device'],
  ];
  for (const [n, kind, why] of cases) {
    const ix = D.linkIndex([...hubs, n]);
    assert.equal(effConn(n, ix), kind, JSON.stringify(n));
    assert.equal(connWhy(n, ix), why, JSON.stringify(n));
  }
  const noConn = rec('a', 'phone');
  delete noConn.conn;
  assert.equal(connWhy(noConn, D.linkIndex([noConn])), 'guess from the kind of device');
});

test('cycleConn goes auto → wired → wifi → auto with one snapshot and a toast each', () => {
  D.S.nodes.push(rec('r', 'router'), rec('p', 'phone', { name: 'Kitchen <tab>' }));
  cycleConn('p');
  cycleConn('p');
  cycleConn('p');
  cycleConn('missing');
  assert.deepEqual(toasts, [
    'Kitchen <tab>: Wired (set by you)',
    'Kitchen <tab>: Wireless (set by you)',
    'Kitchen <tab>: Auto (wireless)',
  ]);
  assert.equal(D.undoSteps().length, 3);
  assert.equal(D.byId('p').conn, 'auto');
  assert.deepEqual([undefined, 'junk'].map(nextConn), ['wired', 'auto']);
});

test('the pill sits 18 px past the card edge, or at 45% on a short link', () => {
  const cases = [
    // a, b, card w × h, expected centre
    [[100, 100], [500, 100], [136, 120], [186, 100]], // 68 + 18 along x
    [[100, 100], [100, 600], [136, 120], [100, 178]], // 60 + 18 along y
    [[100, 100], [200, 100], [136, 120], [145, 100]], // short: 45%
    [[100, 100], [100, 100], [136, 120], [100, 100]], // coincident ends
  ];
  for (const [a, b, [w, h], want] of cases) {
    const p = pillPos({ x: a[0], y: a[1] }, { x: b[0], y: b[1] }, w, h);
    assert.deepEqual([+p.x.toFixed(6), +p.y.toFixed(6)], want, JSON.stringify([a, b]));
  }
  // Diagonal: leaves through the nearer edge (the top, here), then 18 px along the line.
  const p = pillPos({ x: 0, y: 0 }, { x: 300, y: -400 }, 136, 120);
  const t = 60 / 400 + 18 / 500;
  assert.ok(Math.abs(p.x - 300 * t) < 1e-9 && Math.abs(p.y + 400 * t) < 1e-9);
});

test('a port label is 6.6 px per character plus 12', () => {
  assert.equal(labelWidth('LAN3 '), 45);
  assert.equal(labelWidth(''), 12);
  assert.ok(Math.abs(labelWidth('Port 5') - 51.6) < 1e-9);
  assert.equal(labelWidth('ÄÖ🙂'), 3 * 6.6 + 12, 'characters, not code units');
});

const box = (n) => ({ x: +n.x + 68, y: +n.y + 60, w: 136, h: 120 });
// The two layers' markup as drawLinks writes them from the link items.
const linksMarkup = (nodes, geom) => linkItems(nodes, geom).map((i) => i.svg).join('');
const dotsMarkup = (nodes, geom) => linkItems(nodes, geom).map((i) => i.dots).join('');

test('linksMarkup draws each linked device as line, hit line, label, pill', () => {
  const nodes = [
    rec('r', 'router', { on: true, x: 1000 }),
    rec('s', 'switch', { on: true, x: 400, y: 300 }),
    rec('ap', 'ap', { x: 800, y: 300, conn: 'wired' }),
    rec('pc', 'pc', { parent: 's', port: 'LAN1', x: 400, y: 600 }),
    rec('ph', 'phone', { parent: 'ap', on: true, x: 800, y: 600 }),
  ];
  const svg = linksMarkup(nodes, box);
  const top = svg.replace(/<svg class="pic".*?<\/svg>/g, '');
  const parts = top.match(/<(line|path|g) class="[^"]*"/g).map((s) => s.replace(/^<\w+ class="|"$/g, ''));
  assert.deepEqual(parts, [
    'lk g', 'cpill g', // switch: implicit, wired, automatic
    'lk r', 'cpill r set', // access point: set to wired
    'lk r', 'hit', 'lbl r', 'cpill r', // pc through the switch, offline, with a port
    'wb g', 'hit', 'cpill g', // phone through the access point: wireless
  ]);
  // Its travelling dots are a strip in the layer beneath, from the phone's
  // centre (868, 660) up to the access point's (868, 360).
  assert.equal(
    dotsMarkup(nodes, box),
    '<div class="wl g on" data-id="ph" style="left:863px;top:648px;width:305.1px;rotate:-90.000deg"></div>',
  );
  assert.match(svg, /<text x="468" y="514">LAN1<\/text>/);
  assert.match(svg, /<rect x="448.8" y="500" width="38.4" height="20" rx="5"\/>/);
  assert.match(svg, /<title>ph: Wireless \(from what it is connected through\)\. Click to change\.<\/title>/);
});

// Where a point of a strip's own coordinates lands on the canvas: turned
// about the strip's turning point, which is the device's centre.
function onCanvas(s, lx, ly) {
  const ox = DOTS.pitch / 2 - 0.05;
  const t = (s.deg * Math.PI) / 180;
  const dx = lx - ox;
  const dy = ly - DOTS.half;
  return { x: s.x + ox + dx * Math.cos(t) - dy * Math.sin(t), y: s.y + DOTS.half + dx * Math.sin(t) + dy * Math.cos(t) };
}

test('a dot strip puts its dots where the dash pattern puts them, from the device to its uplink', () => {
  const lines = [
    [{ x: 100, y: 50 }, { x: 400, y: 50 }],
    [{ x: 400, y: 300 }, { x: 100, y: 20 }],
    [{ x: 0, y: 0 }, { x: 0, y: 1000 }],
  ];
  for (const [a, b] of lines) {
    const s = dotStrip(a, b);
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    const u = { x: (b.x - a.x) / len, y: (b.y - a.y) / len };
    // Tile k has its dot centre half a pitch in; the dash pattern's k-th dot
    // (a 0.1 px dash with round ends) is centred 0.05 + k × 10.1 along the line.
    for (const k of [0, 1, Math.floor(len / DOTS.pitch)]) {
      const p = onCanvas(s, DOTS.pitch / 2 + k * DOTS.pitch, DOTS.half);
      const d = 0.05 + k * DOTS.pitch;
      assert.ok(Math.hypot(p.x - (a.x + u.x * d), p.y - (a.y + u.y * d)) < 1e-9, `dot ${k} of ${JSON.stringify([a, b])}`);
    }
    // It ends where the line's last dash can end.
    const end = onCanvas(s, s.w, DOTS.half);
    assert.ok(Math.hypot(end.x - (b.x + u.x * 0.05), end.y - (b.y + u.y * 0.05)) < 1e-9);
  }
});

test('linksMarkup: no router and no parent means no line; devices without a card are skipped', () => {
  assert.equal(linksMarkup([rec('a', 'pc'), rec('b', 'phone')], box), '');
  const nodes = [rec('r', 'router'), rec('a', 'pc'), rec('b', 'pc')];
  const svg = linksMarkup(nodes, (n) => (n.id === 'b' ? null : box(n)));
  assert.equal(svg.match(/class="lk/g).length, 1);
});

test('linksMarkup writes every text from the document as text', () => {
  const evil = '<img src=x onerror=alert(1)>"\'&';
  const nodes = [rec('r', 'router'), rec('x"><script>', 'pc', { name: evil, port: evil, parent: 'r' })];
  const svg = linksMarkup(nodes, box);
  assert.ok(!svg.includes('<img') && !svg.includes('<script'), svg);
  assert.ok(svg.includes('&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;'));
  assert.ok(svg.includes('<line class="hit" data-id="x&quot;&gt;&lt;script&gt;"'), 'identifiers are escaped too');
});
