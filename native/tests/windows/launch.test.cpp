#include "platform/launch.hpp"

#include "actions/terminal_launcher.hpp"
#include "platform/system_error.hpp"
#include "platform/windows_command_line.hpp"
#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;

using test_support::os_error_part;
using test_support::TempFolder;
using test_support::write_bytes;

std::string system_folder() {
    wchar_t buf[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
    return windows::narrow(std::wstring_view(buf, n));
}

TEST(WindowsFindProgram, SearchesEachFolderForTheNameAndItsExecutableKinds) {
    TempFolder first, second;
    write_bytes(first / "tool.cmd", "@echo off\r\n");
    write_bytes(second / "tool.exe", "");
    write_bytes(second / "plain", "");
    write_bytes(second / "notes.txt", "");
    const std::string path = "C:\\no-such-folder;;" + first.path().string() + ";" + second.path().string();
    struct Case {
        const char* name;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        // The first folder holding any executable kind of the name wins.
        {"tool", first / "tool.cmd"},
        {"tool.exe", second / "tool.exe"},
        {"notes.txt", second / "notes.txt"},
        // A name without an executable kind is not a program.
        {"plain", std::nullopt},
        {"missing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = find_program_in(c.name, path);
        if (c.found) {
            ASSERT_TRUE(found) << c.name << ": " << found.error();
            EXPECT_TRUE(fs::equivalent(fs::path(windows::widen(*found)), *c.found)) << c.name << ": " << *found;
        } else {
            ASSERT_FALSE(found) << c.name << ": " << *found;
            EXPECT_EQ(os_error_part(found.error()), "(os error 2)") << c.name;
        }
    }
    EXPECT_TRUE(find_program("cmd"));
}

TEST(WindowsTerminal, ShowsTheSessionInANewConsoleThatMarksItsStart) {
    const auto call = terminal_call("C:\\Windows\\system32\\cmd.exe", "SSH 192.0.2.5",
                                    held_session("C:\\Temp dir\\zemvo-session-1\\started", {"ssh", "admin@192.0.2.5"}));
    EXPECT_EQ(windows::command_line(call),
              R"(C:\Windows\system32\cmd.exe /C start "SSH 192.0.2.5" cmd /K type nul ^> )"
              R"("C:\Temp dir\zemvo-session-1\started" ^& ssh admin@192.0.2.5)");
    EXPECT_EQ(terminal_programs(), std::vector<std::string>{"cmd"});
}

TEST(WindowsTerminal, ASessionThatNeverStartsIsTheSystemsTimeOut) {
    // cmd is found and starts, but the new console never leaves its mark.
    std::vector<ProgramCall> started;
    const actions::Launcher launcher{
        [](std::string_view name) -> std::expected<std::string, std::string> {
            return "C:\\Windows\\system32\\" + std::string(name) + ".exe";
        },
        [&](const std::string& path, const std::vector<std::string>& args) -> std::expected<void, std::string> {
            started.push_back({path, args});
            return {};
        },
        [](const std::string& path) { return path; },
        [](const SessionMark&) { return false; },
    };
    const auto answer = actions::open_terminal(launcher, "ssh", "192.0.2.5", "admin");
    ASSERT_FALSE(answer);
    // WAIT_TIMEOUT, in the system's own words, not a POSIX code read as a Win32 one.
    EXPECT_EQ(os_error_part(answer.error()), "(os error 258)") << answer.error();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(os_error_part(system_error_text(Failure::timed_out)), "(os error 258)");
}

TEST(WindowsBrowser, TriesTheChosenBrowserThenTheSystemsHandler) {
    const std::string url = "http://192.0.2.5";
    EXPECT_EQ(browser_calls("edge", url),
              (std::vector<ProgramCall>{{"cmd", {"/C", "start", "", "msedge", url}}, {"explorer.exe", {url}}}));
    EXPECT_EQ(browser_calls("", url), (std::vector<ProgramCall>{{"explorer.exe", {url}}}));
}

TEST(WindowsStartDetached, RefusesWhatCmdWouldReadAsAnotherCommand) {
    const std::string cmd = system_folder() + "\\cmd.exe";
    for (const char* word : {"a&b", "a|b", "a>b", "a<b", "%PATH%", "a^b", "a\"b", "(a)", "!a!", "a\nb"}) {
        const auto started = start_detached(cmd, {"/C", "start", "", "msedge", word});
        ASSERT_FALSE(started) << word;
        EXPECT_EQ(os_error_part(started.error()), "(os error 87)") << word;
    }
}

TEST(WindowsStartDetached, FailsWithTheSystemTextWhenTheProgramIsMissing) {
    const auto started = start_detached("C:\\no-such-folder\\tool.exe", {});
    ASSERT_FALSE(started);
    EXPECT_TRUE(os_error_part(started.error()) == "(os error 2)" || os_error_part(started.error()) == "(os error 3)")
        << started.error();
}

TEST(WindowsSessionMark, IsSeenOnceTheFileIsThereAndGoesWithItsFolder) {
    std::string folder;
    {
        auto mark = SessionMark::create();
        ASSERT_TRUE(mark) << mark.error();
        const fs::path file(windows::widen(mark->path()));
        folder = file.parent_path().string();
        EXPECT_FALSE(mark->wait(std::chrono::milliseconds(50)));
        write_bytes(file, "");
        EXPECT_TRUE(mark->wait(std::chrono::milliseconds(50)));
    }
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace zemvo::platform
