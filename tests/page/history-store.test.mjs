import { test } from 'node:test';
import assert from 'node:assert/strict';
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { makeHistory, FAILED, DB_NAME } from '../../src/js/history/store.js';

const MIN = 60000;
const DAY = 86400000;
const T0 = Date.UTC(2027, 0, 4, 8, 0);
const dev = (id, on, more = {}) => ({ id, on, name: id.toUpperCase(), ip: '192.0.2.1', mac: '', ...more });

test('rounds are stored as looks, sessions and events, and a new page carries on from them', async () => {
  const idb = new IDBFactory();
  const h = makeHistory({ idb });
  // Before the database has opened: kept and written in order.
  h.record(T0, [dev('a', true), dev('b', false)], { added: ['a', 'b'] });
  await h.ready;
  h.record(T0 + 5 * MIN, [dev('a', false), dev('b', true)], { gone: ['a'], back: ['b'] });
  h.deleted(T0 + 6 * MIN, dev('a', false, { name: 'Old phone' }));
  await h.settle();
  h.close();

  const again = makeHistory({ idb });
  await again.ready;
  again.record(T0 + 10 * MIN, [dev('b', true)], {});
  await again.settle();
  const { rows, next } = await again.events();
  assert.deepEqual(
    rows.map((e) => [e.kind, e.card, e.name]),
    [
      ['deleted', 'a', 'Old phone'],
      ['back', 'b', 'B'],
      ['offline', 'a', 'A'],
      ['new', 'b', 'B'],
      ['new', 'a', 'A'],
    ],
  );
  assert.equal(next, null);
  const b = await again.device('b', T0 - DAY);
  assert.deepEqual(b.sessions.map((s) => [s.from, s.to]), [[T0 + 5 * MIN, null]], 'the session runs on in the new page');
  assert.deepEqual(b.looks.map((l) => [l.from, l.to]), [[T0, T0 + 10 * MIN]]);
  const a = await again.device('a', T0 - DAY);
  assert.deepEqual(a.sessions.map((s) => [s.from, s.to]), [[T0, T0]]);
  again.close();
});

test('pages of the log go newest first, filtered, across chunks', async () => {
  const h = makeHistory({ idb: new IDBFactory() });
  await h.ready;
  for (let i = 0; i < 50; i++) {
    h.record(T0 + i * 5 * MIN, [dev('a', i % 2 === 0), dev('b', true)], i % 2 === 0 ? { back: ['a'] } : { gone: ['a'] });
  }
  await h.settle();
  const first = await h.events({ limit: 20, chunk: 7 });
  assert.equal(first.rows.length, 20);
  assert.equal(first.rows[0].at, T0 + 49 * 5 * MIN);
  assert.ok(first.rows.every((e, i) => i === 0 || e.seq < first.rows[i - 1].seq));
  const rest = await h.events({ before: first.next, chunk: 7 });
  assert.equal(rest.rows.length, 30);
  assert.equal(rest.next, null);
  const backs = await h.events({ keep: (e) => e.kind === 'back', chunk: 3 });
  assert.equal(backs.rows.length, 25);
  const a = await h.device('a', T0 + 40 * 5 * MIN, 3);
  assert.deepEqual(
    a.recent.map((s) => s.from),
    [T0 + 48 * 5 * MIN, T0 + 46 * 5 * MIN, T0 + 44 * 5 * MIN],
  );
  // The session begun before the window that still reaches into it.
  assert.equal(a.sessions[0].from, T0 + 38 * 5 * MIN);
  h.close();
});

test('retention and the bound drop the oldest records', async () => {
  let days = 30;
  const h = makeHistory({ idb: new IDBFactory(), days: () => days, limits: { events: 5, sessions: 3, looks: 2 } });
  await h.ready;
  // Rounds two hours apart: a new stretch of looking and new sessions each time.
  for (let i = 0; i < 8; i++) h.record(T0 + i * 2 * 60 * MIN, [dev('a', true)], { back: ['a'] });
  await h.settle();
  await h.prune(T0 + 20 * 60 * MIN);
  const ev = await h.events();
  assert.deepEqual(ev.rows.map((e) => e.at), [7, 6, 5, 4, 3].map((i) => T0 + i * 2 * 60 * MIN));
  const a = await h.device('a', 0, 10);
  assert.equal(a.recent.length, 3, 'the running session and the two newest');
  assert.equal(a.recent[0].to, null);
  assert.equal(a.looks.length, 2);
  // Thirty days on, all but the running session has aged out.
  await h.prune(T0 + 31 * DAY);
  assert.deepEqual((await h.events()).rows, []);
  assert.deepEqual((await h.device('a', 0, 10)).recent.map((s) => s.to), [null]);
  days = 365;
  h.close();
});

test('a database that fails says so once and the history stops quietly', async () => {
  const cases = [
    ['no IndexedDB at all', null],
    ['open throws (private mode)', { open: () => { throw new DOMException('denied', 'InvalidStateError'); } }],
    [
      'open fails',
      {
        open: () => {
          const r = {};
          setTimeout(() => r.onerror?.({}), 0);
          Object.defineProperty(r, 'error', { value: new DOMException('corrupt', 'UnknownError') });
          return r;
        },
      },
    ],
  ];
  for (const [what, idb] of cases) {
    const said = [];
    const h = makeHistory({ idb, fail: (t) => said.push(t) });
    h.record(T0, [dev('a', true)], { added: ['a'] });
    assert.equal(await h.ready, false, what);
    h.record(T0 + MIN, [dev('a', true)], {});
    h.deleted(T0, dev('a', true));
    assert.deepEqual(await h.events(), { rows: [], next: null }, what);
    assert.deepEqual(said, [FAILED], what);
    assert.equal(h.broken, true);
  }
  // A write refused after opening (the quota) is told once too.
  const idb = new IDBFactory();
  const said = [];
  const h = makeHistory({ idb, fail: (t) => said.push(t) });
  await h.ready;
  const real = IDBObjectStore.prototype.add;
  IDBObjectStore.prototype.add = function () {
    throw new DOMException('full', 'QuotaExceededError');
  };
  try {
    h.record(T0, [dev('a', true)], { added: ['a'] });
    h.record(T0 + MIN, [dev('a', true)], { added: ['a'] });
  } finally {
    IDBObjectStore.prototype.add = real;
  }
  assert.deepEqual(said, [FAILED]);
  assert.equal(DB_NAME, 'zemvo-history');
});

test('two cards joined: the other card\'s sessions and events become the kept card\'s, and its running session runs on there', async () => {
  const idb = new IDBFactory();
  const h = makeHistory({ idb });
  await h.ready;
  // The old phone card was online, went away; the new card came, and runs on.
  h.record(T0, [dev('old', true), dev('x', true)], { added: ['old', 'x'] });
  h.record(T0 + 5 * MIN, [dev('old', false), dev('new', true), dev('x', true)], { gone: ['old'], added: ['new'] });
  h.record(T0 + 10 * MIN, [dev('old', false), dev('new', true), dev('x', true)], {});
  await h.settle();
  await h.join(T0 + 11 * MIN, 'old', 'new', 2);
  const kept = await h.device('old', T0 - DAY);
  // A session ends where its card was last seen.
  assert.deepEqual(kept.sessions.map((s) => [s.card, s.from, s.to]), [['old', T0, T0], ['old', T0 + 5 * MIN, null]]);
  assert.deepEqual((await h.device('new', T0 - DAY)).sessions, []);
  const { rows } = await h.events();
  // Newest first: the second round's (the new card's arrival, now the kept
  // card's, and the old card's absence), then the first round's.
  assert.deepEqual(rows.map((e) => [e.kind, e.card]), [['offline', 'old'], ['new', 'old'], ['new', 'x'], ['new', 'old']]);
  assert.equal(rows.filter((e) => e.card === 'new').length, 0);
  // The next round carries on the joined card's running session.
  h.record(T0 + 15 * MIN, [dev('old', false), dev('x', true)], { gone: ['old'] });
  await h.settle();
  assert.deepEqual((await h.device('old', T0 - DAY)).sessions.map((s) => [s.from, s.to]), [[T0, T0], [T0 + 5 * MIN, T0 + 10 * MIN]]);
  h.close();
  // A page started afterwards reads the running sessions as the join left them.
  const again = makeHistory({ idb });
  await again.ready;
  assert.deepEqual((await again.device('old', T0 - DAY)).recent.map((s) => s.card), ['old', 'old']);
  again.close();
});

test('two cards joined while both run a session: the kept card\'s runs on, the other\'s ends at the join', async () => {
  const h = makeHistory({ idb: new IDBFactory() });
  await h.ready;
  h.record(T0, [dev('a', true), dev('b', true)], { added: ['a', 'b'] });
  h.record(T0 + 5 * MIN, [dev('a', true), dev('b', false)], { gone: ['b'] });
  h.record(T0 + 10 * MIN, [dev('a', true), dev('b', true)], { back: ['b'] });
  await h.settle();
  await h.join(T0 + 12 * MIN, 'a', 'b');
  // a's own session from T0 stays as it was (b's from the same round adds
  // nothing); b's later one ends at the join.
  assert.deepEqual((await h.device('a', T0 - DAY)).sessions.map((s) => [s.from, s.to]), [[T0, null], [T0 + 10 * MIN, T0 + 12 * MIN]]);
  assert.deepEqual((await h.device('b', T0 - DAY)).sessions, []);
  h.close();
});
