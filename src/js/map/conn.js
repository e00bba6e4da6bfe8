// How a device is connected to its uplink: the rule the lines, the spoken
// descriptions, the device dialog and the picture all draw on. Pure.
import { linkIndex, uplink, isExplicit } from './doc.js';
import { WIRED_TYPES, WIFI_HUBS, CONN_NAME } from './kinds.js';

const isKindConn = (c) => c === 'wired' || c === 'wifi';

// The connection kind a line is drawn with: the user's choice, else what it
// is linked through, else the scan's finding, else a guess from the kind.
export function effConn(n, ix = linkIndex()) {
  if (isKindConn(n.conn)) return n.conn;
  if (isExplicit(n, ix)) return WIFI_HUBS.has(uplink(n, ix).type) ? 'wifi' : 'wired';
  if (isKindConn(n.det)) return n.det;
  return WIRED_TYPES.has(n.type) ? 'wired' : 'wifi';
}

export function connWhy(n, ix = linkIndex()) {
  if ((n.conn ?? 'auto') !== 'auto') return 'set by you';
  if (isExplicit(n, ix)) return 'from what it is connected through';
  if (n.det) return 'guessed from the scan';
  return 'guess from the kind of device';
}

const CYCLE = ['auto', 'wired', 'wifi'];

// The choice a click on the connection pill moves on to.
export function nextConn(conn) {
  return CYCLE[(CYCLE.indexOf(conn ?? 'auto') + 1) % CYCLE.length];
}

export function connToast(n) {
  const head = (n.name ?? '') + ': ';
  if (n.conn === 'auto') return head + 'Auto (' + CONN_NAME[effConn(n)].toLowerCase() + ')';
  return head + CONN_NAME[n.conn] + ' (set by you)';
}
