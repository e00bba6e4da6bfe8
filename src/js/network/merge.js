// The merge of found devices (a scan's hosts or pasted neighbour-table lines)
// into the map's devices, as a pure function: the map's records and the hosts
// in, new records and a summary of what changed out. The records given are
// not touched; the caller puts the result in place, draws and saves.
//
// A device is its hardware address where one is known. A host is matched to a
// card by hardware address first, then by address where one of the two has
// none. So a device the router gave a new address keeps its card, and a
// stranger given an old address never takes that card's name, notes or
// passwords: the card gives the address up (see `evict`) and the stranger
// gets a card of its own.
//
// A card may stand for several hardware addresses (`macs`: two cards the user
// found to be one device); any of them finds it. A phone or laptop with a
// private hardware address picks a new one now and then, and then looks like
// a stranger: a new host with a private address whose reported name is that
// of an offline card with a private address is added as usual, but marked as
// maybe that device (see `guess`). Nothing is merged on a guess.
import { TYPES } from '../map/kinds.js';
import { knownServices } from './services.js';
import { macKey, addressOf as address, inSubnet, isPrivateMac, carries, reportedKey } from '../device/identity.js';
import { testable, setOnline } from '../device/presence.js';
import { dayText } from './day.js';

const text = (v) => (v == null ? '' : String(v));
const firstRouter = (nodes) => nodes.find((n) => n.type === 'router') ?? null;

export const movedLine = (from, day) => `Address changed from ${from} on ${day}`;
export const takenLine = (from, day) => `Address ${from} went to another device on ${day}`;
export const maybeLine = (name) => `May be ${name} with a new private address`;

const addLine = (notes, line) => {
  const t = text(notes);
  return t === '' ? line : t.replace(/\n*$/, '\n') + line;
};

// A kind the scan read from what the device says about itself. Router and
// Free Port carry rules of their own on the map, so only the gateway and the
// user give those.
const TOLD_KINDS = new Set(TYPES.map((t) => t.key).filter((key) => key !== 'router' && key !== 'port'));
const toldKind = (h) => (typeof h.kind === 'string' && TOLD_KINDS.has(h.kind) ? h.kind : 'other');

// A DNS name ("nas.lan", "my-pc.local"): letters, digits, hyphens and
// underscores in dot-separated labels. Only such a name is cut to its first
// label; a name a device gave itself ("Philips hue (192.168.1.130)",
// "192.168.1.23 - Sonos One") is kept whole.
const DNS_NAME = /^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*\.?$/;

// The name a new device gets before its kind is known: the host name (a DNS
// name's first label), else the maker, else "Device ." and the last octet.
export function hostName(h, lastOctet) {
  const name = text(h.hostname).trim();
  return (DNS_NAME.test(name) ? name.split('.')[0] : name) || text(h.vendor) || 'Device .' + lastOctet;
}

// Kind and name of a new device, or { router } when the host is the gateway
// and the map's first router (still without a hardware address, and not
// found elsewhere by this merge) takes it over.
// `wide`: the scan covered more than a /24, where the last octet alone names
// up to four devices, so their unnamed cards say the last two ("Device .5.1").
function classify(h, gateway, nodes, found, wide = false) {
  const octets = address(h.ip).split('.');
  const last = octets[octets.length - 1];
  const name = hostName(h, wide ? octets.slice(-2).join('.') : last);
  if (gateway !== '' && h.ip === gateway) {
    const router = firstRouter(nodes);
    if (router && !router.mac && !found(router)) return { router };
    return router ? { type: toldKind(h), name } : { type: 'router', name: 'Router' };
  }
  if (gateway === '' && Number(last) === 1 && !firstRouter(nodes)) return { type: 'router', name: 'Router' };
  if (h.is_self === true) return { type: 'pc', name: 'This PC' };
  if (h.vendor === 'Raspberry Pi') return { type: 'pi', name };
  if (h.vendor === 'Espressif') return { type: 'iot', name };
  if (h.private_mac === true) return { type: 'phone', name };
  return { type: toldKind(h), name };
}

// What a merge changed, by card identifier:
//   added     new cards (marked NEW by the caller)
//   adopted   the map's first router when it took the gateway's address
//   moved     { id, from, to }: a known device found at another address
//   replaced  { id, from }: a card whose address another device now holds;
//             it keeps all else, is offline and has no address until its
//             own hardware address turns up again
//   back      offline before, online now
//   gone      online before, offline now
//   guessed   { id, of }: a new card (among `added`) that may be the
//             offline card `of` with a new private hardware address
export const emptySummary = () => ({ added: [], adopted: [], moved: [], replaced: [], back: [], gone: [], guessed: [] });

export const changedAnything = (s) => Object.values(s).some((list) => list.length > 0);

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// "2 new devices, 1 back online, 3 gone, 1 changed address, 1 gave up its
// address"; '' when nothing changed. The router that took the gateway's
// address changed address too.
export function summaryText(s) {
  const moved = s.moved.length + s.adopted.length;
  return [
    s.added.length && plural(s.added.length, 'new device', 'new devices'),
    s.back.length && `${s.back.length} back online`,
    s.gone.length && `${s.gone.length} gone`,
    moved && `${moved} changed address`,
    s.replaced.length && plural(s.replaced.length, 'gave up its address', 'gave up their addresses'),
  ]
    .filter(Boolean)
    .join(', ');
}

// A card's hardware address is private, as the merge reads it.
const privateCard = (n) => isPrivateMac(macKey(n.mac));

// The cards this merge added that may be an offline device come back under a
// new private hardware address: the new card has a private address, and its
// reported name is the one an offline card with a private address reported.
// Of same-named offline cards only the one seen last is the guess, and one
// card is the guess of one newcomer at most. The newcomer says so in its notes and
// points at the card (`maybe`), for the dialog's one-click "Same device as".
function guess(out, summary) {
  const added = new Set(summary.added);
  const taken = new Set();
  for (const rec of out.filter((n) => added.has(n.id))) {
    const name = reportedKey(rec.reported);
    if (name === '' || !privateCard(rec)) continue;
    const away = out.filter(
      (n) => !added.has(n.id) && n.on !== true && reportedKey(n.reported) === name && privateCard(n),
    );
    const last = away.reduce((a, n) => (a === null || text(n.lastSeen) > text(a.lastSeen) ? n : a), null);
    if (!last || taken.has(last.id)) continue;
    taken.add(last.id);
    rec.maybe = last.id;
    rec.notes = addLine(rec.notes, maybeLine(text(last.name).trim() || 'a device'));
    summary.guessed.push({ id: rec.id, of: last.id });
  }
}

// `nodes`: the map's device records; `hosts`: host entries, in order.
// Options: `gateway` (the default gateway's address, '' when unknown),
// `now` (a Date: seen times and note dates), `subnet` (what the scan covered,
// "192.168.1.0/24"; a tested card in it that no host answered for turns
// offline; '' for a pasted table, which lists only some devices), `make`
// ((kind, members) → a new record). Returns { nodes, summary }: `nodes` holds
// a copy of every given record, in order, then the new ones.
export function mergeScan(nodes, hosts, { gateway = '', now = new Date(), subnet = '', make } = {}) {
  if (typeof make !== 'function') throw new TypeError('mergeScan: make (kind, members) → record is needed');
  const out = nodes.map((n) => ({ ...n }));
  const gw = text(gateway);
  const wide = Number(/\/(\d{1,2})$/.exec(text(subnet))?.[1] ?? 24) < 24;
  const at = now.toISOString();
  const day = dayText(now);
  const summary = emptySummary();
  const wasOn = new Map(out.map((n) => [n, n.on === true]));
  // Card → whether this merge saw it answer. A card is settled by one host.
  const settled = new Map();
  const used = new Set();
  const list = (Array.isArray(hosts) ? hosts : []).filter(
    (h) => h != null && typeof h === 'object' && typeof h.ip === 'string' && address(h.ip) !== '',
  );
  const online = (h) => h.online !== false;

  const seen = (n, h) => {
    setOnline(n, true, now);
    // Written as the merge compares it; anything else a host sends is not one.
    // A card found by a hardware address it remembers takes that one again.
    const key = macKey(h.mac);
    if (key !== '' && (!n.mac || (macKey(n.mac) !== key && carries(n, key)))) n.mac = key;
    if (reportedKey(h.hostname) !== '') n.reported = text(h.hostname).trim();
    if (text(h.link) !== '') n.det = h.link;
    // A host without a list (a pasted table, an older program) leaves what an
    // earlier scan found; a list, even an empty one, replaces it.
    const services = knownServices(h.services);
    if (services !== null) n.services = services;
    if (typeof n.firstSeen !== 'string' || n.firstSeen === '') n.firstSeen = at;
    n.lastSeen = at;
    settled.set(n, true);
  };
  // Another device holds this card's address now. Whatever is done at an
  // address (a check, a web page, a terminal with the card's user name) would
  // reach that device, so the card lets the address go, with a line in its
  // notes saying which it was. Everything else stays, its hardware address
  // above all, by which it is found again.
  const evict = (n) => {
    const from = address(n.ip);
    n.ip = '';
    setOnline(n, false, now);
    n.notes = addLine(n.notes, takenLine(from, day));
    summary.replaced.push({ id: n.id, from });
    settled.set(n, false);
  };

  // By hardware address, answering hosts first: a neighbour row the scan
  // could not confirm says only that nobody answered at its address. A card
  // at the host's own address that carries its hardware address is its card
  // before any other: behind a repeater that rewrites hardware addresses, or
  // for a device with two addresses, one hardware address stands for several
  // cards, each settled by the host at its own address. So the hosts found
  // where a card of theirs already is come first, and only the rest move one.
  const arrived = [];
  const atHome = (h) => {
    const key = macKey(h.mac);
    return key !== '' && out.some((n) => macKey(n.mac) === key && address(n.ip) === address(h.ip));
  };
  const answered = list.filter(online);
  const order = [...answered.filter(atHome), ...answered.filter((h) => !atHome(h)), ...list.filter((h) => !online(h))];
  for (const h of order) {
    const key = macKey(h.mac);
    const to = address(h.ip);
    const carriers = key === '' ? [] : out.filter((n) => carries(n, key));
    const card = carriers.find((n) => address(n.ip) === to && !settled.has(n)) ?? carriers[0];
    if (!card) continue;
    if (settled.has(card)) {
      // The same device under a second address: it has its card.
      if (online(h)) used.add(h);
      continue;
    }
    if (!online(h)) {
      if (address(card.ip) === to) {
        setOnline(card, false, now);
        settled.set(card, false);
        used.add(h);
      }
      continue;
    }
    const from = address(card.ip);
    if (from !== to) {
      card.ip = to;
      if (from !== '') {
        card.notes = addLine(card.notes, movedLine(from, day));
        summary.moved.push({ id: card.id, from, to });
        arrived.push(card);
      }
    }
    seen(card, h);
    used.add(h);
  }
  // A device that came to an address takes it from any other card there,
  // unless that card was found too (two devices that swapped addresses).
  for (const card of arrived) {
    const key = macKey(card.mac);
    for (const n of out) {
      if (n !== card && !settled.has(n) && address(n.ip) === address(card.ip) && !carries(n, key)) evict(n);
    }
  }

  // By address, for the rest.
  for (const h of list) {
    if (used.has(h)) continue;
    const ip = address(h.ip);
    const key = macKey(h.mac);
    const here = out.filter((n) => address(n.ip) === ip);
    const same = (n) => macKey(n.mac) === '' || key === '' || carries(n, key);
    const done = here.find((n) => settled.has(n));
    if (done) {
      // The address is already settled in this merge: a second line for it
      // only adds to the same device, and never undoes an answer.
      if (same(done) && online(h)) seen(done, h);
      continue;
    }
    const card = here.find(same);
    if (card) {
      if (online(h)) seen(card, h);
      else {
        setOnline(card, false, now);
        settled.set(card, false);
      }
      continue;
    }
    // Only a device that answered is put on the map, or takes an address.
    if (!online(h)) continue;
    for (const n of here) evict(n);
    const c = classify(h, gw, out, (n) => settled.has(n), wide);
    if (c.router) {
      Object.assign(c.router, { ip: h.ip, mac: macKey(h.mac) });
      seen(c.router, h);
      summary.adopted.push(c.router.id);
      continue;
    }
    const vendor = text(h.vendor);
    const model = text(h.model);
    const rec = make(c.type, {
      ip: h.ip,
      mac: macKey(h.mac),
      name: c.name,
      det: text(h.link),
      notes: [vendor && 'Vendor: ' + vendor, model && 'Model: ' + model].filter(Boolean).join('\n'),
      firstSeen: at,
      lastSeen: at,
    });
    if (reportedKey(h.hostname) !== '') rec.reported = text(h.hostname).trim();
    const services = knownServices(h.services);
    if (services !== null) rec.services = services;
    setOnline(rec, true, now);
    out.push(rec);
    settled.set(rec, true);
    summary.added.push(rec.id);
  }

  // A device the scan should have found and did not is not here.
  if (subnet !== '') {
    for (const n of out) if (!settled.has(n) && testable(n) && inSubnet(n.ip, subnet)) setOnline(n, false, now);
  }
  guess(out, summary);
  const adopted = new Set(summary.adopted);
  for (const [n, was] of wasOn) {
    if (adopted.has(n.id)) continue;
    if (!was && n.on === true) summary.back.push(n.id);
    if (was && n.on !== true) summary.gone.push(n.id);
  }
  return { nodes: out, summary };
}
