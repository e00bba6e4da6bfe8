// The terminals' argument forms tried on the real programs Debian ships,
// under a virtual X server and a session bus of the test's own: each must run
// the session command with its arguments intact and show the title.
#include "platform/launch.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <spawn.h>

extern char** environ;

namespace zemvo::platform {
namespace {

using namespace zemvo::test_support;
using namespace std::chrono_literals;

// A started helper (X server, bus) and the first line it printed on fd.
struct Helper {
    pid_t pid = -1;
    std::string line;
};

Helper start_helper(std::vector<std::string> argv, const std::string& fd_marker) {
    int p[2];
    if (::pipe(p) != 0) return {};
    // The marker may be a whole argument (-displayfd FD) or end one (--print-address=FD).
    for (auto& a : argv) {
        if (const auto at = a.find(fd_marker); at != std::string::npos) a.replace(at, fd_marker.size(), std::to_string(p[1]));
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Helper h;
    const int rc = ::posix_spawnp(&h.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[1]);
    if (rc != 0) {
        ::close(p[0]);
        h.pid = -1;
        return h;
    }
    char c;
    while (::read(p[0], &c, 1) == 1 && c != '\n') h.line += c;
    ::close(p[0]);
    return h;
}

// Ends the helper, on every way out of the test; the terminals on the
// display end with it.
struct Stopped {
    Helper& h;
    ~Stopped() {
        if (h.pid <= 0) return;
        ::kill(h.pid, SIGTERM);
        ::waitpid(h.pid, nullptr, 0);
    }
};

std::string window_names() {
    const Finished f = run_program({"/usr/bin/xwininfo", "-root", "-tree"}, {"DISPLAY=" + std::string(std::getenv("DISPLAY"))});
    return f.out;
}

// Waits (bounded, for a loaded machine) until a window shows the title.
bool title_shown(const std::string& title) {
    for (int i = 0; i < 1200; ++i) {
        if (window_names().find("\"" + title + "\"") != std::string::npos) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

struct Terminal {
    const char* real;  // where x-terminal-emulator's links would lead
};

TEST(TerminalPrograms, EachKnownTerminalRunsTheSessionUnderItsTitle) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xwininfo") || !fs::exists("/usr/bin/dbus-daemon")) {
        GTEST_SKIP() << "Xvfb, xwininfo or dbus-daemon is not installed";
    }
    Helper x = start_helper({"Xvfb", "-displayfd", "FD", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, "FD");
    const Stopped stop_x{x};
    ASSERT_GT(x.pid, 0);
    ASSERT_FALSE(x.line.empty());
    ScopedEnv display("DISPLAY", ":" + x.line);
    ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
    // As on a desktop: gnome-terminal refuses to start under a locale that is
    // not UTF-8. Set before the bus starts, which starts its server.
    ScopedEnv lang("LANG", "C.UTF-8");
    ScopedEnv lc_all("LC_ALL", nullptr);
    Helper bus = start_helper({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=FD"}, "FD");
    const Stopped stop_bus{bus};
    ASSERT_GT(bus.pid, 0);
    ASSERT_FALSE(bus.line.empty()) << "the session bus gave no address";
    ScopedEnv bus_address("DBUS_SESSION_BUS_ADDRESS", bus.line);
    ScopedEnv shell("SHELL", "/bin/sh");
    // No shader cache files from the GL terminals in the user's folders.
    ScopedEnv no_cache("MESA_SHADER_CACHE_DISABLE", "true");

    // gnome-terminal and mate-terminal run their windows in a server that
    // this test's own bus starts.
    const std::vector<Terminal> terminals{
        {"/usr/bin/xterm"}, {"/usr/bin/lxterm"}, {"/usr/bin/zutty"},
        {"/usr/bin/xfce4-terminal.wrapper"}, {"/usr/bin/lxterminal"},
        {"/usr/bin/sakura"}, {"/usr/bin/kitty"}, {"/usr/bin/alacritty"}, {"/usr/bin/urxvt"}, {"/usr/bin/st"},
        {"/usr/bin/gnome-terminal.wrapper"}, {"/usr/bin/mate-terminal.wrapper"},
    };
    int tried = 0;
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        const std::string real = terminals[i].real;
        SCOPED_TRACE(real);
        if (!fs::exists(real)) {
            std::cout << real << " is not installed; not tried\n";
            continue;
        }
        ++tried;
        TempDir dir;
        const std::string title = "SSH 192.0.2." + std::to_string(10 + i);
        // A harmless stand-in for the session: it writes down its arguments
        // (one with a blank, one a shell would parse) and waits.
        const fs::path out = dir / "session";
        const std::vector<std::string> session{
            "/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0\"; exec /bin/sleep 600",
            out.string(), "user name@192.0.2.1", "$(x);`y`'\""};
        auto mark = SessionMark::create();
        ASSERT_TRUE(mark.has_value());
        const ProgramCall call = terminal_call(real, title, held_session(mark->path(), session));
        ASSERT_TRUE(start_detached(call.program, call.args).has_value());
        EXPECT_TRUE(mark->wait(2min)) << "the session command never ran";
        EXPECT_TRUE(title_shown(title)) << window_names();
        std::optional<std::string> got;
        for (int tries = 0; tries < 1200 && !(got = read_bytes(out)); ++tries) std::this_thread::sleep_for(100ms);
        EXPECT_EQ(got, "user name@192.0.2.1|$(x);`y`'\"|");
    }
    std::cout << tried << " terminals tried\n";
}

}  // namespace
}  // namespace zemvo::platform
