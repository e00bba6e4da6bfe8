// The travelling wireless dots. They move about 8 px a second, in three
// steps of a third of their pitch per period. On the software path every step
// costs the engine about a whole frame, whatever it repaints: in the real
// window with the home map a strip per line, a strip cut into short pieces
// and a step written on each strip all cost alike, so the number of steps is
// the lever on the window's CPU. Ten steps a period kept a fifth to a quarter
// of a core busy; three keep about a tenth. A third of the pitch still reads
// as travel; half of it or more would read as motion the wrong way (or none).
//
// Every step costs the machine something, and most of the time nobody is
// looking: the dots step only while someone is using the window (it has the
// focus, and the last input came less than REST_MS ago). Otherwise they stand
// still where they are, still drawn; the next input, or the window getting
// the focus back, sets them going again. The steps are taken by one timer
// rather than by a CSS animation, which the engine would run on every display
// frame, and the timer runs only while the steps are wanted.

// The strip's tile: one dot per pitch (px), on a strip 2 × half high.
export const DOTS = { pitch: 10.1, half: 12 };

export const DOT_MS = 1200;
export const DOT_STEPS = 3;

// How long after the last input the dots keep moving (ms).
export const REST_MS = 20000;

// How far the dots have slid at time `now` (ms): whole steps of a shared
// clock, so every strip, old or new, is at the same phase.
export function dotShift(now) {
  const step = Math.floor(((((now % DOT_MS) + DOT_MS) % DOT_MS) * DOT_STEPS) / DOT_MS);
  return Math.round(((step * DOTS.pitch) / DOT_STEPS) * 100) / 100;
}

// Whether the dots step now. `sinceInput` is the time since the last input
// (ms; Infinity before any).
export function dotsMove({ online, shown, focused, reduced, sinceInput }) {
  return online && shown && focused && !reduced && sinceInput < REST_MS;
}

let timer = null;
let layer = null;
let motion = null;
let lastInput = -Infinity;
let focused = true;
let watching = false;

const wanted = () => {
  if (!layer?.isConnected) return false;
  const doc = layer.ownerDocument;
  return dotsMove({
    online: !!layer.querySelector('.wl.on'),
    shown: doc.visibilityState !== 'hidden',
    focused,
    reduced: !!motion?.matches,
    sinceInput: performance.now() - lastInput,
  });
};

function tick() {
  timer = null;
  if (!wanted()) return;
  const now = performance.now();
  const stepMs = DOT_MS / DOT_STEPS;
  layer.style.setProperty('--dx', `${dotShift(now)}px`);
  timer = setTimeout(tick, stepMs - (now % stepMs));
}

// Starts or stops the steps to match the page. Called with the dots layer
// after every drawing of the links, and by itself on input, when the window
// gains or loses the focus, when the page is shown or hidden (a minimised
// window) and when the motion preference changes.
export function syncDots(dotsLayer = layer) {
  if (dotsLayer && dotsLayer !== layer) watch(dotsLayer);
  if (wanted()) {
    if (timer === null) tick();
  } else if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
}

// Someone is using the window. Called on every pointer move, so it does no
// more than note the time unless the dots are resting.
function used() {
  lastInput = performance.now();
  if (timer === null) syncDots();
}

// What counts as someone using the window: a pointer, a key or a wheel, in
// the capture phase so that no handler of the page can hide it.
const INPUT = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'];

function watch(dotsLayer) {
  layer = dotsLayer;
  if (watching) return;
  watching = true;
  const doc = dotsLayer.ownerDocument;
  const win = doc.defaultView;
  focused = doc.hasFocus?.() ?? true;
  motion = win?.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  motion?.addEventListener?.('change', () => syncDots());
  doc.addEventListener('visibilitychange', () => syncDots());
  if (!win) return;
  for (const type of INPUT) win.addEventListener(type, used, { capture: true, passive: true });
  // The window's own focus and blur; those of the page's elements are not ours.
  win.addEventListener('focus', (e) => {
    if (e.target !== win) return;
    focused = true;
    used();
  });
  win.addEventListener('blur', (e) => {
    if (e.target !== win) return;
    focused = false;
    syncDots();
  });
}
