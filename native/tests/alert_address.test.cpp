// Where an alert may go: the parts of the address it is sent to, and which
// servers count as this network's own (the only ones plain http may reach).
#include "alerts/alert_address.hpp"

#include <gtest/gtest.h>

#include <array>

namespace zemvo::alerts {
namespace {

TEST(AlertAddress, SchemeAndHostOfAUrl) {
    struct Case {
        const char* url;
        std::optional<UrlParts> want;
    };
    const Case cases[] = {
        {"https://ntfy.sh/my-topic", UrlParts{"https", "ntfy.sh"}},
        {"HTTP://NAS.local:8080/hook?key=x", UrlParts{"http", "nas.local"}},
        {"http://user:pass@192.168.1.20/topic", UrlParts{"http", "192.168.1.20"}},
        {"http://[fd00::2]:80/x", UrlParts{"http", "fd00::2"}},
        {"https://host#frag", UrlParts{"https", "host"}},
        // A path's '@' is no user part.
        {"http://10.0.0.1/a@203.0.113.9", UrlParts{"http", "10.0.0.1"}},
        {"ntfy.sh/my-topic", std::nullopt},
        {"https:///path", std::nullopt},
        {"http://[fd00::2/x", std::nullopt},
        {"://host", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = url_parts(c.url);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.url;
        if (!got) continue;
        EXPECT_EQ(got->scheme, c.want->scheme) << c.url;
        EXPECT_EQ(got->host, c.want->host) << c.url;
    }
}

TEST(AlertAddress, OnlyThisNetworksAddressesAreLocal) {
    // The test network's own range is public address space, as some homes' are:
    // the interface on it makes it local.
    const std::array interfaces{platform::Ipv4Interface{"veth0", 0xC0000201, 0xFFFFFF00}};  // 192.0.2.1/24
    struct Case {
        const char* address;
        bool local;
    };
    const Case cases[] = {
        {"127.0.0.1", true},         {"10.1.2.3", true},          {"172.16.0.1", true},
        {"172.31.255.255", true},    {"172.32.0.1", false},       {"192.168.178.1", true},
        {"169.254.3.4", true},       {"192.0.2.77", true},        {"192.0.3.1", false},
        {"203.0.113.7", false},      {"8.8.8.8", false},          {"100.64.0.1", false},
        {"::1", true},               {"fe80::1", true},           {"FEBF::1", true},
        {"fec0::1", false},          {"fd12:3456::1", true},      {"fc00::1", true},
        {"2001:db8::1", false},      {"::ffff:192.168.1.1", true}, {"::ffff:8.8.8.8", false},
        {"::", false},               {"nas.local", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_local_address(c.address, interfaces), c.local) << c.address;
    // Without the interface, the test range is as public as any.
    EXPECT_FALSE(is_local_address("192.0.2.77", {}));
    // An interface with no mask does not make the whole Internet local.
    const std::array unmasked{platform::Ipv4Interface{"odd", 0xC0000201, 0}};
    EXPECT_FALSE(is_local_address("8.8.8.8", unmasked));
}

}  // namespace
}  // namespace zemvo::alerts
