#pragma once
// The networks this computer could scan, the one a scan takes, and the part of
// it that it covers.
#include "bridge/json.hpp"
#include "discovery/adapters.hpp"
#include "discovery/block.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

inline constexpr std::string_view adapter_gone_text =
    "That network adapter is not connected any more. Choose another in Settings.";

struct Networks {
    std::vector<Adapter> adapters;
    std::optional<std::size_t> chosen;  // the automatic choice
    std::optional<std::uint32_t> outward;  // the source address toward the outside
};

// Reads the adapters and the route toward the outside (sending nothing).
Networks current_networks();
Networks networks_of(std::vector<Adapter> adapters, std::optional<std::uint32_t> outward);

// list_networks' answer: one entry per adapter, members name, label, address,
// prefix, gateway, kind, chosen.
Json networks_json(const Networks& networks);

struct ScanTarget {
    std::string local_ip;
    ScanArea area;
    // The adapter holds the address toward the outside, whose gateway the
    // route tool names; another adapter's is its own default route's.
    bool outward = true;
    std::string gateway;
};

// The named adapter's network, or the automatic choice for an empty name.
// Without any adapter row (a system that cannot list them) the automatic
// choice is the /24 around the outward address. Fails with adapter_gone_text
// for a name no adapter has, and with the no-address text when there is
// nothing to scan.
std::expected<ScanTarget, std::string> scan_target(const Networks& networks, std::string_view adapter);

// Every adapter's area, for the questions about one address that know no scan
// (the quick check, the device dialog's ping): what is on a local segment,
// and which addresses are a network's own edges.
std::vector<ScanArea> local_areas(const Networks& networks);

}  // namespace zemvo::discovery
