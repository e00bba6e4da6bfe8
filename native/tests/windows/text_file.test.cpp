// A text export on Windows: the name read as UTF-8 (not in the local code
// page), the file replaced whole, and the names Windows would turn into a
// device or another folder refused before anything is written.
#include "actions/text_file.hpp"

#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::actions {
namespace {

namespace fs = std::filesystem;

using test_support::read_bytes;
using test_support::TempFolder;

TEST(WindowsTextFile, WritesUnderItsUtf8NameAndReplacesTheOldText) {
    TempFolder dir;
    const std::string csv = "\xEF\xBB\xBFName\r\n\"a,b\"\r\n";
    // "Café – log.csv", whose é and dash no single-byte code page holds both of.
    const std::string name = "Caf\xC3\xA9 \xE2\x80\x93 log.csv";
    Answer a = export_text(dir.path(), name, "old, and longer than the new");
    ASSERT_TRUE(a.has_value()) << a.error();
    a = export_text(dir.path(), name, csv);
    ASSERT_TRUE(a.has_value()) << a.error();
    const fs::path wide = dir.path() / L"Caf\u00e9 \u2013 log.csv";
    EXPECT_EQ(read_bytes(wide), csv);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1U);
}

TEST(WindowsTextFile, NamesThatLeaveTheFolderOrOpenADeviceAreRefused) {
    TempFolder dir;
    for (const char* name : {"..\\up.csv", "sub\\x.csv", "C:x.csv", "x.csv:hidden", "nul.csv", "CON", "com1.csv", "x.csv."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(export_text(dir.path(), name, "x"), fail(bad_file_name));
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace zemvo::actions
