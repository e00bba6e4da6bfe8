// The travelling wireless dots. They move about 8 px a second, so a step of
// a tenth of their pitch (1.01 px, about one screen pixel) every 120 ms shows
// the same motion as sliding them on every display frame, with about a seventh
// of the frames of a 60 Hz display. Where the web engine paints without a GPU (software
// rendering) every step repaints the area under each moving strip, so the
// steps are taken by one timer rather than by a CSS animation, which would
// have the engine restyle the strips on every frame; and the timer runs only
// while dots are online, the page is visible and motion is wanted.

// The strip's tile: one dot per pitch (px), on a strip 2 × half high.
export const DOTS = { pitch: 10.1, half: 12 };

export const DOT_MS = 1200;
export const DOT_STEPS = 10;
const STEP_MS = DOT_MS / DOT_STEPS;

// How far the dots have slid at time `now` (ms): whole steps of a shared
// clock, so every strip, old or new, is at the same phase.
export function dotShift(now) {
  const step = Math.floor((((now % DOT_MS) + DOT_MS) % DOT_MS) / STEP_MS);
  return Math.round(((step * DOTS.pitch) / DOT_STEPS) * 100) / 100;
}

let timer = null;
let layer = null;
let motion = null;

const wanted = () =>
  !!layer?.isConnected &&
  layer.ownerDocument.visibilityState !== 'hidden' &&
  !motion?.matches &&
  !!layer.querySelector('.wl.on');

function tick() {
  timer = null;
  if (!wanted()) return;
  const now = performance.now();
  layer.style.setProperty('--dx', `${dotShift(now)}px`);
  timer = setTimeout(tick, STEP_MS - (now % STEP_MS));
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
