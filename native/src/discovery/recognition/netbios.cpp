#include "discovery/recognition/netbios.hpp"

#include <algorithm>

namespace zemvo::discovery {
namespace {

constexpr std::uint16_t type_nbstat = 0x21;

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

}  // namespace

std::vector<std::uint8_t> netbios_status_query(std::uint16_t id) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xff),
                                  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20};
    // "*" padded with zero bytes to sixteen, each byte as two letters 'A'+nibble.
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t c = i == 0 ? '*' : 0;
        out.push_back(static_cast<std::uint8_t>('A' + (c >> 4)));
        out.push_back(static_cast<std::uint8_t>('A' + (c & 0x0f)));
    }
    out.insert(out.end(), {0x00, 0x00, type_nbstat, 0x00, 0x01});
    return out;
}

std::optional<NetbiosStatus> read_netbios_status(std::span<const std::uint8_t> b, std::uint16_t id) {
    if (b.size() < 12 || u16(b, 0) != id || (b[2] & 0x80) == 0 || u16(b, 6) == 0) return std::nullopt;
    // The answer is about the name asked, "*": written out again, or as a
    // pointer back to the question's copy at offset 12.
    std::size_t at = 12;
    if (b.size() >= at + 2 && b[at] == 0xC0 && b[at + 1] == 12) {
        at += 2;
    } else {
        const auto asked = netbios_status_query(id);
        constexpr std::size_t name_length = 34;  // length byte, 32 letters, the root
        if (b.size() < at + name_length ||
            !std::equal(asked.begin() + 12, asked.begin() + 12 + name_length, b.begin() + at)) {
            return std::nullopt;
        }
        at += name_length;
    }
    if (b.size() < at + 10 || u16(b, at) != type_nbstat) return std::nullopt;
    const std::size_t data_length = u16(b, at + 8);
    at += 10;
    if (b.size() - at < data_length || data_length < 1) return std::nullopt;
    const auto data = b.subspan(at, data_length);
    const std::size_t count = data[0];
    if (data.size() - 1 < count * 18) return std::nullopt;

    NetbiosStatus status;
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = data.subspan(1 + i * 18, 18);
        const std::uint8_t suffix = entry[15];
        const bool group = (entry[16] & 0x80) != 0;
        if (suffix == 0x20) status.file_server = true;
        if (suffix == 0x00 && !group && !status.workstation) {
            status.workstation = true;
            std::string name(reinterpret_cast<const char*>(entry.data()), 15);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
            status.name = std::move(name);
        }
    }
    return status;
}

}  // namespace zemvo::discovery
