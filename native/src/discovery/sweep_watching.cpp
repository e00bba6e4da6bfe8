#include "discovery/sweep_watching.hpp"

#include "discovery/neighbours.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <variant>

namespace zemvo::discovery {
namespace {

// Runs until cancelled.
asio::awaitable<void> watch_neighbours(ScanArea area, std::function<void(const std::string&)> found) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        for (const auto& row : co_await read_neighbours(area)) found(row.address);
        timer.expires_after(neighbour_look_every);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

}  // namespace

asio::awaitable<SweepResult> sweep_watching(ScanArea area, Probe probe,
                                            std::function<void(const std::string&)> found) {
    using namespace asio::experimental::awaitable_operators;
    auto ex = co_await asio::this_coro::executor;
    auto both = co_await (sweep_addresses(area.candidates(), ex, std::move(probe), probe_width(ex)) ||
                          watch_neighbours(area, std::move(found)));
    co_return std::get<0>(std::move(both));
}

}  // namespace zemvo::discovery
