#include "discovery/local_address.hpp"

#include "platform/posix/unique_fd.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zemvo::discovery {
namespace {

sockaddr_in ipv4_endpoint(const char* address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    return sa;
}

}  // namespace

std::expected<std::string, std::string> find_local_ipv4() {
    const auto failed = std::unexpected(std::string(no_local_ip_text));
    const platform::UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s) return failed;
    const sockaddr_in any = ipv4_endpoint("0.0.0.0", 0);
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return failed;
    // Connecting a datagram socket only picks the route and source address.
    const sockaddr_in outside = ipv4_endpoint("8.8.8.8", 80);
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&outside), sizeof outside) != 0) return failed;

    sockaddr_storage own{};
    socklen_t len = sizeof own;
    if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&own), &len) != 0 || own.ss_family != AF_INET) return failed;
    char text[INET_ADDRSTRLEN];
    const auto* own4 = reinterpret_cast<const sockaddr_in*>(&own);
    if (!::inet_ntop(AF_INET, &own4->sin_addr, text, sizeof text)) return failed;
    return std::string(text);
}

std::string subnet_prefix(std::string_view local_ip) {
    return std::string(local_ip.substr(0, local_ip.rfind('.') + 1));
}

std::string subnet_text(std::string_view prefix) { return std::string(prefix) + "0/24"; }

}  // namespace zemvo::discovery
