#pragma once
// The program's few command-line options. They are answered before the window
// shell starts, so they work without a display (in a terminal, over SSH, in a
// package's checks).
#include <optional>
#include <span>
#include <string>

namespace zemvo::cli {

// What to do instead of opening the window: the text for standard output and
// for standard error, and the exit status.
struct EarlyExit {
    int status = 0;
    std::string out;
    std::string err;
};

// Exit status for a command line the program does not understand, as other
// command-line tools use it.
inline constexpr int kUsageStatus = 2;

// Reads the arguments after the program name. No argument means: open the
// window (nullopt). `--version` and `--help` (or `-h`) answer and exit 0; any
// other option or argument is refused with kUsageStatus.
std::optional<EarlyExit> read_command_line(std::span<const char* const> args);

}  // namespace zemvo::cli
