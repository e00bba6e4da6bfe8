// GetAdaptersAddresses' list as adapter facts, and the choice the Linux build
// makes on the same adapters: a Windows laptop with Hyper-V's Default Switch,
// a VirtualBox host-only adapter, OpenVPN's TAP (the way out while the VPN is
// up) and Wi-Fi.
#include "platform/windows/adapter_rows.hpp"

#include "discovery/adapters.hpp"
#include "discovery/block.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zemvo::platform::windows {
namespace {

// Owns the entries a list points into, as the system's buffer does.
struct AdapterList {
    std::deque<IP_ADAPTER_ADDRESSES> adapters;
    std::deque<IP_ADAPTER_UNICAST_ADDRESS_LH> unicast;
    std::deque<IP_ADAPTER_GATEWAY_ADDRESS_LH> gateways;
    std::deque<sockaddr_in> addresses;
    std::deque<std::wstring> texts;

    SOCKET_ADDRESS socket_address(const char* text) {
        sockaddr_in& in = addresses.emplace_back();
        in.sin_family = AF_INET;
        if (::inet_pton(AF_INET, text, &in.sin_addr) != 1) throw std::invalid_argument(text);
        return SOCKET_ADDRESS{reinterpret_cast<LPSOCKADDR>(&in), sizeof in};
    }

    void add(const wchar_t* name, const wchar_t* description, IFTYPE type, const char* address, UINT8 prefix,
             const char* gateway = nullptr, ULONG metric = 0, IF_OPER_STATUS status = IfOperStatusUp,
             NET_IFINDEX index = 0) {
        IP_ADAPTER_ADDRESSES& a = adapters.emplace_back();
        a.FriendlyName = texts.emplace_back(name).data();
        a.Description = texts.emplace_back(description).data();
        a.IfType = type;
        a.OperStatus = status;
        a.PhysicalAddressLength = 6;
        a.Ipv4Metric = metric;
        a.IfIndex = index;
        IP_ADAPTER_UNICAST_ADDRESS_LH& u = unicast.emplace_back();
        u.Address = socket_address(address);
        u.OnLinkPrefixLength = prefix;
        a.FirstUnicastAddress = &u;
        if (gateway) {
            IP_ADAPTER_GATEWAY_ADDRESS_LH& g = gateways.emplace_back();
            g.Address = socket_address(gateway);
            a.FirstGatewayAddress = &g;
        }
        if (adapters.size() > 1) adapters[adapters.size() - 2].Next = &a;
    }
};

TEST(WindowsAdapterRows, EachAdaptersIpv4EntryWithItsPrefixGatewayAndTypeAndTheSameChoiceAsLinux) {
    AdapterList list;
    list.add(L"vEthernet (Default Switch)", L"Hyper-V Virtual Ethernet Adapter", IF_TYPE_ETHERNET_CSMACD,
             "172.22.80.1", 20);
    list.add(L"Ethernet 2", L"VirtualBox Host-Only Ethernet Adapter", IF_TYPE_ETHERNET_CSMACD, "192.168.56.1", 24);
    list.add(L"OpenVPN TAP-Windows6", L"TAP-Windows Adapter V9", IF_TYPE_ETHERNET_CSMACD, "10.8.0.6", 24);
    list.add(L"Wi-Fi", L"Intel(R) Wi-Fi 6 AX201 160MHz", IF_TYPE_IEEE80211, "192.168.1.23", 24, "192.168.1.1", 35,
             IfOperStatusUp, 12);
    list.add(L"Ethernet", L"Realtek PCIe GbE Family Controller", IF_TYPE_ETHERNET_CSMACD, "192.168.1.40", 24,
             "192.168.1.1", 25, IfOperStatusDown);
    list.add(L"Loopback Pseudo-Interface 1", L"Software Loopback Interface 1", IF_TYPE_SOFTWARE_LOOPBACK, "127.0.0.1",
             8);

    const auto facts = adapter_facts(&list.adapters.front(), {{12, 4}});
    ASSERT_EQ(facts.size(), 4u);  // the adapter that is down and the loopback left out
    EXPECT_EQ(facts[3].name, "Wi-Fi");
    EXPECT_EQ(facts[3].description, "Intel(R) Wi-Fi 6 AX201 160MHz");
    EXPECT_EQ(facts[3].if_type, 71u);
    EXPECT_EQ(discovery::ipv4_text(facts[3].address), "192.168.1.23");
    EXPECT_EQ(facts[3].prefix, 24);
    EXPECT_EQ(facts[3].gateway, "192.168.1.1");
    EXPECT_EQ(facts[3].route_metric, 35u);
    EXPECT_EQ(facts[3].neighbours, 4u);
    EXPECT_EQ(facts[0].prefix, 20);
    EXPECT_EQ(facts[0].gateway, "");
    EXPECT_FALSE(facts[0].route_metric);

    struct Case {
        const char* outward;
        const char* chosen;
    };
    // The VPN carries the way out; the VPN is off; nothing leads out.
    for (const Case c : {Case{"10.8.0.6", "Wi-Fi"}, Case{"192.168.1.23", "Wi-Fi"}, Case{"", "Wi-Fi"}}) {
        SCOPED_TRACE(c.outward);
        std::optional<std::uint32_t> outward;
        if (*c.outward) outward = discovery::ipv4_number(c.outward);
        const auto adapters = discovery::adapters_from(facts, outward);
        std::vector<discovery::AdapterKind> kinds;
        for (const auto& a : adapters) kinds.push_back(a.kind);
        EXPECT_EQ(kinds, (std::vector{discovery::AdapterKind::virtual_adapter, discovery::AdapterKind::virtual_adapter,
                                      discovery::AdapterKind::vpn, discovery::AdapterKind::wifi}));
        const auto chosen = discovery::choose_adapter(adapters);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(adapters[*chosen].name, c.chosen);
    }
}

}  // namespace
}  // namespace zemvo::platform::windows
