import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answerMap, applyAnswers, checkedText, CHECK_TOASTS } from '../../src/js/network/trace.js';

const dev = (ip, on, type = 'pc') => ({ type, ip, on });

test('Check all: a device whose address got no pair keeps its status; the others take their answer', () => {
  const cases = [
    // [what, devices, asked, pairs, statuses after, devices left unchecked]
    ['every address answered', [dev('10.0.0.1', false), dev(' 10.0.0.2 ', true)], ['10.0.0.1', '10.0.0.2'],
      [['10.0.0.1', true], ['10.0.0.2', false]], [true, false], 0],
    ['one pair missing', [dev('10.0.0.1', false), dev('10.0.0.5', true), dev('10.0.0.6', false)],
      ['10.0.0.1', '10.0.0.5', '10.0.0.6'], [['10.0.0.1', true]], [true, true, false], 2],
    ['two devices share the missing address', [dev('10.0.0.5', true), dev(' 10.0.0.5', false)], ['10.0.0.5'], [],
      [true, false], 2],
    ['a malformed answer probes nothing', [dev('10.0.0.1', true)], ['10.0.0.1'], null, [true], 1],
    ['a malformed pair is no answer', [dev('10.0.0.1', true)], ['10.0.0.1'], [['10.0.0.1', 'yes']], [false], 0],
    ['an address not asked about is left alone', [dev('10.0.0.9', true)], ['10.0.0.1'], [['10.0.0.1', false]], [true], 0],
    ['a free port and a blank address are not tested', [dev('10.0.0.1', true, 'port'), dev('  ', true)], [],
      [], [true, true], 0],
  ];
  for (const [what, nodes, asked, pairs, want, unchecked] of cases) {
    assert.equal(applyAnswers(nodes, new Set(asked), answerMap(pairs)), unchecked, what);
    assert.deepEqual(nodes.map((n) => n.on), want, what);
  }
});

test('the Check all toast keeps its text when every device was checked, and says how many were not', () => {
  const cases = [
    [0, CHECK_TOASTS.app],
    [1, 'Check complete (devices that block ping show red) — 1 device could not be checked'],
    [12, 'Check complete (devices that block ping show red) — 12 devices could not be checked'],
  ];
  for (const [unchecked, want] of cases) assert.equal(checkedText(unchecked), want);
  assert.equal(CHECK_TOASTS.app, 'Check complete (devices that block ping show red)');
});
