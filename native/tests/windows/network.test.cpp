#include "platform/network.hpp"

#include "discovery/host_name.hpp"
#include "platform/windows/wide.hpp"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <set>

namespace zemvo::platform {
namespace {

// Every IPv4 unicast address of the adapters that are up, as the adapter list
// (not Winsock) tells it.
std::set<std::string> adapter_addresses() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buf(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data());
    if (::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, first, &size) != 0) {
        throw std::runtime_error("GetAdaptersAddresses failed");
    }
    std::set<std::string> out;
    for (auto* a = first; a != nullptr; a = a->Next) {
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            char text[INET_ADDRSTRLEN];
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
            if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) out.insert(text);
        }
    }
    return out;
}

TEST(WindowsOwnAddress, IsTheSourceAddressOfTheRouteThere) {
    EXPECT_EQ(source_ipv4_toward("127.0.0.1"), "127.0.0.1");
}

TEST(WindowsOwnAddress, IsOneOfThisComputersAdapterAddresses) {
    // Connecting a datagram socket sends nothing; it only picks a route.
    const auto own = source_ipv4_toward("8.8.8.8");
    if (!own) GTEST_SKIP() << "this machine has no route toward the outside";
    EXPECT_TRUE(adapter_addresses().contains(*own)) << *own;
}

TEST(WindowsAddressText, TakesIPv4AndIPv6Only) {
    struct Case {
        const char* text;
        bool address;
    };
    const Case cases[] = {
        {"192.168.1.20", true}, {"::1", true},       {"fe80::1", true},         {"router.lan", false},
        {"", false},            {"1.2.3", false},    {"192.168.1.256", false}, {" 192.168.1.2", false},
        {"192.168.1.020", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_ip_address(c.text), c.address) << c.text;
}

TEST(WindowsReverseName, NamesLoopbackFromTheHostsFile) {
    EXPECT_EQ(discovery::reverse_name("127.0.0.1"), "localhost");
    EXPECT_EQ(discovery::reverse_name("not an address"), "");
}

}  // namespace
}  // namespace zemvo::platform
