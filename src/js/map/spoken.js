// What a card says to a screen reader, and which card the arrow keys go to.
// Pure functions of the document, tested on their own.
import { linkIndex, uplink } from './doc.js';
import { kind } from './kinds.js';
import { effConn } from './links.js';

const text = (v) => (v == null ? '' : String(v).trim());

// "Router, 10.77.0.1, online, new"
export function cardName(n, fresh = false) {
  const parts = [text(n.name) || kind(n.type).label, text(n.ip) || 'no address'];
  if (n.type !== 'port') parts.push(n.on ? 'online' : 'offline');
  if (fresh) parts.push('new');
  return parts.join(', ');
}

const BY = { wired: 'by cable', wifi: 'by Wi-Fi' };
const nameOf = (n) => text(n.name) || kind(n.type).label;

// "connected to Router by Wi-Fi; 2 devices connect through it: PC, Laptop"
export function linksText(n, nodes) {
  const ix = linkIndex(nodes);
  const out = [];
  const up = uplink(n, ix);
  if (up) out.push(`connected to ${nameOf(up)} ${BY[effConn(n, ix)]}`);
  else if (n.type !== 'router') out.push('not connected');
  const down = nodes.filter((d) => d !== n && uplink(d, ix) === n);
  if (down.length === 1) out.push(`${nameOf(down[0])} connects through it`);
  else if (down.length > 1) out.push(`${down.length} devices connect through it: ${down.map(nameOf).join(', ')}`);
  return out.join('; ');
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
