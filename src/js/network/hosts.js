// Merging found devices (a scan's hosts or pasted neighbour-table lines) into
// the map: a known address only updates its device, a new one becomes a
// device whose kind follows what the finder said about it.
import { S, mk, commit } from '../map/doc.js';
import { placeScanned, onlyDefaultRouter } from '../map/place.js';
import { setFresh } from '../map/fresh.js';
import { TYPES } from '../map/kinds.js';
import { toast } from '../base/toast.js';
import { knownServices } from './services.js';

export const addedText = (count) =>
  count > 0 ? `Added ${count} device${count > 1 ? 's' : ''} — drag them into place` : 'No new devices found';

export const scannedText = (subnet, found) => `Scanned ${subnet}: ${found} device${found === 1 ? '' : 's'} found`;

const text = (v) => (v == null ? '' : String(v));
// Addresses are stored as typed and trimmed wherever they are used, so a
// device typed " 192.168.1.20 " is the one a scan finds at 192.168.1.20.
const address = (v) => text(v).trim();
const firstRouter = (nodes) => nodes.find((n) => n.type === 'router') ?? null;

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
// and the map's first router (still without a hardware address) takes it over.
function classify(h, gateway, nodes) {
  const octets = text(h.ip).split('.');
  const last = octets[octets.length - 1];
  const name = hostName(h, last);
  if (gateway !== '' && h.ip === gateway) {
    const router = firstRouter(nodes);
    if (router && !router.mac) return { router };
    return router ? { type: toldKind(h), name } : { type: 'router', name: 'Router' };
  }
  if (gateway === '' && Number(last) === 1 && !firstRouter(nodes)) return { type: 'router', name: 'Router' };
  if (h.is_self === true) return { type: 'pc', name: 'This PC' };
  if (h.vendor === 'Raspberry Pi') return { type: 'pi', name };
  if (h.vendor === 'Espressif') return { type: 'iot', name };
  if (h.private_mac === true) return { type: 'phone', name };
  return { type: toldKind(h), name };
}

// Merges `hosts` into the document; returns how many devices
// were added (a router that moved to the gateway counts). Entries without an
// address are passed over: there is nothing to match or show them by.
function mergeHosts(hosts, gateway, now) {
  const gw = text(gateway);
  // A map that is still the fresh start's is arranged whole afterwards.
  const whole = onlyDefaultRouter(S.nodes);
  const at = now.toISOString();
  const added = new Set();
  let count = 0;
  for (const h of Array.isArray(hosts) ? hosts : []) {
    if (h == null || typeof h.ip !== 'string' || address(h.ip) === '') continue;
    const online = h.online !== false;
    // A host without a list (a pasted table, an older program) leaves what an
    // earlier scan found; a list, even an empty one, replaces it.
    const services = knownServices(h.services);
    const found = services === null ? {} : { services };
    const known = S.nodes.find((n) => address(n.ip) === address(h.ip));
    if (known) {
      known.on = online;
      if (!known.mac && h.mac) known.mac = h.mac;
      if (text(h.link) !== '') known.det = h.link;
      seen(known, at);
      Object.assign(known, found);
      continue;
    }
    const c = classify(h, gw, S.nodes);
    if (c.router) {
      Object.assign(c.router, { ip: h.ip, mac: text(h.mac), on: true }, found);
      seen(c.router, at);
      count += 1;
      continue;
    }
    const vendor = text(h.vendor);
    const model = text(h.model);
    // Placed once every device is known, beneath the device it hangs from.
    const rec = mk(c.type, 0, 0, {
      ip: h.ip,
      mac: text(h.mac),
      on: online,
      name: c.name,
      det: text(h.link),
      notes: [vendor && 'Vendor: ' + vendor, model && 'Model: ' + model].filter(Boolean).join('\n'),
      firstSeen: at,
      lastSeen: at,
      ...found,
    });
    S.nodes.push(rec);
    added.add(rec);
    count += 1;
  }
  placeScanned(added, whole && added.size > 0);
  setFresh([...added].map((n) => n.id));
  return count;
}

// When a scan found the device: the first time and the latest.
function seen(n, at) {
  if (typeof n.firstSeen !== 'string' || n.firstSeen === '') n.firstSeen = at;
  n.lastSeen = at;
}

// The merge as the user sees it: one Undo step, redrawn, saved and announced.
export function importHosts(hosts, gateway = '', now = new Date()) {
  const count = commit(() => mergeHosts(hosts, gateway, now));
  toast(addedText(count));
  return count;
}
