#include "platform/network.hpp"

#include "platform/windows/wide.hpp"
#include "platform/windows/winsock.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cwchar>

namespace zemvo::platform {

namespace windows {

bool winsock_ready() {
    static const bool ready = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

}  // namespace windows

namespace {

class Socket {
public:
    Socket() : s_(windows::winsock_ready() ? ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : INVALID_SOCKET) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (s_ != INVALID_SOCKET) ::closesocket(s_);
    }
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

struct SocketAddress {
    sockaddr_storage storage{};
    int length = 0;
};

std::optional<SocketAddress> socket_address(const std::string& text) {
    if (!windows::winsock_ready()) return std::nullopt;
    SocketAddress sa;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&sa.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        // Only the strict dotted form, as everywhere else in the program: the
        // text must be what the address prints as (no leading zeros).
        char back[INET_ADDRSTRLEN];
        if (!::inet_ntop(AF_INET, &v4->sin_addr, back, sizeof back) || text != back) return std::nullopt;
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
    Socket s;
    if (s.get() == INVALID_SOCKET) return std::nullopt;
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(80);
    if (::inet_pton(AF_INET, toward, &outside.sin_addr) != 1) return std::nullopt;
    // Connecting a datagram socket only picks the route and source address.
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&outside), sizeof outside) != 0) return std::nullopt;
    sockaddr_in own{};
    int len = sizeof own;
    if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&own), &len) != 0 || own.sin_family != AF_INET ||
        own.sin_addr.s_addr == INADDR_ANY) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

bool is_ip_address(const std::string& text) { return socket_address(text).has_value(); }

std::string reverse_lookup(const std::string& address) {
    const auto sa = socket_address(address);
    if (!sa) return {};
    // The wide form gives the name as the system holds it, whatever the
    // console's code page.
    wchar_t host[NI_MAXHOST];
    wchar_t service[NI_MAXSERV];
    const int rc = ::GetNameInfoW(reinterpret_cast<const sockaddr*>(&sa->storage), sa->length, host, NI_MAXHOST,
                                  service, NI_MAXSERV, NI_NAMEREQD | NI_NUMERICSERV);
    if (rc != 0) return {};
    return windows::narrow(std::wstring_view(host, ::wcsnlen(host, NI_MAXHOST)));
}

std::vector<std::string> resolve_host(const std::string& name) {
    if (!windows::winsock_ready()) return {};
    const std::wstring wide = windows::widen(name);
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    if (::GetAddrInfoW(wide.c_str(), nullptr, &hints, &found) != 0) return {};
    std::vector<std::string> addresses;
    for (const ADDRINFOW* a = found; a != nullptr; a = a->ai_next) {
        wchar_t text[NI_MAXHOST];
        if (::GetNameInfoW(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, NI_MAXHOST, nullptr, 0,
                           NI_NUMERICHOST) == 0)
            addresses.push_back(windows::narrow(std::wstring_view(text, ::wcsnlen(text, NI_MAXHOST))));
    }
    ::FreeAddrInfoW(found);
    return addresses;
}

}  // namespace zemvo::platform
