// Every card's name and description for screen readers, and the map's one
// Tab stop (a roving tabindex: the selected card, else the first, holds it).
// Brought up to date after every render.
import { S, els, sel, linkIndex, uplink } from './doc.js';
import { isFresh } from './fresh.js';
import { cardName, linksTexts } from './spoken.js';
import { esc } from '../base/esc.js';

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

// A new card's parts for screen readers, written into its markup so that a
// map of new cards costs no DOM work per card: the card is a named group with
// one description (its links, filled in by labelCard), and its fields and
// badge stay out of the Tab order and the reading.
export function cardAria(n, fresh) {
  const id = `cardLinks${++serial}`;
  return {
    attrs: ` role="group" tabindex="-1" aria-label="${esc(cardName(n, fresh))}" aria-describedby="${id}"`,
    tail: `<span class="sr" id="${id}"></span>`,
  };
}

// `links`: what the card says of its links, when the caller has them for
// every card at once.
export function labelCard(card, n, links = linksTexts(S.nodes).get(n) ?? '') {
  if (!card) return;
  const name = cardName(n, isFresh(n.id));
  if (card.getAttribute('aria-label') !== name) card.setAttribute('aria-label', name);
  const d = card.querySelector(':scope > .sr');
  if (d && d.textContent !== links) d.textContent = links;
}

// After a change to one device's name or address: its card, and the cards
// whose descriptions name it (its uplink's and those hanging from it).
export function labelAround(n) {
  const texts = linksTexts(S.nodes);
  const ix = linkIndex();
  const up = uplink(n, ix);
  for (const m of S.nodes) {
    if (m === n || m === up || uplink(m, ix) === n) labelCard(els.get(m.id), m, texts.get(m));
  }
}

export function nameCards() {
  const stop = stopId();
  const texts = linksTexts(S.nodes);
  for (const n of S.nodes) {
    const card = els.get(n.id);
    if (!card) continue;
    labelCard(card, n, texts.get(n));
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
