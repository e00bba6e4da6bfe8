#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemvo::cli {
namespace {

std::optional<EarlyExit> read(const std::vector<const char*>& args) { return read_command_line(args); }

TEST(ReadCommandLine, NoArgumentOpensTheWindow) { EXPECT_FALSE(read({}).has_value()); }

TEST(ReadCommandLine, AnswersVersionAndHelpAndRefusesEverythingElse) {
    const std::string refusal_hint = "Try 'zemvo --help' for more information.\n";
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string out;  // exact, or a prefix when `out_is_prefix`
        bool out_is_prefix;
        std::string err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Zemvo 1.0.16\n", false, ""},
        {{"--help"}, 0, "Usage: zemvo [--help | --version]\n", true, ""},
        {{"-h"}, 0, "Usage: zemvo [--help | --version]\n", true, ""},
        {{"--version", "--help"}, 0, "Usage: zemvo [--help | --version]\n", true, ""},
        {{"--version", "--version"}, 0, "Zemvo 1.0.16\n", false, ""},
        {{"--verbose"}, 2, "", false, "zemvo: unknown option '--verbose'\n" + refusal_hint},
        {{"-v"}, 2, "", false, "zemvo: unknown option '-v'\n" + refusal_hint},
        {{"--version=1"}, 2, "", false, "zemvo: unknown option '--version=1'\n" + refusal_hint},
        {{"--HELP"}, 2, "", false, "zemvo: unknown option '--HELP'\n" + refusal_hint},
        {{"--help", "--bogus"}, 2, "", false, "zemvo: unknown option '--bogus'\n" + refusal_hint},
        {{"map.json"}, 2, "", false, "zemvo: unexpected argument 'map.json'\n" + refusal_hint},
        {{"-"}, 2, "", false, "zemvo: unexpected argument '-'\n" + refusal_hint},
        {{""}, 2, "", false, "zemvo: unexpected argument ''\n" + refusal_hint},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const auto got = read(c.args);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->status, c.status);
        if (c.out_is_prefix)
            EXPECT_TRUE(got->out.starts_with(c.out)) << got->out;
        else
            EXPECT_EQ(got->out, c.out);
        EXPECT_EQ(got->err, c.err);
    }
}

TEST(ReadCommandLine, HelpNamesBothOptionsAndWhatTheProgramIs) {
    const auto help = read({"--help"});
    ASSERT_TRUE(help.has_value());
    EXPECT_NE(help->out.find("Drag-and-drop home network map with auto trace"), std::string::npos);
    EXPECT_NE(help->out.find("--version"), std::string::npos);
    EXPECT_NE(help->out.find("--help"), std::string::npos);
}

}  // namespace
}  // namespace zemvo::cli
