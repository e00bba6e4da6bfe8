#include "platform/launch.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

using namespace zemvo::test_support;

TEST(LaunchForms, TerminalsAreLookedForWithTheDesktopsChoiceFirst) {
    EXPECT_EQ(terminal_programs(),
              (std::vector<std::string>{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}));
}

TEST(LaunchForms, ATerminalThatReadsTheCommandsOptionsAsItsOwnGetsItAsOneQuotedString) {
    const auto call = terminal_call("/usr/bin/sakura", "SSH 10.0.0.1", {"/bin/sh", "-c", "it's \"$@\"", "a b"});
    EXPECT_EQ(call, (ProgramCall{"/usr/bin/sakura",
                                 {"-t", "SSH 10.0.0.1", "-x", "'/bin/sh' '-c' 'it'\\''s \"$@\"' 'a b'"}}));
    // A shell reads it back as the same four arguments.
    TempDir dir;
    make_stand_in(dir.path(), "args", dir / "got");
    const Finished run = run_program({"/bin/sh", "-c", "exec " + (dir / "args").string() + " " + call.args[3]}, {});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_bytes(dir / "got").transform(split_nul),
              (std::vector<std::string>{"/bin/sh", "-c", "it's \"$@\"", "a b"}));
}

TEST(LaunchForms, TheDesktopsTerminalIsFoundThroughItsChainOfLinks) {
    // As Debian's alternatives lay it out: bin/x-terminal-emulator ->
    // alternatives/x-terminal-emulator -> bin/zutty, the second link relative.
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "alternatives");
    write_bytes(dir / "bin" / "zutty", "");
    fs::create_symlink("../bin/zutty", dir / "alternatives" / "x-terminal-emulator");
    fs::create_symlink(dir / "alternatives" / "x-terminal-emulator", dir / "bin" / "x-terminal-emulator");
    EXPECT_EQ(real_program((dir / "bin" / "x-terminal-emulator").string()), (dir / "bin" / "zutty").string());
    EXPECT_EQ(real_program((dir / "bin" / "zutty").string()), (dir / "bin" / "zutty").string());
    // A dangling link is left as found: starting it then fails with the system's text.
    fs::create_symlink(dir / "nowhere", dir / "bin" / "broken");
    EXPECT_EQ(real_program((dir / "bin" / "broken").string()), (dir / "bin" / "broken").string());
}

TEST(LaunchForms, HeldSessionLeavesItsMarkRunsItsArgumentsUnparsedThenLeavesAShell) {
    // Runs the command a terminal would run, with a stand-in session program
    // and a stand-in login shell, and an argument a shell would love to parse.
    TempDir dir;
    make_stand_in(dir.path(), "ssh", dir / "ssh.args");
    make_stand_in(dir.path(), "login-shell", dir / "shell.args");
    const std::string nasty = "a b;$(touch " + (dir / "pwned").string() + ")`id`'\"*";
    const auto command = held_session((dir / "mark").string(), {"ssh", nasty, "second"});

    const Finished run = run_program(command, {"PATH=" + dir.path().string(), "SHELL=" + (dir / "login-shell").string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "mark"));
    EXPECT_EQ(read_bytes(dir / "ssh.args").transform(split_nul), (std::vector<std::string>{nasty, "second"}));
    EXPECT_EQ(read_bytes(dir / "shell.args").transform(split_nul), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    // A mark that can no longer be made (the launcher gave up and removed its
    // folder) costs the session nothing and prints nothing.
    fs::remove(dir / "ssh.args");
    const auto late = held_session((dir / "gone" / "mark").string(), {"ssh", "x"});
    const Finished run2 = run_program(late, {"PATH=" + dir.path().string(), "SHELL=" + (dir / "login-shell").string()});
    EXPECT_EQ(run2.exit_code, 0);
    EXPECT_EQ(run2.err, "");
    EXPECT_EQ(read_bytes(dir / "ssh.args").transform(split_nul), std::vector<std::string>{"x"});
}

TEST(LaunchForms, ASessionMarkIsSeenOnceMadeAndItsFolderGoesWithIt) {
    std::string folder;
    {
        auto mark = SessionMark::create();
        ASSERT_TRUE(mark.has_value()) << mark.error();
        folder = fs::path(mark->path()).parent_path().string();
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_FALSE(mark->wait(std::chrono::milliseconds(0)));
        // Made by another process while this one waits.
        std::thread maker([&] { run_program({"/bin/sh", "-c", "true > \"$0\"", mark->path()}, {}); });
        EXPECT_TRUE(mark->wait(std::chrono::minutes(5)));
        maker.join();
    }
    EXPECT_FALSE(fs::exists(folder));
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
