// The page as built, with the benchmark's map stored before it starts and a
// handle on its drawing functions.
import './render-seed.js';
import '../src/js/frame/main.js';
import { render } from '../src/js/map/canvas.js';
import { drawLinks } from '../src/js/map/links.js';

window.__bench = { render, drawLinks };
