// The presence history in the page's own IndexedDB database, apart from the
// map's storage: stretches of looking, sessions and events (rules.js says
// what each is). A round is folded in memory at once and written in one
// transaction afterwards, so recording costs the page's thread little and
// never waits. When the database cannot be had (private mode, no room, a
// store that is broken) the history says so once and stops; nothing else
// of the page depends on it.
import * as H from './rules.js';

export const DB_NAME = 'zemvo-history';
const VERSION = 1;
// The key of the running sessions' record.
const OPEN = 'open';

// Why the history gave up, in words for the user.
export const FAILED = 'History is not being kept: the page could not use its database (it may be full or switched off). The map is saved as before.';

const req = (r) =>
  new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });

const done = (tx) =>
  new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('aborted'));
  });

function upgrade(db) {
  // Events in the order they happened; a card's sessions by their start,
  // so one card's last week is one key range.
  const events = db.createObjectStore('events', { keyPath: 'seq', autoIncrement: true });
  events.createIndex('at', 'at');
  const sessions = db.createObjectStore('sessions', { keyPath: ['card', 'from'] });
  sessions.createIndex('to', 'to');
  db.createObjectStore('looks', { keyPath: 'from' });
  // The sessions still running, read at every start: one record, rewritten
  // when they change. An index over the sessions would have to be read past
  // every session that ever ended, and a record per card costs a request
  // each in a round where every device came or went.
  db.createObjectStore('state');
}

// One history over the database factory `idb` (the page's own when not
// given: reading it may throw where storage is refused). `days()` reads the
// retention setting; `fail(text)` is told once when the database fails.
export function makeHistory({ idb, days = () => H.DEFAULT_DAYS, fail = () => {}, limits = H.LIMITS } = {}) {
  let db = null;
  let broken = false;
  let state = { look: null, open: new Map() };
  // Rounds that arrive before the database has opened.
  const waiting = [];

  const give = (e) => {
    if (broken) return;
    broken = true;
    try {
      db?.close();
    } catch {
      /* closing a broken database may fail too */
    }
    db = null;
    fail(FAILED, e);
  };

  async function load(handle) {
    const tx = handle.transaction(['looks', 'state'], 'readonly');
    const cursor = await req(tx.objectStore('looks').openCursor(null, 'prev'));
    const running = await req(tx.objectStore('state').get(OPEN));
    const pairs = Array.isArray(running) ? running.filter((p) => Array.isArray(p) && typeof p[0] === 'string' && Number.isFinite(p[1])) : [];
    state = {
      look: cursor ? { ...cursor.value } : null,
      open: new Map(pairs.map(([card, from]) => [card, { card, from }])),
    };
  }

  const ready = (async () => {
    try {
      const factory = idb === undefined ? globalThis.indexedDB : idb;
      if (!factory) throw new Error('no IndexedDB');
      const r = factory.open(DB_NAME, VERSION);
      r.onupgradeneeded = () => upgrade(r.result);
      const handle = await req(r);
      // Another tab with a newer page wants the database: let it have it.
      handle.onversionchange = () => handle.close();
      // Rounds wait until the stored state is known, so none folds into an empty one.
      await load(handle);
      db = handle;
      return true;
    } catch (e) {
      give(e);
      return false;
    }
  })();

  function write(plan) {
    if (!db) return;
    try {
      const tx = db.transaction(['looks', 'sessions', 'state', 'events'], 'readwrite');
      tx.objectStore('looks').put(plan.look);
      const sessions = tx.objectStore('sessions');
      for (const s of plan.close) sessions.put({ card: s.card, from: s.from, to: s.to });
      for (const s of plan.start) sessions.put({ card: s.card, from: s.from, to: null });
      if (plan.close.length + plan.start.length > 0) {
        tx.objectStore('state').put([...plan.open.values()].map((s) => [s.card, s.from]), OPEN);
      }
      const events = tx.objectStore('events');
      for (const e of plan.events) events.add(e);
      done(tx).catch(give);
    } catch (e) {
      give(e);
    }
  }

  // A round (Auto trace, a watch round, Check all, a paste) as the map holds
  // it afterwards, with the merge's summary.
  function record(at, nodes, summary) {
    if (broken) return;
    if (!db) {
      // Folded once the stored state is known, in the order they came.
      waiting.push({ at, nodes: nodes.map((n) => ({ id: n.id, on: n.on, name: n.name, ip: n.ip, mac: n.mac })), summary });
      ready.then(() => flushWaiting());
      return;
    }
    const r = H.foldRound(state, at, nodes, summary);
    state = { look: r.look, open: new Map([...r.open].map(([k, s]) => [k, { card: s.card, from: s.from }])) };
    write(r);
  }

  function flushWaiting() {
    for (const w of waiting.splice(0)) record(w.at, w.nodes, w.summary);
  }

  function deleted(at, n) {
    if (broken) return;
    const e = H.deletedEvent(at, n);
    const go = () => {
      if (!db) return;
      try {
        const tx = db.transaction('events', 'readwrite');
        tx.objectStore('events').add(e);
        done(tx).catch(give);
      } catch (err) {
        give(err);
      }
    };
    if (db) go();
    else ready.then(go);
  }

  // Two cards found to be one device ("Same device as"): the other card's
  // sessions and events become the kept card's, so the device has one
  // history. A session the other card still runs goes on as the kept card's,
  // unless that card runs one too: then the other's ends at `at`. Events are
  // read in chunks of keys, as the log reads them.
  async function join(at, keep, other, chunk = 1000) {
    await ready;
    if (!db || keep === other) return;
    try {
      const tx = db.transaction(['looks', 'sessions', 'state', 'events'], 'readwrite');
      const finished = done(tx);
      const sessions = tx.objectStore('sessions');
      const theirs = state.open.get(other);
      const mine = state.open.get(keep);
      const own = new Set(
        (await req(sessions.getAllKeys(IDBKeyRange.bound([keep, -Infinity], [keep, Infinity])))).map((k) => k[1]),
      );
      for (const s of await req(sessions.getAll(IDBKeyRange.bound([other, -Infinity], [other, Infinity])))) {
        const running = theirs !== undefined && s.to === null && s.from === theirs.from;
        sessions.delete([other, s.from]);
        // Both online from the same round: that stretch is the kept card's already.
        if (own.has(s.from)) continue;
        sessions.put({ card: keep, from: s.from, to: running && mine ? at : s.to });
      }
      if (theirs) {
        state.open.delete(other);
        if (!mine) state.open.set(keep, { card: keep, from: theirs.from });
        tx.objectStore('state').put([...state.open.values()].map((o) => [o.card, o.from]), OPEN);
      }
      const events = tx.objectStore('events');
      const first = await req(events.openKeyCursor(null, 'next'));
      const last = await req(events.openKeyCursor(null, 'prev'));
      for (let lo = first?.key ?? 1, hi = last?.key ?? 0; lo <= hi; lo += chunk) {
        for (const e of await req(events.getAll(IDBKeyRange.bound(lo, Math.min(hi, lo + chunk - 1))))) {
          if (e.card === other) events.put({ ...e, card: keep });
        }
      }
      await finished;
    } catch (e) {
      give(e);
    }
  }

  // Drops what has aged out and, past the bound, the oldest records.
  async function prune(at) {
    if (!db) return;
    const cut = H.cutoff(at, days());
    try {
      const tx = db.transaction(['looks', 'sessions', 'events'], 'readwrite');
      const events = tx.objectStore('events');
      const sessions = tx.objectStore('sessions');
      const looks = tx.objectStore('looks');
      for (const k of await req(events.index('at').getAllKeys(IDBKeyRange.upperBound(cut, true)))) events.delete(k);
      for (const k of await req(sessions.index('to').getAllKeys(IDBKeyRange.upperBound(cut, true)))) sessions.delete(k);
      looks.delete(IDBKeyRange.upperBound(cut, true));
      await trimEvents(events, limits.events);
      await trim(sessions, limits.sessions, sessions.index('to'));
      await trim(looks, limits.looks);
      await done(tx);
    } catch (e) {
      give(e);
    }
  }

  // Events are numbered as they come and only the oldest are ever dropped,
  // so their keys run on without gaps: the oldest past the bound are one
  // range, found without counting a long store.
  async function trimEvents(store, limit) {
    const first = await req(store.openKeyCursor(null, 'next'));
    const last = await req(store.openKeyCursor(null, 'prev'));
    if (!first || !last) return;
    const over = H.overBound(last.key - first.key + 1, limit);
    if (over > 0) store.delete(IDBKeyRange.bound(first.key, first.key + over - 1));
  }

  // The oldest records past `limit`, by key or by an index.
  async function trim(store, limit, by = store) {
    const over = H.overBound(await req(store.count()), limit);
    if (over === 0) return;
    for (const k of await req(by.getAllKeys(null, over))) store.delete(k);
  }

  // Events newest first, older than the event `before` (a seq) when given,
  // that pass `keep`, at most `limit` of them. Read in chunks of keys, which
  // is far quicker than a cursor over a long history. `next` is where the
  // following page begins, or null at the end.
  async function events({ before = null, limit = Infinity, keep = () => true, chunk = 1000 } = {}) {
    await ready;
    if (!db) return { rows: [], next: null };
    const tx = db.transaction('events', 'readonly');
    const store = tx.objectStore('events');
    const first = await req(store.openKeyCursor(null, 'next'));
    if (!first) return { rows: [], next: null };
    const lowest = first.key;
    let hi = before === null ? (await req(store.openKeyCursor(null, 'prev'))).key : before - 1;
    const rows = [];
    while (hi >= lowest && rows.length < limit) {
      const lo = Math.max(lowest, hi - chunk + 1);
      const got = await req(store.getAll(IDBKeyRange.bound(lo, hi)));
      for (let i = got.length - 1; i >= 0 && rows.length < limit; i--) if (keep(got[i])) rows.push(got[i]);
      hi = lo - 1;
    }
    const last = rows[rows.length - 1];
    return { rows, next: rows.length === limit && last && last.seq > lowest ? last.seq : null };
  }

  // One card's record since `since`: its sessions touching that time (the
  // one begun before it too), the stretches of looking, and its latest
  // sessions (`recent` of them, newest first).
  async function device(card, since, recent = 5) {
    await ready;
    if (!db) return { sessions: [], looks: [], recent: [] };
    const tx = db.transaction(['sessions', 'looks'], 'readonly');
    const sessions = tx.objectStore('sessions');
    const looks = tx.objectStore('looks');
    const later = await req(sessions.getAll(IDBKeyRange.bound([card, since], [card, Infinity])));
    const before = await req(sessions.openCursor(IDBKeyRange.bound([card, -Infinity], [card, since], false, true), 'prev'));
    const stretch = await req(looks.getAll(IDBKeyRange.lowerBound(since)));
    const lookBefore = await req(looks.openCursor(IDBKeyRange.upperBound(since, true), 'prev'));
    const newest = [];
    let c = await req(sessions.openCursor(IDBKeyRange.bound([card, -Infinity], [card, Infinity]), 'prev'));
    while (c && newest.length < recent) {
      newest.push(c.value);
      c.continue();
      c = await req(c.request);
    }
    return {
      sessions: before ? [before.value, ...later] : later,
      looks: lookBefore ? [lookBefore.value, ...stretch] : stretch,
      recent: newest,
    };
  }

  // Waits for every write asked for so far (for tests and the benchmarks).
  async function settle() {
    await ready;
    if (!db) return;
    await done(db.transaction('looks', 'readonly'));
  }

  return {
    ready,
    record,
    deleted,
    join,
    prune,
    events,
    device,
    settle,
    get broken() {
      return broken;
    },
    close: () => db?.close(),
  };
}
