// Bringing the map's devices into view at start and after Auto trace added
// some, by scrolling the stage or, when they cannot all be shown at the
// current zoom, by fitting. Devices never move and the document is untouched.
import { S } from './doc.js';
import { Z, CW, CH, fitAll } from './zoom.js';
import { FIT, cardsBox, atOwnPlace } from './geometry.js';
import { pageCardSize } from './card-size.js';

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), Math.max(lo, hi));

// What to do for the card box `b` (canvas pixels) with the view `v` (scroll
// position and inner size, screen pixels) at zoom `z`: null when every card
// is already fully visible; { left, top } to scroll the box to the view's
// centre when it fits with its margin; { fit: true } otherwise.
export function revealPlan(b, v, z) {
  if (!b) return null;
  const inside =
    b.x0 * z >= v.left && b.y0 * z >= v.top && b.x1 * z <= v.left + v.w && b.y1 * z <= v.top + v.h;
  if (inside) return null;
  const fits = (b.x1 - b.x0 + 2 * FIT.margin) * z <= v.w && (b.y1 - b.y0 + 2 * FIT.margin) * z <= v.h;
  if (!fits) return { fit: true };
  return {
    left: Math.round(clamp(((b.x0 + b.x1) / 2) * z - v.w / 2, 0, CW * z - v.w)),
    top: Math.round(clamp(((b.y0 + b.y1) / 2) * z - v.h / 2, 0, CH * z - v.h)),
  };
}

export function showDevices() {
  const wrap = document.getElementById('wrap');
  const view = { left: wrap.scrollLeft, top: wrap.scrollTop, w: wrap.clientWidth, h: wrap.clientHeight };
  const plan = revealPlan(cardsBox(atOwnPlace(S.nodes), pageCardSize), view, Z);
  if (!plan) return;
  if (plan.fit) {
    fitAll();
    return;
  }
  wrap.scrollLeft = plan.left;
  wrap.scrollTop = plan.top;
}
