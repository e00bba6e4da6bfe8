#include "discovery/scan.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/fan_out.hpp"
#include "discovery/gateway.hpp"
#include "discovery/host_name.hpp"
#include "discovery/identity.hpp"
#include "discovery/ipv4.hpp"
#include "discovery/local_address.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>

namespace zemvo::discovery {
namespace {

bool listed(const std::vector<Device>& devices, const std::string& ip) {
    return std::any_of(devices.begin(), devices.end(), [&](const Device& d) { return d.ip == ip; });
}

}  // namespace

std::vector<Device> merge_devices(const std::vector<ArpRow>& neighbours, const SweepResult& sweep,
                                  const std::string& local_ip) {
    std::vector<Device> devices;
    for (const auto& row : neighbours) devices.push_back({row.address, row.mac});
    for (const auto& [address, answered] : sweep) {
        if (answered && !listed(devices, address)) devices.push_back({address, ""});
    }
    if (!listed(devices, local_ip)) devices.push_back({local_ip, ""});
    std::stable_sort(devices.begin(), devices.end(),
                     [](const Device& a, const Device& b) { return last_octet(a.ip) < last_octet(b.ip); });
    return devices;
}

Json host_entry(const Device& device, const std::string& hostname, const std::string& local_ip) {
    return Json{
        {"ip", device.ip},
        {"mac", device.mac},
        {"vendor", vendor_for_mac(device.mac)},
        // Some resolvers give the address back as its own name; that is no name.
        {"hostname", hostname == device.ip ? std::string() : hostname},
        {"private_mac", !device.mac.empty() && is_private_mac(device.mac)},
        {"link", guess_link(device.mac)},
        {"is_self", device.ip == local_ip},
        {"online", true},
    };
}

asio::awaitable<Answer> scan_network(asio::any_io_executor blocking) {
    const auto local_ip = find_local_ipv4();
    if (!local_ip) co_return fail(local_ip.error());
    const std::string prefix = subnet_prefix(*local_ip);
    auto ex = co_await asio::this_coro::executor;

    // One phase after another; only inside the sweep and the lookups does work overlap.
    const SweepResult sweep = co_await sweep_addresses(candidate_addresses(prefix), ex);
    const auto neighbours = parse_arp_table(co_await run_console_tool(platform::neighbour_table_call()), prefix);
    const std::string gateway = co_await default_gateway();
    const std::vector<Device> devices = merge_devices(neighbours, sweep, *local_ip);

    std::vector<asio::awaitable<std::string>> lookups;
    for (const auto& d : devices) lookups.push_back(lookup_host_name(d.ip, blocking));
    const auto names = co_await fan_out(ex, std::move(lookups));

    Json hosts = Json::array();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        hosts.push_back(host_entry(devices[i], names[i].value_or(std::string()), *local_ip));
    }
    co_return Json{{"local_ip", *local_ip}, {"subnet", subnet_text(prefix)}, {"gateway", gateway}, {"hosts", hosts}};
}

}  // namespace zemvo::discovery
