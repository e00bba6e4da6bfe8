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

// `state`: card → { seen: the last round that found it here (ms), told:
// its notice was given in this absence }. A device is followed from a round
// that sees it here, so one already away when watching began is never
// announced. Returns the new state and the devices whose notice is due.
export function followAbsence(state, nodes, now) {
  const next = new Map();
  const due = [];
  for (const n of nodes) {
    if (n.on === true) {
      next.set(n.id, { seen: now, told: false });
      continue;
    }
    const was = state.get(n.id);
    if (!was) continue;
    const s = { ...was };
    if (!s.told && n.watchOff === true && now - s.seen >= waitFor(n)) {
      s.told = true;
      due.push(n);
    }
    next.set(n.id, s);
  }
  return { state: next, due };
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
