// The one way found devices (a scan's hosts, pasted neighbour-table lines, a
// watch round's scan) reach the map as the page holds it. The rules are
// merge.js's; this puts their result in place as one edit of the document:
// the merge (which takes the presence it starts from, and stamps the time of
// each change of it), the new devices placed and marked NEW, the deleted list
// dealt with, and the merge's summary given back. Who called decides what to
// tell and whom to notify.
import { S, mk, commit, EVERY_STEP, forgetDeleted, withoutDeleted } from '../map/doc.js';
import { placeScanned, onlyDefaultRouter } from '../map/place.js';
import { setFresh, freshIds } from '../map/fresh.js';
import { toast } from '../base/toast.js';
import { deviceKey } from '../device/identity.js';
import { mergeScan, changedAnything } from './merge.js';
import { recordRound } from '../history/page.js';

export const addedText = (count) =>
  count > 0 ? `Added ${count} device${count > 1 ? 's' : ''} — drag them into place` : 'No new devices found';

// `partOf`: the whole network, where the scan covered only the part of it
// around this computer.
export const scannedText = (subnet, found, partOf = '') =>
  `Scanned ${subnet}${partOf ? ` (part of ${partOf})` : ''}: ${found} device${found === 1 ? '' : 's'} found`;

const text = (v) => (v == null ? '' : String(v));

// Applies `hosts` to the map; returns the merge's summary (merge.js).
// Options: `gateway`, `subnet` (what the scan covered; '' for a pasted
// table), `now`, and `round`: a watch round, which leaves out the devices
// the user deleted, adds its new devices to the NEW marks not yet looked at,
// and keeps its Undo step only when the summary holds a change (noting when
// devices were last seen is no edit to take back). Without `round` it is the
// user's own: a deleted device it finds is deleted no longer, its new devices
// replace the marks, and its step stays whenever the map changed. Records
// keep their identity (an open dialog holds one). Every application is
// recorded in the presence history.
export function applyScan(hosts, { gateway = '', subnet = '', now = new Date(), round = false } = {}) {
  const given = Array.isArray(hosts) ? hosts : [];
  const keep = round ? changedAnything : EVERY_STEP;
  const result = commit(() => {
    const list = round ? withoutDeleted(given) : given;
    const marked = round ? freshIds() : [];
    // A map that is still the fresh start's is arranged whole afterwards.
    const whole = onlyDefaultRouter(S.nodes);
    const { nodes, summary } = mergeScan(S.nodes, list, {
      gateway: text(gateway),
      now,
      subnet: text(subnet),
      make: (type, over) => mk(type, 0, 0, over),
    });
    const kept = S.nodes.length;
    nodes.slice(0, kept).forEach((n, i) => Object.assign(S.nodes[i], n));
    const added = new Set(nodes.slice(kept));
    S.nodes.push(...added);
    placeScanned(added, whole && added.size > 0);
    setFresh([...marked, ...summary.added]);
    if (!round) forgetDeleted(given.filter((h) => h != null && typeof h === 'object').map(deviceKey));
    return summary;
  }, undefined, keep);
  // What the round saw goes into the history as the map now holds it.
  recordRound(result, S.nodes, now);
  return result;
}

// How many devices the merge message counts: the new ones and a router that
// moved to the gateway.
export const addedCount = (s) => s.added.length + s.adopted.length;

// Auto trace and the paste as the user sees them: the merge, then what it
// added; returns that count.
export function importHosts(hosts, gateway = '', now = new Date(), subnet = '') {
  const count = addedCount(applyScan(hosts, { gateway, subnet, now }));
  toast(addedText(count));
  return count;
}
