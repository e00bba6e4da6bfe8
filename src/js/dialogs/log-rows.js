// The log of changes as rows of text, the filter over them, and both lists
// (the devices and the changes) as CSV. Pure, so each rule can be checked alone.
import { KINDS, detailText, eventAddress } from '../history/rules.js';
import { csvText } from '../base/csv.js';
import { COLUMNS, rowOf } from './list-rows.js';

export const LOG_COLUMNS = ['Time', 'Event', 'Device', 'Address', 'Details'];
export const LOG_FILE = 'zemvo-changes.csv';
export const LIST_FILE = 'zemvo-devices.csv';
export const PAGE = 200;

const text = (v) => (v == null ? '' : String(v));
const pad = (v, n = 2) => String(Math.trunc(Math.abs(v))).padStart(n, '0');

// ISO 8601 in the user's own time, with its offset: "2027-01-04T14:02:05+01:00".
export function isoLocal(at) {
  const d = new Date(at);
  if (Number.isNaN(d.getTime())) return '';
  const off = -d.getTimezoneOffset();
  const sign = off >= 0 ? '+' : '-';
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}` +
    `${sign}${pad(off / 60)}:${pad(off % 60)}`
  );
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// "14:02" today, "3 Jan 14:02" this year, "3 Jan 2026 14:02" before.
export function shortTime(at, now = Date.now()) {
  const d = new Date(at);
  const n = new Date(now);
  const clock = `${pad(d.getHours())}:${pad(d.getMinutes())}`;
  if (d.toDateString() === n.toDateString()) return clock;
  const day = `${d.getDate()} ${MONTHS[d.getMonth()]}`;
  return d.getFullYear() === n.getFullYear() ? `${day} ${clock}` : `${day} ${d.getFullYear()} ${clock}`;
}

// One event as the log shows it. `names` maps a card on the map to its name
// now; a card no longer on the map keeps the name it had.
export function logRow(e, names, now) {
  const current = names.get(e.card);
  return {
    seq: e.seq,
    at: e.at,
    card: e.card,
    onMap: current !== undefined,
    time: shortTime(e.at, now),
    iso: isoLocal(e.at),
    kind: e.kind,
    event: KINDS[e.kind] ?? text(e.kind),
    device: (current ?? text(e.name)) || 'A device',
    address: eventAddress(e),
    details: detailText(e),
    mac: text(e.mac),
  };
}

export const logNames = (nodes) => new Map(nodes.map((n) => [n.id, text(n.name).trim()]));

// What the filter and the kind keep, as a test on stored events: every word
// somewhere in the row, and the kind when one is chosen.
export function logKeep(filter, kind, names) {
  const words = text(filter).toLowerCase().split(/\s+/).filter(Boolean);
  return (e) => {
    if (kind && e.kind !== kind) return false;
    if (words.length === 0) return true;
    const r = logRow(e, names, 0);
    const all = [r.event, r.device, text(e.name), r.address, r.details, r.mac].join(' ').toLowerCase();
    return words.every((w) => all.includes(w));
  };
}

// Where the "since you last looked" mark goes: after the row of the first
// event newer than the last look (rows newest first), or -1 for none.
export function markAfter(rows, lastLooked) {
  if (!Number.isFinite(lastLooked) || lastLooked <= 0) return -1;
  let at = -1;
  for (let i = 0; i < rows.length && rows[i].at > lastLooked; i++) at = i;
  return at;
}

export const logCountText = (shown, more) =>
  more ? `The newest ${shown} changes; Show older for more` : `${shown} change${shown === 1 ? '' : 's'}`;

export const logCsv = (rows) => csvText(LOG_COLUMNS, rows.map((r) => [r.iso, r.event, r.device, r.address, r.details]));

// The devices as the list shows them, and what the list does not: hardware
// address, first seen and the first line of the notes. Passwords and user
// names never.
export const LIST_CSV_COLUMNS = [...COLUMNS.map(([, label]) => label), 'Hardware address', 'First seen', 'Notes'];

export function listCsv(nodes) {
  const rows = nodes.map((n) => {
    const r = rowOf(n);
    return [
      ...COLUMNS.map(([key]) => (key === 'seen' ? (r.seenAt === null ? '' : isoLocal(r.seenAt)) : r[key])),
      text(n.mac).trim(),
      typeof n.firstSeen === 'string' && !Number.isNaN(Date.parse(n.firstSeen)) ? isoLocal(Date.parse(n.firstSeen)) : '',
      text(n.notes).split(/\r?\n/)[0].trim(),
    ];
  });
  return csvText(LIST_CSV_COLUMNS, rows);
}
