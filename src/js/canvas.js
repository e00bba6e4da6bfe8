// The device cards on the canvas: building them from the document and keeping
// one card's status badge up to date.
import { S, els, sel } from './doc.js';
import { svgi } from './icons.js';
import { esc } from './esc.js';
import { drawLinks, ctr } from './links.js';

export { ctr };

export const badgeIcon = (on) => svgi(on ? 'check' : 'cross', 'u');

// One card's markup; every text from the document goes through esc.
export function cardHtml(n, selected = false) {
  const cls = 'node' + (n.type === 'port' ? ' port' : '') + (selected ? ' sel' : '');
  return (
    `<div class="${cls}" data-id="${esc(n.id)}" style="left:${+n.x}px;top:${+n.y}px">` +
    `<div class="badge ${n.on ? 'on' : 'off'}" title="Click to toggle">${badgeIcon(n.on)}</div>` +
    `<div class="ico">${svgi(n.type, 'dev')}</div>` +
    `<input class="nm" spellcheck="false" value="${esc(n.name)}">` +
    `<input class="ip" spellcheck="false" placeholder="IP address" value="${esc(n.ip)}">` +
    `<div class="handle" title="Drag onto a switch/device to wire it"></div></div>`
  );
}

// Rebuilds every card (in one piece of markup, then the map from identifier
// to card), shows or hides the empty hint, and redraws the links.
export function render() {
  const box = document.getElementById('nodes');
  els.clear();
  box.innerHTML = S.nodes.map((n) => cardHtml(n, n.id === sel)).join('');
  const cards = box.children;
  for (let i = 0; i < cards.length; i++) {
    const id = S.nodes[i].id;
    if (!els.has(id)) els.set(id, cards[i]);
  }
  document.getElementById('empty').hidden = S.nodes.length > 0;
  drawLinks();
}

export function setBadge(n) {
  const card = els.get(n.id);
  const badge = card?.querySelector('.badge');
  if (!badge) return;
  badge.className = 'badge ' + (n.on ? 'on' : 'off');
  badge.innerHTML = badgeIcon(n.on);
}

// The record behind a card element (or an element inside a card).
export function cardOf(el) {
  return el?.closest?.('.node') ?? null;
}
