// The page's line icons, drawn on a 48 × 48 grid. Plain shapes are the main
// stroke, class "b" the secondary stroke, class "f" a filled secondary dot.
const line = (x1, y1, x2, y2, c = '') => `<line${c ? ` class="${c}"` : ''} x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}"/>`;
const circle = (cx, cy, r, c = '') => `<circle${c ? ` class="${c}"` : ''} cx="${cx}" cy="${cy}" r="${r}"/>`;
const rect = (x, y, w, h, r, c = '') =>
  `<rect${c ? ` class="${c}"` : ''} x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}"/>`;
const path = (d, c = '') => `<path${c ? ` class="${c}"` : ''} d="${d}"/>`;
const poly = (pts, c = '') => `<polyline${c ? ` class="${c}"` : ''} points="${pts}"/>`;

function spokes() {
  let s = '';
  for (let i = 0; i < 8; i++) {
    const a = (i * Math.PI) / 4;
    const p = (r) => [24 + r * Math.cos(a), 24 + r * Math.sin(a)].map((v) => +v.toFixed(2));
    s += line(...p(14.5), ...p(20));
  }
  return s;
}

export const ICONS = {
  globe:
    circle(24, 24, 18) +
    path('M24 6C15 14 15 34 24 42C33 34 33 14 24 6', 'b') +
    line(6, 24, 42, 24, 'b') +
    line(9, 14.5, 39, 14.5, 'b') +
    line(9, 33.5, 39, 33.5, 'b'),
  search: circle(21, 21, 12) + line(30, 30, 42, 42) + path('M15 21A6 6 0 0 1 21 15', 'b'),
  refresh: path('M40 24A16 16 0 1 1 24 8') + poly('35,4 35,13 44,13'),
  gear: circle(24, 24, 6.5, 'b') + circle(24, 24, 14.5) + spokes(),
  undo: poly('17,10 7,20 17,30') + path('M8 20H28A11 11 0 0 1 28 42H18'),
  save:
    path('M5 8A3 3 0 0 1 8 5H35L43 13V40A3 3 0 0 1 40 43H8A3 3 0 0 1 5 40Z') +
    rect(14, 5, 16, 12, 1) +
    rect(13, 26, 22, 17, 1.5, 'b'),
  folder: path('M5 39V11A2 2 0 0 1 7 9H18L22 14H37A2 2 0 0 1 39 16V23') + path('M5 39L11 23H45L39 39Z', 'b'),
  trash:
    line(7, 12, 41, 12) +
    poly('18,12 18,7 30,7 30,12') +
    poly('11,12 13.5,42 34.5,42 37,12') +
    line(20, 20, 20, 35, 'b') +
    line(28, 20, 28, 35, 'b'),
};

// An inline SVG of the named icon; a name not in the set gives an empty drawing.
export function svgi(name, cls = '') {
  const body = Object.prototype.hasOwnProperty.call(ICONS, name) ? ICONS[name] : '';
  return `<svg class="ic${cls ? ' ' + cls : ''}" viewBox="0 0 48 48" aria-hidden="true">${body}</svg>`;
}

// Replaces every <i data-i="NAME" data-c="CLASS"> with its icon (class "u" by default).
export function fillIcons(root = globalThis.document) {
  for (const el of root.querySelectorAll('i[data-i]')) {
    el.outerHTML = svgi(el.getAttribute('data-i'), el.getAttribute('data-c') ?? 'u');
  }
}
