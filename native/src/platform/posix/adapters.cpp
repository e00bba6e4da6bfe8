#include "platform/adapters.hpp"

#include "platform/posix/proc_net.hpp"

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;

std::string whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// A bridge's ports (brif/*) and a stacked link's lower devices (lower_*):
// one with a bus device of its own puts a physical network behind it.
bool physical_below(const fs::path& link) {
    std::error_code ec;
    for (const auto& port : fs::directory_iterator(link / "brif", ec)) {
        if (present(port.path() / "device")) return true;
    }
    for (const auto& entry : fs::directory_iterator(link, ec)) {
        if (entry.path().filename().string().starts_with("lower_") && present(entry.path() / "device")) return true;
    }
    return false;
}

void read_link(AdapterFacts& f) {
    const fs::path link = fs::path("/sys/class/net") / f.name;
    unsigned type = 1;
    std::istringstream(whole_file(link / "type")) >> type;
    f.link_type = type;
    std::string hardware;
    std::istringstream(whole_file(link / "address")) >> hardware;
    f.hardware_address = !hardware.empty() && hardware.find_first_not_of("0:") != std::string::npos;
    f.wireless = present(link / "wireless") || present(link / "phy80211");
    f.device = present(link / "device");
    f.tun = present(link / "tun_flags");
    f.bridge = present(link / "bridge");
    f.physical_below = physical_below(link);
}

std::string dotted(std::uint32_t host_order) {
    in_addr in{htonl(host_order)};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &in, text, sizeof text) ? std::string(text) : std::string();
}

}  // namespace

std::vector<AdapterFacts> read_adapters() {
    std::vector<AdapterFacts> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0 || i->ifa_name == nullptr) continue;
        const std::string name = i->ifa_name;
        // An alias label ("eth0:1") names the interface before the colon.
        AdapterFacts f;
        f.name = name.substr(0, name.find(':'));
        if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") continue;
        f.address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        f.prefix = std::popcount(mask);
        f.point_to_point = (i->ifa_flags & IFF_POINTOPOINT) != 0;
        read_link(f);
        out.push_back(std::move(f));
    }
    ::freeifaddrs(list);

    const auto routes = posix::parse_proc_routes(whole_file("/proc/net/route"));
    const auto neighbours = posix::parse_proc_arp(whole_file("/proc/net/arp"));
    for (AdapterFacts& f : out) {
        // The first of the lowest metric, as the kernel picks among them.
        for (const auto& r : routes) {
            if (r.interface != f.name || (f.route_metric && *f.route_metric <= r.metric)) continue;
            f.route_metric = r.metric;
            f.gateway = r.gateway == 0 ? std::string() : dotted(r.gateway);
        }
        if (const auto it = neighbours.find(f.name); it != neighbours.end()) f.neighbours = it->second;
    }
    return out;
}

}  // namespace zemvo::platform
