#include "shell/win32/bridge_script.hpp"

#include "shell/embed.hpp"

ZEMVO_EMBED(zemvo_bridge_js, ZEMVO_BRIDGE_JS)
ZEMVO_EMBED(zemvo_webview2_channel_js, ZEMVO_WEBVIEW2_CHANNEL_JS)

namespace zemvo::shell::win32 {
namespace {

std::string text(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string webview2_bridge_script() {
    return text(zemvo_bridge_js_bytes()) + "(" + text(zemvo_webview2_channel_js_bytes()) +
           "(window.chrome.webview));\n";
}

}  // namespace zemvo::shell::win32
