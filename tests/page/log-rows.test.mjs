import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import * as L from '../../src/js/dialogs/log-rows.js';
import { BOM } from '../../src/js/base/csv.js';

const zone = process.env.TZ;
after(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

test('times: ISO 8601 with the offset of the user\'s zone, and short in the log', () => {
  const at = Date.UTC(2027, 0, 4, 13, 2, 5);
  const cases = [
    ['UTC', '2027-01-04T13:02:05+00:00'],
    ['Europe/Berlin', '2027-01-04T14:02:05+01:00'],
    ['America/New_York', '2027-01-04T08:02:05-05:00'],
    ['Asia/Kolkata', '2027-01-04T18:32:05+05:30'],
  ];
  for (const [tz, want] of cases) {
    process.env.TZ = tz;
    assert.equal(L.isoLocal(at), want, tz);
  }
  process.env.TZ = 'UTC';
  assert.equal(L.isoLocal(NaN), '');
  const now = Date.UTC(2027, 0, 4, 20, 0);
  assert.equal(L.shortTime(at, now), '13:02');
  assert.equal(L.shortTime(Date.UTC(2027, 0, 3, 9, 5), now), '3 Jan 09:05');
  assert.equal(L.shortTime(Date.UTC(2026, 11, 31, 23, 59), now), '31 Dec 2026 23:59');
});

test('a row names the card as the map names it now, or as it was named when it is gone', () => {
  process.env.TZ = 'UTC';
  const names = new Map([['n1', 'Big NAS']]);
  const e = (kind, more = {}) => ({ seq: 3, at: Date.UTC(2027, 0, 4, 9), card: 'n1', kind, name: 'NAS', ip: '192.0.2.9', ...more });
  const r = L.logRow(e('moved', { from: '192.0.2.7', to: '192.0.2.9' }), names, Date.UTC(2027, 0, 4, 12));
  assert.deepEqual([r.device, r.onMap, r.event, r.address, r.details, r.time], ['Big NAS', true, 'Address changed', '192.0.2.9', '192.0.2.7 → 192.0.2.9', '09:00']);
  const gone = L.logRow(e('deleted', { card: 'n9', name: '' }), names, 0);
  assert.deepEqual([gone.device, gone.onMap, gone.event], ['A device', false, 'Deleted']);
  // The filter: every word somewhere in the row, the current name or the old one.
  const cases = [
    ['', '', true],
    ['big', '', true],
    ['nas 192.0.2.9', '', true],
    ['changed', '', true],
    ['phone', '', false],
    ['', 'moved', true],
    ['', 'offline', false],
    ['big', 'offline', false],
  ];
  for (const [filter, kind, want] of cases) assert.equal(L.logKeep(filter, kind, names)(e('moved', { from: '192.0.2.7', to: '192.0.2.9' })), want, `${filter}/${kind}`);
  assert.equal(L.logKeep('nas', '', new Map())(e('back')), true, 'a card not on the map is found by its old name');
});

test('the mark follows the last change newer than the last look', () => {
  const rows = [50, 40, 30, 20].map((at) => ({ at }));
  for (const [looked, want] of [[0, -1], [NaN, -1], [45, 0], [25, 2], [10, 3], [60, -1]]) assert.equal(L.markAfter(rows, looked), want, String(looked));
  assert.equal(L.logCountText(1, false), '1 change');
  assert.equal(L.logCountText(200, true), 'The newest 200 changes; Show older for more');
});

test('the list as CSV: the shown columns and the extras, never user names or passwords', () => {
  process.env.TZ = 'UTC';
  const text = L.listCsv([
    { id: 'a', type: 'nas', name: 'NAS, "big"\nupstairs', ip: '192.0.2.9', mac: '00:11:22:00:00:09', on: true, user: 'admin', pass: 'hunter2', admin: 'toor', notes: 'Vendor: Acme\nsecond', firstSeen: '2027-01-02T10:00:00.000Z', lastSeen: '2027-01-04T09:30:00.000Z', services: [22] },
    { id: 'b', type: 'pc', name: '', ip: '', mac: '', on: false, notes: '' },
  ]);
  assert.ok(text.startsWith(BOM + 'Name,Kind,Address,Maker,Online,Last seen,Services,Hardware address,First seen,Notes\r\n'));
  assert.equal(
    text.slice(BOM.length).split('\r\n')[1],
    '"NAS, ""big""\nupstairs",NAS,192.0.2.9,Acme,Yes,2027-01-04T09:30:00+00:00,SSH,00:11:22:00:00:09,2027-01-02T10:00:00+00:00,Vendor: Acme',
  );
  assert.equal(text.slice(BOM.length).split('\r\n')[2], 'PC,PC,,,No,,,,,');
  for (const secret of ['admin', 'hunter2', 'toor']) assert.ok(!text.includes(secret), secret);
  const log = L.logCsv([{ iso: '2027-01-04T09:00:00+00:00', event: 'New device', device: 'a,b', address: '192.0.2.1', details: '' }]);
  assert.equal(log, BOM + 'Time,Event,Device,Address,Details\r\n2027-01-04T09:00:00+00:00,New device,"a,b",192.0.2.1,\r\n');
});
