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

  // Device kinds.
  router:
    rect(5, 26, 38, 13, 4) +
    line(14, 26, 9, 10) +
    line(34, 26, 39, 10) +
    circle(14, 32.5, 2.4, 'f') +
    circle(21, 32.5, 2.4, 'f') +
    line(29, 32.5, 37, 32.5, 'b'),
  switch:
    rect(4, 15, 40, 18, 4) +
    [10, 18.5, 27, 35.5].map((x) => rect(x, 21, 5.5, 7, 1, 'b')).join('') +
    line(12, 38, 12, 43) +
    line(36, 38, 36, 43),
  ap:
    rect(12, 34, 24, 8, 3) +
    circle(24, 38, 2.4, 'f') +
    line(24, 34, 24, 30) +
    path('M15.5 26A12 12 0 0 1 32.5 26', 'b') +
    path('M9 19.5A21 21 0 0 1 39 19.5'),
  mesh:
    circle(24, 11, 5) +
    circle(9, 36, 5) +
    circle(39, 36, 5) +
    line(21.43, 15.29, 11.57, 31.71, 'b') +
    line(26.57, 15.29, 36.43, 31.71, 'b') +
    line(14, 36, 34, 36, 'b') +
    circle(24, 11, 1.8, 'f'),
  ham:
    rect(5, 19, 38, 21, 4) +
    line(33, 19, 39, 6) +
    circle(16.5, 29.5, 6) +
    circle(16.5, 29.5, 2, 'b') +
    circle(33, 27, 3, 'b') +
    line(27, 35, 39, 35),
  pc: rect(5, 7, 38, 26, 3) + line(24, 33, 24, 41) + line(15, 41, 33, 41) + line(11, 28, 37, 28, 'b'),
  laptop: rect(9, 9, 30, 22, 3) + path('M3 36H45L42.5 40H5.5Z') + line(20, 34, 28, 34, 'b'),
  phone: rect(13, 4, 22, 40, 5) + line(20, 38, 28, 38, 'b') + line(21, 9, 27, 9, 'b'),
  tablet: rect(8, 5, 32, 38, 5) + circle(24, 37.5, 1.8, 'b'),
  tv:
    rect(4, 12, 40, 26, 3) +
    poly('17,5 24,12 31,5') +
    line(24, 38, 24, 43) +
    line(14, 43, 34, 43) +
    line(10, 18, 16, 18, 'b'),
  console:
    path(
      'M14 14H34C40 14 44 19 45 26L46 33C46.5 37 44 40 40.5 40C38 40 36.5 38.5 35 36.5L33 34H15L13 36.5' +
        'C11.5 38.5 10 40 7.5 40C4 40 1.5 37 2 33L3 26C4 19 8 14 14 14Z',
    ) +
    line(11.5, 23.5, 18.5, 23.5, 'b') +
    line(15, 20, 15, 27, 'b') +
    circle(32, 21.5, 2, 'f') +
    circle(37, 26, 2, 'f'),
  heating:
    rect(5, 10, 38, 24, 4) +
    [13, 20.3, 27.6, 34.9].map((x) => line(x, 15, x, 29, 'b')).join('') +
    line(11, 34, 11, 41) +
    line(37, 34, 37, 41),
  nas:
    rect(7, 5, 34, 16, 3) +
    rect(7, 27, 34, 16, 3) +
    circle(14, 13, 2.4, 'f') +
    circle(14, 35, 2.4, 'f') +
    line(21, 13, 34, 13, 'b') +
    line(21, 35, 34, 35, 'b'),
  pi:
    rect(5, 12, 38, 26, 3) +
    rect(17, 19, 14, 12, 1.5, 'b') +
    [13, 20.4, 27.8, 35.2].map((x) => line(x, 8, x, 12) + line(x, 38, x, 42)).join('') +
    circle(10, 18, 1.6, 'f') +
    circle(10, 32, 1.6, 'f'),
  camera:
    path('M5 17A3 3 0 0 1 8 14H15L17 10H31L33 14H40A3 3 0 0 1 43 17V37A3 3 0 0 1 40 40H8A3 3 0 0 1 5 37Z') +
    circle(24, 26, 8) +
    circle(24, 26, 3, 'b'),
  printer: rect(12, 5, 24, 11, 1.5) + rect(5, 16, 38, 19, 3) + rect(12, 28, 24, 14, 1.5, 'b') + circle(37, 22, 1.8, 'f'),
  speaker:
    rect(13, 5, 22, 38, 9) +
    circle(24, 31, 5, 'b') +
    line(20, 13, 28, 13, 'b') +
    path('M40 17Q49 24 40 31') +
    path('M8 17Q-1 24 8 31'),
  iot:
    path('M16 31V27.5C11.5 25 12 21 12 17A12 12 0 0 1 36 17C36 21 36.5 25 32 27.5V31Z') +
    line(18, 36, 30, 36, 'b') +
    line(20.5, 41, 27.5, 41, 'b'),
  port:
    rect(9, 12, 30, 24, 3) +
    poly('16,36 16,29 32,29 32,36', 'b') +
    [18, 22, 26, 30].map((x) => line(x, 17, x, 23)).join(''),
  other:
    circle(24, 24, 18) +
    path('M18.5 19A5.5 5.5 0 1 1 26 24.2C24.8 24.8 24 25.8 24 27.5V29', 'b') +
    circle(24, 34, 1.9, 'f'),

  // Interface symbols.
  copy: rect(16, 16, 26, 26, 3.5) + path('M16 32H9A3 3 0 0 1 6 29V9A3 3 0 0 1 9 6H29A3 3 0 0 1 32 9V16', 'b'),
  eye: path('M3.5 24C12 8 36 8 44.5 24C36 40 12 40 3.5 24Z') + circle(24, 24, 6.5, 'b'),
  ssh: rect(4, 8, 40, 32, 4) + poly('12,18 20,24 12,30', 'b') + line(25, 31, 35, 31, 'b'),
  telnet: rect(4, 8, 40, 32, 4) + line(12, 17, 32, 17, 'b') + line(12, 24, 38, 24, 'b') + line(12, 31, 25, 31, 'b'),
  ping: circle(24, 24, 18) + circle(24, 24, 9.5, 'b') + line(24, 24, 38, 11) + circle(24, 24, 2.4, 'f'),
  power: path('M15 12A16 16 0 1 0 33 12') + line(24, 5, 24, 24, 'b'),
  down: line(24, 6, 24, 31) + poly('13,21 24,32 35,21') + line(8, 41, 40, 41, 'b'),
  wifi:
    path('M5 18A27 27 0 0 1 43 18') +
    path('M11 25A18 18 0 0 1 37 25', 'b') +
    path('M17 32A9 9 0 0 1 31 32') +
    circle(24, 38.5, 2.6, 'f'),
  hourglass:
    line(12, 5, 36, 5) +
    line(12, 43, 36, 43) +
    path('M15 5C15 16 24 19 24 24C24 29 15 32 15 43', 'b') +
    path('M33 5C33 16 24 19 24 24C24 29 33 32 33 43', 'b'),
  tidy: rect(18, 4, 12, 9, 2) + rect(4, 35, 12, 9, 2, 'b') + rect(18, 35, 12, 9, 2, 'b') + rect(32, 35, 12, 9, 2, 'b') +
    line(24, 13, 24, 35) + line(24, 20, 10, 35) + line(24, 20, 38, 35),
  image: rect(4, 8, 40, 32, 3) + poly('4,36 17,23 27,33 33,27 44,38', 'b') + circle(33, 17, 3.5, 'f'),
  check: poly('9,25 20,36 39,13'),
  cross: line(12, 12, 36, 36) + line(36, 12, 12, 36),
  moon: path('M34 30A14 14 0 0 1 18 10A15 15 0 1 0 34 30Z'),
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
