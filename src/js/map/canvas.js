// The device cards on the canvas: building them from the document and keeping
// one card's status badge up to date.
import { S, els, sel } from './doc.js';
import { drawLinks, noteView } from './links.js';
import { measureCards, measureSample, cardSizeKnown } from './card-size.js';
import { cardHtml, updateCard, setBadgeOf } from './card.js';
import { presenceLook } from '../device/sleep.js';
import { arrangeChildren } from './arrange.js';
import { nameCards, labelCard } from './card-labels.js';

const text = (v) => (v == null ? '' : String(v));

let tpl = null;

// Shows every device as a card, in `nodes` order, shows or hides the empty
// hint, and redraws the links. A device that already has a card of its kind
// keeps it, brought up to date, so that redrawing a large map after one
// change (Undo, a deletion) costs the browser one card, not all of them; the
// result is the same as building every card afresh.
export function render() {
  const box = document.getElementById('nodes');
  knowCardSizes(box);
  noteView();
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
    measureSample(port);
  }
}

export function setBadge(n) {
  const card = els.get(n.id);
  if (!card) return;
  setBadgeOf(card, presenceLook(n));
  labelCard(card, n);
}
