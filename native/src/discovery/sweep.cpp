#include "discovery/sweep.hpp"

#include "discovery/fan_out.hpp"
#include "discovery/limiter.hpp"
#include "discovery/probe_slots.hpp"
#include "platform/echo.hpp"
#include "platform/process.hpp"
#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include <asio/this_coro.hpp>

namespace zemvo::discovery {
namespace {

asio::awaitable<std::pair<std::string, bool>> limited(std::shared_ptr<Limiter> limiter, Probe probe,
                                                      std::string address) {
    const auto permit = co_await limiter->acquire();
    const bool answered = co_await probe(address);
    co_return std::pair{std::move(address), answered};
}

}  // namespace

asio::awaitable<bool> probe_address(std::string address) {
    if (!text::is_ipv4(address)) co_return false;
    auto ex = co_await asio::this_coro::executor;
    if (platform::echo_path(ex) != platform::EchoPath::console_tool) {
        try {
            co_return (co_await platform::send_echo(ex, std::move(address), probe_wait)).has_value();
        } catch (const platform::EchoNotSent& e) {
            throw ProbeNotRun(e.what());
        }
    }
    const auto permit = co_await console_probe_slots().acquire();
    // No output at all means the tool did not run to its end: not a "no".
    const auto output = co_await platform::capture_output(platform::ping_once_call(address));
    if (!output) throw ProbeNotRun("ping did not run for " + address);
    co_return text::to_lower_ascii(text::decode_utf8_lossy(*output)).find("ttl=") != std::string::npos;
}

std::size_t probe_width(const asio::any_io_executor& ex) {
    return platform::echo_path(ex) == platform::EchoPath::console_tool ? sweep_width : echo_sweep_width;
}

asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex) {
    const std::size_t width = probe_width(ex);
    co_return co_await sweep_addresses(std::move(addresses), std::move(ex), probe_address, width);
}

asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex,
                                             Probe probe, std::size_t width) {
    auto limiter = std::make_shared<Limiter>(width);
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
