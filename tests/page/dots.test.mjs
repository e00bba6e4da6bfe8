import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COST_SAMPLES, dotShift, dotsMove, stepCost, stepWait, DOT_STEPS, DOTS, REST_MS, STEP_MS, STEP_SHARE } from '../../src/js/map/dots.js';

test('the dots slide a third of their pitch a step, and every third step brings them back', () => {
  const cases = [
    [0, 0],
    [1, 3.37],
    [2, 6.73],
    [3, 0],
    [3000 + 1, 3.37],
    [-1, 6.73], // a phase below zero still lands on a step
  ];
  for (const [phase, px] of cases) assert.equal(dotShift(phase), px, `phase ${phase}`);
  // Never a whole pitch (a full tile's slide looks the same as none), and
  // never half of it or more in one step (that reads as motion backwards).
  for (let k = 0; k < DOT_STEPS; k++) {
    const step = (dotShift(k + 1) - dotShift(k) + DOTS.pitch) % DOTS.pitch;
    assert.ok(step > 0 && step < DOTS.pitch / 2, `step ${k}`);
  }
});

test('the steps keep to their share of a core: full speed while cheap, slower as a step costs more', () => {
  const cases = [
    [null, STEP_MS], // not measured yet
    [undefined, STEP_MS],
    [0, STEP_MS],
    [NaN, STEP_MS],
    [-5, STEP_MS],
    [STEP_MS * STEP_SHARE, STEP_MS], // exactly the share at full speed
    [20, Math.ceil(20 / STEP_SHARE)], // a home map on the software path
    [250, Math.ceil(250 / STEP_SHARE)], // 254 devices in view
  ];
  for (const [cost, wait] of cases) assert.equal(stepWait(cost), wait, `cost ${cost}`);
  for (const cost of [1, 12, 20, 90, 250, 400]) {
    const wait = stepWait(cost);
    assert.ok(wait >= STEP_MS, `never faster than three steps a period (cost ${cost})`);
    assert.ok(cost / wait <= STEP_SHARE + 1e-9, `within the share (cost ${cost})`);
  }
});

test('a step costs what the last few steps took, so one slow frame does not stall the dots', () => {
  const cases = [
    [[], null],
    [[18], 18],
    [[18, 20], 19],
    [[18, 20, 600], 20], // one stall
    [[18, 20, 600, 17, 19], 19],
    [[18, 20, 17, 250, 250, 250], 250], // a larger map, three steps on
    [[5, 250, 260, 240, 255, 245, 250], 250], // only the last COST_SAMPLES count
    [[NaN, -1, 18, Infinity], 18], // failed measures are left out
  ];
  for (const [samples, cost] of cases) assert.equal(stepCost(samples), cost, JSON.stringify(samples));
  assert.equal(COST_SAMPLES, 5);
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
