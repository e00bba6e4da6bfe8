#include "discovery/probes.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/ipv4.hpp"
#include "discovery/sweep.hpp"

#include <algorithm>
#include <numeric>

namespace zemvo::discovery {

asio::awaitable<Json> ping_hosts(std::vector<std::string> ips, asio::any_io_executor ex) {
    Json pairs = Json::array();
    for (auto& [address, answered] : co_await sweep_addresses(std::move(ips), ex)) {
        pairs.push_back(Json::array({std::move(address), answered}));
    }
    co_return pairs;
}

Json ping_report(const PingOutput& ping) {
    const auto& t = ping.times;
    Json report = Json::object();
    if (t.empty()) {
        report["avg"] = nullptr;
        report["max"] = nullptr;
        report["min"] = nullptr;
    } else {
        const auto [lowest, highest] = std::minmax_element(t.begin(), t.end());
        report["avg"] = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
        report["max"] = *highest;
        report["min"] = *lowest;
    }
    report["ok"] = ping.received > 0;
    report["received"] = ping.received;
    report["sent"] = 4;  // whatever happened, also when ping could not run
    return report;
}

asio::awaitable<Json> ping_device(std::string ip) {
    if (!is_ipv4(ip)) co_return Json{{"error", invalid_ipv4_text}, {"ok", false}};
    const std::string output = co_await run_console_tool(platform::ping_four_call(ip));
    co_return ping_report(parse_ping_output(output));
}

}  // namespace zemvo::discovery
