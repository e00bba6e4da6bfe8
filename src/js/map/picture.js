// The map as a picture: one self-contained SVG document of the cards (icon,
// name, address, status) and the lines between them, in the colours of the
// current theme, cropped to the devices with a margin. Only the drawing goes
// in: no password, user name or comment, no script and nothing that loads
// from elsewhere, so the file opens safely on its own. Pure: the page hands
// in the colours and the card sizes.
import { linkIndex, uplink } from './doc.js';
import { effConn } from './conn.js';
import { cardsBox, atOwnPlace, labelBox } from './geometry.js';
import { ICONS } from './icons.js';
import { escXml } from '../base/esc.js';

export const PICTURE = { margin: 30, badge: 9, scalePng: 2 };
// The largest canvas the PNG is drawn on. Over an engine's own limit (a side
// of 32767 px, or 2^28 px in all, in Chromium and WebKit) a canvas draws
// nothing and gives "data:," for its picture; this stays well inside, as a
// canvas that large also takes a gigabyte of memory.
export const CANVAS_MAX = { side: 16384, area: 1 << 26 };

// The scale a PNG of the w × h picture is drawn at: twice its own, so its
// text stays sharp, or as much less as keeps it within CANVAS_MAX.
export function pngScale(w, h, max = CANVAS_MAX) {
  return Math.min(PICTURE.scalePng, max.side / w, max.side / h, Math.sqrt(max.area / (w * h)));
}
// The theme's colours and faces the picture needs, by the page's own names.
export const ROLES = ['--bg-0', '--bg-2', '--border', '--text-hi', '--text-mid', '--accent', '--accent-2', '--green', '--red', '--radius', '--font', '--mono'];

const f = (v) => Math.round(v * 10) / 10;
const text = (v) => (v == null ? '' : String(v));

// Cards show as much of a name as fits; the picture cuts it the same way.
export function fitText(value, width, px) {
  const chars = [...text(value)];
  const room = Math.max(1, Math.floor(width / (px * 0.55)));
  return chars.length <= room ? chars.join('') : chars.slice(0, room - 1).join('') + '…';
}

// `theme`: ROLES → value; `size(n)`: the card's {w, h}.
export function mapSvg(nodes, theme, size) {
  const c = (k) => text(theme[k]).trim();
  const m = PICTURE.margin;
  // The status badge stands out over each card's top-left corner.
  const b = cardsBox(atOwnPlace(nodes), size) ?? { x0: PICTURE.badge, y0: PICTURE.badge, x1: 0, y1: 0 };
  const [x0, y0, x1, y1] = [b.x0 - PICTURE.badge, b.y0 - PICTURE.badge, b.x1, b.y1];
  const ox = m - x0;
  const oy = m - y0;
  const W = Math.ceil(x1 - x0 + 2 * m);
  const H = Math.ceil(y1 - y0 + 2 * m);
  const radius = parseFloat(c('--radius')) || 6;
  const style =
    `.ic{fill:none;stroke:${c('--accent')};stroke-width:2.6;stroke-linecap:round;stroke-linejoin:round}` +
    `.ic .b{stroke:${c('--accent-2')}}.ic .f{fill:${c('--accent-2')};stroke:none}` +
    `.u{fill:none;stroke-width:5;stroke-linecap:round;stroke-linejoin:round}` +
    `.nm{font:700 14px ${c('--font')};fill:${c('--text-hi')};text-anchor:middle}` +
    `.ip{font:12.5px ${c('--mono')};fill:${c('--text-mid')};text-anchor:middle}` +
    `.lb{font:600 12.5px ${c('--font')};fill:${c('--text-mid')};text-anchor:middle}`;
  const ix = linkIndex(nodes);
  const centre = (n) => {
    const s = size(n);
    return { x: +n.x + ox + s.w / 2, y: +n.y + oy + s.h / 2 };
  };
  let lines = '';
  for (const n of nodes) {
    const u = uplink(n, ix);
    if (!u) continue;
    const a = centre(n);
    const b = centre(u);
    const col = n.on ? c('--green') : c('--red');
    const seg = `x1="${f(a.x)}" y1="${f(a.y)}" x2="${f(b.x)}" y2="${f(b.y)}"`;
    if (effConn(n, ix) === 'wired') lines += `<line ${seg} stroke="${col}" stroke-width="2"/>`;
    else
      lines +=
        `<line ${seg} stroke="${col}" stroke-width="1.5" opacity=".28"/>` +
        `<line ${seg} stroke="${col}" stroke-width="3.6" stroke-linecap="round" stroke-dasharray="0.1 10"/>`;
    const port = text(n.port);
    if (port !== '') {
      const l = labelBox(a, b, port);
      lines +=
        `<rect x="${f(l.x)}" y="${f(l.y)}" width="${f(l.w)}" height="${l.h}" rx="5" fill="${c('--bg-0')}" stroke="${col}"/>` +
        `<text class="lb" x="${f(l.tx)}" y="${f(l.ty)}">${escXml(port)}</text>`;
    }
  }
  let cards = '';
  for (const n of nodes) {
    const s = size(n);
    const x = +n.x + ox;
    const y = +n.y + oy;
    const port = n.type === 'port';
    const icon = port ? 32 : 50;
    const icons = Object.hasOwn(ICONS, n.type) ? ICONS[n.type] : '';
    const iy = y + (port ? 6 : 10) + 2;
    const nameY = iy + icon + 4 + 16;
    cards +=
      `<g><rect x="${f(x + 0.5)}" y="${f(y + 0.5)}" width="${f(s.w - 1)}" height="${f(s.h - 1)}" rx="${radius}" ` +
      `fill="${c('--bg-2')}" stroke="${c('--border')}"${port ? ' stroke-dasharray="4 3"' : ''}/>` +
      `<svg class="ic" x="${f(x + (s.w - icon) / 2)}" y="${f(iy)}" width="${icon}" height="${icon}" viewBox="0 0 48 48">${icons}</svg>` +
      `<text class="nm" x="${f(x + s.w / 2)}" y="${f(nameY)}">${escXml(fitText(n.name, s.w - 12, 14))}</text>` +
      `<text class="ip" x="${f(x + s.w / 2)}" y="${f(nameY + 19)}">${escXml(fitText(n.ip, s.w - 12, 12.5))}</text>`;
    if (!port) {
      const bx = x - PICTURE.badge + 11;
      const by = y - PICTURE.badge + 11;
      const mark = n.on ? ICONS.check : ICONS.cross;
      cards +=
        `<circle cx="${f(bx)}" cy="${f(by)}" r="10" fill="${n.on ? c('--green') : c('--red')}" stroke="${c('--bg-0')}" stroke-width="2"/>` +
        `<svg class="u" x="${f(bx - 6)}" y="${f(by - 6)}" width="12" height="12" viewBox="0 0 48 48" stroke="${n.on ? '#04121a' : '#ffffff'}">${mark}</svg>`;
    }
    cards += '</g>';
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">` +
    `<title>Home network</title><style>${escXml(style)}</style>` +
    `<rect width="${W}" height="${H}" fill="${c('--bg-0')}"/>` +
    lines +
    cards +
    '</svg>'
  );
}
