#include "platform/network.hpp"
#include "platform/neighbour_request.hpp"

#include "platform/posix/unique_fd.hpp"

#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zemvo::platform {
namespace {

sockaddr_in ipv4_endpoint(const char* address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    return sa;
}

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

std::optional<SocketAddress> socket_address(const std::string& text) {
    SocketAddress sa;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&sa.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        sa.length = sizeof(sockaddr_in);
        return sa;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&sa.storage);
    v6->sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) != 1) return std::nullopt;
    sa.length = sizeof(sockaddr_in6);
    return sa;
}

}  // namespace

std::optional<std::string> source_ipv4_toward(const char* toward) {
    const UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s) return std::nullopt;
    const sockaddr_in any = ipv4_endpoint("0.0.0.0", 0);
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
    // Connecting a datagram socket only picks the route and source address.
    const sockaddr_in outside = ipv4_endpoint(toward, 80);
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&outside), sizeof outside) != 0) return std::nullopt;

    sockaddr_storage own{};
    socklen_t len = sizeof own;
    if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&own), &len) != 0 || own.ss_family != AF_INET) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN];
    const auto* own4 = reinterpret_cast<const sockaddr_in*>(&own);
    if (!::inet_ntop(AF_INET, &own4->sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

bool is_ip_address(const std::string& text) { return socket_address(text).has_value(); }

std::string reverse_lookup(const std::string& address) {
    const auto sa = socket_address(address);
    if (!sa) return {};
    char host[1024];
    char service[32];
    const int rc = ::getnameinfo(reinterpret_cast<const sockaddr*>(&sa->storage), sa->length, host, sizeof host,
                                 service, sizeof service, NI_NAMEREQD | NI_NUMERICSERV);
    if (rc != 0) return {};
    return std::string(host, ::strnlen(host, sizeof host));
}

std::vector<std::string> resolve_host(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return {};
    std::vector<std::string> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text, ::strnlen(text, sizeof text));
    }
    ::freeaddrinfo(found);
    return addresses;
}

// Here iproute2's listings are the interface (platform/console_tools.hpp).
std::optional<std::vector<NeighbourEntry>> read_neighbour_table() { return std::nullopt; }
std::optional<std::vector<DefaultRoute>> read_default_routes() { return std::nullopt; }

// An ARP request of our own needs a packet socket, which needs privilege the
// program does not ask for.
asio::awaitable<std::optional<bool>> ask_neighbour(asio::any_io_executor, std::string, std::chrono::milliseconds) {
    co_return std::nullopt;
}

}  // namespace zemvo::platform
