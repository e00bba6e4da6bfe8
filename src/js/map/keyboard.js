// The map from the keyboard. The cards are one Tab stop (a roving tabindex:
// the selected card, else the first, takes the stop); the arrow keys go to
// the nearest card that way, Shift+arrows move the card, Enter opens it, L
// links it through another card, U takes its link back to the router,
// Delete removes it. Cards name themselves for screen readers. While a
// dialog is open the card keys do nothing: the device they would act on is
// behind it.
import { S, els, sel, byId, commit, removeNode, isExplicit, linkIndex, sn, GRID } from './doc.js';
import { select, linkTo } from './edit.js';
import { drawLinks, resetLink } from './links.js';
import { dropFresh } from './fresh.js';
import { nearestTowards } from './spoken.js';
import { labelCard, focusCard, focusStop, setCardHadFocus } from './card-labels.js';
import { editField, isEditor } from './card-field.js';
import { ctr } from './card-size.js';
import { hooks } from '../base/hooks.js';
import { announce } from '../base/announce.js';
import { setFocusFallback, topDialog } from '../base/focus.js';
import { recordDeleted } from '../history/page.js';

// Shift+arrow moves a card this far: the canvas's dot spacing, two snap steps.
export const MOVE_STEP = 2 * GRID;

const $ = (id) => document.getElementById(id);
const idOf = (card) => card?.dataset?.id;
const isCard = (el) => !!el?.classList?.contains('node');

// The card being linked while L's second press is awaited.
let linking = null;

const centre = (n) => ({ n, ...(ctr(n) ?? { x: +n.x, y: +n.y }) });

function go(n, dir) {
  const from = centre(n);
  const others = S.nodes.filter((m) => m !== n && els.has(m.id)).map(centre);
  const to = nearestTowards(from, others, dir);
  if (to) focusCard(to.n.id);
}

function move(n, card, dir) {
  const [dx, dy] = { ArrowRight: [1, 0], ArrowLeft: [-1, 0], ArrowDown: [0, 1], ArrowUp: [0, -1] }[dir];
  const x = Math.max(0, sn(+n.x + dx * MOVE_STEP));
  const y = Math.max(0, sn(+n.y + dy * MOVE_STEP));
  if (x === n.x && y === n.y) return;
  // One Undo step per press; only this card and the lines are redrawn.
  commit(
    () => {
      n.x = x;
      n.y = y;
      if (dropFresh(n.id)) card.classList.remove('fresh');
    },
    () => {
      card.style.left = x + 'px';
      card.style.top = y + 'px';
      drawLinks();
    },
  );
  card.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  announce(`${n.name ?? ''} moved to ${x}, ${y}`);
}

function startLink(n) {
  linking = n.id;
  els.get(n.id)?.classList.add('linking');
  announce(`Linking ${n.name ?? ''}: go to the device it connects through and press Enter. Escape cancels.`);
}

export function cancelLink(say = true) {
  if (linking === null) return false;
  els.get(linking)?.classList.remove('linking');
  linking = null;
  if (say) announce('Linking cancelled');
  return true;
}

function finishLink(target) {
  const dev = byId(linking);
  cancelLink(false);
  if (!dev || dev === target) {
    announce('Linking cancelled');
    return;
  }
  if (linkTo(dev, target)) labelCard(els.get(dev.id), dev);
  focusCard(dev.id);
}

function unlink(n) {
  if (!isExplicit(n, linkIndex())) {
    announce(n.type === 'router' ? 'A router has no link to take back' : `${n.name ?? ''} already connects straight to the router`);
    return;
  }
  resetLink(n.id);
  labelCard(els.get(n.id), n);
}

const ARROWS = new Set(['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp']);

export function onCardKey(e) {
  const card = e.target;
  if (!isCard(card) || e.ctrlKey || e.metaKey || e.altKey || topDialog(card.ownerDocument)) return;
  const n = byId(idOf(card));
  if (!n) return;
  const k = e.key;
  let done = true;
  if (ARROWS.has(k) && e.shiftKey) move(n, card, k);
  else if (ARROWS.has(k)) go(n, k);
  else if (k === 'Home' || k === 'End') {
    const list = S.nodes.filter((m) => els.has(m.id));
    const to = k === 'Home' ? list[0] : list[list.length - 1];
    if (to) focusCard(to.id);
  } else if (k === 'Enter' && linking !== null) finishLink(n);
  else if (k === 'Enter') hooks.openDev(n.id);
  else if (k === 'Escape' && linking !== null) cancelLink();
  else if (k === 'l' || k === 'L') startLink(n);
  else if (k === 'u' || k === 'U') unlink(n);
  else if (k === 'F2') editField(card, 'nm');
  else if (k === 'Delete' || k === 'Backspace') {
    removeWithUndo(n);
  } else done = false;
  if (done) {
    e.preventDefault();
    e.stopPropagation();
  }
}

// Removes a device as one Undo step, leaving nothing selected.
export function deleteDevice(id) {
  recordDeleted(byId(id));
  commit(() => {
    removeNode(id);
    select(null);
  });
}

// Delete goes on to the nearest card, so the focus stays on the map.
function removeWithUndo(n) {
  const others = S.nodes.filter((m) => m !== n && els.has(m.id));
  const from = centre(n);
  let next = null;
  let best = Infinity;
  for (const m of others) {
    const c = centre(m);
    const d = Math.hypot(c.x - from.x, c.y - from.y);
    if (d < best) {
      best = d;
      next = m;
    }
  }
  if (linking === n.id) cancelLink(false);
  deleteDevice(n.id);
  if (next) {
    select(next.id);
    focusCard(next.id);
  }
  announce(`${n.name ?? ''} deleted. Ctrl+Z brings it back.`);
}

// A card that takes the focus becomes the selected one.
function onFocusIn(e) {
  if (isCard(e.target)) {
    setCardHadFocus(true);
    const n = byId(idOf(e.target));
    if (n && sel !== n.id) select(n.id);
    if (n) labelCard(e.target, n);
    for (const el of $('nodes').children) el.tabIndex = el === e.target ? 0 : -1;
  }
}

function onFocusOut(e) {
  if (!isCard(e.relatedTarget)) {
    setCardHadFocus(false);
    // Leaving the map gives up a link in the making.
    if (!e.relatedTarget || !$('nodes').contains(e.relatedTarget)) cancelLink(false);
  }
}

// The name field, reached with F2, gives the focus back to its card on
// Enter or Escape.
function onFieldKey(e) {
  if (!isEditor(e.target)) return;
  if (e.key !== 'Enter' && e.key !== 'Escape') return;
  const card = e.target.closest('.node');
  e.preventDefault();
  e.stopPropagation();
  card?.focus();
}

export function bindMapKeys() {
  const nodes = $('nodes');
  nodes.setAttribute('role', 'group');
  nodes.setAttribute('aria-label', 'Map of devices');
  nodes.addEventListener('keydown', onCardKey);
  nodes.addEventListener('keydown', onFieldKey);
  nodes.addEventListener('focusin', onFocusIn);
  nodes.addEventListener('focusout', onFocusOut);
  setFocusFallback(focusStop);
}
