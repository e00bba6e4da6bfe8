// A device that sleeps often (a phone, a laptop) is not offline the moment
// it stops answering: for a day after it was last here it shows as asleep,
// grey rather than red, and only then counts as offline.
export const SLEEP_MS = 24 * 3600000;

// When a device that is not here was last here: the time its presence last
// changed, or null when that is not known.
export function awaySince(n) {
  const t = typeof n?.since === 'string' ? Date.parse(n.since) : NaN;
  return Number.isFinite(t) ? t : null;
}

// 'on', 'asleep' or 'off', as the card shows it at `now` (ms).
export function presenceLook(n, now = Date.now()) {
  if (n.on === true) return 'on';
  if (n.sleepy !== true) return 'off';
  const away = awaySince(n);
  return away !== null && now - away < SLEEP_MS ? 'asleep' : 'off';
}
