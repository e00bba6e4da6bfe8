// The travelling wireless dots. They move about 8 px a second, so a step of
// a tenth of their pitch (1.01 px, about one screen pixel) every 120 ms shows
// the same motion as sliding them on every display frame, with about a seventh
// of the frames of a 60 Hz display. Zoomed out, a screen pixel holds more of
// the map, so the steps grow to about one screen pixel each and come less
// often: the same motion on screen for fewer repaints. Where the web engine paints without a GPU (software
// rendering) every step repaints the area under each moving strip, so the
// steps are taken by one timer rather than by a CSS animation, which would
// have the engine restyle the strips on every frame; and the timer runs only
// while dots are online, the page is visible and motion is wanted.

// The strip's tile: one dot per pitch (px), on a strip 2 × half high.
export const DOTS = { pitch: 10.1, half: 12 };

export const DOT_MS = 1200;
export const DOT_STEPS = 10;
// A step of half the pitch or more reads as motion the wrong way (or none).
const MIN_STEPS = 3;

// Steps per period at the map's zoom factor: about one screen pixel each, and
// never more than at 100%.
export function dotSteps(zoom) {
  const z = Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
  return Math.min(DOT_STEPS, Math.max(MIN_STEPS, Math.round(DOT_STEPS * z)));
}

// How far the dots have slid at time `now` (ms), in `steps` steps a period:
// whole steps of a shared clock, so every strip, old or new, is at the same phase.
export function dotShift(now, steps = DOT_STEPS) {
  const step = Math.floor(((((now % DOT_MS) + DOT_MS) % DOT_MS) * steps) / DOT_MS);
  return Math.round(((step * DOTS.pitch) / steps) * 100) / 100;
}

let timer = null;
let layer = null;
let motion = null;
let steps = DOT_STEPS;

// The map's zoom factor changed: the next step takes the new size.
export function setDotZoom(zoom) {
  steps = dotSteps(zoom);
}

const wanted = () =>
  !!layer?.isConnected &&
  layer.ownerDocument.visibilityState !== 'hidden' &&
  !motion?.matches &&
  !!layer.querySelector('.wl.on');

function tick() {
  timer = null;
  if (!wanted()) return;
  const now = performance.now();
  const stepMs = DOT_MS / steps;
  layer.style.setProperty('--dx', `${dotShift(now, steps)}px`);
  timer = setTimeout(tick, stepMs - (now % stepMs));
}

// Starts or stops the steps to match the page. Called with the dots layer
// after every drawing of the links, and by itself when the page is shown or
// hidden (a minimised window) and when the motion preference changes.
export function syncDots(dotsLayer = layer) {
  if (dotsLayer && dotsLayer !== layer) watch(dotsLayer);
  if (wanted()) {
    if (timer === null) tick();
  } else if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
}

function watch(dotsLayer) {
  layer = dotsLayer;
  const doc = dotsLayer.ownerDocument;
  if (motion) return;
  motion = doc.defaultView?.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  motion?.addEventListener?.('change', () => syncDots());
  doc.addEventListener('visibilitychange', () => syncDots());
}
