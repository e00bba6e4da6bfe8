#include "platform/launch.hpp"

#include <array>

namespace zemvo::platform {

namespace {

// Runs the session, then leaves an interactive shell in the window, so that
// the session's last messages (a refused connection, a wrong host key) stay
// readable. The script is fixed: the session program and its arguments arrive
// as positional parameters and are only ever expanded as "$@", never parsed.
constexpr const char* hold_script = "\"$@\"; exec \"${SHELL:-/bin/sh}\"";

struct Emulator {
    const char* program;
    // The options before the command: the title, then the switch after which
    // the rest of the arguments are the command to run.
    std::vector<std::string> (*options)(const std::string& title);
};

const std::array<Emulator, 5> emulators{{
    // Debian's alternative: -T and -e are what every x-terminal-emulator must take.
    {"x-terminal-emulator", [](const std::string& t) { return std::vector<std::string>{"-T", t, "-e"}; }},
    {"gnome-terminal", [](const std::string& t) { return std::vector<std::string>{"--title", t, "--"}; }},
    {"konsole", [](const std::string& t) { return std::vector<std::string>{"-p", "tabtitle=" + t, "-e"}; }},
    {"xfce4-terminal", [](const std::string& t) { return std::vector<std::string>{"-T", t, "-x"}; }},
    {"xterm", [](const std::string& t) { return std::vector<std::string>{"-T", t, "-e"}; }},
}};

struct Browser {
    std::string_view choice;
    std::vector<std::string> programs;
};

}  // namespace

std::vector<ProgramCall> terminal_calls(const std::string& title, const std::vector<std::string>& session) {
    std::vector<std::string> command{"/bin/sh", "-c", hold_script, "sh"};
    command.insert(command.end(), session.begin(), session.end());

    std::vector<ProgramCall> calls;
    for (const auto& e : emulators) {
        ProgramCall call{e.program, e.options(title)};
        call.args.insert(call.args.end(), command.begin(), command.end());
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<ProgramCall> browser_calls(std::string_view choice, const std::string& url) {
    // Debian names Chrome's free build chromium and ships Firefox as firefox-esr.
    static const std::array<Browser, 3> browsers{{
        {"chrome", {"google-chrome", "chromium"}},
        {"edge", {"microsoft-edge"}},
        {"firefox", {"firefox", "firefox-esr"}},
    }};
    std::vector<ProgramCall> calls;
    for (const auto& b : browsers) {
        if (b.choice != choice) continue;
        for (const auto& p : b.programs) calls.push_back({p, {url}});
    }
    // The desktop's default browser, and the fallback for a chosen one that
    // cannot be started.
    calls.push_back({"xdg-open", {url}});
    return calls;
}

}  // namespace zemvo::platform
