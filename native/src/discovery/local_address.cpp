#include "discovery/local_address.hpp"

#include "platform/network.hpp"

namespace zemvo::discovery {

std::expected<std::string, std::string> find_local_ipv4() {
    // A public address only names the direction: nothing is sent there.
    auto own = platform::source_ipv4_toward("8.8.8.8");
    if (!own) return std::unexpected(std::string(no_local_ip_text));
    return std::move(*own);
}

}  // namespace zemvo::discovery
