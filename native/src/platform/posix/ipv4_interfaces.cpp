#include "platform/ipv4_interfaces.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace zemvo::platform {

std::vector<Ipv4Interface> ipv4_interfaces() {
    std::vector<Ipv4Interface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const auto* addr = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask);
        out.push_back({i->ifa_name ? i->ifa_name : "", ntohl(addr->sin_addr.s_addr), ntohl(mask->sin_addr.s_addr)});
    }
    ::freeifaddrs(list);
    return out;
}

}  // namespace zemvo::platform
