#include "platform/documents.hpp"

#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;

using test_support::os_error_part;
using test_support::read_bytes;
using test_support::TempFolder;
using test_support::write_bytes;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::ranges::sort(names);
    return names;
}

TEST(WindowsReplaceFile, CreatesOrReplacesTheWholeFileAndLeavesNothingElse) {
    TempFolder dir;
    const auto file = dir / "zemvo.json";
    ASSERT_TRUE(replace_file(file, "first, and longer than what follows"));
    EXPECT_EQ(read_bytes(file), "first, and longer than what follows");
    ASSERT_TRUE(replace_file(file, "second"));
    EXPECT_EQ(read_bytes(file), "second");
    ASSERT_TRUE(replace_file(file, ""));
    EXPECT_EQ(read_bytes(file), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"zemvo.json"});
}

TEST(WindowsReplaceFile, KeepsTheOldContentOfAFileThatMayNotBeWritten) {
    TempFolder dir;
    const auto file = dir / "zemvo.json";
    write_bytes(file, "old");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto written = replace_file(file, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(os_error_part(written.error()), "(os error 5)");
    EXPECT_EQ(read_bytes(file), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"zemvo.json"});
}

TEST(WindowsReplaceFile, WritesAFileWithOtherNamesInPlaceSoEveryNameSeesIt) {
    TempFolder dir;
    const auto file = dir / "zemvo.json";
    const auto other = dir / "other-name.json";
    write_bytes(file, "old content");
    if (!::CreateHardLinkW(other.c_str(), file.c_str(), nullptr)) GTEST_SKIP() << "no hard links on this filesystem";
    ASSERT_TRUE(replace_file(file, "new"));
    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_EQ(read_bytes(other), "new");
}

TEST(WindowsReplaceFile, RefusesWhatIsNotAFileOnADisk) {
    TempFolder dir;
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        const char* error;
    };
    const Case cases[] = {
        {dir / "folder", "(os error 5)"},
        {L"\\\\.\\NUL", "(os error 50)"},
        {L"\\\\.\\pipe\\zemvo-test-pipe", "(os error 50)"},
        {L"//./CON", "(os error 50)"},
        {dir / "missing-folder" / "zemvo.json", "(os error 3)"},
    };
    for (const auto& c : cases) {
        const auto written = replace_file(c.path, "x");
        ASSERT_FALSE(written) << c.path.string();
        EXPECT_EQ(os_error_part(written.error()), c.error) << c.path.string() << ": " << written.error();
    }
}

TEST(WindowsReadFile, GivesTheBytesOrTheSystemFailureText) {
    TempFolder dir;
    write_bytes(dir / "map.json", std::string("a\0b\r\n", 5));
    fs::create_directory(dir / "folder");
    EXPECT_EQ(read_file(dir / "map.json"), std::string("a\0b\r\n", 5));
    struct Case {
        fs::path path;
        std::size_t limit;
        const char* error;
    };
    const Case cases[] = {
        {dir / "missing.json", max_read_size, "(os error 2)"},
        {dir / "map.json", 4, "(os error 223)"},
        {dir / "folder", max_read_size, "(os error 5)"},
        {L"\\\\.\\NUL", max_read_size, "(os error 50)"},
        {L"\\\\.\\pipe\\zemvo-test-pipe", max_read_size, "(os error 50)"},
    };
    for (const auto& c : cases) {
        const auto read = read_file(c.path, c.limit);
        ASSERT_FALSE(read) << c.path.string();
        EXPECT_EQ(os_error_part(read.error()), c.error) << c.path.string() << ": " << read.error();
    }
}

}  // namespace
}  // namespace zemvo::platform
