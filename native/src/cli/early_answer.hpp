#pragma once
// The first step of each program's main: the command-line options that are
// answered before the window shell, any thread or the display is touched.
#include <optional>

namespace zemvo::cli {

// Reads main's arguments; where they ask for an answer instead of the window
// (--version, --help, a command line the program does not take), writes it to
// standard output and standard error and gives the exit status. nullopt means:
// open the window.
std::optional<int> answer_early(int argc, char** argv);

}  // namespace zemvo::cli
