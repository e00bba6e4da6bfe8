import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mapSvg } from '../../src/js/map/picture.js';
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
