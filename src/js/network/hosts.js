// Merging found devices (a scan's hosts or pasted neighbour-table lines) into
// the map as the page holds it: the rules are merge.js's, this puts their
// result in place, as one Undo step, and says what was added.
import { S, mk, commit } from '../map/doc.js';
import { placeScanned, onlyDefaultRouter } from '../map/place.js';
import { setFresh } from '../map/fresh.js';
import { toast } from '../base/toast.js';
import { mergeScan } from './merge.js';

export { hostName, mergeScan, summaryText, changedAnything } from './merge.js';

export const addedText = (count) =>
  count > 0 ? `Added ${count} device${count > 1 ? 's' : ''} — drag them into place` : 'No new devices found';

export const scannedText = (subnet, found) => `Scanned ${subnet}: ${found} device${found === 1 ? '' : 's'} found`;

const text = (v) => (v == null ? '' : String(v));

// Puts a merge of `hosts` into the map in place: records keep their identity
// (an open dialog holds one), new devices are placed beneath the device they
// hang from and marked NEW. No snapshot, drawing, saving or message: callers
// choose those. Options as for `mergeScan`; returns its summary.
export function mergeIntoMap(hosts, { gateway = '', now = new Date(), subnet = '' } = {}) {
  // A map that is still the fresh start's is arranged whole afterwards.
  const whole = onlyDefaultRouter(S.nodes);
  const { nodes, summary } = mergeScan(S.nodes, hosts, {
    gateway,
    now,
    subnet,
    make: (type, over) => mk(type, 0, 0, over),
  });
  const kept = S.nodes.length;
  nodes.slice(0, kept).forEach((n, i) => Object.assign(S.nodes[i], n));
  const added = new Set(nodes.slice(kept));
  S.nodes.push(...added);
  placeScanned(added, whole && added.size > 0);
  setFresh(summary.added);
  return summary;
}

// How many devices the merge message counts: the new ones and a router that
// moved to the gateway.
export const addedCount = (s) => s.added.length + s.adopted.length;

// Merges `hosts` into the document as one Undo step (none when nothing
// changed), drawn and saved; returns how many devices were added. `subnet`,
// when given, is what the scan covered.
export function mergeHosts(hosts, gateway = '', now = new Date(), subnet = '') {
  return commit(() => addedCount(mergeIntoMap(hosts, { gateway: text(gateway), now, subnet: text(subnet) })));
}

// The merge as the user sees it: one Undo step, redrawn, saved and announced.
export function importHosts(hosts, gateway = '', now = new Date(), subnet = '') {
  const count = mergeHosts(hosts, gateway, now, subnet);
  toast(addedText(count));
  return count;
}
