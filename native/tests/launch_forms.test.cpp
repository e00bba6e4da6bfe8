#include "platform/launch.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

using namespace zemvo::test_support;

TEST(LaunchForms, TerminalsInTheirOrderEachWithTitleAndTheHeldSession) {
    const auto calls = terminal_calls("SSH 192.168.1.20", {"ssh", "admin@192.168.1.20"});
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"x-terminal-emulator", {"-T", "SSH 192.168.1.20", "-e"}},
        {"gnome-terminal", {"--title", "SSH 192.168.1.20", "--"}},
        {"konsole", {"-p", "tabtitle=SSH 192.168.1.20", "-e"}},
        {"xfce4-terminal", {"-T", "SSH 192.168.1.20", "-x"}},
        {"xterm", {"-T", "SSH 192.168.1.20", "-e"}},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(calls[i].program, expected[i].first);
        const auto& options = expected[i].second;
        ASSERT_EQ(calls[i].args.size(), options.size() + 6);
        EXPECT_EQ(std::vector<std::string>(calls[i].args.begin(), calls[i].args.begin() + 3), options);
        const std::vector<std::string> command(calls[i].args.begin() + 3, calls[i].args.end());
        EXPECT_EQ(command, (std::vector<std::string>{"/bin/sh", "-c", calls[0].args[5], "sh", "ssh",
                                                     "admin@192.168.1.20"}));
    }
}

TEST(LaunchForms, HeldSessionGetsItsArgumentsUnparsedThenLeavesAShell) {
    // Runs the command a terminal would run, with a stand-in session program
    // and a stand-in login shell, and an argument a shell would love to parse.
    TempDir dir;
    make_stand_in(dir.path(), "ssh", dir / "ssh.args");
    make_stand_in(dir.path(), "login-shell", dir / "shell.args");
    const std::string nasty = "a b;$(touch " + (dir / "pwned").string() + ")`id`'\"*";
    const auto calls = terminal_calls("SSH 10.0.0.1", {"ssh", nasty, "second"});
    std::vector<std::string> command(calls.back().args.begin() + 3, calls.back().args.end());

    const Finished run = run_program(command, {"PATH=" + dir.path().string(), "SHELL=" + (dir / "login-shell").string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_bytes(dir / "ssh.args").transform(split_nul), (std::vector<std::string>{nasty, "second"}));
    EXPECT_EQ(read_bytes(dir / "shell.args").transform(split_nul), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(LaunchForms, BrowsersOfTheChoiceThenTheDefaultOne) {
    const std::string url = "http://10.0.0.1";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"chrome", {"google-chrome", "chromium", "xdg-open"}},
        {"edge", {"microsoft-edge", "xdg-open"}},
        {"firefox", {"firefox", "firefox-esr", "xdg-open"}},
        {"default", {"xdg-open"}},
        {"Firefox", {"xdg-open"}},
        {"", {"xdg-open"}},
    };
    for (const auto& [choice, programs] : cases) {
        SCOPED_TRACE(choice);
        const auto calls = browser_calls(choice, url);
        ASSERT_EQ(calls.size(), programs.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i], (ProgramCall{programs[i], {url}}));
        }
    }
}

}  // namespace
}  // namespace zemvo::platform
