#include "discovery/networks.hpp"

#include "discovery/local_address.hpp"
#include "platform/network.hpp"

namespace zemvo::discovery {

Networks networks_of(std::vector<Adapter> adapters, std::optional<std::uint32_t> outward) {
    Networks n{std::move(adapters), std::nullopt, outward};
    n.chosen = choose_adapter(n.adapters);
    return n;
}

Networks current_networks() {
    std::optional<std::uint32_t> outward;
    // A public address only names the direction: nothing is sent there.
    if (const auto own = platform::source_ipv4_toward("8.8.8.8")) outward = ipv4_number(*own);
    return networks_of(adapters_from(platform::read_adapters(), outward), outward);
}

Json networks_json(const Networks& networks) {
    Json list = Json::array();
    for (std::size_t i = 0; i < networks.adapters.size(); ++i) {
        const Adapter& a = networks.adapters[i];
        list.push_back(Json{{"name", a.name},
                            {"label", std::string(kind_label(a.kind))},
                            {"address", ipv4_text(a.address)},
                            {"prefix", a.prefix},
                            {"gateway", a.gateway},
                            {"kind", std::string(kind_key(a.kind))},
                            {"chosen", networks.chosen == i}});
    }
    return list;
}

std::expected<ScanTarget, std::string> scan_target(const Networks& networks, std::string_view adapter) {
    const Adapter* pick = nullptr;
    if (!adapter.empty()) {
        for (const Adapter& a : networks.adapters) {
            if (a.name == adapter) pick = &a;
        }
        if (pick == nullptr) return std::unexpected(std::string(adapter_gone_text));
    } else if (networks.chosen) {
        pick = &networks.adapters[*networks.chosen];
    }
    if (pick == nullptr) {
        if (!networks.outward) return std::unexpected(std::string(no_local_ip_text));
        return ScanTarget{ipv4_text(*networks.outward), ScanArea::of(*networks.outward, 24), true, ""};
    }
    return ScanTarget{ipv4_text(pick->address), ScanArea::of(pick->address, pick->prefix), pick->outward,
                      pick->gateway};
}

std::vector<ScanArea> local_areas(const Networks& networks) {
    std::vector<ScanArea> out;
    for (const Adapter& a : networks.adapters) out.push_back(ScanArea::of(a.address, a.prefix));
    if (out.empty() && networks.outward) out.push_back(ScanArea::of(*networks.outward, 24));
    return out;
}

}  // namespace zemvo::discovery
