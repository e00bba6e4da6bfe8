// Whether a device answers, as the map records it: which devices can be
// asked at all, and the one writer of the answer, which keeps the time it
// last changed ("Online since" / "Offline since" in the device dialog).
import { addressOf } from './identity.js';

// A device with an address that is not a Free Port can be probed; a port is a
// socket in the wall, and whatever answers at its address is something else.
export const testable = (n) => addressOf(n.ip) !== '' && n.type !== 'port';

// The address a probe asks, '' for a device that cannot be probed.
export const probeAddress = (n) => (testable(n) ? addressOf(n.ip) : '');

// Sets whether `n` answers. The time moves only when the answer does; true
// when it did.
export function setOnline(n, on, now = new Date()) {
  const v = on === true;
  const was = n.on === true;
  n.on = v;
  if (was === v) return false;
  n.since = now.toISOString();
  return true;
}
