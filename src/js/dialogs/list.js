// The list of devices: every device as a row of a table that sorts by any
// column and filters by what is typed. A row's name opens the device's
// dialog above the list; closing that dialog comes back to the row.
import { S } from '../map/doc.js';
import { esc } from '../base/esc.js';
import { hooks } from '../base/hooks.js';
import { svgi } from '../map/icons.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';
import { COLUMNS, rowOf, sortRows, filterRows, countText } from './list-rows.js';
import { listCsv, LIST_FILE } from './log-rows.js';
import { saveText } from './save-text.js';
import { addUnderDeviceDialog, underDeviceDialog } from './over-device.js';

const $ = (id) => document.getElementById(id);

let sortKey = 'name';
let sortDir = 'ascending';

export function listMarkup() {
  const heads = COLUMNS.map(
    ([key, label]) => `<th scope="col" data-col="${key}"><button type="button" data-sort="${key}">${label}<span class="arrow" aria-hidden="true"></span></button></th>`,
  ).join('');
  return (
    '<div class="modal wide" role="dialog" aria-modal="true" aria-labelledby="listHead">' +
    `<h2 id="listHead">${svgi('search', 'dev')}Devices</h2>` +
    '<div class="row"><label for="listFilter">Filter</label>' +
    '<input id="listFilter" type="search" autocomplete="off" spellcheck="false" placeholder="Name, address, maker…"></div>' +
    '<p id="listCount" role="status"></p>' +
    '<div class="tablebox" tabindex="0" role="region" aria-labelledby="listHead">' +
    `<table id="listTable"><caption class="sr">Devices on the map; the column buttons sort</caption><thead><tr>${heads}</tr></thead><tbody></tbody></table></div>` +
    '<div class="btns"><button type="button" id="listCsv">Download CSV</button><button type="button" id="listClose" class="pri">Done</button></div></div>'
  );
}

export function rowsMarkup(rows) {
  return rows
    .map(
      (r) =>
        `<tr data-id="${esc(r.id)}"><th scope="row"><button type="button" class="open" data-id="${esc(r.id)}">${esc(r.name)}</button></th>` +
        `<td>${esc(r.kind)}</td><td class="mono">${esc(r.ip)}</td><td>${esc(r.maker)}</td>` +
        `<td class="${r.online === 'Yes' ? 'yes' : 'no'}">${r.online}</td><td>${esc(r.seen)}</td><td>${esc(r.services)}</td></tr>`,
    )
    .join('');
}

// The rows as the list shows them: filtered, in the chosen order.
const shownRows = () => sortRows(filterRows(S.nodes.map((n) => rowOf(n)), $('listFilter').value), sortKey, sortDir);

export function fillList() {
  const all = S.nodes;
  const shown = shownRows();
  $('listTable').tBodies[0].innerHTML = rowsMarkup(shown);
  for (const th of $('listTable').tHead.rows[0].cells) {
    if (th.dataset.col === sortKey) th.setAttribute('aria-sort', sortDir);
    else th.removeAttribute('aria-sort');
  }
  const count = countText(shown.length, all.length);
  if ($('listCount').textContent !== count) $('listCount').textContent = count;
}

export function openList() {
  fillList();
  openDialog('mList');
  $('listFilter').focus();
}

function onSort(key) {
  if (sortKey === key) sortDir = sortDir === 'ascending' ? 'descending' : 'ascending';
  else {
    sortKey = key;
    sortDir = 'ascending';
  }
  fillList();
  // The header buttons are kept, so the focus stays on the one pressed.
}

// The header button's drawing: rows of a list, in the icons' own style.
export const LIST_ICON =
  '<svg class="ic u" viewBox="0 0 48 48" aria-hidden="true">' +
  '<line x1="16" y1="12" x2="42" y2="12"/><line x1="16" y1="24" x2="42" y2="24"/><line x1="16" y1="36" x2="42" y2="36"/>' +
  '<circle cx="7" cy="12" r="2.5"/><circle cx="7" cy="24" r="2.5"/><circle cx="7" cy="36" r="2.5"/></svg>';

export function bindList() {
  $('bList').innerHTML = LIST_ICON;
  const bg = addUnderDeviceDialog('mList', listMarkup());
  $('bList').addEventListener('click', openList);
  $('listClose').addEventListener('click', () => closeDialog('mList'));
  // What the list shows, in its order, and what a spreadsheet wants beside it.
  $('listCsv').addEventListener('click', () => {
    const ids = new Map(S.nodes.map((n) => [n.id, n]));
    saveText(LIST_FILE, listCsv(shownRows().map((r) => ids.get(r.id)).filter(Boolean)));
  });
  $('listFilter').addEventListener('input', fillList);
  bg.addEventListener('click', (e) => {
    const s = e.target.closest('[data-sort]');
    if (s) return onSort(s.dataset.sort);
    const o = e.target.closest('button.open');
    if (o) hooks.openDev(o.dataset.id);
  });
  closeOnBackdrop('mList');
  underDeviceDialog('mList', fillList);
}
