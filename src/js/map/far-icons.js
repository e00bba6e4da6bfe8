// The far form's icons as images: each kind's icon, and the badge's tick and
// cross, drawn once per theme into a stylesheet of data addresses. A card's
// own inline icon is a little drawing of several shapes that the browser
// lays out and strokes for every card at every paint; an image is decoded
// once and then only copied, which for a thousand cards was half of what a
// first drawing cost.
import { TYPES } from './kinds.js';
import { ICONS } from './icons.js';

const url = (svg) => `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;

// One icon as a self-contained drawing: the main stroke in `main`, the
// secondary stroke and dots in `second`, as the page's stylesheet draws them.
export function iconSvg(body, main, second, width = 2.6) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48" fill="none" stroke="${main}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round">` +
    `<style>.b{stroke:${second}}.f{fill:${second};stroke:none}</style>${body}</svg>`
  );
}

// The stylesheet for the theme's colours (`accent`, `accent2`): one rule per
// kind, and the badge's three states (online, offline, asleep) in their
// fixed colours.
export function farIconRules({ accent, accent2 }) {
  let css = '';
  for (const { key } of TYPES) {
    if (!ICONS[key]) continue;
    css += `#canvas.far .node[data-t="${key}"] > .ico::before{background-image:${url(iconSvg(ICONS[key], accent, accent2))}}\n`;
  }
  for (const [state, icon, colour] of [['on', 'check', '#04121a'], ['off', 'cross', '#fff'], ['asleep', 'moon', '#fff']])
    css += `#canvas.far .badge.${state}::before{background-image:${url(iconSvg(ICONS[icon], colour, colour, 5))}}\n`;
  return css;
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
