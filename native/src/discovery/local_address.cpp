#include "discovery/local_address.hpp"

#include "platform/network.hpp"

namespace zemvo::discovery {

std::expected<std::string, std::string> find_local_ipv4() {
    // A public address only names the direction: nothing is sent there.
    auto own = platform::source_ipv4_toward("8.8.8.8");
    if (!own) return std::unexpected(std::string(no_local_ip_text));
    return std::move(*own);
}

std::string subnet_prefix(std::string_view local_ip) {
    return std::string(local_ip.substr(0, local_ip.rfind('.') + 1));
}

std::string subnet_text(std::string_view prefix) { return std::string(prefix) + "0/24"; }

}  // namespace zemvo::discovery
