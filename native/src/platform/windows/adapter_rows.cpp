#include "platform/windows/adapter_rows.hpp"

#include "platform/windows/wide.hpp"

namespace zemvo::platform::windows {
namespace {

const sockaddr_in* ipv4_of(const SOCKET_ADDRESS& a) {
    if (a.lpSockaddr == nullptr || a.lpSockaddr->sa_family != AF_INET) return nullptr;
    return reinterpret_cast<const sockaddr_in*>(a.lpSockaddr);
}

std::string dotted(const sockaddr_in& in) {
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

}  // namespace

std::vector<AdapterFacts> adapter_facts(const IP_ADAPTER_ADDRESSES* first, const NeighbourCounts& neighbours) {
    std::vector<AdapterFacts> out;
    for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        std::string gateway;
        for (const IP_ADAPTER_GATEWAY_ADDRESS_LH* g = a->FirstGatewayAddress; g != nullptr; g = g->Next) {
            if (const sockaddr_in* in = ipv4_of(g->Address); in && in->sin_addr.s_addr != 0) {
                gateway = dotted(*in);
                break;
            }
        }
        for (const IP_ADAPTER_UNICAST_ADDRESS_LH* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const sockaddr_in* in = ipv4_of(u->Address);
            if (in == nullptr || u->OnLinkPrefixLength > 32) continue;
            AdapterFacts f;
            f.system = AdapterSystem::windows;
            f.name = a->FriendlyName ? narrow(a->FriendlyName) : std::string();
            f.description = a->Description ? narrow(a->Description) : std::string();
            f.if_type = static_cast<unsigned>(a->IfType);
            f.address = ntohl(in->sin_addr.s_addr);
            f.prefix = static_cast<int>(u->OnLinkPrefixLength);
            f.gateway = gateway;
            if (!gateway.empty()) f.route_metric = a->Ipv4Metric;
            if (const auto it = neighbours.find(a->IfIndex); it != neighbours.end()) f.neighbours = it->second;
            f.hardware_address = a->PhysicalAddressLength > 0;
            out.push_back(std::move(f));
        }
    }
    return out;
}

}  // namespace zemvo::platform::windows
