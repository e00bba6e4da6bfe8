import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isFar, FAR_BELOW, farPaths, farMarkup, linkWindow, windowHolds, linkNear } from '../../src/js/map/far.js';

const rec = (id, type, extra = {}) => ({ id, type, name: id, on: false, parent: null, conn: 'auto', det: '', port: '', x: 0, y: 0, ...extra });
const centre = (n) => ({ x: +n.x + 75, y: +n.y + 60, w: 150, h: 120 });

test('the far form starts below the zoom at which card text is still read', () => {
  assert.equal(FAR_BELOW, 0.6);
  assert.deepEqual([0.1, 0.59, 0.6, 1, 2.5].map(isFar), [true, true, false, false, false]);
});

test('far links: one path per kind and state, each link a segment between card centres', () => {
  const nodes = [
    rec('r', 'router', { on: true }),
    rec('s', 'switch', { on: true, x: 100 }),
    rec('a', 'pc', { parent: 's', x: 100, y: 200 }),
    rec('b', 'phone', { on: true, x: 300, y: 200 }),
    rec('c', 'tv', { x: 500, y: 200, conn: 'wired' }),
    rec('d', 'pc', { x: 700 }),
  ];
  const geom = (n) => (n.id === 'd' ? null : centre(n));
  const p = farPaths(nodes, geom);
  assert.deepEqual(p, {
    wired: { g: 'M175 60L75 60', r: 'M175 260L175 60M575 260L75 60' },
    wifi: { g: 'M375 260L75 60', r: '' },
  });
  // Only the links a drag moves: those that end at the switch.
  assert.deepEqual(farPaths(nodes, geom, (n, up) => n.id === 's' || up.id === 's').wired, { g: 'M175 60L75 60', r: 'M175 260L175 60' });
  assert.equal(
    farMarkup(p),
    '<path class="far-wired g" d="M175 60L75 60"/><path class="far-wired r" d="M175 260L175 60M575 260L75 60"/>' +
      '<path class="far-wifi g" d="M375 260L75 60"/><path class="far-wifi r" d=""/>',
  );
});

test('the links are drawn for the view and half a view round it, and again once the view leaves that', () => {
  const view = { left: 1000, top: 500, w: 800, h: 600 };
  const win = linkWindow(view, 0.5);
  assert.deepEqual(win, { x0: 1200, y0: 400, x1: 4400, y1: 2800 });
  const cases = [
    [view, true],
    [{ ...view, left: 1390 }, true],
    [{ ...view, left: 1410 }, false],
    [{ ...view, top: 190 }, false],
    [{ ...view, w: 1300 }, false],
  ];
  for (const [v, holds] of cases) assert.equal(windowHolds(win, v, 0.5), holds, JSON.stringify(v));
  assert.equal(windowHolds(null, view, 1), true, 'no window: everything is drawn');
  const at = (x, y) => ({ x, y, w: 150, h: 120 });
  const links = [
    [at(1300, 500), at(1400, 600), true, 'inside'],
    [at(0, 1000), at(5000, 1000), true, 'across it'],
    [at(0, 0), at(1100, 300), true, 'ending within a pill of it'],
    [at(0, 0), at(1000, 300), false, 'ending before it'],
    [at(0, 3200), at(5000, 3000), false, 'below it'],
    [at(0, 1000), at(1000, 0), false, 'past its corner'],
  ];
  for (const [a, b, near, what] of links) assert.equal(linkNear(a, b, win), near, what);
});

test("far icons: every kind's icon and the badge's tick, cross and moon as images in the theme's colours", async () => {
  const { farIconRules, iconSvg } = await import('../../src/js/map/far-icons.js');
  const { TYPES } = await import('../../src/js/map/kinds.js');
  const { ICONS } = await import('../../src/js/map/icons.js');
  const css = farIconRules({ accent: '#2dd4bf', accent2: 'rgb(167, 139, 250)' });
  const rules = css.trim().split('\n');
  assert.equal(rules.length, TYPES.length + 3);
  for (const { key } of TYPES) assert.ok(rules.some((r) => r.startsWith(`#canvas.far .node[data-t="${key}"] > .ico::before{`)), key);
  const image = (rule) => decodeURIComponent(/url\("data:image\/svg\+xml,(.*)"\)/.exec(rule)[1]);
  const pc = image(rules.find((r) => r.includes('"pc"')));
  assert.equal(pc, iconSvg(ICONS.pc, '#2dd4bf', 'rgb(167, 139, 250)'));
  assert.match(pc, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" viewBox="0 0 48 48" fill="none" stroke="#2dd4bf" stroke-width="2.6"/);
  assert.match(pc, /<style>\.b\{stroke:rgb\(167, 139, 250\)\}\.f\{fill:rgb\(167, 139, 250\);stroke:none\}<\/style>/);
  assert.ok(!/["\s<>]/.test(/url\("data:image\/svg\+xml,(.*)"\)/.exec(rules[0])[1]), 'the address is encoded');
  assert.equal(image(rules.at(-3)), iconSvg(ICONS.check, '#04121a', '#04121a', 5));
  assert.match(rules.at(-2), /^#canvas\.far \.badge\.off::before\{/);
  assert.match(rules.at(-1), /^#canvas\.far \.badge\.asleep::before\{/);
  assert.equal(image(rules.at(-1)), iconSvg(ICONS.moon, '#fff', '#fff', 5));

  // A drawing that has its bitmap is shown as the bitmap, the others as drawings.
  const colours = { accent: '#2dd4bf', accent2: 'rgb(167, 139, 250)' };
  const bitmaps = new Map([[iconSvg(ICONS.pc, colours.accent, colours.accent2), 'data:image/png;base64,UEM=']]);
  const mixed = farIconRules(colours, bitmaps).trim().split('\n');
  assert.equal(mixed.length, rules.length);
  assert.equal(mixed.find((r) => r.includes('"pc"')), '#canvas.far .node[data-t="pc"] > .ico::before{background-image:url("data:image/png;base64,UEM=")}');
  assert.deepEqual(mixed.filter((r) => !r.includes('"pc"')), rules.filter((r) => !r.includes('"pc"')));
});
