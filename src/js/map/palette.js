// The palette column: one entry per device kind, placed by a click or dragged
// onto the map. Dragging uses pointer events rather than the browser's own
// drag and drop, so it behaves the same inside the desktop window. From the
// keyboard the entries are one toolbar, a single Tab stop: the arrow keys go
// along it, Home and End to its ends, and Enter adds the kind at a free spot.
import { TYPES, kind } from './kinds.js';
import { svgi } from './icons.js';
import { esc } from '../base/esc.js';
import { announce } from '../base/announce.js';
import { addAt, dropPos } from './place.js';
import { focusCard } from './card-labels.js';
import { Z } from './zoom.js';

export const DRAG_START = 5;

export const HINT = [
  '<b>Drag</b> a device onto the page (or click it).',
  '<b>Blue dot</b> under a device: drag it onto a switch to wire it through.',
  '<b>Solid line</b> = wired, <b>moving dots</b> = wireless. Click the little badge on a line, or use <b>Connected via</b> in the device box (Router auto / WiFi / Router cable / a switch), to change that one device. <b>Online</b> Yes/No turns its line green/red. Auto means the program decides, using what the scan finds.',
  '<b>Double-click</b> a device for details &amp; passwords. Double-click a solid line to reset it.',
  '<b>Click the red/green badge</b> to toggle status.',
  'Click a line label to edit the port.',
  '<b>Mouse wheel</b> zooms the map; drag empty space to pan. <b>+ − 0 F</b> keys zoom, reset, fit.',
  '<b>Auto trace</b> scans your network for you. <b>?</b> lists the keyboard shortcuts.',
].join('<br>');

export function paletteHtml() {
  return (
    '<div class="palh">Devices</div>' +
    '<div class="palkinds" role="toolbar" aria-orientation="vertical" aria-label="Add a device">' +
    TYPES.map(
      (t, i) =>
        `<button type="button" class="pal" data-t="${t.key}" tabindex="${i === 0 ? 0 : -1}"><span class="pico">${svgi(t.icon, 'dev')}</span>${esc(t.label)}</button>`,
    ).join('') +
    '</div>' +
    `<div class="hint">${HINT}</div>`
  );
}

const inside = (r, x, y) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;

export function palDrag(e) {
  const entry = e.target.closest('.pal');
  if (!entry || e.button !== 0) return;
  e.preventDefault();
  const type = entry.dataset.t;
  const x0 = e.clientX;
  const y0 = e.clientY;
  let ghost = null;
  const place = (m) => {
    ghost.style.left = m.clientX + 'px';
    ghost.style.top = m.clientY + 'px';
  };
  const move = (m) => {
    if (!ghost) {
      if (Math.hypot(m.clientX - x0, m.clientY - y0) < DRAG_START) return;
      ghost = document.createElement('div');
      ghost.className = 'palghost';
      ghost.innerHTML = svgi(type, 'dev');
      document.body.appendChild(ghost);
    }
    place(m);
  };
  const end = (u) => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', end);
    window.removeEventListener('pointercancel', end);
    const dragged = ghost !== null;
    ghost?.remove();
    // A cancelled pointer (the system took it away) is neither a click nor a drop.
    if (u.type !== 'pointerup') return;
    if (!dragged) {
      addAt(type);
      return;
    }
    if (!inside(document.getElementById('wrap').getBoundingClientRect(), u.clientX, u.clientY)) return;
    const p = dropPos(u.clientX, u.clientY, document.getElementById('canvas').getBoundingClientRect(), Z);
    // A drop near the canvas's left or top edge is kept on the canvas, as a move is.
    addAt(type, { x: Math.max(0, p.x), y: Math.max(0, p.y) });
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', end);
  window.addEventListener('pointercancel', end);
}

// The entry that keeps the Tab stop: the one last reached.
function rove(to) {
  for (const b of to.parentElement.querySelectorAll('.pal')) b.tabIndex = b === to ? 0 : -1;
}

// The toolbar's keys; they wrap round at either end.
const STEPS = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

export function onPaletteKey(e) {
  const b = e.target.closest?.('.pal');
  if (!b || e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
  const all = [...b.parentElement.querySelectorAll('.pal')];
  const i = all.indexOf(b);
  let to;
  if (Object.hasOwn(STEPS, e.key)) to = all[(i + STEPS[e.key] + all.length) % all.length];
  else if (e.key === 'Home') to = all[0];
  else if (e.key === 'End') to = all[all.length - 1];
  else return;
  e.preventDefault();
  rove(to);
  to.focus();
}

function onPaletteFocus(e) {
  const b = e.target.closest?.('.pal');
  if (b) rove(b);
}

// A kind chosen from the keyboard (a click with no pointer behind it) adds
// its device at a free spot and puts the focus on it; a pointer's click is
// the drag's business.
function onPaletteClick(e) {
  const b = e.target.closest?.('.pal');
  if (!b || e.detail !== 0) return;
  const rec = addAt(b.dataset.t);
  focusCard(rec.id);
  announce(`${kind(rec.type).label} added at ${rec.x}, ${rec.y}`);
}

export function buildPalette() {
  const pal = document.getElementById('palette');
  pal.innerHTML = paletteHtml();
  pal.addEventListener('pointerdown', palDrag);
  pal.addEventListener('keydown', onPaletteKey);
  pal.addEventListener('focusin', onPaletteFocus);
  pal.addEventListener('click', onPaletteClick);
}
