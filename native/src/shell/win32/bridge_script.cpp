#include "shell/win32/bridge_script.hpp"

#include "shell/embed.hpp"

ZEMVO_EMBED(zemvo_bridge_js, ZEMVO_BRIDGE_JS)

namespace zemvo::shell::win32 {
namespace {

// postMessage carries the call {"id", "name", "args"} as text; the answer
// {"id", "ok"|"error"} comes back as text to the same channel's message
// event, and resolves the promise kept under its id (bridge.js reads the
// rest of it). An answer for no waiting call, or that is not text, is ignored.
constexpr const char* kChannel = R"js(
(((webview) => {
  const waiting = new Map();
  let last = 0;
  webview.addEventListener('message', (event) => {
    if (typeof event.data !== 'string') return;
    let id;
    try { id = JSON.parse(event.data).id; } catch (e) { return; }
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
})(window.chrome.webview));
)js";

}  // namespace

std::string webview2_bridge_script() {
    const auto script = zemvo_bridge_js_bytes();
    return std::string(reinterpret_cast<const char*>(script.data()), script.size()) + kChannel;
}

}  // namespace zemvo::shell::win32
