import { test } from 'node:test';
import assert from 'node:assert/strict';
import { esc, unesc } from '../../src/js/base/esc.js';

test('unesc reads back exactly what esc wrote, entity-like text included', () => {
  const texts = ['plain', `a<b>&"c"'d'`, '&amp;', '&lt;script&gt;', 'Tom & Jerry\'s "NAS"', '&#39;', ''];
  for (const t of texts) assert.equal(unesc(esc(t)), t, t);
  // Only what esc writes is read: other references stay as written.
  assert.equal(unesc('&nbsp;&#233;&amp;'), '&nbsp;&#233;&');
});
