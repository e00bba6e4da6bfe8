// An ARP request of our own: ResolveIpNetEntry2 flushes what the table held
// for the address and asks again, so its answer is the device's, now. It
// blocks for as long as the system's ARP retries last (seconds for an absent
// device), so it runs on a thread of its own and the caller waits no longer
// than its `wait`; a late answer is dropped.
#include "platform/network.hpp"
#include "platform/neighbour_request.hpp"

#include "platform/windows/network_rows.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <system_error>
#include <thread>
#include <variant>

namespace zemvo::platform {
namespace {

using Resolve = DWORD(WINAPI*)(PMIB_IPNET_ROW2, const SOCKADDR_INET*);
using Reply = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

// Looked up, not linked: a system (or Wine) without it still starts, and
// simply cannot ask.
Resolve resolve_call() {
    static const Resolve call = [] {
        const HMODULE helper = ::GetModuleHandleW(L"iphlpapi.dll");
        return helper ? reinterpret_cast<Resolve>(reinterpret_cast<void*>(::GetProcAddress(helper, "ResolveIpNetEntry2")))
                      : nullptr;
    }();
    return call;
}

std::optional<MIB_IPNET_ROW2> request_row(const std::string& address) {
    MIB_IPNET_ROW2 row{};
    row.Address.Ipv4.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &row.Address.Ipv4.sin_addr) != 1) return std::nullopt;
    DWORD face = 0;
    if (::GetBestInterface(row.Address.Ipv4.sin_addr.s_addr, &face) != NO_ERROR) return std::nullopt;
    row.InterfaceIndex = face;
    return row;
}

}  // namespace

asio::awaitable<std::optional<bool>> ask_neighbour(asio::any_io_executor ex, std::string address,
                                                   std::chrono::milliseconds wait) {
    using namespace asio::experimental::awaitable_operators;
    const Resolve resolve = resolve_call();
    auto row = request_row(address);
    if (!resolve || !row) co_return std::nullopt;
    auto reply = std::make_shared<Reply>(ex, 1);
    try {
        std::thread([resolve, row = *row, reply]() mutable {
            const bool answered = resolve(&row, nullptr) == NO_ERROR && windows::neighbour_entry(row).has_value();
            reply->try_send(asio::error_code{}, answered);
        }).detach();
    } catch (const std::system_error&) {
        co_return std::nullopt;
    }
    asio::steady_timer timer(ex);
    timer.expires_after(wait);
    asio::error_code ec;
    auto first = co_await (reply->async_receive(asio::redirect_error(asio::use_awaitable, ec)) ||
                           timer.async_wait(asio::use_awaitable));
    if (first.index() != 0 || ec) co_return false;
    co_return std::get<0>(first);
}

}  // namespace zemvo::platform
