#include "discovery/block.hpp"

#include "discovery/presence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemvo::discovery {
namespace {

std::uint32_t ip(const char* text) {
    const auto n = ipv4_number(text);
    if (!n) throw std::invalid_argument(text);
    return *n;
}

TEST(Ipv4Number, ReadsDottedDecimalAndWritesItBack) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> number;
    };
    const Case cases[] = {
        {"192.168.1.23", 0xc0a80117u}, {"0.0.0.0", 0u},           {"255.255.255.255", 0xffffffffu},
        {"10.0.4.0", 0x0a000400u},     {"192.168.01.5", std::nullopt}, {"192.168.1", std::nullopt},
        {" 10.0.0.1", std::nullopt},   {"256.1.1.1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ipv4_number(c.text), c.number);
        if (c.number) {
            EXPECT_EQ(ipv4_text(*c.number), c.text);
        }
    }
}

TEST(ScanArea, CoversTheRealBlockFromA22ToA32AndThe22AroundTheAddressInAWiderOne) {
    struct Case {
        const char* address;
        int length;
        const char* network;
        const char* scanned;
        std::size_t candidates;
        const char* first;  // the first and last address probed
        const char* last;
    };
    const Case cases[] = {
        {"192.168.1.23", 24, "192.168.1.0/24", "192.168.1.0/24", 254, "192.168.1.1", "192.168.1.254"},
        {"192.168.1.23", 23, "192.168.0.0/23", "192.168.0.0/23", 510, "192.168.0.1", "192.168.1.254"},
        {"10.0.5.7", 22, "10.0.4.0/22", "10.0.4.0/22", 1022, "10.0.4.1", "10.0.7.254"},
        // A wider network: its inner .0 and .255 are devices, probed like any other.
        {"10.0.5.7", 16, "10.0.0.0/16", "10.0.4.0/22", 1024, "10.0.4.0", "10.0.7.255"},
        {"10.0.5.7", 8, "10.0.0.0/8", "10.0.4.0/22", 1024, "10.0.4.0", "10.0.7.255"},
        {"192.168.1.200", 25, "192.168.1.128/25", "192.168.1.128/25", 126, "192.168.1.129", "192.168.1.254"},
        {"192.168.1.6", 30, "192.168.1.4/30", "192.168.1.4/30", 2, "192.168.1.5", "192.168.1.6"},
        {"192.168.1.7", 31, "192.168.1.6/31", "192.168.1.6/31", 2, "192.168.1.6", "192.168.1.7"},
        {"10.8.0.2", 32, "10.8.0.2/32", "10.8.0.2/32", 1, "10.8.0.2", "10.8.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + "/" + std::to_string(c.length));
        const ScanArea area = ScanArea::of(ip(c.address), c.length);
        EXPECT_EQ(area.network.cidr(), c.network);
        EXPECT_EQ(area.scanned.cidr(), c.scanned);
        EXPECT_EQ(area.partial(), c.length < 22);
        const auto all = area.candidates();
        ASSERT_EQ(all.size(), c.candidates);
        EXPECT_EQ(all.front(), c.first);
        EXPECT_EQ(all.back(), c.last);
    }
}

TEST(ScanArea, HoldsAnAddressByMembershipNotByItsText) {
    struct Case {
        const char* network;  // address/real length
        const char* address;
        bool held;
    };
    const Case cases[] = {
        {"192.168.1.23/24", "192.168.1.10", true},
        {"192.168.1.23/24", "192.168.10.5", false},  // the same text start
        {"192.168.1.23/24", "192.168.1.0", false},
        {"192.168.1.23/24", "192.168.1.255", false},
        {"192.168.1.23/23", "192.168.0.255", true},  // inside a /23
        {"192.168.1.23/23", "192.168.1.0", true},
        {"192.168.1.23/23", "192.168.0.0", false},
        {"192.168.1.23/23", "192.168.1.255", false},
        {"192.168.1.23/23", "192.168.2.1", false},
        {"10.0.5.7/16", "10.0.4.0", true},  // the /22 swept, inside the /16
        {"10.0.5.7/16", "10.0.7.255", true},
        {"10.0.5.7/16", "10.0.8.1", false},  // the /16's, but not swept
        {"10.0.5.7/16", "10.0.3.255", false},
        {"192.168.1.200/25", "192.168.1.100", false},
        {"192.168.1.200/25", "192.168.1.128", false},
        {"192.168.1.23/24", "router.lan", false},
        {"192.168.1.23/24", "192.168.1.010", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.network) + " holds " + c.address);
        const auto block = Block::from_cidr(c.network);
        ASSERT_TRUE(block);
        const std::string text(c.network);
        const auto own = ip(text.substr(0, text.find('/')).c_str());
        EXPECT_EQ(ScanArea::of(own, block->length).holds(std::string_view(c.address)), c.held);
    }
}

TEST(Block, ReadsCidrTextAndRefusesWhatIsNotOne) {
    struct Case {
        const char* text;
        std::optional<Block> block;
    };
    const Case cases[] = {
        {"192.168.0.0/23", Block{0xc0a80000u, 23}},
        {"10.0.4.7/22", Block{0x0a000400u, 22}},
        {"0.0.0.0/0", Block{0, 0}},
        {"192.168.1.0/33", std::nullopt},
        {"192.168.1.0/", std::nullopt},
        {"192.168.1.0", std::nullopt},
        {"192.168.1.0/2x", std::nullopt},
        {"192.168.1.0/-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Block::from_cidr(c.text), c.block);
    }
}

TEST(NamesNoDevice, TheEdgesOfTheNetworkThatHoldsTheAddressElseOfItsSlash24) {
    const std::vector<Block> networks{*Block::from_cidr("10.0.0.0/16"), *Block::from_cidr("192.168.0.0/22"),
                                      *Block::from_cidr("10.0.9.0/24")};
    struct Case {
        const char* address;
        bool none;
    };
    const Case cases[] = {
        {"192.168.0.255", false}, {"192.168.1.0", false}, {"192.168.0.0", true},  {"192.168.3.255", true},
        {"10.0.4.0", false},      {"10.0.255.255", true}, {"10.0.0.0", true},     {"10.0.9.255", true},  // the narrowest
        {"172.16.5.0", true},     {"172.16.5.255", true}, {"172.16.5.9", false},  {"224.0.0.251", true},
        {"255.255.255.255", true}, {"router.lan", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(names_no_device(c.address, networks), c.none);
        Evidence echo;
        echo.echo = true;
        EXPECT_EQ(is_present(c.address, echo, networks), !c.none);
    }
}

}  // namespace
}  // namespace zemvo::discovery
