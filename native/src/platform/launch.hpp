#pragma once
// Starting the programs the user is meant to see (a terminal session, a web
// browser): detached, with an argument list and never through a shell string,
// without waiting for them and without capturing what they print.
#include <chrono>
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

// How this platform shows a terminal session. The terminals to look for, in
// order of preference: the desktop's own choice first.
std::vector<std::string> terminal_programs();

// What a found program really is: its path with every symbolic link followed
// (Debian's x-terminal-emulator is a link to a link in /etc/alternatives).
// The path itself when it cannot be followed.
std::string real_program(const std::string& path);

// The call that shows a session titled title in the terminal whose real
// program is at real_path, in that terminal's own argument form; command is
// the program to run in it and its arguments, each passed as its own argument.
// A terminal this table does not know gets the form every Debian
// x-terminal-emulator must accept (-T TITLE -e COMMAND...).
ProgramCall terminal_call(const std::string& real_path, const std::string& title,
                          const std::vector<std::string>& command);

// The command a terminal runs for a session: it first creates the file mark
// (which tells the launcher the session did start), then runs the session
// program with its arguments, then leaves an interactive shell in the window.
//   session: the session program and its arguments, e.g. {"ssh", "admin@192.168.1.20"}.
std::vector<std::string> held_session(const std::string& mark, const std::vector<std::string>& session);

// A private folder where a started session leaves its mark; removed with it.
class SessionMark {
public:
    // Fails with the system failure text when no folder can be made.
    static std::expected<SessionMark, std::string> create();
    SessionMark(SessionMark&& other) noexcept;
    SessionMark& operator=(SessionMark&&) = delete;
    SessionMark(const SessionMark&) = delete;
    ~SessionMark();

    // The file the session creates.
    const std::string& path() const { return file_; }
    // True as soon as the file is there; false when limit passes first.
    bool wait(std::chrono::milliseconds limit) const;

private:
    SessionMark(std::string folder, std::string file) : folder_(std::move(folder)), file_(std::move(file)) {}
    std::string folder_;
    std::string file_;
};

// How a web page is shown: the calls to try in order; the first one that can
// be started is used.
//   choice: the browser the user chose ("chrome", "edge", "firefox"; anything
//   else means the system's default browser).
std::vector<ProgramCall> browser_calls(std::string_view choice, const std::string& url);

}  // namespace zemvo::platform
