#pragma once
// The scan: every device on the network the user means, with what can be said of each.
#include "bridge/answer.hpp"
#include "discovery/arp_table.hpp"
#include "discovery/host_name.hpp"
#include "discovery/recognition/recognizer.hpp"
#include "discovery/sweep.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <string>
#include <vector>

namespace zemvo::discovery {

struct Device {
    std::string ip;
    std::string mac;  // empty when the neighbour table did not list it
    bool online = true;

    bool operator==(const Device&) const = default;
};

// The neighbour rows in their order, then the addresses that answered and are
// not listed yet, then this computer if still missing; ordered by address,
// keeping the order of equal ones. Online is the sweep's presence answer (this
// computer is always online): a neighbour row whose address did not answer is
// a device that has left (or was never there), listed but not online.
std::vector<Device> merge_devices(const std::vector<ArpRow>& neighbours, const SweepResult& sweep,
                                  const std::string& local_ip);

// One host entry, members in the page's order: ip, mac, vendor, hostname,
// private_mac, link, is_self, online, then what the device told about itself:
// kind (left out when nothing plain is known), model, services. The name is
// the reverse lookup's, else the mDNS host name, else the NetBIOS name, else
// the UPnP friendly name, else the name answered to the mDNS group's copy of
// the question, each through clean_device_name; a name the device generated
// from its serial gives way to its DNS-SD instance name. Kind and model from
// the device's web page only fill what nothing else said.
Json host_entry(const Device& device, const std::string& hostname, const std::string& local_ip,
                const Recognition& told = {}, const std::optional<DeviceDescription>& upnp = std::nullopt);

// The scan result (local_ip, subnet, gateway, hosts, and part_of, the real
// network in CIDR form, where the scan covered only part of it), or the
// no-address or adapter-gone text. `adapter` names the adapter whose network
// is scanned; empty for the automatic choice. `start` runs the name lookups'
// blocking calls.
asio::awaitable<Answer> scan_network(BlockingStarter start, std::string adapter = {});

}  // namespace zemvo::discovery
