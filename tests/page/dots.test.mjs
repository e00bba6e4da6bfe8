import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dotShift, dotSteps, dotsMove, DOT_MS, DOTS, REST_MS } from '../../src/js/map/dots.js';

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

test('zoomed out, the steps stay about one screen pixel: fewer and longer, never under three a period', () => {
  const cases = [
    [1, 10],
    [2.5, 10], // zoomed in: no more repaints than at 100%
    [0.75, 8],
    [0.4, 4],
    [0.3, 3],
    [0.1, 3],
    [0, 10], // no usable factor: as at 100%
    [NaN, 10],
  ];
  for (const [zoom, steps] of cases) assert.equal(dotSteps(zoom), steps, `at ${zoom}`);
  // At 40%, four steps of 2.525 px: one screen pixel each, every 300 ms.
  assert.deepEqual([0, 299, 300, 600, 900, 1199, 1200].map((t) => dotShift(t, 4)), [0, 0, 2.53, 5.05, 7.57, 7.57, 0]);
  for (const steps of [3, 4, 7, 10]) {
    for (let t = 0; t < DOT_MS; t += 7) {
      const px = dotShift(t, steps);
      assert.ok(px >= 0 && px < DOTS.pitch, `${steps} steps at ${t} ms`);
    }
  }
});

test('the dots step only while someone uses the window: focused, shown, input in the last 20 s', () => {
  const use = { online: true, shown: true, focused: true, reduced: false, sinceInput: 0 };
  const cases = [
    [{}, true],
    [{ sinceInput: REST_MS - 1 }, true],
    [{ sinceInput: REST_MS }, false], // left alone: they rest
    [{ sinceInput: Infinity }, false], // no input yet since the page started
    [{ focused: false }, false], // another window has the focus
    [{ shown: false }, false], // minimised
    [{ reduced: true }, false],
    [{ online: false }, false], // no online wireless link: nothing to move
  ];
  for (const [change, moves] of cases) assert.equal(dotsMove({ ...use, ...change }), moves, JSON.stringify(change));
});
