// A device's card: its markup, its parts found by their class, its status
// badge, and bringing an existing card into line with its record.
import { svgi } from './icons.js';
import { esc } from '../base/esc.js';
import { isFresh } from './fresh.js';
import { cardAria } from './card-labels.js';
import { fieldsHtml, showField } from './card-field.js';
import { presenceLook } from '../device/sleep.js';

// A device that sleeps often and left less than a day ago is asleep, not
// offline: 'on', 'off' or 'asleep' (presenceLook).
const BADGE_ICONS = { on: 'check', off: 'cross', asleep: 'moon' };
export const badgeIcon = (look) => svgi(BADGE_ICONS[look] ?? 'cross', 'u');

// One card's markup; every text from the document goes through esc.
export function cardHtml(n, selected = false) {
  const fresh = isFresh(n.id);
  const cls = 'node' + (n.type === 'port' ? ' port' : '') + (selected ? ' sel' : '') + (fresh ? ' fresh' : '');
  const aria = cardAria(n, fresh);
  const look = presenceLook(n);
  return (
    `<div class="${cls}" data-id="${esc(n.id)}" data-t="${esc(n.type)}" style="left:${+n.x}px;top:${+n.y}px"${aria.attrs}>` +
    `<div class="badge ${look}" title="Click to toggle" aria-hidden="true">${badgeIcon(look)}</div>` +
    `<div class="ico">${svgi(n.type, 'dev')}</div>` +
    fieldsHtml(n) +
    `<div class="handle" title="Drag onto a switch/device to wire it"></div>${aria.tail}</div>`
  );
}

// A card's parts, by their class: "badge", "ico", "nm", "ip" (text or input),
// "handle" and "sr" (what the card says of its links).
export const partOf = (card, cls) => card?.querySelector(`:scope > .${cls}`) ?? null;

// The card element that holds an element, if any.
export function cardOf(el) {
  return el?.closest?.('.node') ?? null;
}

export function setBadgeOf(card, look) {
  const badge = partOf(card, 'badge');
  if (!badge || badge.className === 'badge ' + look) return;
  badge.className = 'badge ' + look;
  badge.innerHTML = badgeIcon(look);
}

// Brings an existing card of the same kind into line with its record.
export function updateCard(el, n, selected) {
  const left = `${+n.x}px`;
  const top = `${+n.y}px`;
  if (el.style.left !== left) el.style.left = left;
  if (el.style.top !== top) el.style.top = top;
  el.classList.toggle('sel', selected);
  el.classList.toggle('fresh', isFresh(n.id));
  setBadgeOf(el, presenceLook(n));
  showField(partOf(el, 'nm'), n.name);
  showField(partOf(el, 'ip'), n.ip);
}
