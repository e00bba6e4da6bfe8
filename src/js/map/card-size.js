// The size of a device's card and its centre, in canvas pixels.
//
// Card sizes are kept, one per kind of card: every full card has the same
// size and every Free Port card another (fixed widths, a fixed set of lines),
// changing only with the theme and the fonts. Keeping them saves asking the
// browser for a size right after cards were added or moved, which makes it
// lay out the whole page there and then.
import { els } from './doc.js';
import { guessSize } from './geometry.js';
import { cardHtml } from './card.js';

const sizes = new Map();

const sizeKey = (el) => (el.classList.contains('port') ? 'port' : 'dev');

// A card in the far form takes the size measured from a full one (canvas.css
// reads it from these properties), so that nothing moves when the form
// changes; it cannot be measured itself.
const inFarForm = (el) => !!el.closest?.('#canvas.far');

function keep(el, key, size) {
  sizes.set(key, size);
  const box = el.ownerDocument.getElementById('nodes');
  box?.style.setProperty(`--${key}-w`, `${size.w}px`);
  box?.style.setProperty(`--${key}-h`, `${size.h}px`);
}

// Measures the kinds of card `cards` hold that are not known yet; done before
// anything is written, it costs no extra layout.
export function measureCards(cards) {
  for (const el of cards) {
    const key = sizeKey(el);
    if (sizes.has(key) || !el.isConnected || inFarForm(el)) continue;
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    if (w > 0) keep(el, key, { w, h });
  }
}

let tpl = null;

// Measures a hidden full card of the kind (`port` or not) outside the map,
// where no form of the map's applies.
export function measureSample(port, doc = globalThis.document) {
  if (!doc?.body) return;
  tpl ??= doc.createElement('template');
  tpl.innerHTML = cardHtml({ id: '', type: port ? 'port' : 'pc', x: 0, y: 0 });
  const sample = tpl.content.firstElementChild;
  sample.style.visibility = 'hidden';
  doc.body.appendChild(sample);
  const w = sample.offsetWidth;
  const h = sample.offsetHeight;
  sample.remove();
  if (w > 0) keep(sample, port ? 'port' : 'dev', { w, h });
}

export const cardSizeKnown = (port) => sizes.has(port ? 'port' : 'dev');

// The size a device's card has on this page, by its kind, also for a device
// that has no card yet; null until a card of that kind has been measured.
export const knownCardSize = (n) => sizes.get(n.type === 'port' ? 'port' : 'dev') ?? null;

// Card sizes as this page draws them, for devices with or without a card.
export const pageCardSize = (n) => knownCardSize(n) ?? guessSize(n);

// For the theme and the fonts, which change every card's size.
export function forgetCardSizes() {
  sizes.clear();
}

// A device's card centre and size ({x, y, w, h}), from its laid-out,
// unscaled size; null when the device has no card.
export function cardGeom(n) {
  const el = els.get(n.id);
  if (!el) return null;
  measureCards([el]);
  const key = sizeKey(el);
  if (!sizes.has(key)) measureSample(key === 'port', el.ownerDocument);
  const { w, h } = sizes.get(key) ?? { w: 0, h: 0 };
  return { x: +n.x + w / 2, y: +n.y + h / 2, w, h };
}

// The centre of a device's card; null when the device has no card.
export function ctr(n) {
  const g = cardGeom(n);
  return g ? { x: g.x, y: g.y } : null;
}
