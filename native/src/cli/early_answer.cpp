#include "cli/early_answer.hpp"

#include "cli/command_line.hpp"

#include <cstddef>
#include <iostream>
#include <span>

namespace zemvo::cli {

std::optional<int> answer_early(int argc, char** argv) {
    const char* const* first = argc > 0 ? argv + 1 : argv;
    const std::span<const char* const> args(first, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    const auto early = read_command_line(args);
    if (!early) return std::nullopt;
    std::cout << early->out << std::flush;
    std::cerr << early->err << std::flush;
    return early->status;
}

}  // namespace zemvo::cli
