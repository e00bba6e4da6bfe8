// The page's one presence history: started with the page, told of every
// round and of every card the user deletes (the records are handed in: it
// imports nothing of the map), and read by the device dialog
// and the log of changes. Its failure is told once, as a toast; the map and
// its saving never wait for it or hear of it.
import { sget, sset } from '../base/storage.js';
import { toast, TOAST_MS } from '../base/toast.js';
import { makeHistory } from './store.js';
import { DAYS_KEY, readDays, presenceChange } from './rules.js';

const TELL_MS = 8000;
const PRUNE_MS = 6 * 3600000;
const PRUNE_FIRST_MS = 60000;

let history = null;
// A choice whose write failed holds for the run.
let unsavedDays = null;

export const historyDays = () => unsavedDays ?? readDays(sget(DAYS_KEY));

export function setHistoryDays(v) {
  const days = readDays(v);
  unsavedDays = sset(DAYS_KEY, String(days)) ? null : days;
  history?.prune(Date.now());
}

export function startHistory(idb) {
  // Told after the toast of the moment has had its time: a write refused in
  // a round would otherwise be replaced at once by the round's own message.
  const fail = (text) => setTimeout(() => toast(text, TELL_MS), TOAST_MS);
  history = makeHistory({ idb, days: historyDays, fail });
  // Dropping what aged out reads through a long store: not while the page
  // starts, when the user may open the log at once.
  setTimeout(() => history.prune(Date.now()), PRUNE_FIRST_MS);
  setInterval(() => history.prune(Date.now()), PRUNE_MS);
  return history;
}

export const theHistory = () => history;

const ms = (at) => (at instanceof Date ? at.getTime() : typeof at === 'number' ? at : Date.now());

// A scan merged into the map (its records after the merge), with the
// merge's summary. The history sits below the map and is handed its records.
export function recordRound(summary, nodes, at = Date.now()) {
  history?.record(ms(at), nodes, summary ?? {});
}

// Who answers, as the map holds it before a check (card → online).
export const presenceBefore = (nodes) => new Map(nodes.map((n) => [n.id, n.on === true]));

// A check that only asked who answers: what changed is read off the records.
export function recordCheck(before, nodes, at = Date.now()) {
  history?.record(ms(at), nodes, presenceChange(before, nodes));
}

export function recordDeleted(n, at = Date.now()) {
  if (n) history?.deleted(ms(at), n);
}

// Two cards found to be one device: the other's history becomes the kept card's.
export function recordJoin(keepId, otherId, at = Date.now()) {
  history?.join(ms(at), keepId, otherId);
}
