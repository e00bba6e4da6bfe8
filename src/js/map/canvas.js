// The device cards on the canvas: building them from the document and keeping
// one card's status badge up to date.
import { S, els, sel } from './doc.js';
import { svgi } from './icons.js';
import { esc } from '../base/esc.js';
import { drawLinks, measureCards, cardSizeKnown } from './links.js';
import { arrangeChildren } from './arrange.js';
import { isFresh } from './fresh.js';
import { nameCards, labelCard, cardAria } from './card-labels.js';
import { fieldsHtml, showField } from './fields.js';


export const badgeIcon = (on) => svgi(on ? 'check' : 'cross', 'u');

// One card's markup; every text from the document goes through esc.
export function cardHtml(n, selected = false) {
  const fresh = isFresh(n.id);
  const cls = 'node' + (n.type === 'port' ? ' port' : '') + (selected ? ' sel' : '') + (fresh ? ' fresh' : '');
  const aria = cardAria(n, fresh);
  return (
    `<div class="${cls}" data-id="${esc(n.id)}" data-t="${esc(n.type)}" style="left:${+n.x}px;top:${+n.y}px"${aria.attrs}>` +
    `<div class="badge ${n.on ? 'on' : 'off'}" title="Click to toggle" aria-hidden="true">${badgeIcon(n.on)}</div>` +
    `<div class="ico">${svgi(n.type, 'dev')}</div>` +
    fieldsHtml(n) +
    `<div class="handle" title="Drag onto a switch/device to wire it"></div>${aria.tail}</div>`
  );
}

const text = (v) => (v == null ? '' : String(v));

// Brings an existing card of the same kind into line with its record.
function updateCard(el, n, selected) {
  const left = `${+n.x}px`;
  const top = `${+n.y}px`;
  if (el.style.left !== left) el.style.left = left;
  if (el.style.top !== top) el.style.top = top;
  el.classList.toggle('sel', selected);
  el.classList.toggle('fresh', isFresh(n.id));
  setBadgeOf(el, n.on);
  showField(el.children[2], n.name);
  showField(el.children[3], n.ip);
}

function setBadgeOf(card, on) {
  const badge = card.firstElementChild;
  if (badge.classList.contains('on') === !!on && badge.classList.contains('off') === !on) return;
  badge.className = 'badge ' + (on ? 'on' : 'off');
  badge.innerHTML = badgeIcon(on);
}

let tpl = null;

// Shows every device as a card, in `nodes` order, shows or hides the empty
// hint, and redraws the links. A device that already has a card of its kind
// keeps it, brought up to date, so that redrawing a large map after one
// change (Undo, a deletion) costs the browser one card, not all of them; the
// result is the same as building every card afresh.
export function render() {
  const box = document.getElementById('nodes');
  knowCardSizes(box);
  const prev = new Map();
  for (const el of box.children) if (!prev.has(el.dataset.id)) prev.set(el.dataset.id, el);
  els.clear();
  const cards = new Array(S.nodes.length);
  const missing = [];
  S.nodes.forEach((n, i) => {
    const key = text(n.id);
    const el = prev.get(key);
    if (el && el.dataset.t === text(n.type)) {
      prev.delete(key);
      updateCard(el, n, n.id === sel);
      cards[i] = el;
    } else {
      missing.push(i);
    }
  });
  if (missing.length) {
    tpl ??= document.createElement('template');
    tpl.innerHTML = missing.map((i) => cardHtml(S.nodes[i], S.nodes[i].id === sel)).join('');
    const made = [...tpl.content.children];
    missing.forEach((i, k) => (cards[i] = made[k]));
  }
  arrangeChildren(box, cards);
  S.nodes.forEach((n, i) => {
    if (!els.has(n.id)) els.set(n.id, cards[i]);
  });
  document.getElementById('empty').hidden = S.nodes.length > 0;
  drawLinks();
  nameCards();
}

// The card sizes the links are drawn with, taken while the page's layout is
// still the last frame's: from the cards already shown, or else from a
// hidden sample card put in and taken out again.
function knowCardSizes(box) {
  measureCards(box.children);
  for (const port of [false, true]) {
    if (cardSizeKnown(port) || !S.nodes.some((n) => (n.type === 'port') === port)) continue;
    tpl ??= document.createElement('template');
    tpl.innerHTML = cardHtml({ id: '', type: port ? 'port' : 'pc', x: 0, y: 0 });
    const sample = tpl.content.firstElementChild;
    sample.style.visibility = 'hidden';
    box.appendChild(sample);
    measureCards([sample]);
    sample.remove();
  }
}

export function setBadge(n) {
  const card = els.get(n.id);
  if (!card) return;
  setBadgeOf(card, n.on);
  labelCard(card, n);
}

// The card element that holds an element, if any.
export function cardOf(el) {
  return el?.closest?.('.node') ?? null;
}
