// Every card's name and description for screen readers, and the map's one
// Tab stop (a roving tabindex: the selected card, else the first, holds it).
// Brought up to date after every render.
import { S, els, sel } from './doc.js';
import { isFresh } from './fresh.js';
import { cardName, linksText } from './spoken.js';

const isCard = (el) => !!el?.classList?.contains('node');

// The focus was on a card: a redraw that takes that card away passes the
// focus on to the map's stop instead of losing it.
let cardHadFocus = false;

export function setCardHadFocus(v) {
  cardHadFocus = v;
}

export function stopId() {
  if (sel !== null && els.has(sel)) return sel;
  return S.nodes.find((n) => els.has(n.id))?.id ?? null;
}

let serial = 0;

export function labelCard(card, n) {
  if (!card) return;
  if (card.getAttribute('role') !== 'group') {
    card.setAttribute('role', 'group');
    const [nm, ip] = card.getElementsByTagName('input');
    nm.tabIndex = -1;
    ip.tabIndex = -1;
    nm.setAttribute('aria-label', 'Name');
    ip.setAttribute('aria-label', 'IP address');
    card.querySelector('.badge')?.setAttribute('aria-hidden', 'true');
    const d = document.createElement('span');
    d.className = 'sr';
    d.id = `cardLinks${++serial}`;
    card.appendChild(d);
    card.setAttribute('aria-describedby', d.id);
  }
  const name = cardName(n, isFresh(n.id));
  if (card.getAttribute('aria-label') !== name) card.setAttribute('aria-label', name);
  const d = card.lastElementChild;
  const links = linksText(n, S.nodes);
  if (d.textContent !== links) d.textContent = links;
}

export function nameCards() {
  const stop = stopId();
  for (const n of S.nodes) {
    const card = els.get(n.id);
    if (!card) continue;
    labelCard(card, n);
    // A div without the attribute already reads -1, but cannot take the focus.
    const t = n.id === stop ? '0' : '-1';
    if (card.getAttribute('tabindex') !== t) card.setAttribute('tabindex', t);
  }
  const now = document.activeElement;
  if (cardHadFocus && (!now || now === document.body)) focusStop();
}

export function focusCard(id) {
  const card = els.get(id);
  if (!card) return false;
  for (const el of card.parentElement.children) el.tabIndex = el === card ? 0 : -1;
  card.focus();
  card.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  return true;
}

export function focusStop() {
  const id = stopId();
  if (id !== null) focusCard(id);
}
