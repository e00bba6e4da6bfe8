// WebView2's way of posting one bridge message, for bridge.js: evaluates to a
// function of `window.chrome.webview` that returns `post(text)`. postMessage
// carries the call {"id", "name", "args"} as text; the answer
// {"id", "ok"|"error"} comes back as text to the same channel's message event
// and resolves the promise kept under its id (bridge.js reads the rest of it).
// Answers may come in any order. An answer for no waiting call, or one that
// is not text, is ignored.
((webview) => {
  const waiting = new Map();
  let last = 0;
  webview.addEventListener('message', (event) => {
    if (typeof event.data !== 'string') return;
    let id;
    try {
      id = JSON.parse(event.data).id;
    } catch (e) {
      return;
    }
    const resolve = waiting.get(id);
    if (!resolve) return;
    waiting.delete(id);
    resolve(event.data);
  });
  return (message) => new Promise((resolve) => {
    last += 1;
    waiting.set(last, resolve);
    webview.postMessage('{"id":' + last + ',' + message.slice(1));
  });
})
