import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mapSvg, pngScale, CANVAS_MAX } from '../../src/js/map/picture.js';
import { pngOf, PNG_FAILED } from '../../src/js/dialogs/picture.js';
import { mk } from '../../src/js/map/doc.js';

const SIZE = (n) => (n.type === 'port' ? { w: 96, h: 82 } : { w: 136, h: 118 });

// Characters XML 1.0 does not allow in a document at all, escaped or not.
const NOT_XML = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/u;

test('the picture is XML whatever a name, an address or a port holds', () => {
  const cases = [
    ['NUL and bell', 'a\u0000b\u0007c', 'abc'],
    ['vertical tab and form feed', 'a\u000Bb\u000Cc', 'abc'],
    ['escape and delete-range neighbours', '\u001B[31mred', '[31mred'],
    ['non-characters U+FFFE, U+FFFF', 'x\uFFFEy\uFFFF', 'xy'],
    ['a lone surrogate', 'half \uD83D of a pair', 'half  of a pair'],
    ['tab, a whole pair and markup stay', 'tab\there 🙂 <b>&', 'tab\there 🙂 &lt;b&gt;&amp;'],
  ];
  for (const [what, value, shown] of cases) {
    const router = mk('router', 0, 0, { name: 'Router' });
    const dev = mk('pc', 300, 200, { name: value, ip: value, port: value, parent: null });
    const svg = mapSvg([router, dev], {}, SIZE);
    assert.ok(!NOT_XML.test(svg), what);
    // The port label is written whole; what XML allows of it stays.
    assert.equal(/<text class="lb"[^>]*>([^<]*)<\/text>/.exec(svg)?.[1], shown, what);
  }
});

test('the PNG scale: twice the picture, or less where a canvas could not hold it', () => {
  const cases = [
    [[800, 600], 2],
    [[8192, 100], 2],
    [[16384, 100], 1],
    [[40000, 1000], 16384 / 40000],
    [[10000, 10000], Math.sqrt((1 << 26) / 1e8)],
    [[1e8, 200], 16384 / 1e8],
  ];
  for (const [[w, h], k] of cases) {
    assert.equal(pngScale(w, h), k, `${w} x ${h}`);
    assert.ok(w * k <= CANVAS_MAX.side && h * k <= CANVAS_MAX.side && w * k * h * k <= CANVAS_MAX.area * (1 + 1e-12));
  }
});

// An image and a canvas as the engine gives them: the canvas answers "data:,"
// for a picture it could not draw.
function engine(answer) {
  const drawn = [];
  class Img {
    naturalWidth = 500;
    naturalHeight = 300;
    set src(v) {
      queueMicrotask(() => this.onload());
    }
  }
  const doc = {
    createElement: () => {
      const c = { getContext: () => ({ scale() {}, drawImage() {} }), toDataURL: () => answer };
      drawn.push(c);
      return c;
    },
  };
  return { doc, Img, drawn };
}

test('a canvas that gives an empty picture is an error with a clear text, never an empty PNG', async () => {
  for (const answer of ['data:,', 'data:image/png;base64,', '']) {
    const { doc, Img } = engine(answer);
    await assert.rejects(pngOf('<svg/>', doc, Img), { message: PNG_FAILED }, JSON.stringify(answer));
  }
  const { doc, Img, drawn } = engine('data:image/png;base64,iVBORw0KGgo=');
  assert.deepEqual(await pngOf('<svg/>', doc, Img), { data: 'iVBORw0KGgo=', smaller: false });
  assert.deepEqual([drawn[0].width, drawn[0].height], [1000, 600]);
});
