#include "actions/terminal_launcher.hpp"

#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include "platform/system_error.hpp"

#include <algorithm>

namespace zemvo::actions {

namespace {

constexpr std::size_t max_user_length = 64;

bool user_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

std::optional<Session> make_session(std::string_view kind, std::string_view ip, std::string_view user) {
    if (!text::is_ipv4(ip)) return std::nullopt;
    user = text::trim_white_space(user);
    if (user.size() > max_user_length) return std::nullopt;
    // Only these characters, and no leading "-": the name reaches ssh as its
    // own argument, where it must never read as an option.
    if (!std::all_of(user.begin(), user.end(), user_char) || user.starts_with('-')) return std::nullopt;
    if (kind != "ssh" && kind != "telnet") return std::nullopt;

    const std::string address(ip);
    if (kind == "ssh") {
        return Session{"SSH " + address, {"ssh", user.empty() ? address : std::string(user) + "@" + address}};
    }
    return Session{"TELNET " + address, {"telnet", address}};
}

Answer open_terminal(const Launcher& launcher, std::string_view kind, std::string_view ip, std::string_view user) {
    const auto session = make_session(kind, ip, user);
    if (!session) return fail(session_rejected);

    const auto mark = platform::SessionMark::create();
    if (!mark) return fail(mark.error());
    const auto command = platform::held_session(mark->path(), session->command);
    std::string failure = "nothing to start";
    for (const auto& name : platform::terminal_programs()) {
        const auto path = launcher.find(name);
        if (!path) {
            failure = path.error();
            continue;
        }
        // x-terminal-emulator is whichever terminal the desktop chose, and each
        // terminal reads its title and command its own way.
        const std::string real = launcher.resolve ? launcher.resolve(*path) : *path;
        const auto call = platform::terminal_call(real, session->title, command);
        const auto started = launcher.start(call.program, call.args);
        if (!started) {
            failure = started.error();
            continue;
        }
        // A terminal that started but did not run the session (it read the
        // arguments another way, or could not open its window) is no success.
        // It may have opened a window, so no second terminal is tried.
        if (!launcher.session_started(*mark)) return fail(platform::system_error_text(platform::Failure::timed_out));
        return Json(nullptr);
    }
    return fail(failure);
}

}  // namespace zemvo::actions
