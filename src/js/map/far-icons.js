// The far form's icons as images: each kind's icon, and the badge's tick and
// cross, drawn once per theme into a stylesheet of data addresses. A card's
// own inline icon is a little drawing of several shapes that the browser
// lays out and strokes for every card at every paint; an image is decoded
// once and then only copied, which for a thousand cards was half of what a
// first drawing cost.
import { TYPES } from './kinds.js';
import { ICONS } from './icons.js';

const svgAddress = (svg) => `data:image/svg+xml,${encodeURIComponent(svg)}`;

// One icon as a self-contained drawing: the main stroke in `main`, the
// secondary stroke and dots in `second`, as the page's stylesheet draws them.
export function iconSvg(body, main, second, width = 2.6) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48" fill="none" stroke="${main}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round">` +
    `<style>.b{stroke:${second}}.f{fill:${second};stroke:none}</style>${body}</svg>`
  );
}

// The drawings for the theme's colours (`accent`, `accent2`), each with the
// rule's selector: one per kind, and the badge's three states (online,
// offline, asleep) in their fixed colours.
function farIcons({ accent, accent2 }) {
  const out = [];
  for (const { key } of TYPES) {
    if (ICONS[key]) out.push([`#canvas.far .node[data-t="${key}"] > .ico::before`, iconSvg(ICONS[key], accent, accent2)]);
  }
  for (const [state, icon, colour] of [['on', 'check', '#04121a'], ['off', 'cross', '#fff'], ['asleep', 'moon', '#fff']])
    out.push([`#canvas.far .badge.${state}::before`, iconSvg(ICONS[icon], colour, colour, 5)]);
  return out;
}

// The stylesheet: each drawing as its bitmap from `bitmaps` (drawing to
// data address), where there is one, else as the drawing itself.
export function farIconRules(colours, bitmaps = null) {
  let css = '';
  for (const [selector, svg] of farIcons(colours))
    css += `${selector}{background-image:url("${bitmaps?.get(svg) ?? svgAddress(svg)}")}\n`;
  return css;
}

// Bitmaps big enough for the largest the far form shows them (85 px at just
// under 60%) on a screen of twice the density. A drawing is rasterised
// afresh at each new size, and on a CPU painter every wheel step of a
// thousand cards paid for that again; a bitmap is only scaled
// (1,022 devices, real window: 19.5 against 21.9 frames a second).
const BITMAP = 128;

function rasterise(doc, svgs) {
  const Img = doc.defaultView?.Image;
  if (!Img || !doc.createElement('canvas').getContext) return Promise.resolve(null);
  const out = new Map();
  const one = (svg) =>
    new Promise((done) => {
      const im = new Img();
      im.onload = () => {
        try {
          const c = doc.createElement('canvas');
          c.width = c.height = BITMAP;
          c.getContext('2d').drawImage(im, 0, 0, BITMAP, BITMAP);
          out.set(svg, c.toDataURL('image/png'));
        } catch {
          /* kept as a drawing */
        }
        done();
      };
      im.onerror = () => done();
      im.src = svgAddress(svg);
    });
  return Promise.all(svgs.map(one)).then(() => out);
}

let drawnFor = '';
let built = false;
let watching = false;

// Writes the stylesheet into the page, again when the theme's colours change.
export function syncFarIcons(doc = globalThis.document) {
  const css = doc?.defaultView?.getComputedStyle?.(doc.documentElement);
  if (!css) return;
  built = true;
  const colours = { accent: css.getPropertyValue('--accent').trim(), accent2: css.getPropertyValue('--accent-2').trim() };
  const key = `${colours.accent} ${colours.accent2}`;
  if (key === drawnFor) return;
  drawnFor = key;
  let sheet = doc.getElementById('farIcons');
  if (!sheet) {
    sheet = doc.createElement('style');
    sheet.id = 'farIcons';
    doc.head.appendChild(sheet);
  }
  sheet.textContent = farIconRules(colours);
  // The drawings serve until their bitmaps are ready; a theme changed in
  // the meantime has written its own.
  rasterise(doc, farIcons(colours).map(([, svg]) => svg)).then((bitmaps) => {
    if (bitmaps?.size && drawnFor === key) sheet.textContent = farIconRules(colours, bitmaps);
  });
}

// The stylesheet is made when the far form is first shown, not at start,
// where reading the theme's colours would cost a working out of the whole
// page's style before its first paint; then kept in the theme's colours.
export function ensureFarIcons(doc = globalThis.document) {
  if (!watching && doc?.defaultView?.MutationObserver) {
    watching = true;
    new doc.defaultView.MutationObserver(() => built && syncFarIcons(doc)).observe(doc.documentElement, {
      attributes: true,
      attributeFilter: ['data-theme'],
    });
  }
  if (!built) syncFarIcons(doc);
}
