// Editing on the canvas: selecting, moving, linking with the wiring handle,
// the status badge, the card's fields and the Snap box. The cards are rebuilt
// on every render, so their interactions are handled once, on the container.
import { S, els, sel, setSel, byId, sn, commit, begin, drawn, save, wouldLoop } from './doc.js';
import { setBadge } from './canvas.js';
import { cardOf } from './card.js';
import { ctr } from './card-size.js';
import { drawLinks, drawLinksOf, liftLinksOf, dropLinks } from './links.js';
import { Z } from './zoom.js';
import { toast } from '../base/toast.js';
import { hooks } from '../base/hooks.js';
import { dropFresh } from './fresh.js';
import { setOnline } from '../device/presence.js';
import { editField, fieldOf, isEditor, bindFields } from './card-field.js';

const SVGNS = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

export function select(id) {
  if (sel !== null) els.get(sel)?.classList.remove('sel');
  setSel(id);
  if (id !== null && id !== undefined) els.get(id)?.classList.add('sel');
}

// The pointer's position in canvas pixels.
function canvasPoint(e) {
  const r = $('canvas').getBoundingClientRect();
  return { x: (e.clientX - r.left) / Z, y: (e.clientY - r.top) / Z };
}

// How far (screen pixels) the pointer may wander during a click on a field.
const CLICK_SLOP = 4;

// Select and move a card. One Undo step per drag, from its first move to
// the release; the release saves whether or not the card moved. A press on
// the name or address that the pointer lets go of without moving edits it,
// with the cursor where it was pressed.
export function nodeDown(e, card, n) {
  const field = fieldOf(e.target);
  select(n.id);
  const p0 = canvasPoint(e);
  const gx = p0.x - n.x;
  const gy = p0.y - n.y;
  let end = null;
  try {
    card.setPointerCapture(e.pointerId);
  } catch {
    // A pointer that is no longer active cannot be captured; the moves that
    // still reach the card drive the drag all the same.
  }
  const move = (m) => {
    if (!end) {
      // A hand that shakes a little while clicking a field means to edit it.
      if (field && Math.hypot(m.clientX - e.clientX, m.clientY - e.clientY) < CLICK_SLOP) return;
      end = begin();
      // A device the user has moved is no longer news.
      if (dropFresh(n.id)) card.classList.remove('fresh');
      liftLinksOf(n);
    }
    const p = canvasPoint(m);
    n.x = Math.max(0, sn(p.x - gx));
    n.y = Math.max(0, sn(p.y - gy));
    card.style.left = n.x + 'px';
    card.style.top = n.y + 'px';
    drawLinksOf(n);
  };
  const release = (u) => {
    card.removeEventListener('pointermove', move);
    card.removeEventListener('pointerup', release);
    card.removeEventListener('pointercancel', release);
    if (end) end(dropLinks);
    else {
      save();
      if (field && u.type === 'pointerup') editField(card, field, { x: u.clientX, y: u.clientY });
    }
  };
  card.addEventListener('pointermove', move);
  card.addEventListener('pointerup', release);
  card.addEventListener('pointercancel', release);
}

// Links `dev` through `target`; a router as target means a cable straight to
// the router, stored as no parent.
export function linkTo(dev, target) {
  if (wouldLoop(dev, target)) {
    toast("Can't link: that would make a loop");
    return false;
  }
  commit(() => {
    if (target.type === 'router') {
      dev.parent = null;
      dev.conn = 'wired';
    } else {
      dev.parent = target.id;
      dev.conn = 'auto';
    }
  }, drawLinks);
  toast(`${dev.name ?? ''} → ${target.name ?? ''}`);
  return true;
}

// Drag from a card's wiring handle; the card under the release is the target.
export function handleDown(e, card, n) {
  e.stopPropagation();
  e.preventDefault();
  const a = ctr(n);
  const p = canvasPoint(e);
  const wire = document.createElementNS(SVGNS, 'line');
  wire.setAttribute('class', 'wire');
  wire.setAttribute('x1', a.x);
  wire.setAttribute('y1', a.y);
  wire.setAttribute('x2', p.x);
  wire.setAttribute('y2', p.y);
  $('links').appendChild(wire);
  const move = (m) => {
    const q = canvasPoint(m);
    wire.setAttribute('x2', q.x);
    wire.setAttribute('y2', q.y);
  };
  const up = (u) => {
    document.removeEventListener('pointermove', move);
    document.removeEventListener('pointerup', up);
    document.removeEventListener('pointercancel', up);
    wire.remove();
    if (u.type !== 'pointerup') return;
    const over = cardOf(document.elementFromPoint(u.clientX, u.clientY));
    if (!over || over === card) return;
    const target = byId(over.dataset.id);
    if (target && target !== n) linkTo(n, target);
  };
  document.addEventListener('pointermove', move);
  document.addEventListener('pointerup', up);
  document.addEventListener('pointercancel', up);
}

export function toggleOn(n) {
  commit(
    () => {
      setOnline(n, !n.on);
    },
    () => {
      setBadge(n);
      drawLinks();
    },
  );
}

export function bindCards(box) {
  box.addEventListener('pointerdown', (e) => {
    const card = cardOf(e.target);
    const n = card && byId(card.dataset.id);
    if (!n) return;
    if (e.target.closest('.badge')) {
      // A press on the badge is only the start of its click.
      e.stopPropagation();
      return;
    }
    if (e.target.closest('.handle')) return handleDown(e, card, n);
    if (isEditor(e.target) || e.button !== 0) return;
    nodeDown(e, card, n);
  });
  // Pressing the badge leaves the focus, and so the selection, where it was.
  box.addEventListener('mousedown', (e) => {
    if (e.target.closest('.badge')) e.preventDefault();
  });
  box.addEventListener('click', (e) => {
    if (!e.target.closest('.badge')) return;
    const n = byId(cardOf(e.target)?.dataset.id);
    if (n) toggleOn(n);
  });
  bindFields(box);
  box.addEventListener('dblclick', (e) => {
    if (isEditor(e.target) || e.target.closest('.handle')) return;
    const card = cardOf(e.target);
    if (card) hooks.openDev(card.dataset.id);
  });
}

// A press with any button on the canvas itself clears the selection.
export function bindCanvas(canvas) {
  canvas.addEventListener('pointerdown', (e) => {
    if (e.target === canvas) select(null);
  });
}

export function syncSnap() {
  $('snap').checked = S.snap !== false;
}

export function bindSnap(box) {
  // The Snap box is part of the map: switching it is an edit of its own.
  box.addEventListener('change', () => {
    commit(() => {
      S.snap = box.checked;
    }, drawn);
  });
}
