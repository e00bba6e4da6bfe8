// wake_device on the fake home network of tests/netns, through the real
// dispatcher (zemvo-invoke) inside the scanning host's namespace: a device's
// namespace hears the packet on port 9 at its segment's directed broadcast
// and at the limited broadcast; the scanning host's second segment gets its
// own; a refused address sends nothing at all. Nothing here reaches a real
// network.
#include "actions/wake.hpp"

#include "support/fake_network.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <ostream>
#include <vector>

namespace zemvo {
namespace {

namespace fs = std::filesystem;

using test_net::run_command;
using Outcome = test_net::CommandOutcome;

struct Heard {
    std::string from, to;  // source address, and the address the datagram was sent to
    std::vector<std::uint8_t> bytes;
    auto operator<=>(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* out) {
    *out << h.from << " -> " << h.to << " (" << h.bytes.size() << " bytes)";
}

std::string dotted(in_addr a) {
    char buf[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &a, buf, sizeof buf);
}

// A UDP socket on port 9 inside namespace `ns` that reports each datagram's
// destination. A thread of its own enters the namespace, so this process
// stays where it is; the socket keeps the namespace it was made in.
int listen_in(const std::string& ns) {
    int fd = -1;
    std::thread([&] {
        const int nsfd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (nsfd < 0) return;
        const bool entered = ::setns(nsfd, CLONE_NEWNET) == 0;
        ::close(nsfd);
        if (!entered) return;
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(actions::wake_port);
        if (s < 0 || ::setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            if (s >= 0) ::close(s);
            return;
        }
        fd = s;
    }).join();
    return fd;
}

// Everything the socket hears until it has been quiet for `quiet`.
std::vector<Heard> drain(int fd, std::chrono::milliseconds quiet) {
    std::vector<Heard> out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) != 1) return out;
        std::uint8_t buf[1024];
        sockaddr_in from{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        iovec iov{buf, sizeof buf};
        msghdr m{};
        m.msg_name = &from;
        m.msg_namelen = sizeof from;
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const auto n = ::recvmsg(fd, &m, 0);
        if (n < 0) return out;
        Heard h{dotted(from.sin_addr), "", {buf, buf + n}};
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                h.to = dotted(info.ipi_addr);
            }
        }
        out.push_back(std::move(h));
    }
}

class WakeNetwork : public ::testing::Test {
protected:
    static inline test_net::FakeNetwork net;

    static void SetUpTestSuite() { net.bring_up("w" + std::to_string(::getpid())); }
    static void TearDownTestSuite() { net.take_down(); }

    void SetUp() override {
        if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
        ASSERT_EQ(net.failure, "");
        nas = listen_in(ns("nas"));
        host = listen_in(ns("host"));
        ASSERT_GE(nas, 0) << "no listener in the NAS's namespace";
        ASSERT_GE(host, 0) << "no listener in the scanning host's namespace";
    }
    void TearDown() override {
        if (nas >= 0) ::close(nas);
        if (host >= 0) ::close(host);
    }

    static std::string ns(const std::string& role) { return net.ns(role); }
    static Outcome wake(const std::string& mac) {
        return run_command("ip netns exec " + ns("host") + " " + ZEMVO_INVOKE + " wake_device '{\"mac\":\"" + mac +
                           "\"}'");
    }

    int nas = -1, host = -1;
};

TEST_F(WakeNetwork, TheDeviceHearsThePacketAtItsSegmentsBroadcastOnPortNine) {
    const Outcome r = wake("00-11-32-00-02-00");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "true\n");

    std::vector<std::uint8_t> packet(6, 0xFF);
    for (int i = 0; i < 16; ++i) packet.insert(packet.end(), {0x00, 0x11, 0x32, 0x00, 0x02, 0x00});
    const auto heard = drain(nas, std::chrono::milliseconds(1000));
    const std::set<Heard> got(heard.begin(), heard.end());
    EXPECT_EQ(got, (std::set<Heard>{{"192.0.2.23", "192.0.2.255", packet}, {"192.0.2.23", "255.255.255.255", packet}}));
    EXPECT_EQ(heard.size(), got.size()) << "each destination once";

    // The scanning host's second segment (198.51.100.0/24, a link to itself)
    // gets its own directed broadcast.
    std::set<std::string> host_heard;
    for (const Heard& h : drain(host, std::chrono::milliseconds(1000))) {
        EXPECT_EQ(h.bytes, packet) << h.to;
        host_heard.insert(h.to);
    }
    EXPECT_TRUE(host_heard.contains("198.51.100.255")) << ::testing::PrintToString(host_heard);
}

TEST_F(WakeNetwork, ARefusedAddressSendsNothing) {
    for (const char* mac : {"ff:ff:ff:ff:ff:ff", "01:00:5e:00:00:fb", "00:11:32:00:02", "00:11:32:00:02:0g", ""}) {
        const Outcome r = wake(mac);
        EXPECT_EQ(r.code, 1) << mac;
        EXPECT_EQ(r.out, "") << mac;
        EXPECT_EQ(r.err, "That is not a valid hardware address.\n") << mac;
    }
    EXPECT_EQ(drain(nas, std::chrono::milliseconds(1000)).size(), 0u);
    EXPECT_EQ(drain(host, std::chrono::milliseconds(100)).size(), 0u);
}

}  // namespace
}  // namespace zemvo
