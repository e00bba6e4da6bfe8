#pragma once
// NetBIOS node status (UDP 137): the question, and a reader for the answer's
// name table. Pure functions of bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zemvo::discovery {

inline constexpr std::uint16_t netbios_port = 137;

// A node status question for the wildcard name "*".
std::vector<std::uint8_t> netbios_status_query(std::uint16_t id);

struct NetbiosStatus {
    std::string name;          // the unique <00> entry, trailing spaces removed; raw bytes
    bool workstation = false;  // a unique <00> entry is registered
    bool file_server = false;  // a <20> entry is registered
};

// Reads a node status answer with the transaction `id` about the name asked
// ("*"). Nothing for any other message: another id, another name, not an
// answer, not a status record, or cut short.
std::optional<NetbiosStatus> read_netbios_status(std::span<const std::uint8_t> bytes, std::uint16_t id);

}  // namespace zemvo::discovery
