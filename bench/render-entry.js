// The page as built, with the benchmark's map stored before it starts and a
// handle on its drawing functions.
import './render-seed.js';
import '../src/js/main.js';
import { render } from '../src/js/canvas.js';
import { drawLinks } from '../src/js/links.js';

window.__bench = { render, drawLinks };
