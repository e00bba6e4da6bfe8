// The rules of the presence history, free of the page and of its database:
// how a round folds into stretches of looking and into sessions, which
// events it gives, what ages out, and what the device dialog's strips show.
//
// The record keeps moments of change, never one sample per device per round:
// - a look is a stretch of time in which rounds came at most LOOK_GAP apart;
//   outside every look nobody looked;
// - a session is one card's stretch online, from the first round that saw it
//   to the last (`to` is null while it lasts);
// - an event is one change, keyed by the card's identifier, carrying the
//   name and address the card had then, so a deleted card's events still say
//   whose they were.
// Times are milliseconds since the epoch.

export const DAYS_KEY = '-history-days';
export const DAY_CHOICES = [30, 90, 365];
export const DEFAULT_DAYS = 90;

// Rounds farther apart than this (the longest watch interval and a minute)
// leave a stretch between them that nobody looked at.
export const LOOK_GAP = 61 * 60000;

// The bound on the store. A year of 5-minute rounds over 254 devices, each
// going and coming a few times a day, is some 200,000 events and 100,000
// sessions; past these counts the oldest go first, whatever the retention.
export const LIMITS = Object.freeze({ events: 400000, sessions: 200000, looks: 20000 });

export const KINDS = Object.freeze({
  new: 'New device',
  moved: 'Address changed',
  taken: 'Address taken by another device',
  offline: 'Went offline',
  back: 'Back online',
  deleted: 'Deleted',
});

const DAY = 86400000;
const text = (v) => (v == null ? '' : String(v));

// The stored retention, from its text: one of the choices, else the default.
export function readDays(v) {
  const n = Number(v);
  return DAY_CHOICES.includes(n) ? n : DEFAULT_DAYS;
}

export const cutoff = (at, days) => at - readDays(days) * DAY;

// The card as an event remembers it.
const who = (n) => ({ card: n.id, name: text(n.name).trim(), ip: text(n.ip).trim(), mac: text(n.mac).trim().toLowerCase() });

// What a round adds, given the state the recorder keeps in memory
// (`look`: the newest stretch of looking or null; `open`: card → the key and
// start of its running session), the round's time, the map's records after
// it and the merge's summary by card identifier (added, moved {id, from, to},
// replaced {id, from}, back, gone; missing lists are empty).
//
// Answers { look, close, start, events, open }: the stretch to store (a new
// one has no key), the sessions that ended ({key, card, from, to}), the ones
// that began ({card, from, to: null}), the events, and the running sessions
// after the round (those just begun have no key yet: the caller fills it in).
export function foldRound({ look = null, open = new Map() }, at, nodes, summary = {}) {
  const gap = look === null || at - look.to > LOOK_GAP;
  // The last moment anyone looked before this round.
  const prev = look === null ? null : look.to;
  const nextLook = gap ? { from: at, to: at } : { ...look, to: Math.max(look.to, at) };
  const close = [];
  const start = [];
  const running = new Map();
  const present = new Map();
  for (const n of nodes) present.set(n.id, n);
  for (const [card, s] of open) {
    const n = present.get(card);
    // A stretch nobody looked at ends every session where it was last seen.
    if (gap || !n || n.on !== true) close.push({ key: s.key, card, from: s.from, to: prev ?? s.from });
    else running.set(card, s);
  }
  for (const n of nodes) {
    if (n.on !== true || running.has(n.id)) continue;
    const s = { card: n.id, from: at, to: null };
    start.push(s);
    running.set(n.id, s);
  }
  return { look: nextLook, close, start, events: roundEvents(at, nodes, summary), open: running };
}

// The events of one round, from the merge's summary.
export function roundEvents(at, nodes, summary = {}) {
  const ids = new Map();
  for (const n of nodes) if (!ids.has(n.id)) ids.set(n.id, n);
  const events = [];
  const add = (id, kind, more = {}) => {
    const n = ids.get(id);
    if (n) events.push({ at, kind, ...who(n), ...more });
  };
  const list = (k) => (Array.isArray(summary[k]) ? summary[k] : []);
  for (const id of list('added')) add(id, 'new');
  for (const m of list('moved')) add(m.id, 'moved', { from: text(m.from), to: text(m.to) });
  for (const r of list('replaced')) {
    // Whoever holds the address now, when the map says.
    const holder = nodes.find((n) => n.id !== r.id && text(n.ip).trim() === text(r.from) && n.on === true);
    add(r.id, 'taken', { from: text(r.from), by: holder ? text(holder.mac).trim().toLowerCase() : '' });
  }
  for (const id of list('gone')) add(id, 'offline');
  for (const id of list('back')) add(id, 'back');
  return events;
}

// The event of a card the user deleted.
export const deletedEvent = (at, n) => ({ at, kind: 'deleted', ...who(n) });

// A line of details for the log and its CSV.
export function detailText(e) {
  if (e.kind === 'moved') return `${text(e.from)} → ${text(e.to)}`;
  if (e.kind === 'taken') return e.by ? `${text(e.from)} is now ${e.by}'s` : `${text(e.from)} went to another device`;
  return '';
}

// The address an event is about.
export const eventAddress = (e) => (e.kind === 'moved' ? text(e.to) : e.kind === 'taken' ? text(e.from) : text(e.ip));

// ---- The strips ----

export const STRIPS = Object.freeze({
  day: { span: DAY, cells: 96 },
  week: { span: 7 * DAY, cells: 84 },
});

// Whether [a, b] and the half-open cell [c, d) share a moment; a single look
// (a = b) belongs to the cell it falls in.
const meets = (a, b, c, d) => a < d && b >= c;

// The strip's cells from `end − span` to `end`, oldest first: 'on' where a
// session touches the cell, 'off' where rounds looked and found none, 'none'
// where nobody looked. An open session lasts to the newest look's end.
export function strip(sessions, looks, end, { span, cells }) {
  const begin = end - span;
  const width = span / cells;
  const lastLook = looks.reduce((m, l) => Math.max(m, l.to), -Infinity);
  const out = new Array(cells).fill('none');
  const mark = (a, b, state) => {
    if (b < begin || a >= end) return;
    const i0 = Math.max(0, Math.floor((a - begin) / width));
    const i1 = Math.min(cells - 1, Math.floor((b - begin) / width));
    for (let i = i0; i <= i1; i++) {
      const c = begin + i * width;
      if (meets(a, b, c, c + width) && (state === 'on' || out[i] === 'none')) out[i] = state;
    }
  };
  for (const l of looks) mark(l.from, l.to, 'off');
  for (const s of sessions) mark(s.from, s.to ?? Math.max(s.from, lastLook), 'on');
  return out;
}

// How long each state holds in a strip, for its spoken summary.
export function stripText(cells, { span }, label) {
  const width = span / cells.length;
  const count = (k) => cells.filter((c) => c === k).length * width;
  const parts = [
    ['online', count('on')],
    ['offline', count('off')],
    ['nobody looked', count('none')],
  ].filter(([, ms]) => ms > 0);
  return `${label}: ` + parts.map(([w, ms]) => `${w} ${durationText(ms)}`).join(', ');
}

// "9 h 28 m", "45 m", "2 d 3 h", "under 1 m".
export function durationText(ms) {
  const m = Math.floor(Math.max(0, ms) / 60000);
  if (m < 1) return 'under 1 m';
  const d = Math.floor(m / 1440);
  const h = Math.floor((m % 1440) / 60);
  const mm = m % 60;
  if (d > 0) return h > 0 ? `${d} d ${h} h` : `${d} d`;
  if (h > 0) return `${h} h ${mm} m`;
  return `${mm} m`;
}

const pad = (v) => String(v).padStart(2, '0');
const clock = (d) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const sameDay = (a, b) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
const dayAndClock = (d) => `${d.getDate()} ${MONTHS[d.getMonth()]} ${clock(d)}`;

// "Online 08:12 – 17:40 (9 h 28 m)" in the user's time zone; a day is named
// when the session did not begin today or did not end on the day it began.
// A session still running ends "now".
export function sessionText(s, now) {
  const from = new Date(s.from);
  const today = new Date(now);
  const head = sameDay(from, today) ? clock(from) : dayAndClock(from);
  if (s.to == null) return `Online ${head} – now (${durationText(now - s.from)})`;
  const to = new Date(s.to);
  const tail = sameDay(from, to) ? clock(to) : dayAndClock(to);
  return `Online ${head} – ${tail} (${durationText(s.to - s.from)})`;
}

// ---- Retention ----

// Whether a stored record has aged out: events by their time, sessions and
// looks by their end (a running session never does).
export const agedOut = {
  event: (e, cut) => e.at < cut,
  session: (s, cut) => s.to != null && s.to < cut,
  look: (l, cut) => l.to < cut,
};

// How many of the oldest records to drop so that `count` fits the bound.
export const overBound = (count, limit) => Math.max(0, count - limit);

// The back and gone of a check that only asked who answers (Check all, one
// device's check): `before` maps card → online before it.
export function presenceChange(before, nodes) {
  const back = [];
  const gone = [];
  for (const n of nodes) {
    if (!before.has(n.id)) continue;
    const was = before.get(n.id) === true;
    if (!was && n.on === true) back.push(n.id);
    if (was && n.on !== true) gone.push(n.id);
  }
  return { back, gone };
}
