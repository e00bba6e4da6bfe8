// The size of a device's card and its centre, in canvas pixels.
//
// Card sizes are kept, one per kind of card: every full card has the same
// size and every Free Port card another (fixed widths, a fixed set of lines),
// changing only with the theme and the fonts. Keeping them saves asking the
// browser for a size right after cards were added or moved, which makes it
// lay out the whole page there and then.
import { els } from './doc.js';
import { guessSize } from './geometry.js';

const sizes = new Map();

const sizeKey = (el) => (el.classList.contains('port') ? 'port' : 'dev');

// Measures the kinds of card `cards` hold that are not known yet; done before
// anything is written, it costs no extra layout.
export function measureCards(cards) {
  for (const el of cards) {
    const key = sizeKey(el);
    if (sizes.has(key) || !el.isConnected) continue;
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    if (w > 0) sizes.set(key, { w, h });
  }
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
  const { w, h } = sizes.get(sizeKey(el)) ?? { w: 0, h: 0 };
  return { x: +n.x + w / 2, y: +n.y + h / 2, w, h };
}

// The centre of a device's card; null when the device has no card.
export function ctr(n) {
  const g = cardGeom(n);
  return g ? { x: g.x, y: g.y } : null;
}
