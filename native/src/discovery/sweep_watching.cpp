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
asio::awaitable<void> watch_neighbours(std::string prefix, std::function<void(const std::string&)> found) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        for (const auto& row : co_await read_neighbours(prefix)) found(row.address);
        timer.expires_after(neighbour_look_every);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

}  // namespace

asio::awaitable<SweepResult> sweep_watching(std::string prefix, Probe probe,
                                            std::function<void(const std::string&)> found) {
    using namespace asio::experimental::awaitable_operators;
    auto ex = co_await asio::this_coro::executor;
    auto both = co_await (sweep_addresses(candidate_addresses(prefix), ex, std::move(probe), probe_width(ex)) ||
                          watch_neighbours(prefix, std::move(found)));
    co_return std::get<0>(std::move(both));
}

}  // namespace zemvo::discovery
