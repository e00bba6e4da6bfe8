#include "platform/windows/reparse_link.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zemvo::platform::windows {
namespace {

namespace fs = std::filesystem;

void put16(std::vector<std::byte>& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void put32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A symbolic link's reparse data as FSCTL_GET_REPARSE_POINT gives it: the
// substitute name, then the print name, in one path buffer.
std::vector<std::byte> link_data(const std::wstring& substitute, const std::wstring& print, std::uint32_t flags,
                                 std::uint32_t tag = IO_REPARSE_TAG_SYMLINK) {
    const std::size_t sub_bytes = substitute.size() * 2, print_bytes = print.size() * 2;
    std::vector<std::byte> b(20 + sub_bytes + print_bytes);
    put32(b, 0, tag);
    put16(b, 4, static_cast<std::uint16_t>(12 + sub_bytes + print_bytes));
    put16(b, 8, 0);
    put16(b, 10, static_cast<std::uint16_t>(sub_bytes));
    put16(b, 12, static_cast<std::uint16_t>(sub_bytes));
    put16(b, 14, static_cast<std::uint16_t>(print_bytes));
    put32(b, 16, flags);
    std::memcpy(b.data() + 20, substitute.data(), sub_bytes);
    std::memcpy(b.data() + 20 + sub_bytes, print.data(), print_bytes);
    return b;
}

TEST(WindowsSymlinkDestination, ReadsWhereTheLinkLeads) {
    const fs::path link = L"C:\\Users\\ana\\Documents\\zemvo.json";
    struct Case {
        const char* what;
        std::vector<std::byte> data;
        std::optional<fs::path> destination;
    };
    auto cut = link_data(L"\\??\\D:\\maps\\zemvo.json", L"D:\\maps\\zemvo.json", 0);
    cut.resize(cut.size() - 2);
    auto overlong = link_data(L"sync\\zemvo.json", L"", SYMLINK_FLAG_RELATIVE);
    put16(overlong, 10, 0x7ffe);  // substitute name length past the data
    auto long_header = link_data(L"sync\\zemvo.json", L"", SYMLINK_FLAG_RELATIVE);
    put16(long_header, 4, 0xfff0);  // data length past the buffer
    auto odd = link_data(L"sync\\zemvo.json", L"", SYMLINK_FLAG_RELATIVE);
    put16(odd, 10, 3);
    const Case cases[] = {
        {"relative, beside", link_data(L"map.json", L"map.json", SYMLINK_FLAG_RELATIVE),
         L"C:\\Users\\ana\\Documents\\map.json"},
        {"relative, into another folder", link_data(L"..\\OneDrive\\zemvo.json", L"..\\OneDrive\\zemvo.json",
                                                    SYMLINK_FLAG_RELATIVE),
         L"C:\\Users\\ana\\OneDrive\\zemvo.json"},
        {"absolute drive path", link_data(L"\\??\\D:\\maps\\zemvo.json", L"D:\\maps\\zemvo.json", 0),
         L"D:\\maps\\zemvo.json"},
        {"absolute, with dots", link_data(L"\\??\\D:\\maps\\old\\..\\zemvo.json", L"", 0), L"D:\\maps\\zemvo.json"},
        {"network share", link_data(L"\\??\\UNC\\nas\\home\\zemvo.json", L"\\\\nas\\home\\zemvo.json", 0),
         L"\\\\nas\\home\\zemvo.json"},
        {"print name only", link_data(L"", L"D:\\maps\\zemvo.json", 0), L"D:\\maps\\zemvo.json"},
        {"kernel object name", link_data(L"\\Device\\HarddiskVolume3\\zemvo.json", L"", 0), std::nullopt},
        {"device namespace", link_data(L"\\??\\pipe\\zemvo", L"", 0), std::nullopt},
        {"relative with a drive of its own", link_data(L"D:zemvo.json", L"", SYMLINK_FLAG_RELATIVE), std::nullopt},
        {"no names", link_data(L"", L"", 0), std::nullopt},
        {"a junction", link_data(L"\\??\\D:\\maps", L"D:\\maps", 0, IO_REPARSE_TAG_MOUNT_POINT), std::nullopt},
        {"an app execution link", link_data(L"x", L"x", 0, 0x8000001B), std::nullopt},
        {"cut short", cut, std::nullopt},
        {"name past the data", overlong, std::nullopt},
        {"data length past the buffer", long_header, std::nullopt},
        {"odd name length", odd, std::nullopt},
        {"header only", std::vector<std::byte>(8), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(symlink_destination(c.data, link), c.destination);
    }
}

}  // namespace
}  // namespace zemvo::platform::windows
