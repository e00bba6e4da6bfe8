#pragma once
// Where an alert may go. An alert carries device names and addresses, so it
// leaves the computer only encrypted, except to a server on the home network
// itself (a box in the cupboard running ntfy or Home Assistant): plain http is
// for those addresses alone.
#include "platform/ipv4_interfaces.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zemvo::alerts {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // without the brackets of an IPv6 literal
};

// The scheme and host of an absolute URL, or nothing when it has neither.
std::optional<UrlParts> url_parts(std::string_view url);

// True for an address of this network: loopback, the private and link-local
// ranges (IPv4 and IPv6), and any address inside the subnet of one of the
// machine's own interfaces.
bool is_local_address(std::string_view address, std::span<const platform::Ipv4Interface> interfaces);

}  // namespace zemvo::alerts
