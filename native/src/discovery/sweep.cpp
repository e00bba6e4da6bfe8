#include "discovery/sweep.hpp"

#include "discovery/console_tool.hpp"
#include "discovery/fan_out.hpp"
#include "discovery/ipv4.hpp"
#include "text/utf8.hpp"

namespace zemvo::discovery {
namespace {

asio::awaitable<std::pair<std::string, bool>> limited(std::shared_ptr<Limiter> limiter, Probe probe,
                                                      std::string address) {
    const auto permit = co_await limiter->acquire();
    const bool answered = co_await probe(address);
    co_return std::pair{std::move(address), answered};
}

}  // namespace

std::vector<std::string> candidate_addresses(const std::string& prefix) {
    std::vector<std::string> out;
    for (int i = 1; i <= 254; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

asio::awaitable<bool> probe_address(std::string address) {
    if (!is_ipv4(address)) co_return false;
    const std::string output = co_await run_console_tool(platform::ping_once_call(address));
    co_return text::to_lower_ascii(output).find("ttl=") != std::string::npos;
}

asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex,
                                             Probe probe) {
    auto limiter = Limiter::make(ex, sweep_width);
    std::vector<asio::awaitable<std::pair<std::string, bool>>> tasks;
    tasks.reserve(addresses.size());
    for (auto& address : addresses) tasks.push_back(limited(limiter, probe, std::move(address)));

    SweepResult result;
    for (auto& pair : co_await fan_out(ex, std::move(tasks))) {
        if (pair) result.push_back(std::move(*pair));
    }
    co_return result;
}

}  // namespace zemvo::discovery
