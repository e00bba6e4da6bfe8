#include "platform/network.hpp"

#include "discovery/host_name.hpp"
#include "platform/windows/neighbour_asks.hpp"
#include "platform/windows/wide.hpp"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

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

// Our own ARP requests block for the system's retries; here a stand-in
// blocks until it is let go. Many checks asking about one row at once, as the
// sweep of every call does for a row nothing confirmed, start one request.
TEST(WindowsNeighbourRequest, CallsAboutOneAddressMeanwhileShareOneRequestAndTheThreadsAreBounded) {
    using namespace std::chrono_literals;
    std::atomic<int> started{0};
    std::atomic<bool> let_go{false};
    auto blocked = [&] {
        ++started;
        while (!let_go) std::this_thread::sleep_for(5ms);
        return true;
    };
    auto all_finished = [](const std::vector<std::shared_ptr<const windows::NeighbourAnswer>>& answers) {
        for (int i = 0; i < 1000; ++i) {
            bool done = true;
            for (const auto& a : answers) done = done && a && a->finished;
            if (done) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    std::vector<std::shared_ptr<const windows::NeighbourAnswer>> answers;
    for (int call = 0; call < 50; ++call) answers.push_back(windows::ask_once("192.0.2.88", blocked));
    answers.push_back(windows::ask_once("192.0.2.89", blocked));
    for (int i = 0; i < 200 && started < 2; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(started.load(), 2);
    // Past the bound, a new address is not asked at all.
    std::vector<std::shared_ptr<const windows::NeighbourAnswer>> more;
    static_assert(windows::most_asking == 2 + 254);
    for (int octet = 1; octet <= 254; ++octet) {
        more.push_back(windows::ask_once("198.51.100." + std::to_string(octet), blocked));
    }
    for (const auto& a : more) EXPECT_NE(a, nullptr);
    EXPECT_EQ(windows::ask_once("203.0.113.1", blocked), nullptr);
    let_go = true;
    ASSERT_TRUE(all_finished(answers));
    ASSERT_TRUE(all_finished(more));
    for (const auto& a : answers) EXPECT_TRUE(a->answered);
    // Once answered, the next call asks afresh.
    std::this_thread::sleep_for(50ms);
    const auto again = windows::ask_once("192.0.2.88", [&] { ++started; return false; });
    ASSERT_TRUE(again);
    ASSERT_TRUE(all_finished({again}));
    EXPECT_FALSE(again->answered);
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
