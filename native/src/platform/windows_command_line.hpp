#pragma once
// The Windows forms of the launchers, kept as pure functions so the Windows
// port starts from tested command lines: "cmd" with its built-in "start".
#include "platform/launch.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::platform::windows {

// cmd /C start "TITLE" cmd /K SESSION...: a new console window that stays at
// its prompt after the session ends.
ProgramCall terminal_call(const std::string& title, const std::vector<std::string>& session);

// cmd /C start "" PROGRAM URL for a browser of the table ("chrome", "edge",
// "firefox"); none for any other choice. Started hidden and waited for: a
// non-zero exit code means the browser could not be launched.
std::optional<ProgramCall> browser_call(std::string_view choice, const std::string& url);

// explorer.exe URL: the default browser, and the fallback for a chosen one.
ProgramCall default_browser_call(const std::string& url);

// The one command line CreateProcessW takes, quoted so the C runtime's argument
// parser gives back exactly these arguments.
std::string command_line(const ProgramCall& call);

}  // namespace zemvo::platform::windows
