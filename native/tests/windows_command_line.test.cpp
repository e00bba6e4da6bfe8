#include "platform/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform::windows {
namespace {

TEST(WindowsCommandLine, TerminalSession) {
    const ProgramCall ssh = terminal_call("SSH 192.168.1.20", {"ssh", "admin@192.168.1.20"});
    EXPECT_EQ(ssh, (ProgramCall{"cmd", {"/C", "start", "SSH 192.168.1.20", "cmd", "/K", "ssh", "admin@192.168.1.20"}}));
    EXPECT_EQ(command_line(ssh), "cmd /C start \"SSH 192.168.1.20\" cmd /K ssh admin@192.168.1.20");
    EXPECT_EQ(command_line(terminal_call("TELNET 10.0.0.1", {"telnet", "10.0.0.1"})),
              "cmd /C start \"TELNET 10.0.0.1\" cmd /K telnet 10.0.0.1");
}

TEST(WindowsCommandLine, BrowserTableAndFallback) {
    struct Case {
        const char* choice;
        const char* line;  // nullptr: not in the table
    };
    const Case cases[]{
        {"edge", "cmd /C start \"\" msedge http://10.0.0.1"},
        {"chrome", "cmd /C start \"\" chrome http://10.0.0.1"},
        {"firefox", "cmd /C start \"\" firefox http://10.0.0.1"},
        {"default", nullptr},
        {"Chrome", nullptr},
        {"opera", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const auto call = browser_call(c.choice, "http://10.0.0.1");
        if (c.line == nullptr) {
            EXPECT_FALSE(call.has_value());
        } else {
            ASSERT_TRUE(call.has_value());
            EXPECT_EQ(command_line(*call), c.line);
        }
    }
    EXPECT_EQ(command_line(default_browser_call("https://192.168.1.1")), "explorer.exe https://192.168.1.1");
}

TEST(WindowsCommandLine, QuotesSoTheRuntimeParserGivesTheArgumentsBack) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    const Case cases[]{
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\"b", "a\\\"b"},
        {"C:\\dir\\", "C:\\dir\\"},                         // unquoted: backslashes stay as they are
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},              // doubled before the closing quote
        {"x\\\"y", "x\\\\\\\"y"},                           // backslash then quote: 2n+1 backslashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(command_line({"p", {c.arg}}), std::string("p ") + c.quoted);
    }
}

}  // namespace
}  // namespace zemvo::platform::windows
