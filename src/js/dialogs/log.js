// The log of changes: what the history recorded, newest first, as rows of a
// table in the device list's manner. A filter and a choice of kind narrow
// it; a mark shows where the changes since the log was last opened end; a
// device's name opens its dialog above the log. Only a page of rows is
// drawn at a time, so a year of history opens as quickly as a day.
import { S } from '../map/doc.js';
import { esc } from '../base/esc.js';
import { sget, sset } from '../base/storage.js';
import { hooks } from '../base/hooks.js';
import { svgi } from '../map/icons.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';
import { theHistory } from '../history/page.js';
import { KINDS } from '../history/rules.js';
import * as L from './log-rows.js';
import { saveText } from './save-text.js';
import { addUnderDeviceDialog, underDeviceDialog } from './over-device.js';

const $ = (id) => document.getElementById(id);
export const SEEN_KEY = '-log-seen';

// The moment the log was opened before this opening; the rows above the mark are newer.
let lastLooked = 0;
let rows = [];
let next = null;
// A newer reading of the history overtakes an older one still under way.
let reading = 0;

export function logMarkup() {
  const kinds = Object.entries(KINDS)
    .map(([k, label]) => `<option value="${k}">${esc(label)}</option>`)
    .join('');
  const heads = L.LOG_COLUMNS.map((c) => `<th scope="col">${c}</th>`).join('');
  return (
    '<div class="modal wide" role="dialog" aria-modal="true" aria-labelledby="logHead">' +
    `<h2 id="logHead">${svgi('refresh', 'dev')}Changes</h2>` +
    '<div class="row"><label for="logFilter">Filter</label>' +
    '<input id="logFilter" type="search" autocomplete="off" spellcheck="false" placeholder="Name, address, hardware address…"></div>' +
    `<div class="row"><label for="logKind">Show</label><select id="logKind"><option value="">Every change</option>${kinds}</select></div>` +
    '<p id="logCount" role="status"></p>' +
    '<div class="tablebox" tabindex="0" role="region" aria-labelledby="logHead">' +
    `<table id="logTable"><caption class="sr">Changes on the network, newest first; a device's name opens it</caption><thead><tr>${heads}</tr></thead><tbody></tbody></table></div>` +
    '<div class="btns"><button type="button" id="logMore" class="l" hidden>Show older</button>' +
    '<button type="button" id="logCsv">Download CSV</button>' +
    '<button type="button" id="logClose" class="pri">Done</button></div></div>'
  );
}

const markRow = (at) =>
  `<tr class="seenmark"><td colspan="5">Since you last looked, at ${esc(L.shortTime(at))}: the changes above are new</td></tr>`;

export function logRowsMarkup(list, mark = -1, looked = 0) {
  return list
    .map((r, i) => {
      const who = r.onMap
        ? `<button type="button" class="open" data-id="${esc(r.card)}">${esc(r.device)}</button>`
        : `${esc(r.device)} <span class="gone">(not on the map)</span>`;
      const row =
        `<tr class="k-${esc(r.kind)}"><td><time datetime="${esc(r.iso)}">${esc(r.time)}</time></td>` +
        `<td>${esc(r.event)}</td><th scope="row">${who}</th><td class="mono">${esc(r.address)}</td><td>${esc(r.details)}</td></tr>`;
      return i === mark ? row + markRow(looked) : row;
    })
    .join('');
}

// A first screenful of rows is drawn at once and the rest of the page in the
// frame after: laying out a whole page of rows before the first paint made
// the log slow to appear over a large map.
const FIRST = 40;

function draw(upTo = rows.length) {
  const mark = L.markAfter(rows, lastLooked);
  // A name that had the focus keeps it through the redraw.
  const held = document.activeElement?.closest?.('#logTable button.open')?.dataset.id;
  const shown = rows.slice(0, upTo);
  $('logTable').tBodies[0].innerHTML = logRowsMarkup(shown, mark < shown.length ? mark : -1, lastLooked);
  if (held !== undefined) $('logTable').querySelector(`button.open[data-id="${CSS.escape(held)}"]`)?.focus();
  $('logMore').hidden = next === null;
  const count = L.logCountText(rows.length, next !== null);
  if ($('logCount').textContent !== count) $('logCount').textContent = count;
}

const keep = () => L.logKeep($('logFilter').value, $('logKind').value, L.logNames(S.nodes));

// The first page afresh (at opening, and whenever the filter changes).
export async function fillLog() {
  const mine = ++reading;
  const h = theHistory();
  const names = L.logNames(S.nodes);
  const got = h ? await h.events({ limit: L.PAGE, keep: keep() }) : { rows: [], next: null };
  if (mine !== reading) return;
  const now = Date.now();
  rows = got.rows.map((e) => L.logRow(e, names, now));
  next = got.next;
  if (rows.length <= FIRST) return draw();
  draw(FIRST);
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (mine === reading) draw();
    }, 0),
  );
}

async function more() {
  const h = theHistory();
  if (!h || next === null) return;
  const mine = ++reading;
  const names = L.logNames(S.nodes);
  const got = await h.events({ before: next, limit: L.PAGE, keep: keep() });
  if (mine !== reading) return;
  const now = Date.now();
  rows = [...rows, ...got.rows.map((e) => L.logRow(e, names, now))];
  next = got.next;
  draw();
}

// Every change the filter keeps, not only the rows drawn.
async function csv() {
  const h = theHistory();
  const names = L.logNames(S.nodes);
  const got = h ? await h.events({ keep: keep() }) : { rows: [] };
  const now = Date.now();
  await saveText(L.LOG_FILE, L.logCsv(got.rows.map((e) => L.logRow(e, names, now))));
}

export async function openLog() {
  const seen = Number(sget(SEEN_KEY));
  lastLooked = Number.isFinite(seen) ? seen : 0;
  sset(SEEN_KEY, String(Date.now()));
  // The last opening's rows would be stale until the history answers.
  rows = [];
  next = null;
  $('logTable').tBodies[0].innerHTML = '';
  $('logCount').textContent = '';
  openDialog('mLog');
  $('logFilter').focus();
  await fillLog();
}

// The header button's drawing: a clock face with its hands, in the icons' style.
export const LOG_ICON =
  '<svg class="ic u" viewBox="0 0 48 48" aria-hidden="true">' +
  '<circle cx="24" cy="24" r="17"/><polyline points="24,13 24,24 32,29"/></svg>';

export function bindLog() {
  const b = $('bLog');
  b.innerHTML = LOG_ICON + 'Changes';
  const bg = addUnderDeviceDialog('mLog', logMarkup());
  b.addEventListener('click', openLog);
  $('logClose').addEventListener('click', () => closeDialog('mLog'));
  $('logFilter').addEventListener('input', fillLog);
  $('logKind').addEventListener('change', fillLog);
  $('logMore').addEventListener('click', more);
  $('logCsv').addEventListener('click', csv);
  // A press anywhere on a row opens its device, as its name does from the keyboard.
  bg.addEventListener('click', (e) => {
    const o = e.target.closest('button.open') ?? e.target.closest('#logTable tbody tr')?.querySelector('button.open');
    if (o) hooks.openDev(o.dataset.id);
  });
  closeOnBackdrop('mLog');
  underDeviceDialog('mLog', fillLog);
}
