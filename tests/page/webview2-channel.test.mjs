import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

// The Windows shell's bridge script, run as WebView2 runs it: bridge.js handed
// the channel over `window.chrome.webview`, which carries one-way text
// messages. The fake channel answers when the test says, in any order.
const bridge = readFileSync(new URL('../../native/src/shell/bridge.js', import.meta.url), 'utf8');
const channel = readFileSync(new URL('../../native/src/shell/win32/webview2_channel.js', import.meta.url), 'utf8');

function webviewPage() {
  const listeners = [];
  const sent = [];
  const webview = {
    addEventListener: (type, f) => { if (type === 'message') listeners.push(f); },
    postMessage: (text) => sent.push(text),
  };
  const window = { chrome: { webview } };
  vm.runInContext(`${bridge}(${channel}(window.chrome.webview));`,
    vm.createContext({ window, JSON, Object, Promise, String, Map }));
  const answer = (data) => listeners.forEach((f) => f({ data }));
  return { invoke: window.__ZEMVO__.invoke, sent, answer };
}

test('webview2 channel: calls carry an id, and answers in any order reach their own call', async () => {
  const page = webviewPage();
  const scan = page.invoke('scan_network');
  const ping = page.invoke('ping_device', { ip: '192.0.2.7' });
  const file = page.invoke('import_json', {});
  assert.deepEqual(page.sent, [
    '{"id":1,"name":"scan_network","args":{}}',
    '{"id":2,"name":"ping_device","args":{"ip":"192.0.2.7"}}',
    '{"id":3,"name":"import_json","args":{}}',
  ]);
  page.answer('{"id":3,"error":"unknown path"}');
  page.answer('{"id":2,"ok":{"ip":"192.0.2.7","ok":true}}');
  page.answer('{"id":1,"ok":{"subnet":"192.0.2.0/24","hosts":[]}}');
  assert.deepEqual(await scan, { subnet: '192.0.2.0/24', hosts: [] });
  assert.deepEqual(await ping, { ip: '192.0.2.7', ok: true });
  await assert.rejects(file, (e) => e === 'unknown path');
});

test('webview2 channel: answers for no waiting call, repeated or not text are ignored', async () => {
  const page = webviewPage();
  const first = page.invoke('check_update');
  for (const stray of ['{"id":9,"ok":1}', 'not json', '{"ok":1}', { id: 1, ok: 'object' }, null]) page.answer(stray);
  page.answer('{"id":1,"ok":"once"}');
  page.answer('{"id":1,"ok":"twice"}');
  assert.equal(await first, 'once');
  // The next call gets a fresh id, and the repeated answer did not resolve it.
  const second = page.invoke('check_update');
  assert.equal(page.sent[1], '{"id":2,"name":"check_update","args":{}}');
  let settled = false;
  second.then(() => { settled = true; }, () => { settled = true; });
  await new Promise((r) => setTimeout(r, 10));
  assert.equal(settled, false);
  page.answer('{"id":2,"ok":false}');
  assert.equal(await second, false);
});
