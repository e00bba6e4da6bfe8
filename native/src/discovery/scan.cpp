#include "discovery/scan.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/gateway.hpp"
#include "discovery/host_name.hpp"
#include "discovery/identity.hpp"
#include "discovery/ipv4.hpp"
#include "discovery/local_address.hpp"
#include "discovery/name_book.hpp"
#include "discovery/neighbours.hpp"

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

    // The sweep, the neighbour table and the gateway come one after another;
    // a device's name is looked up as soon as the device is known, alongside.
    NameBook names(ex, blocking);
    names.start(*local_ip);
    const Probe probe = [&names](std::string address) -> asio::awaitable<bool> {
        const bool answered = co_await probe_address(address);
        if (answered) names.start(address);
        co_return answered;
    };
    const SweepResult sweep = co_await sweep_addresses(candidate_addresses(prefix), ex, probe, probe_width(ex));
    const auto neighbours = co_await read_neighbours(prefix);
    for (const auto& row : neighbours) names.start(row.address);
    const std::string gateway = co_await default_gateway();
    const std::vector<Device> devices = merge_devices(neighbours, sweep, *local_ip);

    Json hosts = Json::array();
    for (const auto& device : devices) {
        const std::string name = co_await names.collect(device.ip);
        hosts.push_back(host_entry(device, name, *local_ip));
    }
    co_return Json{{"local_ip", *local_ip}, {"subnet", subnet_text(prefix)}, {"gateway", gateway}, {"hosts", hosts}};
}

}  // namespace zemvo::discovery
