import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

// The page-side script every shell embeds, run as a shell runs it: evaluated
// in the page's global scope and handed that shell's way of posting a message.
const source = readFileSync(new URL('../../native/src/shell/bridge.js', import.meta.url), 'utf8');

function inject(window, post) {
  vm.runInContext(`${source}\n(post);`, vm.createContext({ window, post, JSON, Object, Promise, String }));
  return window;
}
const install = (post) => inject({}, post);

test('bridge script: calls go out as JSON text and answers come back as values or plain error texts', async () => {
  const sent = [];
  const answers = {
    ok: '{"ok":{"b":1,"a":[2]}}',
    fails: '{"error":"unknown path"}',
    nul: '{"error":"bad\\u0000text"}',
    nothing: '{"ok":null}',
  };
  const window = install((text) => {
    sent.push(text);
    const { name } = JSON.parse(text);
    return name === 'channel' ? Promise.reject(new Error('channel closed')) : Promise.resolve(answers[name]);
  });
  const { invoke } = window.__ZEMVO__;

  assert.deepEqual(await invoke('ok', { z: 1, y: 'é' }), { b: 1, a: [2] });
  assert.equal(sent[0], '{"name":"ok","args":{"z":1,"y":"é"}}');
  assert.equal(await invoke('nothing'), null);
  assert.equal(sent[1], '{"name":"nothing","args":{}}');
  await assert.rejects(invoke('fails', {}), (e) => e === 'unknown path');
  await assert.rejects(invoke('nul', {}), (e) => e === 'bad\u0000text');
  await assert.rejects(invoke('channel', {}), (e) => e === 'channel closed');

  const loop = {};
  loop.self = loop;
  await assert.rejects(invoke('ok', loop), (e) => typeof e === 'string' && /circular/i.test(e));
  assert.equal(sent.length, 5, 'arguments that cannot be sent never reach the channel');
});

test('bridge script: the bridge object is fixed and a second injection leaves the first in place', () => {
  const window = install(() => Promise.resolve('{"ok":1}'));
  const first = window.__ZEMVO__;
  assert.ok(Object.isFrozen(first));
  assert.throws(() => { window.__ZEMVO__ = { invoke: () => 'replaced' }; }, TypeError);
  inject(window, () => Promise.resolve('{"ok":2}'));
  assert.equal(window.__ZEMVO__, first);
});
