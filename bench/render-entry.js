// The page as built, with the benchmark's map stored before it starts and a
// handle on its drawing functions.
import './render-seed.js';
import '../src/js/frame/main.js';
import { render } from '../src/js/map/canvas.js';
import { drawLinks } from '../src/js/map/links.js';

import { S } from '../src/js/map/doc.js';
import { tidy, linksThroughCards } from '../src/js/map/tidy.js';
import { viewSize } from '../src/js/map/place.js';
import { pageCardSize } from '../src/js/map/card-size.js';
import { cardsBox, fitScale } from '../src/js/map/geometry.js';

window.__bench = {
  render,
  drawLinks,
  // The arrangement alone (no drawing), and what it gives.
  tidy: () => tidy(S.nodes, pageCardSize, viewSize()),
  tidyFigures: (pos) => ({ fit: fitScale(cardsBox(pos, pageCardSize), viewSize()), through: linksThroughCards(S.nodes, pos, pageCardSize).length, links: S.nodes.length - 1 }),
};
