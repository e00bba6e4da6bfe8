// When "<name> went offline" is due: once per absence, after the device has
// been gone for the time its dialog asks (10 minutes, 1 hour or 1 day), and
// for a device that sleeps often not before the day it may sleep is over.
// Pure: the caller keeps the state between rounds.
import { SLEEP_MS } from '../device/sleep.js';

export const AFTER_CHOICES = [10, 60, 1440];
export const DEFAULT_AFTER = 10;
const MIN = 60000;

export const afterMinutes = (n) => (AFTER_CHOICES.includes(n?.watchAfter) ? n.watchAfter : DEFAULT_AFTER);

// How long a device must be gone before the notice, in milliseconds.
export const waitFor = (n) => Math.max(afterMinutes(n) * MIN, n?.sleepy === true ? SLEEP_MS : 0);

const seenAt = (n) => {
  const t = typeof n.lastSeen === 'string' ? Date.parse(n.lastSeen) : NaN;
  return Number.isFinite(t) ? t : null;
};

export const emptyAbsence = () => ({ seen: new Map(), prev: null });

// `state`: { seen: card → { at: when it was last known here (ms), told: its
// notice was given in this absence }, prev: the previous round's time }.
// A device is followed from a round that sees it here, or that finds it gone
// while the map still had it online (last here at the previous round, or
// when a scan last saw it); one already away when watching began is never
// announced. `gone`: the cards this round found gone. Returns the new state
// and the devices whose notice is due.
export function followAbsence(state, nodes, gone, now) {
  const seen = new Map();
  const due = [];
  const goneIds = new Set(gone.map((n) => n.id));
  for (const n of nodes) {
    if (n.on === true) {
      seen.set(n.id, { at: now, told: false });
      continue;
    }
    let s = state.seen.get(n.id);
    if (!s && goneIds.has(n.id)) s = { at: Math.max(state.prev ?? -Infinity, seenAt(n) ?? -Infinity), told: false };
    if (!s) continue;
    s = { ...s, at: Number.isFinite(s.at) ? s.at : now };
    if (!s.told && n.watchOff === true && now - s.at >= waitFor(n)) {
      s.told = true;
      due.push(n);
    }
    seen.set(n.id, s);
  }
  return { state: { seen, prev: now }, due };
}

export function awayText(minutes) {
  if (minutes % 1440 === 0) return minutes === 1440 ? '1 day' : `${minutes / 1440} days`;
  if (minutes % 60 === 0) return minutes === 60 ? '1 hour' : `${minutes / 60} hours`;
  return `${minutes} minutes`;
}

export const offlineBody = (n) => {
  const ip = n.ip == null ? '' : String(n.ip).trim();
  const mins = Math.round(waitFor(n) / MIN);
  return ip ? `No answer at ${ip} for ${awayText(mins)}` : `No answer for ${awayText(mins)}`;
};
