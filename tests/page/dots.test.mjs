import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dotShift, dotsMove, DOT_MS, DOT_STEPS, DOTS, REST_MS } from '../../src/js/map/dots.js';

test('the dots slide in three steps of a third of their pitch per period, on a shared clock', () => {
  const cases = [
    [0, 0],
    [399.9, 0],
    [400, 3.37],
    [799.9, 3.37],
    [800, 6.73],
    [1199.9, 6.73],
    [1200, 0],
    [1200 * 1000 + 450, 3.37],
    [-400, 6.73], // a clock before its origin still lands on a step
  ];
  for (const [now, px] of cases) assert.equal(dotShift(now), px, `at ${now} ms`);
  // Never a whole pitch (a full tile's slide looks the same as none), and
  // never half of it or more in one step (that reads as motion backwards).
  for (let t = 0; t < DOT_MS; t += 7) {
    assert.ok(dotShift(t) >= 0 && dotShift(t) < DOTS.pitch);
    const next = dotShift(t + DOT_MS / DOT_STEPS);
    const step = (next - dotShift(t) + DOTS.pitch) % DOTS.pitch;
    assert.ok(step > 0 && step < DOTS.pitch / 2, `step at ${t} ms`);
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
