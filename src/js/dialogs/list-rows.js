// The list of devices as rows of text: what each column shows, how a column
// sorts and what the filter keeps. Pure, so each rule can be checked alone.
import { kind } from '../map/kinds.js';
import { knownServices } from '../network/services.js';
import { serviceName, PRIVATE } from './device-text.js';
import { when } from './seen.js';
import { macKey, isPrivateMac } from '../device/identity.js';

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
    // A made-up hardware address names no maker: the list says so instead.
    maker: [makerOf(n), isPrivateMac(macKey(n.mac)) ? PRIVATE : ''].filter(Boolean).join(' · '),
    online: n.on ? 'Yes' : 'No',
    seen: when(n.lastSeen, locale),
    seenAt: typeof n.lastSeen === 'string' && !Number.isNaN(Date.parse(n.lastSeen)) ? Date.parse(n.lastSeen) : null,
    services: services === null ? '' : services.length === 0 ? 'None found' : services.map(serviceName).join(', '),
  };
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Rows fall in groups that keep their place whichever way a column sorts:
// cells with a value, then (for addresses) those that are not IPv4
// addresses, then empty cells.
function rank(r, key) {
  if (key === 'seen') return r.seenAt === null ? 2 : 0;
  if (r[key] === '') return 2;
  return key === 'ip' && ipKey(r.ip) === null ? 1 : 0;
}

function compare(a, b, key, group) {
  if (key === 'ip' && group === 0) return ipKey(a.ip) - ipKey(b.ip);
  if (key === 'seen' && group === 0) return a.seenAt - b.seenAt;
  return collator.compare(a[key], b[key]);
}

// Sorted copy; rows that compare equal keep the map's order.
export function sortRows(rows, key, dir = 'ascending') {
  const sign = dir === 'descending' ? -1 : 1;
  return rows
    .map((r, i) => [r, i, rank(r, key)])
    .sort(([a, i, ga], [b, j, gb]) => ga - gb || sign * compare(a, b, key, ga) || i - j)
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
