// The map document: the devices, the snap flag and the identifier counter,
// with its link rules, its normalisation, its storage and its undo history.
// Drawing is reached through hooks (installed at start-up), so this module
// stays free of the DOM and can be tested on its own.
import { sget, sset } from '../base/storage.js';
import { kind } from './kinds.js';
import { hooks } from '../base/hooks.js';
import { toast } from '../base/toast.js';
import { deviceKey, deletedEntry, macsOf } from '../device/identity.js';

export const SAVE_MS = 200;
export const HIST_MAX = 60;
export const GRID = 10;

export const freshDoc = () => ({ nodes: [], snap: true, seq: 1 });

// `S` is the document, `hist` the undo history (document texts, newest last),
// `sel` the selected device's identifier. The history and the selection live
// only as long as the page. The history is this module's alone: every step
// comes from an edit's beginning and goes at its end or by Undo.
export let S = freshDoc();
let hist = [];
export let sel = null;

// The steps Undo would walk back, oldest first: a copy, to look at.
export const undoSteps = () => [...hist];
// Identifier → the device's card element, filled by rendering.
export const els = new Map();

export function setDoc(doc) {
  S = doc;
}

export function setSel(id) {
  sel = id ?? null;
}

export function resetDoc() {
  S = freshDoc();
  hist = [];
  sel = null;
}

// Snapping to the 10 px grid; halves go upwards (255 → 260, −5 → 0). The
// "+ 0" turns a negative zero into a plain one.
export function sn(v, on = S.snap !== false) {
  return on ? Math.round(v / GRID) * GRID + 0 : v;
}

const B36 = '0123456789abcdefghijklmnopqrstuvwxyz';

// "n", the sequence number, and three random base-36 characters. The random
// tail keeps identifiers apart when two maps made on different machines are
// merged by hand; a tail that happens to give an identifier already on the map
// is drawn again, as two records sharing one would edit each other. Should a
// (hand-made) map hold many identifiers of one number, the number moves on.
export function newId(rand = Math.random, doc = S, taken = (id) => doc.nodes.some((n) => n.id === id)) {
  for (let tries = 1; ; tries++) {
    let tail = '';
    for (let i = 0; i < 3; i++) tail += B36[Math.floor(rand() * 36) % 36];
    const id = 'n' + doc.seq + tail;
    if (!taken(id)) {
      doc.seq += 1;
      return id;
    }
    if (tries % 64 === 0) doc.seq += 1;
  }
}

// A new device record with every member in its fixed order; `over` replaces
// members in place (an overwritten member keeps its position).
export function mk(type, x, y, over = {}) {
  const rec = {
    id: newId(),
    type,
    name: kind(type).label,
    ip: '',
    mac: '',
    x,
    y,
    on: false,
    parent: null,
    conn: 'auto',
    det: '',
    port: '',
    user: '',
    pass: '',
    admin: '',
    notes: '',
  };
  return Object.assign(rec, over);
}

export function byId(id, nodes = S.nodes) {
  return nodes.find((n) => n.id === id) ?? null;
}

// Identifier → record (first match) and the first router, built once when
// every device's uplink is wanted (drawing the links).
export function linkIndex(nodes = S.nodes) {
  const ids = new Map();
  let router = null;
  for (const n of nodes) {
    if (!ids.has(n.id)) ids.set(n.id, n);
    if (!router && n.type === 'router') router = n;
  }
  return { ids, router };
}

// The device a record's line goes to: its explicit parent when that exists,
// otherwise the first router; a router has none.
export function uplink(n, ix = linkIndex()) {
  if (n.type === 'router') return null;
  if (n.parent != null) {
    const p = ix.ids.get(n.parent);
    if (p) return p;
  }
  return ix.router && ix.router !== n ? ix.router : null;
}

export function isExplicit(n, ix = linkIndex()) {
  return n.type !== 'router' && n.parent != null && ix.ids.has(n.parent);
}

// True when linking `dev` through `target` would close a loop: walk up from
// the target along explicit parents, at most 50 steps.
export const LOOP_STEPS = 50;

export function wouldLoop(dev, target, nodes = S.nodes) {
  const ids = linkIndex(nodes).ids;
  let cur = target;
  for (let i = 0; i < LOOP_STEPS && cur; i++) {
    if (cur === dev) return true;
    cur = cur.parent != null ? ids.get(cur.parent) ?? null : null;
  }
  return false;
}

function flag(v) {
  return v === true || (typeof v === 'number' && v !== 0 && !Number.isNaN(v)) || (typeof v === 'string' && v !== '');
}

// The sequence number inside an identifier made by newId ("n12k3z" → 12), or
// -1 for any other identifier.
export function idSeq(id) {
  const m = typeof id === 'string' ? /^n(\d+)[0-9a-z]{3}$/.exec(id) : null;
  const v = m ? Number(m[1]) : -1;
  return Number.isSafeInteger(v + 1) ? v : -1;
}

const goodSeq = (v) => Number.isSafeInteger(v) && v >= 0;

// A `seq` that is missing, 0 or not a whole number ("5", {}, 2.5, -1) would
// make identifiers such as "n[object Object]b80" or reuse numbers already
// taken: it becomes the record count plus one, or more when an identifier
// already carries a higher number.
export function fixSeq(doc = S) {
  if (goodSeq(doc.seq) && doc.seq !== 0) return doc;
  let next = doc.nodes.length + 1;
  for (const n of doc.nodes) next = Math.max(next, idSeq(n.id) + 1);
  doc.seq = next;
  return doc;
}

// Two records sharing an identifier edit each other (every lookup finds the
// first), and a record without a text identifier cannot be found from its
// card at all. The first holder keeps a shared identifier and the others get
// new ones; links naming it keep pointing at the first, the only record they
// ever reached. A record renamed for a missing or non-text identifier takes
// the links that reached it along.
export function uniqueIds(doc = S) {
  const all = new Set(doc.nodes.map((n) => n.id));
  const seen = new Set();
  const moved = new Map();
  for (const n of doc.nodes) {
    const usable = typeof n.id === 'string' && n.id !== '';
    if (usable && !seen.has(n.id)) {
      seen.add(n.id);
      continue;
    }
    const old = n.id;
    n.id = newId(Math.random, doc, (id) => all.has(id));
    all.add(n.id);
    seen.add(n.id);
    if (!usable && old != null && !moved.has(old)) moved.set(old, n.id);
  }
  if (moved.size) for (const n of doc.nodes) if (n.parent != null && moved.has(n.parent)) n.parent = moved.get(n.parent);
  return doc;
}

// A position member as a finite number: a number stays, a numeric text (a map
// edited by hand) becomes its number, and anything else (missing, null, text,
// NaN from an earlier fault) becomes 0. A non-finite coordinate would spread
// to the fitted zoom and leave the card impossible to move.
export function coord(v) {
  const num = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(num) ? num : 0;
}

// Normalisation after the start-up read and after every Load.
export function fixNodes(doc = S) {
  fixSeq(doc);
  if (doc.deleted !== undefined) {
    const list = Array.isArray(doc.deleted) ? doc.deleted.map(deletedEntry) : [];
    if (list.length > 0) doc.deleted = list.filter((m) => m !== '').slice(-DELETED_MAX);
    else delete doc.deleted;
  }
  uniqueIds(doc);
  for (const n of doc.nodes) {
    n.x = coord(n.x);
    n.y = coord(n.y);
    if (n.conn == null || n.conn === '') n.conn = 'auto';
    if (n.det == null) n.det = '';
    n.on = flag(n.on);
  }
  const { ids } = linkIndex(doc.nodes);
  for (const n of doc.nodes) {
    if (n.parent == null) continue;
    const p = ids.get(n.parent);
    if (!p) {
      n.parent = null;
    } else if (p.type === 'router') {
      // A cable straight to the router is stored as no parent.
      n.parent = null;
      if (n.conn === 'auto') n.conn = 'wired';
    }
  }
  return doc;
}

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function isMapDoc(v) {
  return isRecord(v) && Array.isArray(v.nodes) && v.nodes.every(isRecord);
}

// A map document from text, or null when the text is not one.
export function parseMap(text) {
  try {
    const v = JSON.parse(text);
    return isMapDoc(v) ? v : null;
  } catch {
    return null;
  }
}

export const DEFAULT_ROUTER = { x: 1100, y: 80, name: 'Router', ip: '192.168.1.1' };

export function load() {
  const text = sget('');
  const stored = text === null ? null : parseMap(text);
  if (stored) S = stored;
  fixNodes();
  if (S.nodes.length === 0) {
    const { x, y, name, ip } = DEFAULT_ROUTER;
    S.nodes.push(mk('router', x, y, { name, ip, on: true }));
  }
}

// Saving is debounced: a burst of changes gives one write, of the final state.
let timer = null;

// Editing goes on when storage refuses the map (full quota, storage switched
// off), but the user must know that a reload will lose the changes: the first
// refused write says so, and says again only after a write has succeeded.
export const NOT_KEPT = 'Changes are not being kept: this page\'s storage is full or unavailable. Use Export to save them.';
export const WARN_MS = 8000;
let warned = false;

function write(quiet = false) {
  timer = null;
  const kept = sset('', JSON.stringify(S));
  if (kept) {
    warned = false;
  } else if (!warned) {
    warned = true;
    if (!quiet) toast(NOT_KEPT, WARN_MS);
  }
  return kept;
}

export function save() {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(write, SAVE_MS);
}

// Writes a pending save at once. Called when the page is hidden or unloaded,
// so that closing the window within the debounce delay loses nothing, and by
// Load, which reports whether the new map was kept. False only when a write
// was refused; `quiet` leaves the telling to the caller.
export function flush(quiet = false) {
  if (timer === null) return true;
  clearTimeout(timer);
  return write(quiet);
}

export const savePending = () => timer !== null;

// Returns the step it recorded, for settle. The history is trimmed only once
// an edit has settled whether it keeps its step: trimmed first, an edit that
// then keeps none would have pushed a real one out for nothing.
function snapshot() {
  const step = JSON.stringify(S);
  hist.push(step);
  return step;
}

// Ends the step `snapshot` recorded: taken back when it is still the newest
// and the edit keeps none or changed nothing (a step that changed nothing
// would make one Undo do nothing, and enough of them push real edits out of
// the history). True when the map changed.
function settle(step, keep) {
  const changed = JSON.stringify(S) !== step;
  if (hist.length > 0 && hist[hist.length - 1] === step && (!keep || !changed)) hist.pop();
  while (hist.length > HIST_MAX) hist.shift();
  return changed;
}

// What an edit declares about its Undo step, from what its change returned:
// EVERY_STEP keeps it whenever the map changed; NO_STEP records none (a fact
// such as a device's answer, not an edit to take back); any other function
// of the change's result keeps it when it says yes and the map changed.
export const EVERY_STEP = () => true;
export const NO_STEP = () => false;

// Every edit of the map goes through `commit` or `begin`: the Undo step,
// the change, the step settled, the map redrawn and saved. `draw` redraws
// what the edit touched: the whole map unless the edit knows less will do
// (the links, one badge). A change that fails half way keeps its step.
export function commit(change, draw = hooks.render, keep = EVERY_STEP) {
  if (keep === NO_STEP) {
    try {
      return change();
    } finally {
      draw();
      save();
    }
  }
  const end = begin();
  let result;
  let failed = true;
  try {
    result = change();
    failed = false;
    return result;
  } finally {
    end(draw, failed || keep(result) === true);
  }
}

// An edit that lasts (a drag, the device dialog, typing into a card's
// field): its Undo step now, and the function that ends it, which answers
// whether the edit changed the map.
export function begin() {
  const step = snapshot();
  return (draw = hooks.render, keep = true) => {
    const changed = settle(step, keep);
    draw();
    save();
    return changed;
  };
}

// For edits whose view is already up to date (a card's field as typed).
export const drawn = () => {};

export function undo() {
  if (hist.length === 0) {
    toast('Nothing to undo');
    return;
  }
  S = JSON.parse(hist.pop());
  sel = null;
  hooks.syncSnap();
  hooks.render();
  save();
}

// Load's common steps once a valid document is in hand: Undo brings back the
// map it replaces. The zoom stays, and an empty map gets no default router.
export function adopt(doc) {
  commit(() => {
    S = doc;
    fixNodes();
    sel = null;
    hooks.syncSnap();
  });
}

// The devices the user deleted, each by its deviceKey, kept in the document
// (so Undo, Export and Load carry them) for watching, which must not put a
// deleted device back. Only the latest are kept.
export const DELETED_MAX = 500;

// Found again (by an Auto trace the user started): `keys`, deviceKeys, are
// no longer deleted.
export function forgetDeleted(keys, doc = S) {
  if (!Array.isArray(doc.deleted)) return;
  const found = new Set([...keys].map(deletedEntry));
  doc.deleted = doc.deleted.filter((k) => !found.has(k));
  if (doc.deleted.length === 0) delete doc.deleted;
}

// The hosts a watch round may merge: a device the user deleted stays deleted
// until Auto trace is pressed by hand.
export function withoutDeleted(hosts, deleted = S.deleted) {
  const gone = new Set(Array.isArray(deleted) ? deleted.map(deletedEntry) : []);
  gone.delete('');
  return hosts.filter((h) => h == null || !gone.has(deviceKey(h)));
}

// A card that stands for several hardware addresses (two cards joined) is
// remembered by each of them.
function rememberDeleted(n, doc = S) {
  const keys = [...new Set([deviceKey(n), ...macsOf(n)])].filter((k) => k !== '');
  if (keys.length === 0) return;
  const list = Array.isArray(doc.deleted) ? doc.deleted.filter((k) => !keys.includes(k)) : [];
  list.push(...keys);
  doc.deleted = list.slice(-DELETED_MAX);
}

// Removes a device; devices linked through it fall back to the router.
export function removeNode(id) {
  const i = S.nodes.findIndex((n) => n.id === id);
  if (i < 0) return false;
  rememberDeleted(S.nodes[i]);
  S.nodes.splice(i, 1);
  for (const n of S.nodes) if (n.parent === id) n.parent = null;
  return true;
}
