#include "actions/terminal_launcher.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::actions {
namespace {

using test_support::RecordingLauncher;

struct Accepted {
    const char* kind;
    const char* ip;
    const char* user;
    const char* title;
    std::vector<std::string> session;
};

TEST(TerminalLauncher, AcceptedCallsStartTheSessionTitledByKindAndAddress) {
    const std::string name64(64, 'a');
    const std::vector<Accepted> cases{
        {"ssh", "192.168.1.20", "admin", "SSH 192.168.1.20", {"ssh", "admin@192.168.1.20"}},
        {"ssh", "192.168.1.20", "  admin  ", "SSH 192.168.1.20", {"ssh", "admin@192.168.1.20"}},
        {"ssh", "192.168.1.20", "\xC2\xA0" "admin\t\n\xE3\x80\x80", "SSH 192.168.1.20", {"ssh", "admin@192.168.1.20"}},
        {"ssh", "192.168.1.20", "", "SSH 192.168.1.20", {"ssh", "192.168.1.20"}},
        {"ssh", "192.168.1.20", "   ", "SSH 192.168.1.20", {"ssh", "192.168.1.20"}},
        {"ssh", "10.0.0.1", "john.doe_2-x", "SSH 10.0.0.1", {"ssh", "john.doe_2-x@10.0.0.1"}},
        {"ssh", "255.255.255.255", name64.c_str(), "SSH 255.255.255.255", {"ssh", name64 + "@255.255.255.255"}},
        {"telnet", "192.168.1.20", "admin", "TELNET 192.168.1.20", {"telnet", "192.168.1.20"}},
        {"telnet", "0.0.0.0", "", "TELNET 0.0.0.0", {"telnet", "0.0.0.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " [" + c.ip + "] [" + c.user + "]");
        RecordingLauncher rec;
        rec.installed = {"xterm"};
        const Answer answer = open_terminal(rec.launcher(), c.kind, c.ip, c.user);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ(*answer, Json(nullptr));
        ASSERT_EQ(rec.tried.size(), 1u);
        const auto& args = rec.tried[0].args;
        EXPECT_EQ(rec.tried[0].program, "/stand-in/xterm");
        ASSERT_GE(args.size(), 2 + c.session.size());
        EXPECT_EQ(args[0], "-T");
        EXPECT_EQ(args[1], c.title);
        // The session program and its one target come last, each its own argument.
        EXPECT_EQ(std::vector<std::string>(args.end() - static_cast<long>(c.session.size()), args.end()), c.session);
    }
}

struct Rejected {
    const char* kind;
    const char* ip;
    std::string user;
};

TEST(TerminalLauncher, EveryRejectedCallAnswersTheOneMessageAndStartsNothing) {
    const std::vector<Rejected> cases{
        // user names
        {"ssh", "192.168.1.20", "-oProxyCommand=x"},
        {"ssh", "192.168.1.20", " -l root"},
        {"ssh", "192.168.1.20", "admin;reboot"},
        {"ssh", "192.168.1.20", "admin&calc"},
        {"ssh", "192.168.1.20", "a$(id)"},
        {"ssh", "192.168.1.20", "a`id`"},
        {"ssh", "192.168.1.20", "a|b"},
        {"ssh", "192.168.1.20", "a'b"},
        {"ssh", "192.168.1.20", "a\"b"},
        {"ssh", "192.168.1.20", "a\\b"},
        {"ssh", "192.168.1.20", "a\nb"},
        {"ssh", "192.168.1.20", "root@evil"},
        {"ssh", "192.168.1.20", "\xC3\xA4" "dmin"},  // ädmin
        {"ssh", "192.168.1.20", std::string(65, 'a')},
        {"telnet", "192.168.1.20", "a b"},  // tested even though Telnet does not use it
        // addresses, taken as they arrive
        {"ssh", " 192.168.1.20", "admin"},
        {"ssh", "192.168.1.20 ", "admin"},
        {"ssh", "192.168.01.20", "admin"},
        {"ssh", "192.168.1", "admin"},
        {"ssh", "192.168.1.256", "admin"},
        {"ssh", "192.168.1.20.5", "admin"},
        {"ssh", "", "admin"},
        {"ssh", "host.local", "admin"},
        {"ssh", "-oProxyCommand=x", ""},
        // kinds
        {"SSH", "192.168.1.20", "admin"},
        {"Ssh", "192.168.1.20", "admin"},
        {"rdp", "192.168.1.20", "admin"},
        {"", "192.168.1.20", "admin"},
        {"ssh ", "192.168.1.20", "admin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " [" + c.ip + "] [" + c.user + "]");
        RecordingLauncher rec;
        rec.installed = {"x-terminal-emulator", "xterm"};
        const Answer answer = open_terminal(rec.launcher(), c.kind, c.ip, c.user);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "That IP address or user name cannot be used for a session.");
        EXPECT_TRUE(rec.looked_up.empty());
        EXPECT_TRUE(rec.tried.empty());
    }
}

TEST(TerminalLauncher, UsesTheFirstTerminalThatStarts) {
    RecordingLauncher rec;
    rec.installed = {"konsole", "xfce4-terminal", "xterm"};
    rec.broken = {"konsole"};
    ASSERT_TRUE(open_terminal(rec.launcher(), "ssh", "192.168.1.20", "admin").has_value());
    EXPECT_EQ(rec.looked_up,
              (std::vector<std::string>{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal"}));
    ASSERT_EQ(rec.tried.size(), 2u);
    EXPECT_EQ(rec.tried[0].program, "/stand-in/konsole");
    EXPECT_EQ(rec.tried[1].program, "/stand-in/xfce4-terminal");
}

TEST(TerminalLauncher, NoTerminalAtAllAnswersTheSystemFailureText) {
    RecordingLauncher rec;
    const Answer answer = open_terminal(rec.launcher(), "telnet", "192.168.1.20", "");
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), test_support::not_found_text);
    EXPECT_EQ(rec.looked_up.size(), 5u);
    EXPECT_TRUE(rec.tried.empty());
}


struct Resolved {
    const char* real;                  // what x-terminal-emulator's links lead to
    const char* program;               // what is started
    std::vector<std::string> options;  // before the command
};

TEST(TerminalLauncher, TheDesktopsTerminalIsStartedAsWhatItReallyIsInItsOwnForm) {
    const std::string t = "SSH 192.168.1.20";
    const std::vector<Resolved> cases{
        {"/usr/bin/zutty", "/usr/bin/zutty", {"-title", t, "-e"}},
        {"/usr/bin/gnome-terminal.wrapper", "/usr/bin/gnome-terminal", {"--title", t, "--"}},
        {"/usr/bin/xfce4-terminal.wrapper", "/usr/bin/xfce4-terminal", {"-T", t, "-x"}},
        {"/usr/bin/mate-terminal.wrapper", "/usr/bin/mate-terminal", {"-t", t, "-x"}},
        {"/usr/bin/lxterminal", "/usr/bin/lxterminal", {"-t", t, "-e"}},
        {"/usr/bin/kitty", "/usr/bin/kitty", {"-T", t}},
        {"/usr/bin/alacritty", "/usr/bin/alacritty", {"-T", t, "-e"}},
        {"/usr/bin/urxvt", "/usr/bin/urxvt", {"-title", t, "-e"}},
        {"/usr/bin/st", "/usr/bin/st", {"-T", t, "-e"}},
        {"/usr/bin/lxterm", "/usr/bin/lxterm", {"-T", t, "-e"}},
        {"/usr/bin/xterm", "/usr/bin/xterm", {"-T", t, "-e"}},
        // Unknown: the form every x-terminal-emulator must take.
        {"/opt/bin/some-term", "/opt/bin/some-term", {"-T", t, "-e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        RecordingLauncher rec;
        rec.installed = {"x-terminal-emulator", "xterm"};
        rec.real = {{"/stand-in/x-terminal-emulator", c.real}};
        const Answer answer = open_terminal(rec.launcher(), "ssh", "192.168.1.20", "admin");
        ASSERT_TRUE(answer.has_value()) << answer.error();
        ASSERT_EQ(rec.tried.size(), 1u);
        EXPECT_EQ(rec.tried[0].program, c.program);
        const auto& args = rec.tried[0].args;
        ASSERT_GT(args.size(), c.options.size());
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(c.options.size())),
                  c.options);
        // Then the held session, ending in the session program and its target.
        EXPECT_EQ(args[c.options.size()], "/bin/sh");
        EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()),
                  (std::vector<std::string>{"ssh", "admin@192.168.1.20"}));
        EXPECT_EQ(rec.waits, 1);
    }
}

TEST(TerminalLauncher, ATerminalThatNeverRunsTheSessionIsAFailureAndNoSecondOneOpens) {
    RecordingLauncher rec;
    rec.installed = {"x-terminal-emulator", "xterm"};
    rec.session_runs = false;
    const Answer answer = open_terminal(rec.launcher(), "ssh", "192.168.1.20", "admin");
    EXPECT_EQ(answer, fail("Connection timed out (os error 110)"));
    EXPECT_EQ(rec.tried.size(), 1u);
    EXPECT_EQ(rec.waits, 1);
}

}  // namespace
}  // namespace zemvo::actions
