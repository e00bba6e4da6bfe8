import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dotShift, DOT_MS, DOTS } from '../../src/js/dots.js';

test('the dots slide in ten steps of a tenth of their pitch per period, on a shared clock', () => {
  const cases = [
    [0, 0],
    [119.9, 0],
    [120, 1.01],
    [599, 4.04],
    [600, 5.05],
    [1199.9, 9.09],
    [1200, 0],
    [1200 * 1000 + 360, 3.03],
    [-120, 9.09], // a clock before its origin still lands on a step
  ];
  for (const [now, px] of cases) assert.equal(dotShift(now), px, `at ${now} ms`);
  // Never a whole pitch: a full tile's slide looks the same as none.
  for (let t = 0; t < DOT_MS; t += 7) assert.ok(dotShift(t) >= 0 && dotShift(t) < DOTS.pitch);
});
