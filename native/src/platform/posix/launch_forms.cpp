#include "platform/launch.hpp"

#include <array>
#include <filesystem>

namespace zemvo::platform {

namespace {

// Creates the mark, runs the session, then leaves an interactive shell in the
// window, so that the session's last messages (a refused connection, a wrong
// host key) stay readable. The script is fixed: the mark arrives as $0, the
// session program and its arguments as positional parameters, only ever
// expanded as "$@", never parsed. The mark is made in a subshell with its
// errors silenced, so a launcher that gave up and removed its folder costs
// the session nothing.
constexpr const char* hold_script = "(true >\"$0\") 2>/dev/null; \"$@\"; exec \"${SHELL:-/bin/sh}\"";

using Options = std::vector<std::string> (*)(const std::string& title);

struct Form {
    std::string_view program;  // the real program's file name
    // The options before the command: the title, then (where there is one)
    // the switch after which the rest of the arguments are the command.
    Options options;
    // The command as one string, which the terminal splits the way a shell
    // does: for a terminal that would read the command's own options (-c) as
    // its own.
    bool one_string = false;
};

// Each argument in single quotes (a quote inside as '\''), joined by blanks:
// what a shell, or GLib's splitter, reads back as exactly these arguments.
std::string quoted_words(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out += ' ';
        out += '\'';
        for (const char c : a) {
            if (c == '\'') {
                out += "'\\''";
            } else {
                out += c;
            }
        }
        out += '\'';
    }
    return out;
}

std::vector<std::string> dash_t_e(const std::string& t) { return {"-T", t, "-e"}; }

// Each terminal's own form, checked against the programs Debian ships.
const std::array<Form, 16> forms{{
    {"xterm", dash_t_e},
    // xterm under other names: scripts that pass their arguments on to it.
    {"lxterm", dash_t_e},
    {"uxterm", dash_t_e},
    {"koi8rxterm", dash_t_e},
    // zutty has no -T: there it would be read as the shell to run.
    {"zutty", [](const std::string& t) { return std::vector<std::string>{"-title", t, "-e"}; }},
    {"gnome-terminal", [](const std::string& t) { return std::vector<std::string>{"--title", t, "--"}; }},
    {"xfce4-terminal", [](const std::string& t) { return std::vector<std::string>{"-T", t, "-x"}; }},
    {"mate-terminal", [](const std::string& t) { return std::vector<std::string>{"-t", t, "-x"}; }},
    {"lxterminal", [](const std::string& t) { return std::vector<std::string>{"-t", t, "-e"}; }},
    {"sakura", [](const std::string& t) { return std::vector<std::string>{"-t", t, "-x"}; }, true},
    // kitty takes the program to run as its remaining arguments.
    {"kitty", [](const std::string& t) { return std::vector<std::string>{"-T", t}; }},
    {"alacritty", dash_t_e},
    {"urxvt", [](const std::string& t) { return std::vector<std::string>{"-title", t, "-e"}; }},
    {"rxvt-unicode", [](const std::string& t) { return std::vector<std::string>{"-title", t, "-e"}; }},
    {"st", dash_t_e},
    {"konsole", [](const std::string& t) { return std::vector<std::string>{"-p", "tabtitle=" + t, "-e"}; }},
}};

struct Browser {
    std::string_view choice;
    std::vector<std::string> programs;
};

}  // namespace

std::vector<std::string> terminal_programs() {
    return {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"};
}

std::string real_program(const std::string& path) {
    std::error_code ec;
    const auto real = std::filesystem::canonical(path, ec);
    return ec ? path : real.string();
}

ProgramCall terminal_call(const std::string& real_path, const std::string& title,
                          const std::vector<std::string>& command) {
    std::filesystem::path program(real_path);
    std::string name = program.filename().string();
    // Debian points x-terminal-emulator at wrappers that turn xterm's options
    // into the terminal's own; the terminal itself is beside its wrapper.
    if (name.ends_with(".wrapper")) {
        name.resize(name.size() - std::string_view(".wrapper").size());
        program.replace_filename(name);
    }
    Form form{name, dash_t_e};
    for (const auto& f : forms) {
        if (f.program == name) form = f;
    }
    ProgramCall call{program.string(), form.options(title)};
    if (form.one_string) {
        call.args.push_back(quoted_words(command));
    } else {
        call.args.insert(call.args.end(), command.begin(), command.end());
    }
    return call;
}

std::vector<std::string> held_session(const std::string& mark, const std::vector<std::string>& session) {
    std::vector<std::string> command{"/bin/sh", "-c", hold_script, mark};
    command.insert(command.end(), session.begin(), session.end());
    return command;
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
