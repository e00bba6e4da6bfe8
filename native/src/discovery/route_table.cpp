#include "discovery/route_table.hpp"

#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zemvo::discovery {
namespace {

constexpr std::uint32_t worst_metric = std::numeric_limits<std::uint32_t>::max();

// Digits with an optional leading "+"; anything else, or a value beyond 32 bits,
// ranks last.
std::uint32_t read_metric(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return worst_metric;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return worst_metric;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > worst_metric) return worst_metric;
    }
    return static_cast<std::uint32_t>(value);
}

struct Route {
    std::string_view gateway;
    std::uint32_t metric;
};

// Lowest metric; a later route replaces the kept one only when strictly lower.
template <typename ReadLine>
std::string lowest_metric_gateway(std::string_view output, ReadLine read) {
    std::optional<Route> best;
    for (std::string_view line : text::split_lines(output)) {
        const std::optional<Route> route = read(text::split_tokens(line));
        if (route && (!best || route->metric < best->metric)) best = route;
    }
    return best ? std::string(best->gateway) : std::string();
}

}  // namespace

std::string parse_route_print(std::string_view output) {
    return lowest_metric_gateway(output, [](const std::vector<std::string_view>& t) -> std::optional<Route> {
        if (t.size() < 5 || t[0] != "0.0.0.0" || t[1] != "0.0.0.0" || !text::is_ipv4(t[2])) return std::nullopt;
        return Route{t[2], read_metric(t[4])};
    });
}

std::string parse_ip_route(std::string_view output) {
    return lowest_metric_gateway(output, [](const std::vector<std::string_view>& t) -> std::optional<Route> {
        if (t.empty() || t[0] != "default") return std::nullopt;
        std::optional<std::string_view> gateway;
        std::uint32_t metric = 0;
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i] == "via" && !gateway) gateway = t[i + 1];
            if (t[i] == "metric") metric = read_metric(t[i + 1]);
        }
        if (!gateway || !text::is_ipv4(*gateway)) return std::nullopt;
        return Route{*gateway, metric};
    });
}

std::string parse_default_gateway(std::string_view output, platform::RouteListing listing) {
    return listing == platform::RouteListing::route_print ? parse_route_print(output) : parse_ip_route(output);
}

std::string best_default_gateway(const std::vector<platform::DefaultRoute>& routes) {
    const platform::DefaultRoute* best = nullptr;
    for (const auto& r : routes) {
        if (!text::is_ipv4(r.gateway)) continue;
        if (best == nullptr || r.metric < best->metric) best = &r;
    }
    return best ? best->gateway : std::string();
}

}  // namespace zemvo::discovery
