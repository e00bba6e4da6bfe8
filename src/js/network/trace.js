// The header's Auto trace and Check all buttons, and the paste dialog that
// stands in for the scan in the browser version.
import { invoke, isApp } from './bridge.js';
import { S, commit } from '../map/doc.js';
import { toast } from '../base/toast.js';
import { svgi } from '../map/icons.js';
import { openDialog, closeDialog } from '../base/dialogs.js';
import { checkOne } from './reach.js';
import { testable, probeAddress, setOnline } from '../device/presence.js';
import { importHosts, scannedText } from './hosts.js';
import { scanArgs } from './choice.js';
import { presenceBefore, recordCheck } from '../history/page.js';
import { parseArp } from './arp-paste.js';
import { showDevices } from '../map/view.js';
import { userTurn } from './scan-turns.js';

const $ = (id) => document.getElementById(id);

export const SCAN_TOAST = 'Scanning your network — about 10 seconds';
export const CHECK_TOASTS = {
  start: 'Checking…',
  app: 'Check complete (devices that block ping show red)',
  web: 'Check complete (approximate)',
};

function scanFace(btn, busy) {
  btn.disabled = busy;
  btn.innerHTML = busy ? svgi('hourglass', 'u') + ' Scanning…' : svgi('search', 'u') + ' Auto trace';
}

// After a merge that added devices they may lie outside the part of the map
// on screen; bring them into view. Devices the user deleted come back when
// found here, and watching, which leaves them out, takes them as known again.
function merged(hosts, gateway, subnet = '') {
  const added = importHosts(hosts, gateway, new Date(), subnet);
  if (added > 0) showDevices();
  return added;
}

// The installed program: one scan, merged into the map as it is when the
// answer arrives (the map stays editable meanwhile).
export function scan() {
  const btn = $('bScan');
  scanFace(btn, true);
  toast(SCAN_TOAST);
  return userTurn(async () => {
    try {
      const r = await invoke('scan_network', scanArgs());
      const hosts = Array.isArray(r?.hosts) ? r.hosts : [];
      // What the scan covered: a device there that it did not find is away.
      merged(hosts, r?.gateway ?? '', typeof r?.subnet === 'string' ? r.subnet : '');
      // The scan's own message replaces the merge's at once.
      toast(scannedText(r?.subnet ?? '', hosts.length, typeof r?.part_of === 'string' ? r.part_of : ''));
    } catch (e) {
      toast(String(e));
    } finally {
      scanFace(btn, false);
    }
  });
}

export function openPaste() {
  const txt = $('scanTxt');
  txt.value = '';
  openDialog('mScan');
  txt.focus();
}

export function addPasted() {
  const hosts = parseArp($('scanTxt').value);
  closeDialog('mScan');
  // No gateway is known, so the first address ending in .1 becomes the
  // router when the map has none.
  merged(hosts, '');
}

// Address → answered, from the native answer's pairs. An address without a
// pair was not probed (its probe could not run), so it has no entry; a pair
// that is malformed counts as no answer.
export function answerMap(pairs) {
  const m = new Map();
  if (!Array.isArray(pairs)) return m;
  for (const p of pairs) if (Array.isArray(p) && typeof p[0] === 'string') m.set(p[0], p[1] === true);
  return m;
}

// The toast once a check has been applied: how many devices were left as they
// were because their probe could not run, when there were any.
export function checkedText(unchecked) {
  if (unchecked === 0) return CHECK_TOASTS.app;
  return `${CHECK_TOASTS.app} — ${unchecked} device${unchecked === 1 ? '' : 's'} could not be checked`;
}

// Sets each tested device's status from the answers, matched by trimmed
// address. The map may have changed while the probes ran: a device whose
// address was not asked about keeps its status, and so does one whose address
// got no pair. Returns how many devices were asked about but got no pair.
export function applyAnswers(nodes, asked, answers) {
  let unchecked = 0;
  for (const n of nodes) {
    const ip = probeAddress(n);
    if (ip === '' || !asked.has(ip)) continue;
    if (answers.has(ip)) setOnline(n, answers.get(ip));
    else unchecked += 1;
  }
  return unchecked;
}

async function checkAllApp() {
  const ips = S.nodes.filter(testable).map(probeAddress);
  const asked = new Set(ips);
  let pairs;
  try {
    pairs = await invoke('ping_hosts', { ips });
  } catch (e) {
    toast(String(e));
    return;
  }
  const before = presenceBefore(S.nodes);
  const unchecked = commit(() => applyAnswers(S.nodes, asked, answerMap(pairs)));
  recordCheck(before, S.nodes);
  toast(checkedText(unchecked));
}

async function checkAllWeb() {
  const before = presenceBefore(S.nodes);
  await Promise.all(S.nodes.map((n) => checkOne(n)));
  recordCheck(before, S.nodes);
  toast(CHECK_TOASTS.web);
}

export function checkAll() {
  toast(CHECK_TOASTS.start);
  return isApp() ? checkAllApp() : checkAllWeb();
}

export function bindTrace() {
  $('bScan').addEventListener('click', () => (isApp() ? scan() : openPaste()));
  $('bCheck').addEventListener('click', checkAll);
  $('scanCancel').addEventListener('click', () => closeDialog('mScan'));
  $('scanGo').addEventListener('click', addPasted);
}
