// The palette column: one entry per device kind, placed by a click or dragged
// onto the map. Dragging uses pointer events rather than the browser's own
// drag and drop, so it behaves the same inside the desktop window.
import { TYPES } from './kinds.js';
import { svgi } from './icons.js';
import { esc } from '../base/esc.js';
import { addAt, dropPos } from './place.js';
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
  '<b>Auto trace</b> scans your network for you.',
].join('<br>');

export function paletteHtml() {
  return (
    '<div class="palh">Devices</div>' +
    TYPES.map(
      (t) =>
        `<div class="pal" data-t="${t.key}"><span class="pico">${svgi(t.icon, 'dev')}</span>${esc(t.label)}</div>`,
    ).join('') +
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

export function buildPalette() {
  const pal = document.getElementById('palette');
  pal.innerHTML = paletteHtml();
  pal.addEventListener('pointerdown', palDrag);
}
