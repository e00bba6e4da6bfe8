#pragma once
// SSDP (UPnP discovery): the one search a scan sends, and a reader for the
// answers. Pure functions of text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::uint16_t ssdp_port = 1900;
inline constexpr std::string_view ssdp_group = "239.255.255.250";

// M-SEARCH for root devices, answers asked within one second.
std::string ssdp_search();

struct SsdpAnswer {
    std::string location;  // the description's address, as sent
    std::string server;
};

// Reads an answer to a search: "HTTP/1.1 200 OK" and its headers, names in
// any case. Nothing for anything else or for an answer without LOCATION.
std::optional<SsdpAnswer> read_ssdp_answer(std::string_view text);

struct DescriptionAddress {
    std::string host;  // IPv4 text
    std::uint16_t port = 80;
    std::string path;  // starts with '/'
};

// A LOCATION the scan may fetch: plain http to the IPv4 address `sender`
// (the device that answered) and nowhere else, with an explicit or default
// port and a path of printable ASCII. Nothing for any other address.
std::optional<DescriptionAddress> description_address(std::string_view location, std::string_view sender);

}  // namespace zemvo::discovery
