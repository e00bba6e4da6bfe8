#include "discovery/scan.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/device_name.hpp"
#include "discovery/gateway.hpp"
#include "discovery/host_name.hpp"
#include "discovery/identity.hpp"
#include "discovery/networks.hpp"
#include "discovery/recognition/device_text.hpp"
#include "discovery/recognition/display_name.hpp"
#include "discovery/recognition/kind_rules.hpp"
#include "discovery/recognition/web_page.hpp"
#include "discovery/neighbours.hpp"
#include "discovery/presence_probes.hpp"
#include "discovery/sweep_watching.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zemvo::discovery {
namespace {

bool listed(const std::vector<Device>& devices, const std::string& ip) {
    return std::any_of(devices.begin(), devices.end(), [&](const Device& d) { return d.ip == ip; });
}

}  // namespace

std::vector<Device> merge_devices(const std::vector<ArpRow>& neighbours, const SweepResult& sweep,
                                  const std::string& local_ip) {
    auto heard_from = [&sweep](const std::string& ip) {
        return std::any_of(sweep.begin(), sweep.end(), [&](const auto& pair) { return pair.second && pair.first == ip; });
    };
    std::vector<Device> devices;
    for (const auto& row : neighbours) {
        devices.push_back({row.address, row.mac, heard_from(row.address) || row.address == local_ip});
    }
    for (const auto& [address, answered] : sweep) {
        if (answered && !listed(devices, address)) devices.push_back({address, ""});
    }
    if (!listed(devices, local_ip)) devices.push_back({local_ip, ""});
    // Text that is not an address (none comes here) sorts first.
    const auto number = [](const Device& d) { return ipv4_number(d.ip).value_or(0); };
    std::stable_sort(devices.begin(), devices.end(),
                     [&](const Device& a, const Device& b) { return number(a) < number(b); });
    return devices;
}

Json host_entry(const Device& device, const std::string& hostname, const std::string& local_ip,
                const Recognition& told, const std::optional<DeviceDescription>& upnp) {
    const std::string vendor = vendor_for_mac(device.mac);
    // The reverse lookup's name first, then what the device calls itself. Each
    // goes through the one cleaning rule; a name that reads as an address (the
    // device's own, as some resolvers give back, or another's) is no name.
    std::vector<std::string> names;
    for (const std::string& each : {hostname, told.mdns.host_name, told.netbios ? told.netbios->name : std::string(),
                                    upnp ? upnp->friendly_name : std::string()}) {
        if (std::string clean = clean_device_name(each); !clean.empty()) names.push_back(std::move(clean));
    }
    // A name the device made up from its serial gives way to the name it
    // announces for its services. The answer to the group's copy of the
    // question could come from anyone, so it only names a device that said
    // nothing else, and never says what kind it is.
    const std::string name = display_name(names.empty() ? clean_device_name(told.mdns.group_name) : names.front(),
                                          told.mdns.instance_name);
    KindEvidence evidence{vendor,
                      told.mdns.service_types,
                      upnp ? upnp->device_type : std::string(),
                      upnp ? upnp->friendly_name : std::string(),
                      upnp ? upnp->model_name : std::string(),
                      told.netbios && told.netbios->workstation,
                      told.services,
                      std::move(names)};
    std::string model = told.mdns.model;
    if (model.empty() && upnp) model = clean_device_text(upnp->model_name);
    // The web page is the weakest word: it fills only what nothing else said.
    const WebFacts web = told.web ? facts_from_web_page(*told.web) : WebFacts{};
    if (model.empty()) model = web.model;

    Json entry{
        {"ip", device.ip},
        {"mac", device.mac},
        {"vendor", vendor},
        {"hostname", name},
        {"private_mac", !device.mac.empty() && is_private_mac(device.mac)},
        {"link", guess_link(device.mac)},
        {"is_self", device.ip == local_ip},
        {"online", device.online},
    };
    std::string kind = kind_from_evidence(evidence);
    if (kind.empty()) kind = web.kind;
    if (!kind.empty()) entry["kind"] = kind;
    entry["model"] = model;
    entry["services"] = told.services;
    return entry;
}

asio::awaitable<Answer> scan_network(BlockingStarter start, std::string adapter) {
    const auto target = scan_target(current_networks(), adapter);
    if (!target) co_return fail(target.error());
    const std::string local_ip = target->local_ip;
    const ScanArea area = target->area;
    auto ex = co_await asio::this_coro::executor;

    // The sweep, the neighbour table and the gateway come one after another;
    // a device's name is looked up and its questions asked as soon as the
    // device is known (an answered echo, or a row in the neighbour table,
    // which is watched while the sweep runs), alongside.
    Recognizer told(ex, std::move(start), local_ip, area, name_wait);
    told.start_search();
    told.start(local_ip);
    const std::function<void(const std::string&)> ask_about = [&told](const std::string& address) {
        told.start(address);
    };
    // The table as it stood before any probe: a row that is not REACHABLE
    // once the probes are done is the table's memory, not an answer.
    // Named first: GCC 12 miscompiles a braced list inside a co_await.
    std::vector<ScanArea> areas(1, area);
    const auto context = co_await presence_context(std::move(areas));
    const Probe probe = [&ask_about, context](std::string address) -> asio::awaitable<bool> {
        const bool answered = co_await probe_presence(context, address);
        if (answered) ask_about(address);
        co_return answered;
    };
    SweepResult sweep = co_await sweep_watching(area, probe, ask_about);
    const auto neighbours = co_await read_neighbours(area);
    for (const auto& row : neighbours) ask_about(row.address);
    co_await settle_presence(sweep, *context, row_states(neighbours));
    // The route tool names the outward route's gateway; another adapter's is
    // its own default route's.
    std::string gateway = target->gateway;
    if (target->outward) gateway = co_await default_gateway();
    const std::vector<Device> devices = merge_devices(neighbours, sweep, local_ip);

    std::vector<Recognition> recognitions;
    for (const auto& device : devices) recognitions.push_back(co_await told.collect(device.ip));
    // UPnP answers are taken until here, while everything else was at work.
    Json hosts = Json::array();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::optional<DeviceDescription> upnp = co_await told.description(devices[i].ip);
        hosts.push_back(host_entry(devices[i], recognitions[i].reverse_name, local_ip, recognitions[i], upnp));
    }
    Json result{{"local_ip", local_ip}, {"subnet", area.scanned.cidr()}, {"gateway", gateway}, {"hosts", hosts}};
    if (area.partial()) result["part_of"] = area.network.cidr();
    co_return result;
}

}  // namespace zemvo::discovery
