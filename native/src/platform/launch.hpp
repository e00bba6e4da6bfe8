#pragma once
// Starting the programs the user is meant to see (a terminal session, a web
// browser): detached, with an argument list and never through a shell string,
// without waiting for them and without capturing what they print.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::platform {

// One program to start: its name (looked up on the search path) and its arguments.
struct ProgramCall {
    std::string program;
    std::vector<std::string> args;

    bool operator==(const ProgramCall&) const = default;
};

// The full path of a program, or the system failure text when it is not there.
// A name holding a "/" is taken as a path; any other name is searched for in
// search_path, a list of folders in the platform's PATH form.
std::expected<std::string, std::string> find_program_in(std::string_view name, std::string_view search_path);
// The same, in the process's own PATH.
std::expected<std::string, std::string> find_program(std::string_view name);

// Starts the program at path with args, detached from this process (its own
// session, no inherited streams) and not waited for. Fails with the system
// failure text when it cannot be started at all.
std::expected<void, std::string> start_detached(const std::string& path, const std::vector<std::string>& args);

// How this platform shows a terminal session and a web page: the calls to try
// in order; the first one that can be started is used.
//   session: the session program and its arguments, e.g. {"ssh", "admin@192.168.1.20"}.
std::vector<ProgramCall> terminal_calls(const std::string& title, const std::vector<std::string>& session);
//   choice: the browser the user chose ("chrome", "edge", "firefox"; anything
//   else means the system's default browser).
std::vector<ProgramCall> browser_calls(std::string_view choice, const std::string& url);

}  // namespace zemvo::platform
