// Zooming, fitting and panning the map. The canvas keeps canvas pixels and is
// scaled as a whole, so zooming never moves what is drawn on it.
import { S } from './doc.js';
import { sget, sset } from '../base/storage.js';
import { hooks } from '../base/hooks.js';
import { isFar } from './far.js';
import { ensureFarIcons } from './far-icons.js';
import { pageCardSize } from './card-size.js';
import { ZOOM, FIT, cardsBox, atOwnPlace, fitScale } from './geometry.js';

export const ZMIN = ZOOM.min;
export const ZMAX = ZOOM.max;
export const CW = 2600;
export const CH = 1800;
export const STEP = 1.2;

export let Z = 1;

// A factor that is not a finite number (from a fault elsewhere) is refused:
// it would blank the map and be stored as the next start's zoom.
export const clampZ = (z, fallback = 1) => (Number.isFinite(z) ? Math.min(ZMAX, Math.max(ZMIN, z)) : fallback);
export const pct = (z) => Math.round(z * 100) + '%';

// The stored factor: its leading number, when it lies within the limits.
export function readZoom(text) {
  const v = parseFloat(text ?? '');
  return Number.isFinite(v) && v >= ZMIN && v <= ZMAX ? v : 1;
}

export function initZoomFactor() {
  Z = readZoom(sget('-zoom'));
}

// The wheel's vertical delta in pixels (lines × 33, pages × 400), clamped to
// ±300, turned into a factor.
export function wheelFactor(deltaY, deltaMode = 0) {
  const px = deltaMode === 1 ? deltaY * 33 : deltaMode === 2 ? deltaY * 400 : deltaY;
  const d = Math.min(300, Math.max(-300, px));
  return Math.exp(-0.0011 * d);
}

// The factor and top-left scroll position that show every card with Fit's
// margin, never zoomed in past Fit's limit.
export function fitView(nodes, size, viewW, viewH) {
  const b = cardsBox(atOwnPlace(nodes), size);
  if (!b) return null;
  const z = Math.min(FIT.max, Math.max(ZMIN, fitScale(b, { w: viewW, h: viewH })));
  const v = { z, left: (b.x0 - FIT.margin) * z, top: (b.y0 - FIT.margin) * z };
  return Object.values(v).every(Number.isFinite) ? v : null;
}

const $ = (id) => document.getElementById(id);

export function applyZoom(wheel = false) {
  const canvas = $('canvas');
  canvas.style.transform = `scale(${Z})`;
  // The cards' far form (canvas.css); the links follow in viewMoved.
  if (isFar(Z)) ensureFarIcons();
  canvas.classList.toggle('far', isFar(Z));
  const sizer = $('sizer');
  sizer.style.width = CW * Z + 'px';
  sizer.style.height = CH * Z + 'px';
  $('zPct').textContent = pct(Z);
  clearTimeout(keepTimer);
  keepTimer = null;
  if (wheel) keepTimer = setTimeout(keepZoom, 150);
  else keepZoom();
}

// A wheel's factor is stored once the wheel has rested: written on every
// step, it cost a storage write each frame. Leaving the page stores it.
let keepTimer = null;
function keepZoom() {
  keepTimer = null;
  sset('-zoom', Z);
}
globalThis.addEventListener?.('pagehide', () => keepTimer !== null && keepZoom());

// Zooms to `factor` keeping the canvas point under the screen point (cx, cy)
// in place; without a point, about the centre of the view.
export function setZoom(factor, cx, cy, wheel = false) {
  const z = clampZ(factor, Z);
  if (Math.abs(z - Z) < 0.0001) return;
  const wrap = $('wrap');
  const r = wrap.getBoundingClientRect();
  if (cx == null || cy == null) {
    cx = r.left + r.width / 2;
    cy = r.top + r.height / 2;
  }
  const px = (cx - r.left + wrap.scrollLeft) / Z;
  const py = (cy - r.top + wrap.scrollTop) / Z;
  Z = z;
  applyZoom(wheel);
  wrap.scrollLeft = px * Z - (cx - r.left);
  wrap.scrollTop = py * Z - (cy - r.top);
  // In the far form the lines' bitmap follows the zoom as it is for a
  // moment (links.js); the full form's links are redrawn.
  if (isFar(Z)) hooks.viewMoved();
  else hooks.drawLinks();
}

export const zoomIn = () => setZoom(Z * STEP);
export const zoomOut = () => setZoom(Z / STEP);
export const zoomReset = () => setZoom(1);

// Fits every card into the view; `view` is the view's size when the caller
// read it before changing the page, which spares a layout.
export function fitAll(view = null, draw = null) {
  const wrap = $('wrap');
  const { w, h } = view?.w > 0 ? view : { w: wrap.clientWidth, h: wrap.clientHeight };
  const v = fitView(S.nodes, pageCardSize, w, h);
  if (!v) {
    draw?.();
    return setZoom(1);
  }
  Z = v.z;
  applyZoom();
  wrap.scrollLeft = v.left;
  wrap.scrollTop = v.top;
  // `draw` redraws the map at the new zoom and place: the links are then
  // drawn once, in the form and for the view they will be seen in. The
  // scroll is set again after it, as moved cards may have changed how far
  // the view can scroll.
  if (draw) {
    draw();
    wrap.scrollLeft = v.left;
    wrap.scrollTop = v.top;
  }
  hooks.viewMoved();
}

// Empty map: the canvas itself, the sizer or the scroll area.
const isEmptyMap = (t) => t.id === 'canvas' || t.id === 'sizer' || t.id === 'wrap';

export function bindZoom() {
  const wrap = $('wrap');
  $('zOut').addEventListener('click', zoomOut);
  $('zIn').addEventListener('click', zoomIn);
  $('zPct').addEventListener('click', zoomReset);
  $('zFit').addEventListener('click', () => fitAll());
  // Scrolling and a new window size may bring links into the view that were
  // left out; checked once a frame.
  let pending = false;
  const moved = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      hooks.viewMoved();
    });
  };
  wrap.addEventListener('scroll', moved, { passive: true });
  window.addEventListener('resize', moved);

  wrap.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      setZoom(Z * wheelFactor(e.deltaY, e.deltaMode), e.clientX, e.clientY, true);
    },
    { passive: false },
  );

  // Panning: the middle button anywhere, or the primary button on empty map.
  wrap.addEventListener('pointerdown', (e) => {
    if (!(e.button === 1 || (e.button === 0 && isEmptyMap(e.target)))) return;
    e.preventDefault();
    // Preventing the press also keeps the focus where it was; a card's field
    // must still lose it, or the next zoom key would be typed into the name.
    const focused = document.activeElement;
    if (focused && focused !== document.body && wrap.contains(focused)) focused.blur();
    const x0 = e.clientX;
    const y0 = e.clientY;
    const l0 = wrap.scrollLeft;
    const t0 = wrap.scrollTop;
    wrap.classList.add('pan');
    const move = (m) => {
      wrap.scrollLeft = l0 - (m.clientX - x0);
      wrap.scrollTop = t0 - (m.clientY - y0);
    };
    const end = () => {
      wrap.classList.remove('pan');
      document.removeEventListener('pointermove', move);
      document.removeEventListener('pointerup', end);
      document.removeEventListener('pointercancel', end);
    };
    document.addEventListener('pointermove', move);
    document.addEventListener('pointerup', end);
    document.addEventListener('pointercancel', end);
  });
}
