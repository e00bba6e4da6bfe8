// The list of devices as rows of text: what each column shows, how a column
// sorts and what the filter keeps. Pure, so each rule can be checked alone.
import { kind } from '../map/kinds.js';
import { knownServices } from '../network/services.js';
import { serviceName } from './device-text.js';
import { when } from './seen.js';

export const COLUMNS = [
  ['name', 'Name'],
  ['kind', 'Kind'],
  ['ip', 'Address'],
  ['maker', 'Maker'],
  ['online', 'Online'],
  ['seen', 'Last seen'],
  ['services', 'Services'],
];

const text = (v) => (v == null ? '' : String(v).trim());

// The maker a scan found: its own member, or the "Vendor:" line the merge
// writes into the comments.
export function makerOf(n) {
  if (text(n.vendor) !== '') return text(n.vendor);
  const m = /^Vendor: (.+)$/m.exec(text(n.notes));
  return m ? m[1].trim() : '';
}

// An IPv4 address sorts by its numbers; anything else after every address,
// by its text.
function ipKey(ip) {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(ip);
  if (!m || m.slice(1).some((o) => +o > 255)) return null;
  return m.slice(1).reduce((a, o) => a * 256 + +o, 0);
}

export function rowOf(n, locale) {
  const services = knownServices(n.services);
  return {
    id: n.id,
    name: text(n.name) || kind(n.type).label,
    kind: kind(n.type).label,
    ip: text(n.ip),
    maker: makerOf(n),
    online: n.on ? 'Yes' : 'No',
    seen: when(n.lastSeen, locale),
    seenAt: typeof n.lastSeen === 'string' && !Number.isNaN(Date.parse(n.lastSeen)) ? Date.parse(n.lastSeen) : null,
    services: services === null ? '' : services.length === 0 ? 'None found' : services.map(serviceName).join(', '),
  };
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Compares two rows by a column; empty cells go last whichever the direction.
function compare(a, b, key) {
  if (key === 'ip') {
    const x = ipKey(a.ip);
    const y = ipKey(b.ip);
    if (x !== null && y !== null) return x - y;
    if (x !== null || y !== null) return x !== null ? -1 : 1;
  }
  if (key === 'seen') {
    if (a.seenAt !== null && b.seenAt !== null) return a.seenAt - b.seenAt;
    if (a.seenAt !== null || b.seenAt !== null) return a.seenAt !== null ? -1 : 1;
  }
  return collator.compare(a[key], b[key]);
}

const blank = (r, key) => (key === 'seen' ? r.seenAt === null : r[key] === '');

// Sorted copy; rows that compare equal keep the map's order.
export function sortRows(rows, key, dir = 'ascending') {
  const sign = dir === 'descending' ? -1 : 1;
  return rows
    .map((r, i) => [r, i])
    .sort(([a, i], [b, j]) => {
      const ea = blank(a, key);
      const eb = blank(b, key);
      if (ea !== eb) return ea ? 1 : -1;
      return sign * compare(a, b, key) || i - j;
    })
    .map(([r]) => r);
}

// Rows with every word of the filter somewhere in their cells.
export function filterRows(rows, filter) {
  const words = text(filter).toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return rows;
  return rows.filter((r) => {
    const all = COLUMNS.map(([k]) => r[k]).join(' ').toLowerCase();
    return words.every((w) => all.includes(w));
  });
}

export const countText = (shown, total) =>
  shown === total ? `${total} device${total === 1 ? '' : 's'}` : `${shown} of ${total} devices`;
