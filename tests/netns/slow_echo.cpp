// A device of the fake home network that answers ping late: it takes over echo
// replies from the kernel (which is told to ignore echo requests) and sends
// each one a fixed delay after its request arrived. netem would do this too,
// but not every kernel has it.
//
//   zemvo-slow-echo DELAY_MS
//
// Runs until killed. Only meant to run inside a test network namespace.
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Reply {
    Clock::time_point due;
    sockaddr_in to;
    std::vector<unsigned char> icmp;
};

std::uint16_t checksum(const std::vector<unsigned char>& data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (data.size() % 2) sum += static_cast<std::uint32_t>(data.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zemvo-slow-echo DELAY_MS\n");
        return 2;
    }
    const auto delay = std::chrono::milliseconds(std::atoi(argv[1]));
    const int s = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (s < 0) {
        std::perror("zemvo-slow-echo: raw socket");
        return 1;
    }

    std::deque<Reply> pending;  // all delays are equal, so due times stay in order
    for (;;) {
        int wait_ms = -1;
        if (!pending.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - Clock::now());
            wait_ms = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) > 0) {
            unsigned char buf[65536];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            const std::size_t header = static_cast<std::size_t>(buf[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(n) < header + 8 || buf[header] != ICMP_ECHO) continue;
            Reply r{Clock::now() + delay, from, std::vector<unsigned char>(buf + header, buf + n)};
            r.icmp[0] = ICMP_ECHOREPLY;
            r.icmp[2] = r.icmp[3] = 0;
            const std::uint16_t sum = checksum(r.icmp);
            r.icmp[2] = static_cast<unsigned char>(sum >> 8);
            r.icmp[3] = static_cast<unsigned char>(sum & 0xFF);
            pending.push_back(std::move(r));
        }
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            const Reply& r = pending.front();
            ::sendto(s, r.icmp.data(), r.icmp.size(), 0, reinterpret_cast<const sockaddr*>(&r.to), sizeof r.to);
            pending.pop_front();
        }
    }
}
