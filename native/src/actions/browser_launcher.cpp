#include "actions/browser_launcher.hpp"

#include "text/ipv4.hpp"
#include "text/utf8.hpp"

namespace zemvo::actions {

std::optional<std::string> page_address(std::string_view ip, bool https) {
    // The strict form is already the dotted-quad form, so the text is the address.
    const std::string_view address = text::trim_white_space(ip);
    if (!text::is_ipv4(address)) return std::nullopt;
    return std::string(https ? "https://" : "http://") + std::string(address);
}

Answer open_browser(const Launcher& launcher, std::string_view ip, std::string_view choice, bool https) {
    const auto url = page_address(ip, https);
    if (!url) return fail(address_rejected);
    return start_first(launcher, platform::browser_calls(choice, *url));
}

Answer open_in_default_browser(const std::string& url) {
    std::string failure;
    for (const auto& call : platform::browser_calls(/*choice: the default*/ {}, url)) {
        auto path = platform::find_program(call.program);
        auto started = path ? platform::start_detached(*path, call.args) : std::unexpected(path.error());
        if (started) return Json(nullptr);
        failure = std::move(started.error());
    }
    return fail(failure);
}

}  // namespace zemvo::actions
