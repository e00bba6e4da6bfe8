// The rules of watching the network, free of the page: the stored setting,
// who is told of what a round changed, and the words that tell them.
import { deviceFacts } from './alert-rules.js';

export const WATCH_KEY = '-watch';
export const WATCH_CHOICES = [5, 15, 60];
export const DEFAULT_WATCH = Object.freeze({ on: false, minutes: 15 });
// Short rounds are for tests; a day is the longest wait that still watches.
export const MIN_MINUTES = 0.05;
export const MAX_MINUTES = 1440;

// The stored setting, from its text: anything unreadable is the default, and
// minutes outside the range keep the default length.
export function readWatch(text) {
  let v = null;
  try {
    v = JSON.parse(text ?? 'null');
  } catch {
    /* unreadable: the default */
  }
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return { ...DEFAULT_WATCH };
  const m = v.minutes;
  const minutes = typeof m === 'number' && m >= MIN_MINUTES && m <= MAX_MINUTES ? m : DEFAULT_WATCH.minutes;
  return { on: v.on === true, minutes };
}

export const watchText = (w) => JSON.stringify({ on: w.on === true, minutes: w.minutes });

const text = (v) => (v == null ? '' : String(v));
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// How the notification names a device: its name, the maker in brackets when
// one is known and is not the name itself (a device without a host name is
// named after its maker), and its address.
export function newDeviceBody(n, host = null) {
  const name = text(n.name).trim() || 'A device';
  const maker = (text(host?.vendor).trim() || makerOf(n)).trim();
  const ip = text(n.ip).trim();
  const who = maker && maker !== name ? `${name} (${maker})` : name;
  return ip ? `${who} at ${ip}` : who;
}

// The maker a scan wrote into a new device's comments ("Vendor: …").
export function makerOf(n) {
  const m = /^Vendor: (.*)$/m.exec(text(n.notes));
  return m ? m[1] : '';
}

export const NEW_TITLE = 'New device on your network';
export const MANY_NEW = 3;

// The notifications for one round's new devices (their records, whose notes
// the merge wrote from what each said about itself): one each, or one for
// the lot when a round finds many (the first round on an empty map finds all).
// A new device that may be a known one back with a new private hardware
// address (`guesses`: new card's id → the card it may be) is told as that,
// never as a new device, and always on its own.
export function newDeviceNotices(added, guesses = new Map()) {
  const maybe = added.filter((n) => guesses.has(n.id));
  const fresh = added.filter((n) => !guesses.has(n.id));
  return [...maybe.map((n) => privateAddressNotice(n, guesses.get(n.id))), ...plainNotices(fresh)];
}

export const maybeTitle = (card) => `${text(card.name).trim() || 'A device'} may have a new private address`;

function privateAddressNotice(n, card) {
  return {
    title: maybeTitle(card),
    body: newDeviceBody(n),
    about: { event: 'private-address', device: deviceFacts(n, makerOf(n)) },
  };
}

function plainNotices(added) {
  if (added.length === 0) return [];
  if (added.length <= MANY_NEW) {
    return added.map((n) => ({
      title: NEW_TITLE,
      body: newDeviceBody(n),
      about: { event: 'new', device: deviceFacts(n, makerOf(n)) },
    }));
  }
  const names = added.slice(0, MANY_NEW).map((n) => text(n.name).trim() || 'a device');
  return [
    {
      title: `${added.length} new devices on your network`,
      body: `${names.join(', ')} and ${plural(added.length - MANY_NEW, 'other', 'others')}`,
      about: { event: 'new', device: null },
    },
  ];
}

export const offlineAbout = (n) => ({ event: 'offline', device: deviceFacts(n, makerOf(n)) });

export const offlineTitle = (n) => `${text(n.name).trim() || 'A device'} went offline`;

// When a watched device's absence is told, and in what words: absence.js.
