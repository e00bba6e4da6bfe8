import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rowOf } from '../../src/js/dialogs/list-rows.js';
import { devMarkup } from '../../src/js/dialogs/device.js';

const dev = (mac, notes = '') => ({ id: 'n1', type: 'phone', name: 'Phone', ip: '192.168.1.57', mac, on: true, notes });

test('a private hardware address shows as "Private address" in the list and the dialog; a maker\'s does not', () => {
  const cases = [
    ['da:a1:19:00:11:22', '', 'Private address', true],
    ['DA-A1-19-00-11-22', '', 'Private address', true],
    ['5e7f00aabbcc', '', 'Private address', true],
    ['a4:cf:12:0b:3c:5d', 'Vendor: Espressif', 'Espressif', false],
    ['00:1b:a9:00:00:05', '', '', false],
    // A group address is no device's, private bit or not.
    ['03:00:00:00:00:01', '', '', false],
    ['see sticker', '', '', false],
    ['', '', '', false],
  ];
  for (const [mac, notes, maker, priv] of cases) {
    assert.equal(rowOf(dev(mac, notes), 'en-GB').maker, maker, mac);
    const html = devMarkup(dev(mac, notes), [dev(mac, notes)], { app: true, https: false });
    const note = /<div id="macNote"[^>]*?( hidden)?>Private address<\/div>/.exec(html);
    assert.ok(note, mac);
    assert.equal(note[1] === undefined, priv, mac);
  }
});

test('the dialog offers every other card to join, and the guess with one click while its card is on the map', () => {
  const a = { ...dev('da:a1:19:00:11:22'), id: 'a', name: 'annas-phone', maybe: 'b' };
  const b = { ...dev('5e:7f:00:aa:bb:cc'), id: 'b', name: 'Anna <phone>', ip: '' };
  const c = { ...dev(''), id: 'c', name: 'Printer', ip: '192.168.1.5' };
  const html = devMarkup(a, [a, b, c], { app: true, https: false });
  assert.match(html, /<button type="button" id="dSameGuess">Same device as Anna &lt;phone&gt;<\/button>/);
  const options = [...html.matchAll(/<select id="fSame">(.*?)<\/select>/g)][0][1];
  assert.equal(options, '<option value="">Choose another card</option><option value="b">Anna &lt;phone&gt;</option><option value="c">Printer (192.168.1.5)</option>');
  assert.doesNotMatch(devMarkup({ ...a, maybe: 'gone' }, [a, b, c], { app: true, https: false }), /dSameGuess/);
  assert.doesNotMatch(devMarkup(b, [a, b, c], { app: true, https: false }), /dSameGuess/);
});
