#include "platform/windows_command_line.hpp"

#include <array>

namespace zemvo::platform::windows {

namespace {

// One argument: quoted when empty or holding a blank; inside quotes, a run of
// backslashes is doubled when a quote follows it (the embedded quote itself
// is escaped), and before the closing quote.
void append_argument(std::string& line, std::string_view arg) {
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    if (quote) line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') line.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        line += c;
    }
    if (quote) {
        line.append(backslashes, '\\');
        line += '"';
    }
}

}  // namespace

ProgramCall terminal_call(const std::string& title, const std::vector<std::string>& session) {
    ProgramCall call{"cmd", {"/C", "start", title, "cmd", "/K"}};
    call.args.insert(call.args.end(), session.begin(), session.end());
    return call;
}

std::optional<ProgramCall> browser_call(std::string_view choice, const std::string& url) {
    static constexpr std::array<std::array<std::string_view, 2>, 3> table{{
        {"chrome", "chrome"},
        {"edge", "msedge"},
        {"firefox", "firefox"},
    }};
    for (const auto& [name, program] : table) {
        // The empty argument is the window title start expects before a program.
        if (name == choice) return ProgramCall{"cmd", {"/C", "start", "", std::string(program), url}};
    }
    return std::nullopt;
}

ProgramCall default_browser_call(const std::string& url) { return {"explorer.exe", {url}}; }

std::string command_line(const ProgramCall& call) {
    std::string line;
    append_argument(line, call.program);
    for (const auto& a : call.args) {
        line += ' ';
        append_argument(line, a);
    }
    return line;
}

}  // namespace zemvo::platform::windows
