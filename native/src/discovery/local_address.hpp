#pragma once
// Facts about this computer's place on the network: its own IPv4 address and
// the /24 around it (the interface's real mask is never read).
#include <expected>
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::string_view no_local_ip_text =
    "Couldn't work out your local IP. Are you connected to a network?";

// The source address the system would use toward the outside, found by
// connecting a datagram socket (which sends nothing). Fails with
// no_local_ip_text when there is no such route.
std::expected<std::string, std::string> find_local_ipv4();

// "192.168.1.23" -> "192.168.1." (the trailing dot keeps 192.168.10.x out).
std::string subnet_prefix(std::string_view local_ip);
// "192.168.1." -> "192.168.1.0/24"
std::string subnet_text(std::string_view prefix);

}  // namespace zemvo::discovery
