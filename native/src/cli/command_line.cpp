#include "cli/command_line.hpp"

#include "discovery/recognition/maker_table.hpp"
#include "program/version.hpp"
#include "program/app_identity.hpp"

#include <string>
#include <string_view>

namespace zemvo::cli {
namespace {

std::string help_text() {
    return std::string("Usage: zemvo [--help | --version]\n") + program::kDescription +
           ".\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Without an option, zemvo opens its window; that needs a graphical display.\n"
           "Makers are told from a built-in registry of " +
           std::to_string(discovery::maker_table_size()) + " hardware-address blocks.\n";
}

EarlyExit refuse(std::string_view what, std::string_view arg) {
    return {kUsageStatus, "",
            "zemvo: " + std::string(what) + " '" + std::string(arg) +
                "'\n"
                "Try 'zemvo --help' for more information.\n"};
}

}  // namespace

std::optional<EarlyExit> read_command_line(std::span<const char* const> args) {
    bool help = false;
    bool version = false;
    // Every argument is read before answering, so a mistake anywhere on the
    // line is reported rather than hidden behind --help or --version.
    for (const char* raw : args) {
        const std::string_view arg = raw ? raw : "";
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg.starts_with('-') && arg.size() > 1) {
            return refuse("unknown option", arg);
        } else {
            return refuse("unexpected argument", arg);
        }
    }
    if (help) return EarlyExit{0, help_text(), ""};
    if (version) return EarlyExit{0, std::string(program::kProductName) + " " + std::string(program_version) + "\n", ""};
    return std::nullopt;
}

}  // namespace zemvo::cli
