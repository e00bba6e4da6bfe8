// Which names a text export may take: only one that stays in the folder it is
// written to, on Linux and on Windows alike.
#include "actions/text_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zemvo::actions {
namespace {

TEST(TextFileName, OnlyAPlainNameStaysInItsFolder) {
    const std::pair<std::string, bool> cases[]{
        {"zemvo-devices.csv", true},
        {"Caf\xC3\xA9 \xE2\x80\x94 changes.csv", true},
        {"report", true},
        {".hidden.csv", true},
        {"conference.csv", true},
        {"COM10.csv", true},
        {"nullable.csv", true},
        {std::string(200, 'a'), true},
        {std::string(201, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape.csv", false},
        {"sub/list.csv", false},
        {"/etc/passwd", false},
        {"sub\\list.csv", false},
        {"C:list.csv", false},
        {"list.csv:stream", false},
        {"what?.csv", false},
        {"a*b.csv", false},
        {"a\"b.csv", false},
        {"<a>.csv", false},
        {"a|b.csv", false},
        {"tab\there.csv", false},
        {"line\nbreak.csv", false},
        {std::string("nul\0.csv", 8), false},
        {"trailing.", false},
        {"trailing ", false},
        {"NUL", false},
        {"nul.csv", false},
        {"Con.csv", false},
        {"aux", false},
        {"prn.tar.gz", false},
        {"COM1.csv", false},
        {"lpt9", false},
        {"COM\xC2\xB9.csv", false},
        {"conin$", false},
        {"bad\xFF.csv", false},
        {"\xC3(.csv", false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(plain_file_name(name), plain);
    }
}

TEST(TextFileName, ANameWithAFolderIsRefusedBeforeTheFolderIsLookedFor) {
    EXPECT_EQ(export_text(std::nullopt, "../x.csv", "a"), fail(bad_file_name));
    EXPECT_EQ(export_text(std::nullopt, "x.csv", "a"), fail("unknown path"));
}

}  // namespace
}  // namespace zemvo::actions
