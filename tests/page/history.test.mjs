import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as H from '../../src/js/history/rules.js';
import { csvText, csvField, BOM } from '../../src/js/base/csv.js';

const MIN = 60000;
const T0 = new Date(2027, 0, 4, 8, 0).getTime();
const dev = (id, on, more = {}) => ({ id, on, name: id.toUpperCase(), ip: `192.0.2.${id.length}`, mac: '', ...more });

// Runs rounds through foldRound as the recorder does, keys given in order.
function run(rounds) {
  let state = { look: null, open: new Map() };
  const looks = [];
  const sessions = [];
  const events = [];
  let key = 0;
  for (const [at, nodes, summary] of rounds) {
    const r = H.foldRound(state, at, nodes, summary);
    if (r.look.key === undefined) {
      r.look.key = ++key;
      looks.push(r.look);
    } else looks[looks.findIndex((l) => l.key === r.look.key)] = r.look;
    for (const c of r.close) sessions[sessions.findIndex((s) => s.key === c.key)] = c;
    for (const s of r.start) {
      s.key = ++key;
      sessions.push(s);
    }
    events.push(...r.events);
    state = { look: r.look, open: r.open };
  }
  return { looks, sessions, events, state };
}

test('rounds fold into stretches of looking and sessions, not samples', () => {
  const a = (on) => [dev('a', on), dev('bb', true)];
  const { looks, sessions } = run([
    [T0, a(true)],
    [T0 + 5 * MIN, a(true)],
    [T0 + 10 * MIN, a(false)],
    [T0 + 15 * MIN, a(false)],
    [T0 + 20 * MIN, a(true)],
    // Two hours without a round: nobody looked, and every session ends where it was last seen.
    [T0 + 140 * MIN, a(true)],
  ]);
  assert.deepEqual(
    looks.map(({ from, to }) => [from, to]),
    [
      [T0, T0 + 20 * MIN],
      [T0 + 140 * MIN, T0 + 140 * MIN],
    ],
  );
  const of = (card) => sessions.filter((s) => s.card === card).map(({ from, to }) => [from, to]);
  assert.deepEqual(of('a'), [
    [T0, T0 + 5 * MIN],
    [T0 + 20 * MIN, T0 + 20 * MIN],
    [T0 + 140 * MIN, null],
  ]);
  assert.deepEqual(of('bb'), [
    [T0, T0 + 20 * MIN],
    [T0 + 140 * MIN, null],
  ]);
});

test('a deleted card ends its session at the last look that saw it', () => {
  const { sessions, state } = run([
    [T0, [dev('a', true), dev('bb', true)]],
    [T0 + 5 * MIN, [dev('bb', true)]],
  ]);
  assert.deepEqual(
    sessions.map(({ card, from, to }) => [card, from, to]),
    [
      ['a', T0, T0],
      ['bb', T0, null],
    ],
  );
  assert.deepEqual([...state.open.keys()], ['bb']);
});

test('a round gives the summary as events, keyed by card, with the name and address of then', () => {
  const nodes = [
    dev('a', true, { name: ' Phone, "kitchen"\nupstairs ', ip: ' 192.0.2.9 ', mac: 'AA:BB:CC:00:00:01' }),
    dev('old', false, { ip: '' }),
    dev('nas', true, { ip: '192.0.2.20', mac: 'aa:bb:cc:00:00:02' }),
    dev('gone', false),
    dev('back', true),
  ];
  const events = H.roundEvents(T0, nodes, {
    added: ['a', 'missing'],
    moved: [{ id: 'nas', from: '192.0.2.7', to: '192.0.2.20' }],
    replaced: [{ id: 'old', from: '192.0.2.20' }],
    gone: ['gone'],
    back: ['back'],
  });
  assert.deepEqual(
    events.map((e) => [e.kind, e.card, e.name, e.ip, H.eventAddress(e), H.detailText(e)]),
    [
      ['new', 'a', 'Phone, "kitchen"\nupstairs', '192.0.2.9', '192.0.2.9', ''],
      ['moved', 'nas', 'NAS', '192.0.2.20', '192.0.2.20', '192.0.2.7 → 192.0.2.20'],
      ['taken', 'old', 'OLD', '', '192.0.2.20', "192.0.2.20 is now aa:bb:cc:00:00:02's"],
      ['offline', 'gone', 'GONE', '192.0.2.4', '192.0.2.4', ''],
      ['back', 'back', 'BACK', '192.0.2.4', '192.0.2.4', ''],
    ],
  );
  assert.ok(events.every((e) => e.at === T0));
  assert.equal(events[0].mac, 'aa:bb:cc:00:00:01');
  assert.deepEqual(H.roundEvents(T0, nodes, {}), []);
  const d = H.deletedEvent(T0, nodes[2]);
  assert.deepEqual([d.kind, d.card, d.name, d.ip], ['deleted', 'nas', 'NAS', '192.0.2.20']);
});

test('the strips tell online, offline and nobody looked apart', () => {
  const hour = 60 * MIN;
  const end = T0 + 24 * hour;
  const cfg = { span: 24 * hour, cells: 24 };
  const looks = [
    { from: T0 + 2 * hour, to: T0 + 10 * hour },
    // One Auto trace alone still looked, in its own hour.
    { from: T0 + 15 * hour + 30 * MIN, to: T0 + 15 * hour + 30 * MIN },
    { from: T0 + 20 * hour, to: T0 + 24 * hour - 30 * MIN },
  ];
  const sessions = [
    { from: T0 + 3 * hour, to: T0 + 5 * hour - MIN },
    // Still running: online up to the newest look.
    { from: T0 + 22 * hour, to: null },
  ];
  const cells = H.strip(sessions, looks, end, cfg);
  const want = 'nnfooffffffnnnnfnnnnffoo'.split('').map((c) => ({ n: 'none', f: 'off', o: 'on' })[c]);
  assert.deepEqual(cells, want);
  assert.equal(H.stripText(cells, cfg, 'Last 24 hours'), 'Last 24 hours: online 4 h 0 m, offline 10 h 0 m, nobody looked 10 h 0 m');
  assert.deepEqual(H.strip([], [], end, cfg), new Array(24).fill('none'));
  // Whatever lies outside the window stays out.
  assert.deepEqual(H.strip([{ from: T0 - 5 * hour, to: T0 - hour }], [{ from: end + 1, to: end + hour }], end, cfg), new Array(24).fill('none'));
});

test('durations and sessions read as the dialog shows them', () => {
  const cases = [
    [0, 'under 1 m'],
    [59999, 'under 1 m'],
    [45 * MIN, '45 m'],
    [(9 * 60 + 28) * MIN, '9 h 28 m'],
    [24 * 60 * MIN, '1 d'],
    [(51 * 60 + 5) * MIN, '2 d 3 h'],
  ];
  for (const [ms, want] of cases) assert.equal(H.durationText(ms), want, String(ms));
  const at = (d, h, m) => new Date(2027, 0, d, h, m).getTime();
  const now = at(4, 20, 0);
  const sessions = [
    [{ from: at(4, 8, 12), to: at(4, 17, 40) }, 'Online 08:12 – 17:40 (9 h 28 m)'],
    [{ from: at(3, 22, 5), to: at(4, 1, 0) }, 'Online 3 Jan 22:05 – 4 Jan 01:00 (2 h 55 m)'],
    [{ from: at(2, 9, 0), to: at(2, 9, 30) }, 'Online 2 Jan 09:00 – 09:30 (30 m)'],
    [{ from: at(4, 18, 30), to: null }, 'Online 18:30 – now (1 h 30 m)'],
  ];
  for (const [s, want] of sessions) assert.equal(H.sessionText(s, now), want);
});

test('retention reads its setting and ages records out by their time or end', () => {
  for (const [v, want] of [
    ['30', 30],
    ['365', 365],
    [90, 90],
    ['7', 90],
    [null, 90],
    ['abc', 90],
  ])
    assert.equal(H.readDays(v), want, String(v));
  const now = T0 + 100 * 86400000;
  const cut = H.cutoff(now, '30');
  assert.equal(cut, now - 30 * 86400000);
  assert.equal(H.agedOut.event({ at: cut - 1 }, cut), true);
  assert.equal(H.agedOut.event({ at: cut }, cut), false);
  assert.equal(H.agedOut.session({ from: 0, to: cut - 1 }, cut), true);
  assert.equal(H.agedOut.session({ from: 0, to: null }, cut), false, 'a running session stays');
  assert.equal(H.agedOut.look({ from: 0, to: cut + 1 }, cut), false);
  assert.deepEqual([H.overBound(10, 20), H.overBound(25, 20)], [0, 5]);
});

test('CSV text follows RFC 4180, with a byte-order mark', () => {
  const cases = [
    ['plain', 'plain'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['cr\r\nlf', '"cr\r\nlf"'],
    [' padded ', '" padded "'],
    ['', ''],
    [null, ''],
    [42, '42'],
    ['Café ☕', 'Café ☕'],
    // A name a device gave itself never runs as a formula.
    ['=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ['+1', "'+1"],
    ['@sum', "'@sum"],
    ['-5', '-5'],
  ];
  for (const [v, want] of cases) assert.equal(csvField(v), want, JSON.stringify(v));
  assert.equal(csvText(['Name', 'Address'], [['a,b', '192.0.2.1'], ['x"y\nz', '']]), BOM + 'Name,Address\r\n"a,b",192.0.2.1\r\n"x""y\nz",\r\n');
  assert.equal(csvText(['Only'], []), BOM + 'Only\r\n');
});

test('a watched device is announced once per absence, after the time it asks for', async () => {
  const { followAbsence, offlineBody, waitFor, emptyAbsence } = await import('../../src/js/network/absence.js');
  const d = (on, more = {}) => ({ id: 'a', on, watchOff: true, ip: '192.0.2.5', ...more });
  // Rounds: [minute, online, found gone by this round, the notice due?]
  const cases = [
    ['default: 10 minutes', {}, [[0, true, 0, 0], [5, false, 1, 0], [10, false, 0, 1], [15, false, 0, 0], [20, true, 0, 0], [25, false, 1, 0], [30, false, 0, 1]]],
    ['1 hour', { watchAfter: 60 }, [[0, true, 0, 0], [5, false, 1, 0], [60, false, 0, 1], [65, false, 0, 0]]],
    ['1 day', { watchAfter: 1440 }, [[0, true, 0, 0], [60, false, 1, 0], [1439, false, 0, 0], [1440, false, 0, 1]]],
    // A device that sleeps often waits out its day whatever the choice.
    ['sleeps often', { sleepy: true }, [[0, true, 0, 0], [10, false, 1, 0], [1439, false, 0, 0], [1440, false, 0, 1]]],
    ['not asked about', { watchOff: false }, [[0, true, 0, 0], [10, false, 1, 0], [60, false, 0, 0]]],
    // Away when watching began, and never online since: never announced.
    ['away from the start', {}, [[0, false, 0, 0], [30, false, 0, 0], [60, false, 0, 0]]],
    // Online on the map but gone in the first round: last here when a scan last saw it.
    ['gone in the first round, seen by a scan before', { lastSeen: new Date(-5 * MIN).toISOString() }, [[0, false, 1, 0], [5, false, 0, 1]]],
    ['gone in the first round, never seen', {}, [[0, false, 1, 0], [5, false, 0, 0], [10, false, 0, 1]]],
    ['an unknown choice is the default', { watchAfter: 7 }, [[0, true, 0, 0], [5, false, 1, 0], [10, false, 0, 1]]],
  ];
  for (const [what, more, rounds] of cases) {
    let state = emptyAbsence();
    for (const [minute, on, gone, want] of rounds) {
      const n = d(on, more);
      const r = followAbsence(state, [n], gone ? [n] : [], minute * MIN);
      state = r.state;
      assert.equal(r.due.length, want, `${what}, minute ${minute}`);
    }
  }
  assert.equal(offlineBody(d(false)), 'No answer at 192.0.2.5 for 10 minutes');
  assert.equal(offlineBody(d(false, { watchAfter: 60, ip: '' })), 'No answer for 1 hour');
  assert.equal(offlineBody(d(false, { sleepy: true })), 'No answer at 192.0.2.5 for 1 day');
  assert.equal(waitFor(d(false, { watchAfter: 1440 })), 1440 * MIN);
});

test('a device that sleeps often shows asleep for a day after it left', async () => {
  const { presenceLook } = await import('../../src/js/device/sleep.js');
  const left = new Date(T0).toISOString();
  const cases = [
    [{ on: true }, 0, 'on'],
    [{ on: false, since: left }, 60 * MIN, 'off'],
    [{ on: false, sleepy: true, since: left }, 60 * MIN, 'asleep'],
    [{ on: false, sleepy: true, since: left }, 24 * 60 * MIN - 1, 'asleep'],
    [{ on: false, sleepy: true, since: left }, 24 * 60 * MIN, 'off'],
    [{ on: false, sleepy: true }, 0, 'off'],
    [{ on: false, sleepy: true, since: 'garbage' }, 0, 'off'],
    [{ on: true, sleepy: true, since: left }, 0, 'on'],
  ];
  for (const [n, later, want] of cases) assert.equal(presenceLook(n, T0 + later), want, JSON.stringify(n) + later);
});
