#include "discovery/presence_probes.hpp"
#include "platform/neighbour_request.hpp"

#include "discovery/fan_out.hpp"
#include "discovery/neighbours.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <atomic>
#include <optional>

namespace zemvo::discovery {
namespace {

using asio::ip::tcp;

// Runs on a strand of its own: the connect handlers and the wait share state.
asio::awaitable<TcpAnswer> first_tcp_answer(asio::ip::address_v4 ip, std::vector<std::uint16_t> ports,
                                            std::chrono::milliseconds wait, bool refusal_enough) {
    auto ex = co_await asio::this_coro::executor;
    struct State {
        explicit State(asio::any_io_executor e) : timer(std::move(e)) {}
        asio::steady_timer timer;
        std::size_t pending = 0;
        TcpAnswer best = TcpAnswer::none;
        bool enough = false;
    };
    auto state = std::make_shared<State>(ex);
    state->timer.expires_after(wait);
    std::vector<std::shared_ptr<tcp::socket>> sockets;
    for (const std::uint16_t port : ports) {
        auto socket = std::make_shared<tcp::socket>(ex);
        asio::error_code ec;
        socket->open(tcp::v4(), ec);
        // Out of descriptors, say: that port says nothing.
        if (ec) continue;
        // An accepted connection is reset at once instead of closed in turn.
        socket->set_option(asio::socket_base::linger(true, 0), ec);
        ++state->pending;
        sockets.push_back(socket);
        socket->async_connect(tcp::endpoint(ip, port), [state, socket, refusal_enough](asio::error_code result) {
            if (state->enough) return;
            if (!result) {
                state->best = TcpAnswer::accepted;
                state->enough = true;
            } else if (result == asio::error::connection_refused) {
                state->best = TcpAnswer::refused;
                state->enough = refusal_enough;
            }
            if (state->enough || --state->pending == 0) state->timer.cancel();
        });
    }
    if (state->pending == 0) co_return TcpAnswer::none;
    asio::error_code ignored;
    co_await state->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    const TcpAnswer best = state->best;
    // Stops every attempt still waiting; their handlers end on operation_aborted.
    for (auto& socket : sockets) socket->close(ignored);
    co_return best;
}

asio::awaitable<std::optional<bool>> echo_of(std::string address, std::shared_ptr<std::atomic<bool>> echoed) {
    try {
        const bool answered = co_await probe_address(std::move(address));
        if (answered) echoed->store(true);
        co_return answered;
    } catch (const ProbeNotRun&) {
        co_return std::nullopt;
    }
}

asio::awaitable<TcpAnswer> tcp_after_echo(std::string address, bool wanted, bool refusal_enough,
                                          std::shared_ptr<std::atomic<bool>> echoed) {
    if (!wanted) co_return TcpAnswer::none;
    asio::steady_timer head(co_await asio::this_coro::executor);
    head.expires_after(tcp_head_start);
    co_await head.async_wait(asio::use_awaitable);
    if (echoed->load()) co_return TcpAnswer::none;
    co_return co_await tcp_answers(std::move(address), common_ports, probe_wait - tcp_head_start, refusal_enough);
}

std::optional<platform::NeighbourState> state_of(const RowStates& rows, const std::string& address) {
    const auto it = rows.find(address);
    if (it == rows.end()) return std::nullopt;
    return it->second;
}

}  // namespace

asio::awaitable<TcpAnswer> tcp_answers(std::string address, std::span<const std::uint16_t> ports,
                                       std::chrono::milliseconds wait, bool refusal_enough) {
    asio::error_code ec;
    const auto ip = asio::ip::make_address_v4(address, ec);
    if (ec || ports.empty()) co_return TcpAnswer::none;
    auto strand = asio::make_strand(co_await asio::this_coro::executor);
    co_return co_await asio::co_spawn(strand,
                                      first_tcp_answer(ip, {ports.begin(), ports.end()}, wait, refusal_enough),
                                      asio::use_awaitable);
}

RowStates row_states(const std::vector<ArpRow>& rows) {
    RowStates states;
    for (const auto& row : rows) states.emplace(row.address, row.state);
    return states;
}

bool PresenceContext::local_block(std::string_view address) const {
    return areas.empty() || std::any_of(areas.begin(), areas.end(), [&](const ScanArea& a) { return a.holds(address); });
}

asio::awaitable<std::shared_ptr<const PresenceContext>> presence_context(std::vector<ScanArea> areas) {
    auto context = std::make_shared<PresenceContext>();
    context->before = row_states(co_await read_neighbours(ScanArea::everywhere()));
    for (const ScanArea& a : areas) context->networks.push_back(a.network);
    context->areas = std::move(areas);
    co_return context;
}

asio::awaitable<bool> probe_presence(std::shared_ptr<const PresenceContext> context, std::string address) {
    using namespace asio::experimental::awaitable_operators;
    if (names_no_device(address, context->networks)) co_return false;
    const bool local_block = context->local_block(address);
    const bool tcp_wanted = wants_tcp(address, local_block, context->before.contains(address), context->networks);
    auto echoed = std::make_shared<std::atomic<bool>>(false);
    const auto [echo, tcp] =
        co_await (echo_of(address, echoed) && tcp_after_echo(address, tcp_wanted, local_block, echoed));
    Evidence evidence;
    evidence.echo = echo.value_or(false);
    evidence.tcp = tcp;
    evidence.local_block = local_block;
    const bool present = is_present(address, evidence, context->networks);
    if (!echo && !present) throw ProbeNotRun("the echo to " + address + " could not be sent");
    co_return present;
}

asio::awaitable<void> settle_presence(SweepResult& sweep, const PresenceContext& context, const RowStates& after) {
    auto ex = co_await asio::this_coro::executor;
    std::vector<std::size_t> asked;
    std::vector<asio::awaitable<std::optional<bool>>> requests;
    for (std::size_t i = 0; i < sweep.size(); ++i) {
        auto& [address, answered] = sweep[i];
        if (answered) continue;
        Evidence rows;
        rows.row_before = state_of(context.before, address);
        rows.row_after = state_of(after, address);
        answered = is_present(address, rows, context.networks);
        // A row that stood before and that nothing confirmed: ask the device
        // ourselves where the platform can.
        if (!answered && rows.row_before && !names_no_device(address, context.networks)) {
            asked.push_back(i);
            requests.push_back(platform::ask_neighbour(ex, address, probe_wait));
        }
    }
    const auto replies = co_await fan_out(ex, std::move(requests));
    for (std::size_t k = 0; k < asked.size(); ++k) {
        auto& [address, answered] = sweep[asked[k]];
        const std::optional<bool> reply = replies[k] ? *replies[k] : std::nullopt;
        Evidence own;
        own.own_request = reply;
        answered = is_present(address, own, context.networks);
    }
}

}  // namespace zemvo::discovery
