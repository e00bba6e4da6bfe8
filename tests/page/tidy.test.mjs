// The arrangement on its own: the maps people have, checked for cards on
// cards, lines through cards, devices above their uplink, the order of
// siblings and the zoom Fit will need.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tidy, linksThroughCards, placeAdded, TIDY, VIEW } from '../../src/js/map/tidy.js';
import { guessSize, segmentHitsBox, cardsBox, fitScale } from '../../src/js/map/geometry.js';
import { sweep, ROUND, boxShape } from '../../src/js/map/fan.js';
import { linkIndex, uplink } from '../../src/js/map/doc.js';
import { clashCounter } from '../../src/js/map/clash.js';
import { bigMap } from '../../bench/big-map.mjs';

const rec = (id, type, x, y, extra = {}) => ({ id, type, name: id, ip: '', x, y, on: true, parent: null, conn: 'auto', ...extra });

// One router and thirteen devices straight under it, where Auto trace used
// to leave them: on one row with the router.
const home = () => [rec('r', 'router', 1100, 80), ...Array.from({ length: 13 }, (_, i) => rec('d' + i, i % 2 ? 'phone' : 'pc', 60 + 150 * i, 60))];
// Router → switch → PCs (and a Free Port), router → access point → phones, and a TV.
const tree = () => [
  rec('r', 'router', 600, 60),
  rec('s', 'switch', 300, 200),
  rec('a', 'ap', 900, 200),
  ...[3, 1, 0, 2].map((i) => rec('p' + i, 'pc', 100 + i * 150, 400, { parent: 's' })),
  ...[0, 1, 2, 3, 4].map((i) => rec('f' + i, 'phone', 700 + i * 150, 400, { parent: 'a' })),
  rec('t', 'tv', 1500, 60),
  rec('q', 'port', 0, 0, { parent: 's' }),
];
// No router: a switch with its PCs and two devices hanging from nothing, and
// two devices whose parents name each other.
const loose = () => [
  rec('s', 'switch', 500, 500),
  rec('p1', 'pc', 0, 0, { parent: 's' }),
  rec('p2', 'pc', 100, 0, { parent: 's' }),
  rec('x', 'tv', 900, 0),
  rec('y', 'nas', 300, 0),
];
const looped = () => [rec('r', 'router', 0, 0), rec('k', 'pc', 0, 0), rec('a', 'pc', 0, 0, { parent: 'b' }), rec('b', 'pc', 0, 0, { parent: 'a' })];

const box = (n, p) => ({ x0: p.x, y0: p.y, x1: p.x + guessSize(n).w, y1: p.y + guessSize(n).h });

function overlaps(nodes, pos) {
  const out = [];
  nodes.forEach((a, i) =>
    nodes.slice(i + 1).forEach((b) => {
      const p = box(a, pos.get(a));
      const q = box(b, pos.get(b));
      if (p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1) out.push([a.id, b.id]);
    }),
  );
  return out;
}

// Devices whose card does not start below their uplink's card (Free Ports
// stand beside theirs).
function notBelow(nodes, pos) {
  const ix = linkIndex(nodes);
  return nodes.filter((n) => {
    const u = uplink(n, ix);
    return u && n.type !== 'port' && pos.get(n).y < box(u, pos.get(u)).y1;
  }).map((n) => n.id);
}

const MAPS = [
  { name: 'a home of fourteen', nodes: home, through: 0, fit: 0.5 },
  { name: 'switch and access point trees', nodes: tree, through: 0, fit: 0.5 },
  { name: 'no router', nodes: loose, through: 0, fit: 0.5 },
  // In a loop one device must stand above the other it hangs from.
  { name: 'a loop of parents', nodes: looped, through: 0, fit: 0.5, above: ['a'] },
  // A full /24 fits at about 13%: its router's 96 lines fan out round it.
  { name: 'a full /24', nodes: () => bigMap().nodes, through: 0, fit: 0.125 },
];

test('every map: no card on a card, every device below its uplink, in view at the zoom it needs', () => {
  for (const m of MAPS) {
    const nodes = m.nodes();
    const pos = tidy(nodes);
    assert.equal(pos.size, nodes.length, m.name);
    assert.deepEqual(overlaps(nodes, pos), [], m.name);
    assert.deepEqual(notBelow(nodes, pos), m.above ?? [], m.name);
    if (m.through !== null) assert.deepEqual(linksThroughCards(nodes, pos, guessSize).map(([a, b]) => a.id + '>' + b.id), [], m.name);
    const fit = fitScale(cardsBox(pos), VIEW);
    assert.ok(fit >= m.fit, `${m.name}: fits at ${fit}`);
    const xs = [...pos.values()].map((p) => p.x);
    const ys = [...pos.values()].map((p) => p.y);
    assert.deepEqual([Math.min(...xs), Math.min(...ys)], [TIDY.margin, TIDY.margin], `${m.name}: starts at the margin`);
  }
});

test('siblings keep their left-to-right order and a Free Port stays beside its switch', () => {
  const nodes = tree();
  const pos = tidy(nodes);
  const at = (id) => pos.get(nodes.find((n) => n.id === id));
  const order = (ids) => ids.slice().sort((a, b) => at(a).x - at(b).x);
  assert.deepEqual(order(['p3', 'p1', 'p0', 'p2']), ['p0', 'p1', 'p2', 'p3']);
  assert.deepEqual(order(['f4', 'f2', 'f0', 'f3', 'f1']), ['f0', 'f1', 'f2', 'f3', 'f4']);
  assert.deepEqual(order(['s', 'a', 't']), ['s', 'a', 't']);
  // Level with the switch card, one gap to its side.
  const s = box({ type: 'switch' }, at('s'));
  const q = box({ type: 'port' }, at('q'));
  assert.ok(q.y1 > s.y0 && q.y0 < s.y1, 'beside, not above or below');
  assert.ok(q.x1 + TIDY.gapX === s.x0 || s.x1 + TIDY.gapX === q.x0, 'next to it');
});

test('devices hanging from no router, and a loop of parents, get a row of their own below the router tree', () => {
  const nodes = looped();
  const pos = tidy(nodes);
  const [r, k, a, b] = nodes.map((n) => box(n, pos.get(n)));
  assert.ok(k.y0 > r.y1);
  assert.ok(Math.min(a.y0, b.y0) >= k.y1 + TIDY.gapY, 'below the router tree');
  // Within a map without a router, the switch keeps its PCs under it.
  const free = loose();
  const fp = tidy(free);
  const [s, p1, p2] = free.map((n) => box(n, fp.get(n)));
  assert.ok(p1.y0 > s.y1 && p2.y0 > s.y1);
});

test('placing a scan\'s devices beneath a router near the left edge keeps them on the canvas and clear of the map', () => {
  const nodes = [rec('r', 'router', 0, 0), rec('old', 'nas', 0, 300)];
  const added = new Set(Array.from({ length: 9 }, (_, i) => rec('n' + i, 'phone', 0, 0)));
  nodes.push(...added);
  const pos = placeAdded(nodes, added);
  assert.equal(pos.size, 9);
  const all = new Map([[nodes[0], { x: 0, y: 0 }], [nodes[1], { x: 0, y: 300 }], ...pos]);
  assert.ok([...pos.values()].every((p) => p.x >= 0 && p.y >= box(nodes[0], all.get(nodes[0])).y1));
  assert.deepEqual(overlaps(nodes, all), []);
  assert.deepEqual(linksThroughCards(nodes, all, guessSize), []);
});

test('a second Tidy moves nothing, and every family keeps its order round its uplink', () => {
  for (const m of MAPS) {
    const nodes = m.nodes();
    const ix = linkIndex(nodes);
    // Left to right as seen from the uplink: by the slope of the line to a
    // device below it.
    const order = (where) => {
      const out = new Map();
      for (const n of nodes) {
        const u = uplink(n, ix);
        if (!u || n.type === 'port') continue;
        const c = (d) => ({ x: where(d).x + guessSize(d).w / 2, y: where(d).y + guessSize(d).h / 2 });
        const key = (c(n).x - c(u).x) / Math.max(c(n).y - c(u).y, 1);
        if (!out.has(u)) out.set(u, []);
        out.get(u).push([key, n.id]);
      }
      return [...out.values()].map((f) => f.sort((a, b) => a[0] - b[0]).map(([, id]) => id));
    };
    const first = tidy(nodes);
    for (const [n, p] of first) Object.assign(n, p);
    const before = order((n) => n);
    const second = tidy(nodes);
    const moved = nodes.filter((n) => Math.abs(second.get(n).x - n.x) > 0.01 || Math.abs(second.get(n).y - n.y) > 0.01);
    assert.deepEqual(moved.map((n) => n.id), [], m.name);
    if (m.name === 'a full /24') assert.deepEqual(order((n) => second.get(n)), before);
  }
  // The fan keeps the order the devices had on their rows.
  const big = bigMap().nodes;
  const ix = linkIndex(big);
  const router = big[0];
  const kids = big.filter((n) => uplink(n, ix) === router);
  const pos = tidy(big);
  const slope = (n) => (pos.get(n).x - pos.get(router).x) / (pos.get(n).y - pos.get(router).y);
  const was = kids.slice().sort((a, b) => (a.x - router.x) / Math.max(a.y - router.y, 99) - (b.x - router.x) / Math.max(b.y - router.y, 99) || a.y - b.y);
  assert.deepEqual(kids.slice().sort((a, b) => slope(a) - slope(b)).map((n) => n.id), was.map((n) => n.id));
});

// A small seeded generator, so that a failure can be replayed.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

test('a fan of blocks of any size: no block on a block, no line through a block, all below the card', () => {
  const gap = { gapX: TIDY.gapX, gapY: TIDY.gapY, clear: TIDY.clear };
  const head = { w: 136, h: 118 };
  const turn = (b) => ({ ...b, x0: -b.x1, x1: -b.x0 });
  let fans = 0;
  for (let seed = 1; seed <= 60; seed++) {
    const rnd = random(seed);
    const blocks = Array.from({ length: 1 + Math.floor(rnd() * 30) }, () => {
      // A card, or a family under one: wider, deeper, ports lifting its top
      // and standing out to one side.
      const w = 96 + rnd() * 40;
      const up = 41 + rnd() * (rnd() < 0.3 ? 150 : 20);
      return { x0: -w / 2 - (rnd() < 0.3 ? rnd() * 500 : 0), x1: w / 2 + rnd() * (rnd() < 0.4 ? 500 : 10), y0: -up, y1: 41 + rnd() * (rnd() < 0.4 ? 700 : 20) };
    });
    const shape = [ROUND, boxShape(0.5), boxShape(1.2)][seed % 3];
    const rings = Array.from({ length: 1 + (seed % 4) }, (_, i) => 250 + seed * 40 + i * 160);
    const got = sweep(head, blocks, turn, rings, gap, undefined, shape);
    if (!got) continue;
    fans++;
    got.forEach((p, i) => {
      assert.ok(p.y0 >= head.h / 2 + gap.gapY, `seed ${seed}: below the card`);
      got.forEach((q, j) => {
        if (i === j) return;
        const apart = p.x1 + gap.gapX <= q.x0 || q.x1 + gap.gapX <= p.x0 || p.y1 + gap.gapY <= q.y0 || q.y1 + gap.gapY <= p.y0;
        assert.ok(apart, `seed ${seed}: ${i} and ${j} apart`);
        assert.equal(segmentHitsBox({ x: 0, y: 0 }, { x: p.x, y: p.y }, q), false, `seed ${seed}: the line to ${i} clear of ${j}`);
      });
      if (i > 0) assert.ok(p.phi > got[i - 1].phi, `seed ${seed}: in order`);
    });
  }
  assert.ok(fans >= 40, `${fans} of 60 fans laid out`);
});

// A scan finding many devices under a router already on the map: nothing
// placed moves, no card lies on another, every new device is below its
// uplink and on the canvas, and the lines through cards the new devices
// bring are counted as they are. Where the router's own devices stand right
// below it no way down is clear, so only new lines through those cards may
// remain.
const under = (placed, fresh) => () => [placed(), fresh()];
const phones = (n, extra = {}) => () => Array.from({ length: n }, (_, i) => rec('n' + i, 'phone', 0, 0, extra));
const SCANS = [
  {
    name: 'a /24 under a router with its PCs in two rows right below it',
    map: under(
      () => [rec('r', 'router', 700, 60), ...Array.from({ length: 14 }, (_, i) => rec('e' + i, 'pc', 100 + ((i + 1) % 8) * 170, 300 + Math.floor((i + 1) / 8) * 160, { parent: 'r' }))],
      phones(239),
    ),
    clear: false,
  },
  {
    name: 'sixty phones and a switch with its PCs under a router with devices beside it',
    map: under(
      () => [rec('r', 'router', 700, 60), rec('nas', 'nas', 1500, 60), rec('tv', 'tv', 60, 400)],
      () => [...phones(60)(), rec('s', 'switch', 0, 0), ...Array.from({ length: 8 }, (_, i) => rec('p' + i, 'pc', 0, 0, { parent: 's' }))],
    ),
    clear: true,
  },
  {
    name: 'a hundred under a router at the left edge with a device below it',
    map: under(() => [rec('r', 'router', 0, 0), rec('old', 'nas', 0, 300)], phones(100)),
    clear: true,
  },
];

test('many devices a scan adds under a placed router: nothing placed moves, no overlap, all below, the lines through cards counted', () => {
  for (const m of SCANS) {
    const [placed, fresh] = m.map();
    const nodes = [...placed, ...fresh];
    const added = new Set(fresh);
    const before = JSON.stringify(placed);
    const pos = placeAdded(nodes, added);
    assert.equal(JSON.stringify(placed), before, m.name);
    assert.deepEqual([...pos.keys()].sort(), [...fresh].sort(), m.name);
    const was = new Map(placed.map((n) => [n, { x: n.x, y: n.y }]));
    const all = new Map([...was, ...pos]);
    assert.deepEqual(overlaps(nodes, all), [], m.name);
    assert.deepEqual(notBelow(nodes, all).filter((id) => fresh.some((n) => n.id === id)), [], m.name);
    assert.ok([...pos.values()].every((p) => p.x >= 0), m.name);
    const old = new Set(linksThroughCards(nodes, was, guessSize).map(([n, c]) => n.id + '>' + c.id));
    const brought = linksThroughCards(nodes, all, guessSize).filter(([n, c]) => !old.has(n.id + '>' + c.id));
    assert.equal(pos.through, brought.length, m.name);
    if (m.clear) assert.deepEqual(brought.map(([n, c]) => n.id + '>' + c.id), [], m.name);
    else {
      assert.ok(brought.length > 0, m.name);
      assert.ok(brought.every(([n, c]) => added.has(n) && !added.has(c)), `${m.name}: only new lines through placed cards`);
    }
  }
});

// The clashes of a group of new cards moved as one, counted the plain way:
// every new card against every placed one, every line with a new end
// against every card, and every old line against the new cards.
function clashesPlain(lines, placed, fresh, dx, dy, gap, clear) {
  const moved = new Map([...fresh].map(([n, p]) => [n, { x: p.x + dx, y: p.y + dy }]));
  const all = new Map([...placed, ...moved]);
  const grown = (n, p, g) => ({ x0: p.x - g, y0: p.y - g, x1: p.x + guessSize(n).w + g, y1: p.y + guessSize(n).h + g });
  const centre = (n) => ({ x: all.get(n).x + guessSize(n).w / 2, y: all.get(n).y + guessSize(n).h / 2 });
  let over = 0;
  for (const [m, p] of moved) {
    const a = grown(m, p, gap);
    for (const [n, q] of placed) {
      const b = grown(n, q, 0);
      if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) over++;
    }
  }
  let through = 0;
  for (const [n, u] of lines) {
    if (!all.has(n) || !all.has(u)) continue;
    for (const [m, p] of moved.has(n) || moved.has(u) ? all : moved) {
      if (m !== n && m !== u && segmentHitsBox(centre(n), centre(u), grown(m, p, clear))) through++;
    }
  }
  return { over, through };
}

test('the clashes of a group moved as one are those counted the plain way, and a try worse than the bound stops', () => {
  const gap = TIDY.gapX / 2;
  const clear = TIDY.clear / 2;
  let clashing = 0;
  for (let seed = 1; seed <= 12; seed++) {
    const rnd = random(seed);
    const nodes = Array.from({ length: 40 }, (_, i) => rec('d' + i, i % 5 ? 'pc' : 'port', 0, 0));
    // Each device hangs from an earlier one; the last fifteen are new, and
    // some of them hang from new ones.
    nodes.forEach((n, i) => (n.parent = i ? nodes[Math.floor(rnd() * i)].id : null));
    const placed = new Map(nodes.slice(0, 25).map((n) => [n, { x: rnd() * 2000, y: rnd() * 1500 }]));
    const fresh = new Map(nodes.slice(25).map((n) => [n, { x: rnd() * 1200, y: rnd() * 900 }]));
    const ix = linkIndex(nodes);
    const lines = nodes.map((n) => [n, uplink(n, ix)]).filter(([, u]) => u);
    const count = clashCounter(lines, placed, fresh, guessSize, gap, clear);
    for (let k = 0; k < 20; k++) {
      const dx = rnd() * 1600 - 400;
      const dy = rnd() * 1600 - 400;
      const want = clashesPlain(lines, placed, fresh, dx, dy, gap, clear);
      assert.deepEqual(count(dx, dy), want, `seed ${seed}, try ${k}`);
      assert.deepEqual(count(dx, dy, want), want, `seed ${seed}, try ${k}: as good as the bound`);
      if (want.through > 0) assert.equal(count(dx, dy, { over: want.over, through: want.through - 1 }), null, `seed ${seed}, try ${k}`);
      if (want.over > 0) assert.equal(count(dx, dy, { over: want.over - 1, through: Infinity }), null, `seed ${seed}, try ${k}`);
      if (want.over && want.through) clashing++;
    }
  }
  assert.ok(clashing >= 100, `${clashing} tries with both kinds of clash`);
});
