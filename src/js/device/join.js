// Two cards found to be one device ("Same device as…"), joined into one, as a
// pure function: the map's records in, new records out, the given ones left
// as they were. The card chosen is the one kept: its name, passwords, user,
// notes, kind, place and uplink are the user's and stay. From the other it
// takes what the network said last (the address and hardware address of
// whichever was seen more recently) and remembers both hardware addresses,
// so that either finds the device again; the other's notes follow under a
// dated line, and the cards that hung from it hang from the kept one.
import { macsOf } from './identity.js';

const text = (v) => (v == null ? '' : String(v));

export const joinedLine = (name, day) => `Joined with ${name} on ${day}`;

// The guess's own line says nothing once the user has answered it.
const MAYBE = /^May be .* with a new private address$/;

// The members the newer of the two gives the kept card.
const NEWER = ['ip', 'mac', 'on', 'since', 'lastSeen', 'det', 'services', 'reported'];

// `day`: the date as notes write it. Returns null when either card is missing
// or they are the same one.
export function joinCards(nodes, keepId, otherId, day) {
  const keep = nodes.find((n) => n.id === keepId);
  const other = nodes.find((n) => n.id === otherId);
  if (!keep || !other || keep === other) return null;
  const kept = { ...keep };
  if (text(other.lastSeen) > text(keep.lastSeen)) {
    for (const k of NEWER) {
      if (Object.hasOwn(other, k)) kept[k] = other[k];
      else delete kept[k];
    }
  }
  const firsts = [keep.firstSeen, other.firstSeen].filter((t) => typeof t === 'string' && t !== '').sort();
  if (firsts.length > 0) kept.firstSeen = firsts[0];
  const macs = [...new Set([...macsOf(keep), ...macsOf(other)])];
  if (macs.length > 1) kept.macs = macs;
  const words = text(other.notes)
    .split('\n')
    .filter((l) => !MAYBE.test(l.trim()))
    .join('\n')
    .trim();
  const line = joinedLine(text(other.name).trim() || 'a device', day);
  const head = text(keep.notes).replace(/\n*$/, '');
  kept.notes = [head, line, words].filter((t) => t !== '').join('\n');
  if (kept.maybe === other.id) delete kept.maybe;
  const out = [];
  for (const n of nodes) {
    if (n === other) continue;
    if (n === keep) {
      out.push(kept);
      continue;
    }
    const c = { ...n };
    if (c.parent === other.id) c.parent = kept.parent === c.id ? null : kept.id;
    if (c.maybe === other.id) c.maybe = kept.id;
    out.push(c);
  }
  // The kept card's own uplink stays, unless it was the other card.
  if (kept.parent === other.id) kept.parent = other.parent === kept.id ? null : other.parent;
  return out;
}
