// The device dialog: every detail of one device for editing, what the last
// scan found it offers, and the actions on it (browser, SSH, Telnet, ping,
// wake, check, delete). Edits apply to the record at once; the snapshot taken
// at opening lets one Undo take back the lot, and is taken back at closing
// when nothing changed.
import { S, byId, begin, save, removeNode, setSel, wouldLoop, commit } from '../map/doc.js';
import { setOnline } from '../device/presence.js';
import { macKey, isPrivateMac } from '../device/identity.js';
import { joinCards } from '../device/join.js';
import { dayText } from '../network/day.js';
import { freshIds, setFresh } from '../map/fresh.js';
import { render, setBadge } from '../map/canvas.js';
import { drawLinks } from '../map/links.js';
import { svgi } from '../map/icons.js';
import { esc } from '../base/esc.js';
import { toast } from '../base/toast.js';
import { invoke, isApp } from '../network/bridge.js';
import { copy } from './copy.js';
import { brSet } from './settings.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';
import { hooks } from '../base/hooks.js';
import * as T from './device-text.js';
import { seenMarkup } from './seen.js';
import { histShell, histMarkup } from './device-history.js';
import { theHistory, recordDeleted, recordJoin } from '../history/page.js';
import { STRIPS } from '../history/rules.js';
import { AFTER_CHOICES, afterMinutes, DEFAULT_AFTER } from '../network/absence.js';

export const FIELDS = [
  ['Name', 'name', 'text'],
  ['IP address', 'ip', 'text'],
  ['MAC address', 'mac', 'text'],
  ['Username', 'user', 'text'],
  ['Password', 'pass', 'password'],
  ['Admin password', 'admin', 'password'],
];

// Members with a field of their own; only these can take the focus at opening.
const FOCUSABLE = new Set([...FIELDS.map((f) => f[1]), 'port', 'notes']);

const BUTTONS = [
  ['dWeb', 'globe', 'Browser', "Open this device's web page in your browser (choose the browser in Settings)"],
  ['dSsh', 'ssh', 'SSH', 'Open an SSH session to this device (uses the Username above; the session asks for the password)'],
  ['dTel', 'telnet', 'Telnet', 'Open a Telnet session to this device'],
  ['dPing', 'ping', 'Ping', 'Ping this device 4 times and show the reply times'],
];

const iconBtn = (attr, icon, title) =>
  `<button type="button" class="cp" ${attr} title="${title}">${svgi(icon, 'u')}</button>`;

const hasMac = (n) => str(n.mac).trim() !== '';
const privateMac = (n) => isPrivateMac(macKey(n.mac));

// The card a scan's guess points at, while it is still on the map.
const guessOf = (n, nodes) => (typeof n.maybe === 'string' ? nodes.find((o) => o.id === n.maybe && o !== n) ?? null : null);

// The dialog's markup for a device. Field values are not in it: they are set
// as properties afterwards, so the passwords never become markup. Only the
// installed program can send a wake-up packet, so only it gets the button.
export function devMarkup(n, nodes, { app = isApp(), https = brSet().https } = {}) {
  const router = n.type === 'router';
  const hints = T.buttonHints(n.services, https);
  const offers = T.offersText(n.services);
  const wake = app
    ? `<button type="button" id="dWake" title="${esc(T.WAKE_TITLE)}"${hasMac(n) ? '' : ' hidden'}>${svgi('power', 'u')}Wake</button>`
    : '';
  const rows = FIELDS.map(
    ([label, key, type]) =>
      `<div class="row"><label for="f-${key}">${label}</label>` +
      `<input id="f-${key}" data-k="${key}" type="${type}" autocomplete="off" spellcheck="false">` +
      (type === 'password' ? iconBtn(`data-eye="${key}"`, 'eye', 'Show/hide') : '') +
      iconBtn(`data-cp="${key}"`, 'copy', 'Copy') +
      '</div>' +
      (key === 'mac' ? `<div id="macNote" title="${esc(T.PRIVATE_TITLE)}"${privateMac(n) ? '' : ' hidden'}>${esc(T.PRIVATE)}</div>` : ''),
  ).join('');
  const via = T.viaOptions(n, nodes)
    .map((o) => `<option value="${esc(o.value)}">${esc(o.label)}</option>`)
    .join('');
  const same = T.sameOptions(n, nodes)
    .map((o) => `<option value="${esc(o.value)}">${esc(o.label)}</option>`)
    .join('');
  const guess = guessOf(n, nodes);
  const port = router
    ? ''
    : '<div class="row"><label for="f-port">Port label</label>' +
      '<input id="f-port" data-k="port" type="text" placeholder="e.g. LAN3 / Port 5" autocomplete="off" spellcheck="false"></div>';
  return (
    `<h2>${svgi(n.type, 'dev')}<span>${esc(n.name)}</span></h2>` +
    rows +
    `<div class="row"><label for="fVia">Connected via</label><select id="fVia"${router ? ' disabled' : ''}>${via}</select></div>` +
    '<div class="row"><label for="fOn">Online</label><select id="fOn"><option value="yes">Yes</option><option value="no">No</option></select></div>' +
    `<label class="chk line"><input type="checkbox" id="fWatch"${n.watchOff === true ? ' checked' : ''}>${T.WATCH_OFF}</label>` +
    `<div class="row after"><label for="fAfter">${T.WATCH_AFTER}</label><select id="fAfter">` +
    AFTER_CHOICES.map((m) => `<option value="${m}"${afterMinutes(n) === m ? ' selected' : ''}>${T.AFTER_LABELS[m]}</option>`).join('') +
    '</select></div>' +
    `<label class="chk line"><input type="checkbox" id="fSleepy"${n.sleepy === true ? ' checked' : ''}>${T.SLEEPY}</label>` +
    '<div id="connNote"></div>' +
    seenMarkup(n) +
    histShell() +
    port +
    '<div class="row"><label for="f-notes">Comments</label><textarea id="f-notes" data-k="notes" autocomplete="off" spellcheck="false"></textarea>' +
    iconBtn('data-cp="notes"', 'copy', 'Copy') +
    '</div>' +
    (guess ? `<div id="sameGuess"><button type="button" id="dSameGuess">${esc(T.sameAs(guess.name))}</button></div>` : '') +
    `<div class="row"><label for="fSame">${T.SAME_LABEL}</label><select id="fSame"><option value="">${T.SAME_NONE}</option>${same}</select>` +
    '<button type="button" id="dSame" disabled>Join</button></div>' +
    (offers ? `<div id="svcLine">${esc(offers)}</div>` : '') +
    '<div id="pingRes" class="pingres" hidden></div>' +
    '<div class="btns"><button type="button" id="dDel" class="danger l">Delete</button>' +
    BUTTONS.map(
      ([id, icon, text, title]) =>
        `<button type="button" id="${id}" title="${esc(T.withHint(title, hints[id]))}">${svgi(icon, 'u')}${text}</button>`,
    ).join('') +
    wake +
    '<button type="button" id="dChk">Check now</button><button type="button" id="dDone" class="pri">Done</button></div>'
  );
}

// The opening the dialog shows now: answers that arrive after it was closed
// or opened again still change their device, but not the dialog.
let cur = null;

const box = () => document.getElementById('devBox');
const el = (id) => document.getElementById(id);
const str = (v) => (v == null ? '' : String(v));
const errText = (e) => str(e?.message ?? e);

function updNote() {
  if (cur) el('connNote').textContent = T.noteText(cur.n);
}

function syncOnline() {
  if (cur) el('fOn').value = cur.n.on ? 'yes' : 'no';
}

function show(c, text, cls) {
  if (cur !== c) return;
  const line = el('pingRes');
  line.hidden = false;
  line.className = 'pingres' + (cls ? ' ' + cls : '');
  line.textContent = text;
}

export function openDev(id, focus) {
  const n = byId(id);
  if (!n) return;
  cur = { n, end: begin() };
  const b = box();
  b.innerHTML = devMarkup(n, S.nodes);
  for (const f of b.querySelectorAll('[data-k]')) f.value = str(n[f.dataset.k]);
  el('fVia').value = n.type === 'router' ? '' : T.viaValue(n);
  syncOnline();
  updNote();
  openDialog('mDev');
  const want = FOCUSABLE.has(focus) ? b.querySelector(`[data-k="${focus}"]`) : null;
  (want ?? b.querySelector('[data-k="user"]')).focus();
  showHistory(cur);
}

// The History part comes when the database answers; a dialog opened again
// meanwhile takes no stale record.
async function showHistory(c) {
  const h = theHistory();
  const part = el('devHist');
  if (!h || !part) return;
  const now = Date.now();
  const rec = await h.device(c.n.id, now - STRIPS.week.span);
  if (cur !== c) return;
  part.innerHTML = histMarkup(h.broken ? null : rec, now);
}

// The record can change under the open dialog (a watch round's merge, the
// answers of a Check all started before it opened). The dialog follows, or
// the next keystroke in a field would write back the value it showed at
// opening over what the change wrote (a note that the address went to
// another device). Every field holds its record's value unless something
// else wrote the record, so this loses nothing typed; the field being typed
// in keeps its caret.
export function refreshDev() {
  if (!cur) return;
  const n = cur.n;
  for (const f of box().querySelectorAll('[data-k]')) {
    const v = str(n[f.dataset.k]);
    if (f.value === v) continue;
    const typing = document.activeElement === f && f.selectionStart !== null;
    const [from, to] = typing ? [f.selectionStart, f.selectionEnd] : [0, 0];
    f.value = v;
    if (typing) f.setSelectionRange(Math.min(from, v.length), Math.min(to, v.length));
  }
  const via = el('fVia');
  const want = n.type === 'router' ? '' : T.viaValue(n);
  if ([...via.options].some((o) => o.value === want)) via.value = want;
  syncOnline();
  updNote();
  syncWake();
  const seen = seenMarkup(n);
  const line = el('devSeen');
  if (line) line.outerHTML = seen;
  else if (seen) el('connNote').insertAdjacentHTML('afterend', seen);
}

export function closeDev() {
  // A field left with the focus inside a hidden dialog would keep the page's
  // keys (Undo, Delete) from working; leaving it also commits an address
  // change, which is then checked like any other.
  const focused = document.activeElement;
  if (focused && box().contains(focused)) focused.blur();
  const end = cur?.end;
  cur = null;
  closeDialog('mDev');
  if (end) end(render);
  else {
    render();
    save();
  }
}

// The address the actions use; without one the result line says so.
function address(c) {
  const a = str(c.n.ip).trim();
  if (a === '') show(c, T.NO_ADDRESS, 'bad');
  return a;
}

async function doWeb() {
  const c = cur;
  const addr = address(c);
  if (!addr) return;
  const { browser, https } = brSet();
  const url = T.pageUrl(addr, https);
  if (!isApp()) {
    if (!T.isIPv4(addr)) return show(c, T.NOT_IPV4, 'bad');
    window.open(url, '_blank', 'noopener,noreferrer');
    return show(c, T.tabOpened(url), '');
  }
  try {
    await invoke('open_browser', { ip: addr, browser, https });
    show(c, T.browserOpened(url, browser), '');
  } catch (e) {
    show(c, T.browserFailed(errText(e)), 'bad');
  }
}

async function doSession(kindName, btn) {
  const c = cur;
  const addr = address(c);
  if (!addr) return;
  const user = str(c.n.user).trim();
  const cmd = T.sessionCommand(kindName, user, addr);
  if (!isApp()) {
    show(c, T.webSessionText(cmd), '');
    return copy(cmd, btn);
  }
  try {
    await invoke('open_terminal', { kind: kindName, ip: addr, user });
    show(c, T.sessionOpened(kindName, cmd), '');
  } catch (e) {
    show(c, T.sessionFailed(errText(e)), 'bad');
  }
}

// The button and the note follow the hardware address as it is typed.
function syncWake() {
  const btn = el('dWake');
  if (cur && btn) btn.hidden = !hasMac(cur.n);
  if (cur) el('macNote').hidden = !privateMac(cur.n);
}

// "Same device as…": the card open here joins the card chosen, which is kept
// (device/join.js), as one Undo step of its own after the dialog's; the
// history of the two becomes one (Undo leaves that joined).
function doSame(keepId) {
  const other = cur.n;
  const keep = byId(keepId);
  if (!keep || keep === other) return;
  closeDev();
  commit(() => {
    const next = joinCards(S.nodes, keep.id, other.id, dayText(new Date()));
    if (!next) return;
    // Records keep their identity; members the join dropped go.
    const byIdNow = new Map(S.nodes.map((n) => [n.id, n]));
    const kept = next.map((rec) => {
      const n = byIdNow.get(rec.id);
      for (const k of Object.keys(n)) if (!Object.hasOwn(rec, k)) delete n[k];
      return Object.assign(n, rec);
    });
    S.nodes.splice(0, S.nodes.length, ...kept);
    setFresh(freshIds().filter((id) => id !== other.id));
  });
  recordJoin(keep.id, other.id);
  setSel(keep.id);
  toast(T.joinedText(str(other.name).trim() || 'The device', str(keep.name).trim() || 'the other card'));
}

async function doWake(btn) {
  const c = cur;
  const mac = str(c.n.mac).trim();
  btn.disabled = true;
  try {
    await invoke('wake_device', { mac });
    show(c, T.wakeSent(mac), '');
  } catch (e) {
    show(c, errText(e), 'bad');
  } finally {
    btn.disabled = false;
  }
}

async function doPing(btn) {
  const c = cur;
  const addr = address(c);
  if (!addr) return;
  if (!isApp()) {
    show(c, T.webPingText(addr), '');
    return copy(T.pingCommand(addr), btn);
  }
  btn.disabled = true;
  show(c, T.pingingText(addr), '');
  try {
    const line = T.pingLine(addr, await invoke('ping_device', { ip: addr }));
    show(c, line.text, line.cls);
    if (line.on !== undefined) {
      setOnline(c.n, line.on);
      setBadge(c.n);
      drawLinks();
      if (cur === c) {
        syncOnline();
        updNote();
      }
      save();
    }
  } catch (e) {
    show(c, T.pingFailed(errText(e)), 'bad');
  } finally {
    btn.disabled = false;
  }
}

// The single-device check, then the dialog shows what it found.
async function check(c) {
  await hooks.checkOne(c.n);
  if (cur === c) {
    syncOnline();
    updNote();
  }
}

async function doCheck() {
  const c = cur;
  await check(c);
  toast(c.n.on ? T.CHECK_ON : T.CHECK_OFF);
}

function doDelete() {
  recordDeleted(cur.n);
  removeNode(cur.n.id);
  setSel(null);
  closeDev();
  toast(T.DELETED);
}

function onVia(list) {
  const n = cur.n;
  const v = list.value;
  if (v.startsWith('@')) {
    n.parent = null;
    n.conn = T.VIA_CONN[v] ?? 'auto';
  } else {
    const target = byId(v);
    if (!target || wouldLoop(n, target)) {
      if (target) toast(T.LOOP);
      list.value = T.viaValue(n);
      return;
    }
    n.parent = target.id;
    n.conn = 'auto';
  }
  drawLinks();
  save();
  updNote();
}

function onOnline(list) {
  const n = cur.n;
  setOnline(n, list.value === 'yes');
  setBadge(n);
  drawLinks();
  save();
  updNote();
}

// Stored only while on, so maps that never use it keep their shape.
function onWatch(box) {
  if (box.checked) cur.n.watchOff = true;
  else delete cur.n.watchOff;
  save();
}

// The default wait is not stored either.
function onAfter(list) {
  const m = Number(list.value);
  if (m === DEFAULT_AFTER || !AFTER_CHOICES.includes(m)) delete cur.n.watchAfter;
  else cur.n.watchAfter = m;
  save();
}

function onSleepy(box) {
  if (box.checked) cur.n.sleepy = true;
  else delete cur.n.sleepy;
  setBadge(cur.n);
  save();
}

const ACTIONS = {
  dWeb: () => doWeb(),
  dSsh: (b) => doSession('ssh', b),
  dTel: (b) => doSession('telnet', b),
  dPing: (b) => doPing(b),
  dWake: (b) => doWake(b),
  dChk: () => doCheck(),
  dDel: () => doDelete(),
  dDone: () => closeDev(),
  dSame: () => doSame(el('fSame').value),
  dSameGuess: () => doSame(cur.n.maybe),
};

// The content is rebuilt at every opening; its events are handled once, on the box.
export function bindDevice() {
  const b = box();
  b.addEventListener('input', (e) => {
    const key = e.target.dataset?.k;
    if (!cur || !key) return;
    cur.n[key] = e.target.value;
    save();
    updNote();
    if (key === 'mac') syncWake();
  });
  b.addEventListener('change', (e) => {
    if (!cur) return;
    if (e.target.id === 'fVia') onVia(e.target);
    else if (e.target.id === 'fOn') onOnline(e.target);
    else if (e.target.id === 'fWatch') onWatch(e.target);
    else if (e.target.id === 'fSame') el('dSame').disabled = e.target.value === '';
    else if (e.target.id === 'fAfter') onAfter(e.target);
    else if (e.target.id === 'fSleepy') onSleepy(e.target);
    // An address change is committed on leaving the field or on Enter.
    else if (e.target.dataset?.k === 'ip') check(cur);
  });
  b.addEventListener('click', (e) => {
    const btn = e.target.closest('button');
    if (!cur || !btn) return;
    if (btn.dataset.eye) {
      const f = el('f-' + btn.dataset.eye);
      f.type = f.type === 'password' ? 'text' : 'password';
    } else if (btn.dataset.cp) {
      copy(el('f-' + btn.dataset.cp).value, btn);
    } else if (Object.hasOwn(ACTIONS, btn.id)) {
      ACTIONS[btn.id](btn);
    }
  });
  closeOnBackdrop('mDev', closeDev);
}
