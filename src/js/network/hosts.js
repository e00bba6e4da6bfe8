// Merging found devices (a scan's hosts or pasted neighbour-table lines) into
// the map: a known address only updates its device, a new one becomes a
// device whose kind follows what the finder said about it.
import { S, mk, snapshot, save } from '../map/doc.js';
import { freeSpot } from '../map/place.js';
import { hooks } from '../frame/hooks.js';
import { toast } from '../frame/toast.js';

export const addedText = (count) =>
  count > 0 ? `Added ${count} device${count > 1 ? 's' : ''} — drag them into place` : 'No new devices found';

export const scannedText = (subnet, found) => `Scanned ${subnet}: ${found} device${found === 1 ? '' : 's'} found`;

const text = (v) => (v == null ? '' : String(v));
// Addresses are stored as typed and trimmed wherever they are used, so a
// device typed " 192.168.1.20 " is the one a scan finds at 192.168.1.20.
const address = (v) => text(v).trim();
const firstRouter = (nodes) => nodes.find((n) => n.type === 'router') ?? null;

// The name a new device gets before its kind is known: the host name's first
// label, else the maker, else "Device ." and the last octet.
export function hostName(h, lastOctet) {
  return text(h.hostname).split('.')[0] || text(h.vendor) || 'Device .' + lastOctet;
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
    return router ? { type: 'other', name } : { type: 'router', name: 'Router' };
  }
  if (gateway === '' && Number(last) === 1 && !firstRouter(nodes)) return { type: 'router', name: 'Router' };
  if (h.is_self === true) return { type: 'pc', name: 'This PC' };
  if (h.vendor === 'Raspberry Pi') return { type: 'pi', name };
  if (h.vendor === 'Espressif') return { type: 'iot', name };
  if (h.private_mac === true) return { type: 'phone', name };
  return { type: 'other', name };
}

// Merges `hosts` into the document with one snapshot; returns how many devices
// were added (a router that moved to the gateway counts). Entries without an
// address are passed over: there is nothing to match or show them by.
export function mergeHosts(hosts, gateway = '') {
  snapshot();
  const gw = text(gateway);
  let count = 0;
  for (const h of Array.isArray(hosts) ? hosts : []) {
    if (h == null || typeof h.ip !== 'string' || address(h.ip) === '') continue;
    const online = h.online !== false;
    const known = S.nodes.find((n) => address(n.ip) === address(h.ip));
    if (known) {
      known.on = online;
      if (!known.mac && h.mac) known.mac = h.mac;
      if (text(h.link) !== '') known.det = h.link;
      continue;
    }
    const c = classify(h, gw, S.nodes);
    if (c.router) {
      Object.assign(c.router, { ip: h.ip, mac: text(h.mac), on: true });
      count += 1;
      continue;
    }
    const { x, y } = freeSpot(S.nodes);
    const vendor = text(h.vendor);
    S.nodes.push(
      mk(c.type, x, y, {
        ip: h.ip,
        mac: text(h.mac),
        on: online,
        name: c.name,
        det: text(h.link),
        notes: vendor ? 'Vendor: ' + vendor : '',
      }),
    );
    count += 1;
  }
  return count;
}

// The merge as the user sees it: redrawn, saved and announced.
export function importHosts(hosts, gateway = '') {
  const count = mergeHosts(hosts, gateway);
  hooks.render();
  save();
  toast(addedText(count));
  return count;
}
