import { test } from 'node:test';
import assert from 'node:assert/strict';
import { updState, updText } from '../../src/js/frame/update.js';

test('an answer gives the version to announce and where it came from', () => {
  const cases = [
    [{ available: true, current: '1.0.16', latest: '1.0.17', source: 'update feed', url: 'u' },
      { latest: '1.0.17', info: ' You have 1.0.16; the website lists 1.0.17 (from the update feed).' }],
    [{ available: true, current: '1.0.16', latest: '1.1', url: 'u' },
      { latest: '1.1', info: ' You have 1.0.16; the website lists 1.1.' }],
    [{ available: false, current: '1.0.16', latest: '1.0.16', source: 'version.json', url: 'u' }, { latest: null, info: '' }],
    [{ available: false, current: '1.0.16', latest: null, url: 'u' }, { latest: null, info: '' }],
    [{ available: 'yes', current: '1.0.16', latest: '9' }, { latest: null, info: '' }],
    [null, { latest: null, info: '' }],
  ];
  for (const [answer, want] of cases) assert.deepEqual(updState(answer), want, JSON.stringify(answer));
});

test('the dialog asks with the version when one is known', () => {
  const s = updState({ available: true, current: '1.0.16', latest: '1.0.17', source: 'update feed' });
  assert.equal(
    updText(s.latest, s.info),
    'Do you want to update to the latest version (1.0.17)? Yes opens the download page in your web browser. ' +
      'You have 1.0.16; the website lists 1.0.17 (from the update feed).',
  );
  assert.equal(
    updText(null, ''),
    'Do you want to update to the latest version? Yes opens the download page in your web browser.',
  );
});
