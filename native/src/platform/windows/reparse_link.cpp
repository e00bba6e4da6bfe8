#include "platform/windows/reparse_link.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zemvo::platform::windows {
namespace {

// The symbolic link's layout of REPARSE_DATA_BUFFER: a header, then the
// name offsets and lengths (in bytes, from the start of the path buffer).
constexpr std::size_t header_size = 8;
constexpr std::size_t fields_size = 12;

std::uint16_t u16(std::span<const std::byte> d, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, d.data() + at, sizeof v);
    return v;
}

std::uint32_t u32(std::span<const std::byte> d, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, d.data() + at, sizeof v);
    return v;
}

std::optional<std::wstring> name_at(std::span<const std::byte> paths, std::uint16_t offset, std::uint16_t length) {
    if (length == 0 || length % 2 != 0 || offset % 2 != 0 || std::size_t{offset} + length > paths.size()) {
        return std::nullopt;
    }
    std::wstring name(length / 2, L'\0');
    std::memcpy(name.data(), paths.data() + offset, length);
    if (name.find(L'\0') != std::wstring::npos) return std::nullopt;
    return name;
}

}  // namespace

std::optional<std::filesystem::path> symlink_destination(std::span<const std::byte> data,
                                                         const std::filesystem::path& link) {
    if (data.size() < header_size + fields_size) return std::nullopt;
    if (u32(data, 0) != static_cast<std::uint32_t>(IO_REPARSE_TAG_SYMLINK)) return std::nullopt;
    const std::size_t length = u16(data, 4);
    if (length < fields_size || header_size + length > data.size()) return std::nullopt;
    const auto paths = data.subspan(header_size + fields_size, length - fields_size);
    const std::uint32_t flags = u32(data, header_size + 8);
    // The substitute name is the one the system follows; the print name is
    // for people, and only stands in when there is no other.
    auto name = name_at(paths, u16(data, header_size), u16(data, header_size + 2));
    if (!name) name = name_at(paths, u16(data, header_size + 4), u16(data, header_size + 6));
    if (!name) return std::nullopt;

    if (flags & SYMLINK_FLAG_RELATIVE) {
        const std::filesystem::path relative(*name);
        // A relative target never leaves the link's volume by its own root.
        if (relative.has_root_name()) return std::nullopt;
        return (link.parent_path() / relative).lexically_normal();
    }
    std::wstring_view text(*name);
    if (text.starts_with(L"\\??\\UNC\\")) return std::filesystem::path(L"\\\\" + std::wstring(text.substr(8)));
    if (text.starts_with(L"\\??\\")) text.remove_prefix(4);
    // Only a drive path is followed; \Device\... and other object names are not files here.
    const std::filesystem::path absolute(text);
    const bool drive = text.size() >= 3 && ((text[0] | 0x20) >= L'a' && (text[0] | 0x20) <= L'z') && text[1] == L':' &&
                       (text[2] == L'\\' || text[2] == L'/');
    if (!drive) return std::nullopt;
    return absolute.lexically_normal();
}

}  // namespace zemvo::platform::windows
