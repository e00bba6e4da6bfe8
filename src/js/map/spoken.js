// What a card says to a screen reader, and which card the arrow keys go to.
// Pure functions of the document, tested on their own.
import { linkIndex, uplink } from './doc.js';
import { kind } from './kinds.js';
import { effConn } from './conn.js';
import { presenceLook } from '../device/sleep.js';

const text = (v) => (v == null ? '' : String(v).trim());

// "Router, 10.77.0.1, online, new"
export function cardName(n, fresh = false) {
  const parts = [text(n.name) || kind(n.type).label, text(n.ip) || 'no address'];
  const look = presenceLook(n);
  if (n.type !== 'port') parts.push(look === 'on' ? 'online' : look === 'asleep' ? 'asleep' : 'offline');
  if (fresh) parts.push('new');
  return parts.join(', ');
}

const BY = { wired: 'by cable', wifi: 'by Wi-Fi' };
const nameOf = (n) => text(n.name) || kind(n.type).label;

// What every card says of its links, keyed by the device record:
// "connected to Router by Wi-Fi; 2 devices connect through it: PC, Laptop".
// One pass over the map, as it is asked for every card after every render.
export function linksTexts(nodes) {
  const ix = linkIndex(nodes);
  const up = new Map();
  const down = new Map();
  for (const d of nodes) {
    const u = uplink(d, ix);
    up.set(d, u);
    if (!u || u === d) continue;
    if (!down.has(u)) down.set(u, []);
    down.get(u).push(d);
  }
  const texts = new Map();
  for (const n of nodes) {
    const out = [];
    const u = up.get(n);
    if (u) out.push(`connected to ${nameOf(u)} ${BY[effConn(n, ix)]}`);
    else if (n.type !== 'router') out.push('not connected');
    const through = down.get(n) ?? [];
    if (through.length === 1) out.push(`${nameOf(through[0])} connects through it`);
    else if (through.length > 1) out.push(`${through.length} devices connect through it: ${through.map(nameOf).join(', ')}`);
    texts.set(n, out.join('; '));
  }
  return texts;
}

// The card the arrow key `dir` goes to from the card at `from` (centres in
// canvas pixels): the nearest one lying that way, where being off the line
// counts twice as far as being along it. Null when none lies that way.
const AXES = {
  ArrowRight: [1, 0],
  ArrowLeft: [-1, 0],
  ArrowDown: [0, 1],
  ArrowUp: [0, -1],
};

export function nearestTowards(from, cards, dir) {
  const [ux, uy] = AXES[dir] ?? [0, 0];
  let best = null;
  let bestScore = Infinity;
  for (const c of cards) {
    const dx = c.x - from.x;
    const dy = c.y - from.y;
    const along = dx * ux + dy * uy;
    const off = Math.abs(dx * uy - dy * ux);
    // Only cards within about 63° of the key's way: one nearly straight
    // below is not "left", however slightly left it lies.
    if (along <= 0 || off > 2 * along) continue;
    const score = along + 2 * off;
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}
