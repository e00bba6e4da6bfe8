#include "discovery/probes.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/neighbours.hpp"
#include "discovery/networks.hpp"
#include "discovery/presence.hpp"
#include "discovery/presence_probes.hpp"
#include "discovery/sweep.hpp"
#include "platform/echo.hpp"
#include "text/ipv4.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <numeric>

namespace zemvo::discovery {

asio::awaitable<Json> ping_hosts(std::vector<std::string> ips, asio::any_io_executor ex) {
    Json pairs = Json::array();
    if (ips.empty()) co_return pairs;
    const auto context = co_await presence_context(local_areas(current_networks()));
    const Probe probe = [context](std::string address) { return probe_presence(context, std::move(address)); };
    const std::size_t width = probe_width(ex);
    SweepResult sweep = co_await sweep_addresses(std::move(ips), ex, probe, width);
    co_await settle_presence(sweep, *context, row_states(co_await read_neighbours(ScanArea::everywhere())));
    for (auto& [address, answered] : sweep) {
        pairs.push_back(Json::array({std::move(address), answered}));
    }
    co_return pairs;
}

Json ping_report(const PingOutput& ping) { return ping_report(ping, ping.received > 0); }

Json ping_report(const PingOutput& ping, bool present) {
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
    report["ok"] = present;
    report["received"] = ping.received;
    report["sent"] = 4;  // whatever happened, also when ping could not run
    return report;
}

asio::awaitable<PingOutput> echo_four_times(asio::any_io_executor ex, std::string ip) {
    using namespace std::chrono_literals;
    PingOutput out;
    asio::steady_timer next(ex);
    for (int i = 0; i < 4; ++i) {
        // One second apart, each waiting up to that second, as the console ping does.
        next.expires_after(1s);
        try {
            if (const auto rtt = co_await platform::send_echo(ex, ip, 1000ms)) {
                ++out.received;
                out.times.push_back(*rtt);
            }
        } catch (const platform::EchoNotSent&) {
            // Counted as sent and not answered, as when ping cannot send one.
        }
        if (i < 3) co_await next.async_wait(asio::use_awaitable);
    }
    co_return out;
}

namespace {

asio::awaitable<PingOutput> four_echoes(std::string ip) {
    auto ex = co_await asio::this_coro::executor;
    if (platform::echo_path(ex) != platform::EchoPath::console_tool) co_return co_await echo_four_times(ex, std::move(ip));
    co_return parse_ping_output(co_await run_console_tool(platform::ping_four_call(ip)));
}

}  // namespace

asio::awaitable<Json> ping_device(std::string ip) {
    if (!text::is_ipv4(ip)) co_return Json{{"error", invalid_ipv4_text}, {"ok", false}};
    // Nothing is sent to a group or broadcast address: its answers, from any
    // number of devices, would say nothing about one.
    std::vector<Block> networks;
    for (const ScanArea& a : local_areas(current_networks())) networks.push_back(a.network);
    if (names_no_device(ip, networks)) co_return ping_report(PingOutput{});
    // The dialog's ping is about echoes: a device that is present but ignores
    // them is told as "No reply … set to ignore pings", which is what it does.
    co_return ping_report(co_await four_echoes(ip));
}

}  // namespace zemvo::discovery
