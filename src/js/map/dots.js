// The travelling wireless dots. They move in steps of a third of their
// pitch: a third still reads as travel, half of it or more would read as
// motion the wrong way (or none). At most three steps a period, 8 px a second.
//
// On the engine's software path a step is costly, and what it costs depends
// on the map more than on the dots: the engine repaints the whole box that
// holds every moving strip, and everything beneath it, as soon as more than a
// few small areas change at once, so a step costs about 20 ms on a home map
// and 0.2–0.3 s with 254 devices in view. No way of drawing the dots escapes
// that (cut into pieces or single dots, they change even more areas). So the
// steps keep to a budget: each step measures the page's own rendering time,
// and the next one waits until the steps have used no more than STEP_SHARE
// of a core. A home map keeps close to full speed; a very large map slows its
// dots down rather than keep a core busy. Where the engine composites (a GPU,
// or the browser version) a step costs next to nothing and the dots keep
// their full speed.
//
// Every step costs the machine something, and most of the time nobody is
// looking: the dots step only while someone is using the window (it has the
// focus, and the last input came less than REST_MS ago). Otherwise they stand
// still where they are, still drawn; the next input, or the window getting
// the focus back, sets them going again. The steps are taken by one timer
// rather than by a CSS animation, which the engine would run on every display
// frame, and the timer runs only while the steps are wanted.

// The strip's tile: one dot per pitch (px), on a strip 2 × half high, ten
// dots to a tile.
export const DOTS = { pitch: 10.1, half: 12, perTile: 10 };

export const DOT_MS = 1200;
export const DOT_STEPS = 3;
// The shortest time between two steps (ms).
export const STEP_MS = DOT_MS / DOT_STEPS;
// The share of a core the steps may take, measured on the page's own thread.
export const STEP_SHARE = 0.025;

// How long after the last input the dots keep moving (ms).
export const REST_MS = 20000;

// How far the dots have slid at step `phase` (0, 1 or 2 of a period), px.
// Every strip slides with the layer, so old and new strips share the phase.
export function dotShift(phase) {
  const k = ((phase % DOT_STEPS) + DOT_STEPS) % DOT_STEPS;
  return Math.round(((k * DOTS.pitch) / DOT_STEPS) * 100) / 100;
}

// The time from one step to the next (ms) when a step costs `costMs` of
// rendering: no sooner than STEP_MS, and late enough that the steps use at
// most STEP_SHARE of a core.
export function stepWait(costMs) {
  const cost = Number.isFinite(costMs) && costMs > 0 ? costMs : 0;
  return Math.max(STEP_MS, Math.ceil(cost / STEP_SHARE));
}

// The cost of a step (ms) from the last few measured: their median, so that
// one slow frame (a garbage collection, a layout the user caused) does not
// stall the dots, while a lasting change (a larger map, a zoom) is followed
// within a few steps. Null before any.
export const COST_SAMPLES = 5;
export function stepCost(samples) {
  const xs = samples.filter((v) => Number.isFinite(v) && v >= 0).slice(-COST_SAMPLES);
  if (!xs.length) return null;
  xs.sort((a, b) => a - b);
  const mid = xs.length >> 1;
  return xs.length % 2 ? xs[mid] : (xs[mid - 1] + xs[mid]) / 2;
}

// Whether the dots step now. `sinceInput` is the time since the last input
// (ms; Infinity before any).
export function dotsMove({ online, shown, focused, reduced, sinceInput }) {
  return online && shown && focused && !reduced && sinceInput < REST_MS;
}

// The tile's bitmap is drawn at twice its size, so that it stays sharp on
// a zoomed-in map or a dense screen.
const TILE_SCALE = 2;

// A tile of dots in `colour`, as a data address: round dots 3.6 px across
// with a glow of a 3 px blur, and the glow of the dots just outside it, so
// that tiles join seamlessly. Null where the page cannot draw.
export function dotTile(doc, colour) {
  const canvas = doc.createElement('canvas');
  canvas.width = Math.round(DOTS.pitch * DOTS.perTile * TILE_SCALE);
  canvas.height = DOTS.half * 2 * TILE_SCALE;
  const g = canvas.getContext?.('2d');
  if (!g) return null;
  g.scale(TILE_SCALE, TILE_SCALE);
  g.fillStyle = colour;
  g.shadowColor = colour;
  // A shadow's blur is twice its deviation, in the bitmap's own pixels.
  g.shadowBlur = 2 * 3 * TILE_SCALE;
  for (let k = -1; k <= DOTS.perTile; k++) {
    g.beginPath();
    g.arc(DOTS.pitch * (k + 0.5), DOTS.half, 1.8, 0, 2 * Math.PI);
    g.fill();
  }
  return canvas.toDataURL('image/png');
}

// Draws the two tiles in the theme's green and red onto the layer, again
// whenever the colours change.
let tileColours = '';
function paintTiles() {
  const doc = layer.ownerDocument;
  const css = doc.defaultView?.getComputedStyle?.(doc.documentElement);
  if (!css) return;
  const green = css.getPropertyValue('--green').trim();
  const red = css.getPropertyValue('--red').trim();
  if (`${green} ${red}` === tileColours) return;
  tileColours = `${green} ${red}`;
  for (const [name, colour] of [['--dot-g', green], ['--dot-r', red]]) {
    const url = dotTile(doc, colour);
    if (url) layer.style.setProperty(name, `url("${url}")`);
  }
}

let timer = null; // the next step while the dots move
let layer = null;
let motion = null;
let lastInput = -Infinity;
let focused = true;
let watching = false;
let phase = 0;
const costs = []; // ms of rendering the last steps took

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

// Calls `done` with the time the page spends rendering its next frame: the
// engine runs the frame's callbacks, then restyles, lays out and paints on
// the page's own thread before it takes the next task.
function timeNextFrame(done) {
  const win = layer.ownerDocument.defaultView;
  win.requestAnimationFrame(() => {
    const start = performance.now();
    setTimeout(() => done(performance.now() - start), 0);
  });
}

function tick() {
  timer = null;
  if (!wanted()) return;
  const stepped = performance.now();
  phase = (phase + 1) % DOT_STEPS;
  layer.style.setProperty('--dx', `${dotShift(phase)}px`);
  const mine = setTimeout(tick, stepWait(stepCost(costs)));
  timer = mine;
  timeNextFrame((ms) => {
    costs.push(ms);
    if (costs.length > COST_SAMPLES) costs.shift();
    // Stopped or restarted meanwhile: that timer is no longer ours.
    if (timer !== mine) return;
    clearTimeout(mine);
    timer = setTimeout(tick, Math.max(0, stepWait(stepCost(costs)) - (performance.now() - stepped)));
  });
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
  tileColours = '';
  paintTiles();
  if (watching) return;
  watching = true;
  const doc = dotsLayer.ownerDocument;
  const win = doc.defaultView;
  // A new theme brings new colours.
  if (win?.MutationObserver) {
    new win.MutationObserver(() => layer && paintTiles()).observe(doc.documentElement, {
      attributes: true,
      attributeFilter: ['data-theme'],
    });
  }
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
