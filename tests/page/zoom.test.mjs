import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clampZ, pct, readZoom, wheelFactor, fitView, STEP } from '../../src/js/map/zoom.js';

test('button steps in and out, clamped at 10% and 250%', () => {
  const walk = (f) => {
    let z = 1;
    const seen = [];
    for (let i = 0; i < 14; i++) {
      z = clampZ(f(z));
      seen.push(pct(z));
    }
    return seen;
  };
  assert.deepEqual(walk((z) => z * STEP).slice(0, 8), ['120%', '144%', '173%', '207%', '249%', '250%', '250%', '250%']);
  assert.deepEqual(walk((z) => z / STEP), ['83%', '69%', '58%', '48%', '40%', '33%', '28%', '23%', '19%', '16%', '13%', '11%', '10%', '10%']);
});

test('the stored zoom is used only within the limits', () => {
  const cases = [
    ['1.44', 1.44],
    ['0.3', 0.3],
    ['0.1', 0.1],
    ['2.5', 2.5],
    ['2.5x', 2.5],
    ['3', 1],
    ['0.09', 1],
    ['abc', 1],
    ['', 1],
    [null, 1],
  ];
  for (const [text, z] of cases) assert.equal(readZoom(text), z, String(text));
});

test('wheel deltas become pixels, are clamped, and scale the factor', () => {
  const near = (a, b) => Math.abs(a - b) < 0.001;
  assert.ok(near(wheelFactor(100, 0), 0.896));
  assert.ok(near(wheelFactor(-100, 0), 1.116));
  assert.ok(near(wheelFactor(3, 1), wheelFactor(99, 0)), 'lines are 33 px');
  assert.ok(near(wheelFactor(1, 2), wheelFactor(300, 0)), 'a page is clamped to 300 px');
  assert.ok(near(wheelFactor(-5000, 0), 1.391));
  assert.ok(near(wheelFactor(5000, 0), 0.719));
});

test('fitView frames every card with a 60 px margin, between 10% and 125%', () => {
  const size = () => ({ w: 136, h: 120 });
  assert.equal(fitView([], size, 1000, 800), null);
  assert.deepEqual(fitView([{ x: 60, y: 60 }], size, 1600, 1000), { z: 1.25, left: 0, top: 0 });
  const wide = fitView([{ x: 100, y: 200 }, { x: 2000, y: 300 }], size, 1000, 800);
  const w = 2000 + 136 - 100 + 120;
  assert.ok(Math.abs(wide.z - 1000 / w) < 1e-12);
  assert.ok(Math.abs(wide.left - 40 * wide.z) < 1e-9 && Math.abs(wide.top - 140 * wide.z) < 1e-9);
  assert.equal(fitView([{ x: 0, y: 0 }, { x: 20000, y: 0 }], size, 1000, 800).z, 0.1);
  // A device without a card counts as 136 × 118, as everywhere else.
  assert.equal(fitView([{ x: 0, y: 0 }], () => null, 256, 10000).z, 1);
  assert.equal(fitView([{ x: 0, y: 0 }], () => null, 10000, 238).z, 1);
});

test('a factor that is not a finite number is refused', () => {
  const cases = [
    [NaN, undefined, 1],
    [Infinity, 0.5, 0.5],
    [-Infinity, 2, 2],
    [NaN, 1.44, 1.44],
    [0.05, 2, 0.1],
    [9, 2, 2.5],
  ];
  for (const [z, fallback, want] of cases) assert.equal(clampZ(z, fallback), want, `${z} (${fallback})`);
  // A position that is not a number gives no fitted view, never a NaN factor.
  const size = () => ({ w: 136, h: 120 });
  for (const bad of [{ x: 'a', y: 0 }, { x: 0 }, { x: NaN, y: NaN }]) {
    assert.equal(fitView([{ x: 60, y: 60 }, bad], size, 1600, 1000), null, JSON.stringify(bad));
  }
});
