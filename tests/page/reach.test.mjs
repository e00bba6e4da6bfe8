import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { webPing, ping, checkOne, firstAnswered, ABORT_MS } from '../../src/js/network/reach.js';
import { testable } from '../../src/js/device/presence.js';

// A request whose outcome the test decides, on a clock the test moves.
function fakeWeb(outcome) {
  const env = { t: 0, calls: [], timers: [], cleared: [] };
  env.now = () => env.t;
  env.setTimeout = (fn, ms) => env.timers.push({ fn, ms }) - 1;
  env.clearTimeout = (id) => env.cleared.push(id);
  env.fetch = (url, opts) => {
    env.calls.push({ url, opts });
    return outcome(env, opts);
  };
  return env;
}

const refusedAt = (t) => (env) => {
  env.t = t;
  return Promise.reject(new TypeError('Failed to fetch'));
};

test('webPing: an answer, a quick refusal, a late failure and an abort', async () => {
  const cases = [
    ['an answer of any kind', () => Promise.resolve({ type: 'opaque' }), true],
    ['refused at once', refusedAt(3), true],
    ['refused at 1500 ms', refusedAt(1500), true],
    ['failed at 1501 ms', refusedAt(1501), false],
    ['failed at 2400 ms', refusedAt(2400), false],
    [
      'silent until the abort timer fires',
      (env, opts) =>
        new Promise((_, reject) => {
          opts.signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
          env.t = ABORT_MS;
          env.timers[0].fn();
        }),
      false,
    ],
  ];
  for (const [what, outcome, want] of cases) {
    const env = fakeWeb(outcome);
    assert.equal(await webPing('192.168.1.9', env), want, what);
    assert.equal(env.calls.length, 1, what);
    const { url, opts } = env.calls[0];
    assert.equal(url, 'http://192.168.1.9/', what);
    assert.equal(opts.mode, 'no-cors', what);
    assert.equal(opts.cache, 'no-store', what);
    assert.deepEqual(env.timers.map((t) => t.ms), [ABORT_MS], what);
    assert.deepEqual(env.cleared, [0], `${what}: the abort timer is cleared`);
  }
  assert.equal(ABORT_MS, 2500);
});

test('webPing: an address that makes no web address is no answer, and nothing is requested', async () => {
  for (const ip of ['192.168.1.300', 'a b', '[::1']) {
    const env = fakeWeb(() => Promise.resolve({}));
    assert.equal(await webPing(ip, env), false, ip);
    assert.equal(env.calls.length, 0, ip);
  }
});

let bridgeCalls;
function bridgeAnswering(answer) {
  bridgeCalls = [];
  globalThis.__ZEMVO__ = {
    invoke(name, args) {
      bridgeCalls.push([name, args]);
      return typeof answer === 'function' ? answer(args) : answer;
    },
  };
}

beforeEach(() => {
  fakeStorage();
  D.resetDoc();
});
afterEach(() => {
  delete globalThis.__ZEMVO__;
});

test('ping in the installed program: the first pair decides, a failure counts as no answer', async () => {
  const cases = [
    [Promise.resolve([['10.0.0.1', true]]), true],
    [Promise.resolve([['10.0.0.1', false]]), false],
    [Promise.resolve([['10.0.0.1', 'true']]), false],
    [Promise.resolve([]), false],
    [Promise.resolve(null), false],
    [Promise.reject('Invalid arguments'), false],
  ];
  for (const [answer, want] of cases) {
    bridgeAnswering(answer);
    assert.equal(await ping('10.0.0.1'), want, JSON.stringify(want));
    assert.deepEqual(bridgeCalls, [['ping_hosts', { ips: ['10.0.0.1'] }]]);
  }
  assert.equal(firstAnswered([['a', true], ['b', false]]), true);
});

test('testable: an address and not a free port', () => {
  const cases = [
    [{ type: 'pc', ip: '10.0.0.1' }, true],
    [{ type: 'pc', ip: '  10.0.0.1 ' }, true],
    [{ type: 'pc', ip: '   ' }, false],
    [{ type: 'pc', ip: '' }, false],
    [{ type: 'pc' }, false],
    [{ type: 'port', ip: '10.0.0.1' }, false],
  ];
  for (const [n, want] of cases) assert.equal(testable(n), want, JSON.stringify(n));
});

test('checkOne sets the status from the trimmed address, saves, and takes no snapshot', async () => {
  bridgeAnswering((args) => Promise.resolve(args.ips.map((ip) => [ip, ip === '10.0.0.1'])));
  const up = D.mk('pc', 0, 0, { ip: ' 10.0.0.1 ' });
  const down = D.mk('pc', 0, 0, { ip: '10.0.0.2', on: true });
  const port = D.mk('port', 0, 0, { ip: '10.0.0.1' });
  const blank = D.mk('pc', 0, 0, { ip: ' ' });
  D.S.nodes.push(up, down, port, blank);
  for (const n of D.S.nodes) await checkOne(n);
  assert.deepEqual(D.S.nodes.map((n) => n.on), [true, false, false, false]);
  assert.deepEqual(bridgeCalls.map(([, a]) => a.ips), [['10.0.0.1'], ['10.0.0.2']]);
  assert.equal(D.undoSteps().length, 0);
  assert.equal(D.savePending(), true);
});

test('checkOne: an answer for an address that has since changed is dropped', async () => {
  let answer;
  bridgeAnswering(() => new Promise((r) => (answer = r)));
  const n = D.mk('pc', 0, 0, { ip: '10.0.0.1' });
  D.S.nodes.push(n);
  const first = checkOne(n);
  n.ip = '10.0.0.2';
  answer([['10.0.0.1', true]]);
  await first;
  assert.equal(n.on, false);
});

test('checkOne: a probe that could not run (no pair) keeps the status; a failed call is no answer', async () => {
  const cases = [
    // [answer, status before, status after, saved]
    [() => Promise.resolve([]), true, true, false],
    [() => Promise.resolve([]), false, false, false],
    [() => Promise.resolve(null), true, true, false],
    [() => Promise.resolve([['10.0.0.1', false]]), true, false, true],
    [() => Promise.resolve([['10.0.0.1', true]]), false, true, true],
    [() => Promise.reject('Invalid arguments'), true, false, true],
  ];
  for (const [answer, before, after, saved] of cases) {
    D.flush();
    D.resetDoc();
    bridgeAnswering(answer);
    const n = D.mk('pc', 0, 0, { ip: '10.0.0.1', on: before });
    D.S.nodes.push(n);
    await checkOne(n);
    assert.equal(n.on, after, `${before} → ${after}`);
    assert.equal(D.savePending(), saved, `${before} → ${after}: saved`);
  }
});
