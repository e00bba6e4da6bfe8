#include "platform/documents.hpp"

#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// A symbolic link at `link` naming `target` (relative to the link's folder,
// or absolute). The system's own where it makes one for this user. Wine's
// CreateSymbolicLinkW makes nothing, and Wine shows a Unix link as the file
// it names, so there the host's ln makes a Unix one. The target must exist,
// so that the new link can be seen.
bool make_link(const fs::path& link, const fs::path& target) {
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        const DWORD attributes = ::GetFileAttributesW(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    }
    using UnixName = char*(__cdecl*)(const wchar_t*);
    // Through void(*)(), the generic function pointer, as GetProcAddress's own type is not this one.
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unix_name == nullptr) return false;
    const auto unix_path = [&](const fs::path& p) -> std::optional<std::wstring> {
        if (!p.is_absolute()) return p.generic_wstring();
        char* where = unix_name(p.c_str());
        if (where == nullptr) return std::nullopt;
        std::wstring text = windows::widen(where);
        ::HeapFree(::GetProcessHeap(), 0, where);
        return text;
    };
    const auto from = unix_path(link), to = unix_path(target);
    if (!from || !to) return false;
    std::wstring line = L"ln -s \"" + *to + L"\" \"" + *from + L"\"";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    PROCESS_INFORMATION pi{};
    // Wine starts a Unix program as a Unix process, whose end it cannot wait for.
    if (!::CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &info, &pi)) {
        return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    for (int i = 0; i < 200; ++i) {
        if (::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(25);
    }
    return false;
}

TEST(WindowsReplaceFile, ALinkStaysAndTheFileItNamesIsReplaced) {
    TempFolder dir;
    fs::create_directories(dir / "Documents");
    fs::create_directories(dir / "Synced");
    const auto file = dir / "Synced" / "zemvo.json";
    write_bytes(file, "old map, longer than the new one");
    struct Case {
        const char* what;
        const char* name;
        fs::path target;
    };
    const Case cases[] = {
        {"relative, into another folder", "relative.json", fs::path("..") / "Synced" / "zemvo.json"},
        {"absolute", "absolute.json", file},
        {"a link to a link", "chain.json", "relative.json"},
    };
    // Removed while what they name is still there, newest first: Wine cannot
    // see a dangling Unix link, so the folder's removal would never end.
    struct Links {
        std::vector<fs::path> made;
        ~Links() {
            for (auto it = made.rbegin(); it != made.rend(); ++it) ::DeleteFileW(it->c_str());
        }
    } links;
    for (const auto& c : cases) {
        if (!make_link(dir / "Documents" / c.name, c.target)) GTEST_SKIP() << "no symbolic links can be made here";
        links.made.push_back(dir / "Documents" / c.name);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = std::string("exported through ") + c.name;
        const auto written = replace_file(dir / "Documents" / c.name, content);
        ASSERT_TRUE(written) << written.error();
        // Had the link been replaced, the file it names would keep the old map.
        EXPECT_EQ(read_bytes(file), content);
        EXPECT_EQ(read_bytes(dir / "Documents" / c.name), content);
        // Nothing left beside either.
        EXPECT_EQ(names_in(dir / "Documents"),
                  (std::vector<std::string>{"absolute.json", "chain.json", "relative.json"}));
        EXPECT_EQ(names_in(dir / "Synced"), std::vector<std::string>{"zemvo.json"});
    }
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
