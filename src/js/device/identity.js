// What says that a scan's host and a card on the map are one device: the
// hardware address, compared in one written form, the address as it is
// compared, the key a deleted device is remembered by, and whether an address
// lies in the subnet a scan covered. Every part of the page that compares
// devices asks here, so a card and a host never disagree on who is who.

const SIX = /^([0-9a-f]{1,2})[:-]([0-9a-f]{1,2})[:-]([0-9a-f]{1,2})[:-]([0-9a-f]{1,2})[:-]([0-9a-f]{1,2})[:-]([0-9a-f]{1,2})$/;
const BARE = /^[0-9a-f]{12}$/;
const DOTTED = /^[0-9a-f]{4}\.[0-9a-f]{4}\.[0-9a-f]{4}$/;

// A hardware address written in any of the usual forms ("AA-BB-…",
// "aabb.ccdd.eeff", "aabbccddeeff", single digits between separators) as six
// lower-case pairs joined by ":", or '' when the text is none of them.
export function macText(v) {
  const t = typeof v === 'string' ? v.trim().toLowerCase() : '';
  let pairs = null;
  const six = SIX.exec(t);
  if (six) pairs = six.slice(1).map((p) => p.padStart(2, '0'));
  else if (BARE.test(t) || DOTTED.test(t)) pairs = t.replaceAll('.', '').match(/../g);
  return pairs ? pairs.join(':') : '';
}

// The hardware address a card or host names, written as macText writes it,
// or '' when there is none to go by. A card's address is free text the user
// may have typed in any form; anything else, the all-zero address of an
// unfinished neighbour entry and group (multicast or broadcast) addresses are
// no device's identity.
export function macKey(v) {
  const key = macText(v);
  if (key === '' || key === '00:00:00:00:00:00' || (parseInt(key.slice(0, 2), 16) & 1) === 1) return '';
  return key;
}

// A hardware address the device made up rather than the one its maker gave it
// (the locally administered bit, the second-lowest of the first octet): a
// phone's or laptop's private address, one per network and changed now and
// then. `key` as macKey writes it.
export const isPrivateMac = (key) => /^[0-9a-f]{2}:/.test(key) && (parseInt(key.slice(0, 2), 16) & 2) === 2;

// Every hardware address a card stands for: its own and those it remembers
// (`macs`, kept when two cards were found to be one device), as macKey writes
// them, without repeats.
export function macsOf(n) {
  const all = [n?.mac, ...(Array.isArray(n?.macs) ? n.macs : [])].map(macKey).filter((k) => k !== '');
  return [...new Set(all)];
}

// Whether a card stands for the hardware address `key` (as macKey writes it).
export const carries = (n, key) => key !== '' && macsOf(n).includes(key);

// The name a device reported (reverse DNS, mDNS, NetBIOS, UPnP, as the scan
// joined them), as names are compared: a DNS name by its first label, in
// lower case. '' when it reported none.
export function reportedKey(name) {
  const t = (name == null ? '' : String(name)).trim().toLowerCase();
  return /^[a-z0-9_-]+(\.[a-z0-9_-]+)*\.?$/.test(t) ? t.split('.')[0] : t;
}

// Addresses are stored as typed and trimmed wherever they are used, so a
// device typed " 192.168.1.20 " is the one a scan finds at 192.168.1.20.
export const addressOf = (v) => (v == null ? '' : String(v)).trim();

// What a deleted device is remembered by, for a card or a scan's host alike:
// its hardware address, or, for one that has none (the computer itself, which
// the scan lists without one), its address. '' when neither is known.
export const deviceKey = (d) => macKey(d?.mac) || addressOf(d?.ip);

// An entry of the deleted list as read from a map file: a hardware address in
// any of its forms is written as deviceKey writes it, an address stays as it
// is, and anything else (not text, blank) is no entry.
export const deletedEntry = (v) => (typeof v === 'string' ? macKey(v) || addressOf(v) : '');

const OCTETS = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;
const octets = (v) => {
  const m = OCTETS.exec(typeof v === 'string' ? v.trim() : '');
  const o = m ? m.slice(1).map(Number) : null;
  return o && o.every((x) => x <= 255) ? o : null;
};

// Whether `ip` lies in `subnet` ("192.168.1.0/24", as a scan names what it
// covered). Anything unreadable, on either side, is outside: a device is
// never taken for gone on a guess.
export function inSubnet(ip, subnet) {
  const m = /^(.+)\/(\d{1,2})$/.exec(typeof subnet === 'string' ? subnet.trim() : '');
  const net = m ? octets(m[1]) : null;
  const a = octets(ip);
  const bits = m ? Number(m[2]) : -1;
  if (!net || !a || bits < 8 || bits > 32) return false;
  const n = (o) => ((o[0] << 24) | (o[1] << 16) | (o[2] << 8) | o[3]) >>> 0;
  const mask = bits === 32 ? 0xffffffff : ~(0xffffffff >>> bits) >>> 0;
  return (n(a) & mask) >>> 0 === (n(net) & mask) >>> 0;
}
