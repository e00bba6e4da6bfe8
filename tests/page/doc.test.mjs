import { test, beforeEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage, fakeToast } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';

const rec = (id, type, extra = {}) => ({ id, type, name: id, parent: null, conn: 'auto', det: '', on: false, ...extra });
const doc = (...nodes) => ({ nodes, snap: true, seq: nodes.length + 1 });

let toasts;
beforeEach(() => {
  fakeStorage();
  toasts = fakeToast();
  D.resetDoc();
  hooks.render = () => {};
  hooks.syncSnap = () => {};
});

test('sn snaps to the nearest 10, halves upwards, and passes values through when off', () => {
  const cases = [
    [255, 260],
    [254.9, 250],
    [245, 250],
    [-5, 0],
    [-15, -10],
    [438, 440],
    [0, 0],
  ];
  for (const [v, want] of cases) assert.equal(D.sn(v, true), want, `sn(${v})`);
  assert.ok(Object.is(D.sn(-5, true), 0), 'no negative zero');
  assert.equal(D.sn(255.5, false), 255.5);
  D.S.snap = false;
  assert.equal(D.sn(123.4), 123.4);
  delete D.S.snap;
  assert.equal(D.sn(123.4), 120, 'a document without snap snaps');
});

test('mk builds members in their fixed order, overrides keep their place, ids count up', () => {
  D.S.seq = 12;
  const r = D.mk('ap', 10, 20, { on: true, notes: 'x', extra: 1 });
  assert.deepEqual(Object.keys(r), [
    'id', 'type', 'name', 'ip', 'mac', 'x', 'y', 'on', 'parent', 'conn', 'det', 'port', 'user', 'pass', 'admin', 'notes', 'extra',
  ]);
  assert.match(r.id, /^n12[0-9a-z]{3}$/);
  assert.equal(r.name, 'Access Point');
  assert.equal(r.on, true);
  assert.equal(r.conn, 'auto');
  assert.equal(r.parent, null);
  assert.equal(D.S.seq, 13);
  const ids = new Set(Array.from({ length: 200 }, () => D.mk('pc', 0, 0).id));
  assert.equal(ids.size, 200);
  assert.equal(D.S.seq, 213);
});

test('uplink: routers have none, explicit parents win, then the first router', () => {
  const r1 = rec('r1', 'router');
  const r2 = rec('r2', 'router', { parent: 's' });
  const s = rec('s', 'switch');
  const pc = rec('pc', 'pc', { parent: 's' });
  const lost = rec('lost', 'pc', { parent: 'gone' });
  const nodes = [s, r1, r2, pc, lost];
  const ix = D.linkIndex(nodes);
  assert.equal(D.uplink(r1, ix), null);
  assert.equal(D.uplink(r2, ix), null, 'a router never draws an uplink, even with a parent');
  assert.equal(D.uplink(s, ix), r1, 'first router in document order');
  assert.equal(D.uplink(pc, ix), s);
  assert.equal(D.uplink(lost, ix), r1, 'a missing parent falls back to the router');
  assert.equal(D.isExplicit(pc, ix), true);
  assert.equal(D.isExplicit(lost, ix), false);
  const bare = D.linkIndex([s, pc]);
  assert.equal(D.uplink(s, bare), null, 'no router, no parent: no line');
  assert.equal(D.uplink(pc, bare), s);
});

test('fixNodes normalises conn, det, on and parents', () => {
  const on = [true, 1, -2, 'yes', 'false', false, 0, '', null, undefined, NaN, {}];
  const want = [true, true, true, true, true, false, false, false, false, false, false, false];
  const nodes = on.map((v, i) => {
    const r = { id: 'x' + i, type: 'pc', on: v };
    if (v === undefined) delete r.on;
    return r;
  });
  const d = { nodes: [
    ...nodes,
    { id: 'r', type: 'router', conn: null },
    { id: 'a', type: 'pc', parent: 'r', conn: 'auto', det: null },
    { id: 'b', type: 'pc', parent: 'r', conn: 'wifi' },
    { id: 'c', type: 'pc', parent: 'deleted', conn: '' },
    { id: 'd', type: 'pc', parent: 'a', keep: [1] },
  ] };
  D.fixNodes(d);
  assert.deepEqual(d.nodes.slice(0, on.length).map((n) => n.on), want);
  const by = (id) => d.nodes.find((n) => n.id === id);
  assert.equal(by('r').conn, 'auto');
  assert.equal(by('x0').conn, 'auto');
  assert.equal(by('x0').det, '');
  assert.deepEqual([by('a').parent, by('a').conn, by('a').det], [null, 'wired', '']);
  assert.deepEqual([by('b').parent, by('b').conn], [null, 'wifi']);
  assert.deepEqual([by('c').parent, by('c').conn], [null, 'auto']);
  assert.deepEqual([by('d').parent, by('d').keep], ['a', [1]]);
});

test('load: default router on empty storage, stored maps kept with unknown members', () => {
  D.load();
  assert.equal(D.S.nodes.length, 1);
  const r = D.S.nodes[0];
  assert.deepEqual([r.type, r.name, r.ip, r.x, r.y, r.on], ['router', 'Router', '192.168.1.1', 1100, 80, true]);
  assert.match(r.id, /^n1[0-9a-z]{3}$/);
  assert.equal(D.S.seq, 2);
  assert.equal(globalThis.localStorage.getItem('zemvo'), null, 'not written until the next save');

  const stored = { extra: { a: 1 }, seq: 7, nodes: [{ id: 'n3abc', type: 'pc', x: 1, y: 2, on: 1, mine: 'kept' }] };
  fakeStorage({ zemvo: JSON.stringify(stored) });
  D.resetDoc();
  D.load();
  assert.deepEqual(Object.keys(D.S), ['extra', 'seq', 'nodes']);
  assert.equal(D.S.nodes[0].mine, 'kept');
  assert.equal(D.S.nodes[0].on, true);
  assert.equal(D.S.nodes.length, 1, 'a map with devices gets no default router');
});

test('positions that are missing or not numbers become finite numbers, at start-up and on Load', () => {
  const cases = [
    // [x, y, repaired x, repaired y]
    [120, 40, 120, 40],
    [undefined, undefined, 0, 0],
    [null, 'abc', 0, 0],
    ['250', ' 30 ', 250, 30],
    ['', {}, 0, 0],
    [[], true, 0, 0],
    ['1e999', '-Infinity', 0, 0],
    [-20.5, 0, -20.5, 0],
  ];
  const stored = () => doc(...cases.map(([x, y], i) => rec('n' + (i + 1) + 'abc', 'pc', { x, y })));
  fakeStorage({ zemvo: JSON.stringify(stored()) });
  D.load();
  const want = cases.map(([, , x, y]) => [x, y]);
  assert.deepEqual(D.S.nodes.map((n) => [n.x, n.y]), want, 'start-up');
  // NaN does not survive JSON; a Load's document is used as parsed.
  const loaded = stored();
  loaded.nodes[1].x = NaN;
  D.adopt(loaded);
  assert.deepEqual(D.S.nodes.map((n) => [n.x, n.y]), want, 'Load');
  assert.ok(JSON.parse(JSON.stringify(D.S)).nodes.every((n) => typeof n.x === 'number' && typeof n.y === 'number'));
});

test('load ignores stored text that is not a map document', () => {
  for (const text of ['{', 'null', '[]', '{"nodes":{}}', '{"nodes":[1]}', '{"nodes":[null]}', '{"nodes":[[]]}', '"x"']) {
    fakeStorage({ zemvo: text });
    D.resetDoc();
    D.load();
    assert.equal(D.S.nodes.length, 1, text);
    assert.equal(D.S.nodes[0].name, 'Router', text);
    assert.equal(D.S.snap, true);
  }
});

test('save is debounced to one write of the final state; flush writes at once', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const ls = fakeStorage();
  D.S.nodes.push({ id: 'a', n: 0 });
  for (let i = 1; i <= 5; i++) {
    D.S.nodes[0].n = i;
    D.save();
    t.mock.timers.tick(150);
  }
  assert.equal(ls.writes, 0, 'still inside the delay');
  t.mock.timers.tick(50);
  assert.equal(ls.writes, 1);
  assert.equal(JSON.parse(ls.getItem('zemvo')).nodes[0].n, 5);

  D.S.nodes[0].n = 6;
  D.save();
  assert.equal(D.savePending(), true);
  D.flush();
  assert.equal(ls.writes, 2);
  assert.equal(JSON.parse(ls.getItem('zemvo')).nodes[0].n, 6);
  t.mock.timers.tick(500);
  assert.equal(ls.writes, 2, 'the flushed save is not written again');
  D.flush();
  assert.equal(ls.writes, 2, 'nothing pending, nothing written');
});

test('a storage failure never breaks editing, and the user is told once that changes are not kept', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  globalThis.localStorage = {
    getItem() { throw new Error('denied'); },
    setItem() { throw new Error('full'); },
  };
  D.load();
  assert.equal(D.S.nodes.length, 1);
  D.save();
  t.mock.timers.tick(200);
  D.S.nodes.push(D.mk('pc', 0, 0));
  D.save();
  assert.equal(D.flush(), false, 'a refused write is answered as such');
  assert.equal(D.S.nodes.length, 2, 'the edit stays in memory');
  assert.deepEqual(toasts, [D.NOT_KEPT], 'one warning for two refused writes');
  assert.match(D.NOT_KEPT, /not being kept.*Export/);
});

test('the warning comes back only after storage has worked again', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const ls = fakeStorage();
  let full = false;
  const set = ls.setItem;
  ls.setItem = (k, v) => {
    if (full) throw new DOMException('quota', 'QuotaExceededError');
    set(k, v);
  };
  // [storage full?, warnings seen after the write]
  const steps = [[false, 0], [true, 1], [true, 1], [false, 1], [true, 2]];
  for (const [isFull, warnings] of steps) {
    full = isFull;
    D.S.nodes.push({ id: 'x' + D.S.nodes.length, type: 'pc' });
    D.save();
    t.mock.timers.tick(D.SAVE_MS);
    assert.equal(toasts.filter((m) => m === D.NOT_KEPT).length, warnings, JSON.stringify(steps));
  }
  delete globalThis.localStorage;
  D.save();
  assert.equal(D.flush(), false, 'no storage at all keeps nothing either');
});

test('the history keeps the last 60 snapshots; undo walks them back', () => {
  let renders = 0;
  hooks.render = () => renders++;
  D.S.nodes.push({ id: 'a', v: 0 });
  for (let i = 1; i <= 61; i++) {
    D.commit(() => {
      D.S.nodes[0].v = i;
    });
  }
  assert.equal(renders, 61, 'each edit drawn');
  assert.equal(D.undoSteps().length, 60);
  D.setSel('a');
  D.undo();
  assert.equal(D.S.nodes[0].v, 60);
  assert.equal(D.sel, null);
  assert.equal(renders, 62);
  for (let i = 0; i < 59; i++) D.undo();
  assert.equal(D.S.nodes[0].v, 1, 'the state before the first action is gone');
  D.undo();
  assert.equal(D.S.nodes[0].v, 1);
  assert.deepEqual(toasts, ['Nothing to undo']);
  assert.equal(renders, 121);
});

test('an edit that changed nothing leaves no step; one that changed something, or is no longer the newest, stays; each is drawn and saved', () => {
  const cases = [
    // [what, change within the edit, another edit on top before it ends, steps left]
    ['nothing changed', () => {}, false, 0],
    ['a member changed', () => (D.S.nodes[0].name = 'B'), false, 1],
    ['a member written with its own value', () => (D.S.nodes[0].name = 'a'), false, 0],
    ['a later step is the newest, the map back as it was', () => (D.S.nodes[0].name = 'B'), true, 2],
  ];
  for (const [what, change, later, left] of cases) {
    D.resetDoc();
    D.S.nodes.push(rec('a', 'pc'));
    const drawn = [];
    const end = D.begin();
    change();
    if (later) D.commit(() => (D.S.nodes[0].name = 'a'), () => drawn.push('later'));
    end(() => drawn.push('end'));
    assert.equal(D.undoSteps().length, left, what);
    assert.deepEqual(drawn, later ? ['later', 'end'] : ['end'], what);
    assert.equal(D.savePending(), true, what);
  }
  // A change that fails half way is still an edit: its step, drawing and
  // saving stay, and the fault goes on to the caller.
  D.resetDoc();
  D.S.nodes.push(rec('a', 'pc'));
  D.flush();
  let drawnAfter = 0;
  const half = () => {
    D.S.nodes[0].name = 'B';
    throw new Error('half done');
  };
  assert.throws(() => D.commit(half, () => drawnAfter++), /half done/);
  assert.deepEqual([D.undoSteps().length, drawnAfter, D.savePending()], [1, 1, true]);
  assert.equal(D.commit(() => 7, D.drawn), 7, 'the change answers for the edit');
});

test('an edit declares its step: every change, none at all, or as its result says; the end answers whether the map changed', () => {
  const cases = [
    // [what, keep, change, steps left, drawn]
    ['every change keeps its step', D.EVERY_STEP, () => (D.S.nodes[0].name = 'B'), 1],
    ['no step, though the map changed', D.NO_STEP, () => (D.S.nodes[0].name = 'B'), 0],
    ['the result says no', (r) => r === 'keep', () => ((D.S.nodes[0].name = 'B'), 'drop'), 0],
    ['the result says yes', (r) => r === 'keep', () => ((D.S.nodes[0].name = 'B'), 'keep'), 1],
    ['the result says yes, but nothing changed', (r) => r === 'keep', () => 'keep', 0],
  ];
  for (const [what, keep, change, left] of cases) {
    D.resetDoc();
    D.S.nodes.push(rec('a', 'pc'));
    let drawn = 0;
    D.commit(change, () => drawn++, keep);
    assert.deepEqual([D.undoSteps().length, drawn, D.savePending()], [left, 1, true], what);
  }
  D.resetDoc();
  D.S.nodes.push(rec('a', 'pc'));
  const end = D.begin();
  assert.equal(end(D.drawn), false, 'nothing changed');
  const next = D.begin();
  D.S.nodes[0].name = 'B';
  assert.equal(next(D.drawn, false), true, 'changed, though it keeps no step');
  assert.equal(D.undoSteps().length, 0);
});

test('undo restores snap and tells the Snap box', () => {
  let synced = null;
  hooks.syncSnap = () => (synced = D.S.snap);
  D.commit(() => (D.S.snap = false), D.drawn);
  D.undo();
  assert.equal(D.S.snap, true);
  assert.equal(synced, true);
});

test('wouldLoop follows explicit parents up to 50 steps', () => {
  const chain = (len) => {
    // c0 ← c1 ← … : c(i).parent = c(i-1)
    const nodes = Array.from({ length: len }, (_, i) => rec('c' + i, 'switch', { parent: i ? 'c' + (i - 1) : null }));
    return nodes;
  };
  const n = chain(60);
  assert.equal(D.wouldLoop(n[0], n[0], n), true, 'through itself');
  assert.equal(D.wouldLoop(n[0], n[1], n), true, 'through its child');
  assert.equal(D.wouldLoop(n[0], n[49], n), true, '49 steps up reaches it');
  assert.equal(D.wouldLoop(n[0], n[50], n), false, 'a chain longer than 50 counts as no loop');
  assert.equal(D.wouldLoop(n[5], n[2], n), false, 'through an ancestor is fine');
  const lost = [rec('a', 'pc', { parent: 'gone' }), rec('b', 'pc')];
  assert.equal(D.wouldLoop(lost[1], lost[0], lost), false);
});

test('adopt (Load) replaces the map with one Undo step and fixes seq', () => {
  D.load();
  const before = JSON.stringify(D.S);
  const cases = [
    [{ nodes: [{ id: 'a', type: 'pc' }, { id: 'b', type: 'pc' }] }, 3],
    [{ nodes: [{ id: 'a', type: 'pc' }], seq: 0 }, 2],
    [{ nodes: [{ id: 'a', type: 'pc' }], seq: 9 }, 9],
    [{ nodes: [] }, 1],
  ];
  for (const [d, seq] of cases) {
    D.resetDoc();
    D.load();
    D.adopt(structuredClone(d));
    assert.equal(D.S.seq, seq);
    assert.equal(D.undoSteps().length, 1);
    assert.equal(D.S.snap, undefined, 'snap stays missing, and missing means on');
    assert.equal(D.sn(14), 10);
  }
  assert.equal(D.S.nodes.length, 0, 'an empty map gets no router');
  D.undo();
  assert.equal(JSON.stringify(D.S).replace(/"id":"n1\w+"/, ''), before.replace(/"id":"n1\w+"/, ''));
});

test('parseMap accepts only objects with a nodes array of objects', () => {
  const ok = ['{"nodes":[]}', '{"nodes":[{}],"x":1}'];
  const bad = ['', 'nope', '[]', '{"nodes":null}', '{}', '{"nodes":"[]"}', '{"nodes":[{},2]}'];
  for (const t of ok) assert.ok(D.parseMap(t), t);
  for (const t of bad) assert.equal(D.parseMap(t), null, t);
});

test('removeNode drops the device and unlinks what hung from it', () => {
  D.S.nodes.push(rec('r', 'router'), rec('s', 'switch'), rec('a', 'pc', { parent: 's' }), rec('b', 'pc', { parent: 's' }));
  assert.equal(D.removeNode('s'), true);
  assert.deepEqual(D.S.nodes.map((n) => [n.id, n.parent]), [['r', null], ['a', null], ['b', null]]);
  assert.equal(D.removeNode('s'), false);
});

test('identifiers are made unique on Load and at start-up: the first keeps its own, links stay where they were', () => {
  const twins = () => ({
    seq: 4,
    nodes: [
      rec('r', 'router'),
      rec('s', 'switch', { name: 'first' }),
      rec('s', 'switch', { name: 'second', port: 'LAN2' }),
      rec('pc', 'pc', { parent: 's' }),
      rec('s', 'ap', { name: 'third' }),
    ],
  });
  const check = (how) => {
    const ids = D.S.nodes.map((n) => n.id);
    assert.equal(new Set(ids).size, 5, how + ': every identifier its own');
    assert.deepEqual(D.S.nodes.map((n) => n.name), ['r', 'first', 'second', 'pc', 'third'], how + ': no device lost');
    assert.equal(D.S.nodes[1].id, 's', how + ': the first keeps it');
    assert.match(D.S.nodes[2].id, /^n\d+[0-9a-z]{3}$/, how);
    assert.equal(D.S.nodes[2].port, 'LAN2', how + ': the renamed record keeps its members');
    assert.equal(D.S.nodes[3].parent, 's', how + ': the link still reaches the first');
    assert.equal(D.byId(D.S.nodes[2].id).name, 'second', how + ': the second can be found on its own');
    assert.equal(D.S.seq, 6, how + ': two identifiers made');
  };
  D.adopt(twins());
  check('Load');
  fakeStorage({ zemvo: JSON.stringify(twins()) });
  D.resetDoc();
  D.load();
  check('start-up');
});

test('records without a text identifier get one, and links that reached them follow', () => {
  D.adopt({
    seq: 3,
    nodes: [rec(undefined, 'pc', { name: 'none' }), rec(7, 'switch', { name: 'seven' }), rec('', 'pc'), rec('c', 'pc', { parent: 7 })],
  });
  const ids = D.S.nodes.map((n) => n.id);
  assert.ok(ids.every((id) => typeof id === 'string' && id !== ''), JSON.stringify(ids));
  assert.equal(new Set(ids).size, 4);
  assert.equal(D.S.nodes[3].parent, D.S.nodes[1].id, 'the link to the renamed switch follows it');
});

test('a new identifier never repeats one already on the map', (t) => {
  t.mock.method(Math, 'random', () => 0);
  D.adopt({ seq: 3, nodes: [rec('a', 'pc'), rec('a', 'pc'), rec('n3000', 'pc')] });
  assert.deepEqual(D.S.nodes.map((n) => n.id), ['a', 'n4000', 'n3000'], 'n3000 is taken, so the number moves on');
  D.S.nodes.push(D.mk('pc', 0, 0));
  assert.equal(D.S.nodes[3].id, 'n5000');
  D.S.seq = 5;
  assert.equal(D.mk('pc', 0, 0).id, 'n6000', 'n5000 is taken by the device just added');
});

test('a seq that is not a whole number >= 1 is replaced by one above every number in use', () => {
  const nodes = () => [rec('n7abc', 'pc'), rec('n2x9z', 'pc'), rec('hand', 'pc')];
  // [seq as found, seq after]
  const cases = [['5', 8], [{}, 8], [[], 8], [2.5, 8], [-1, 8], [true, 8], [null, 8], [undefined, 8], [0, 8], [9, 9], [1, 1]];
  for (const [seq, want] of cases) {
    D.resetDoc();
    const d = { nodes: nodes() };
    if (seq !== undefined) d.seq = seq;
    D.adopt(d);
    assert.equal(D.S.seq, want, JSON.stringify(seq));
    const id = D.mk('pc', 0, 0).id;
    assert.match(id, new RegExp('^n' + want + '[0-9a-z]{3}$'), JSON.stringify(seq));
    assert.equal(D.S.seq, want + 1, JSON.stringify(seq));
  }
  fakeStorage({ zemvo: JSON.stringify({ seq: '5', nodes: nodes() }) });
  D.resetDoc();
  D.load();
  assert.equal(D.S.seq, 8, 'the same at start-up');
  assert.deepEqual([D.idSeq('n12k3z'), D.idSeq('n1234'), D.idSeq('x12abc'), D.idSeq(12), D.idSeq('n' + '9'.repeat(30) + 'abc')], [12, 1, -1, -1, -1]);
});
