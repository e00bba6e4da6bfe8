// An ARP request of our own: ResolveIpNetEntry2 flushes what the table held
// for the address and asks again, so its answer is the device's, now. It
// blocks for as long as the system's ARP retries last (seconds for an absent
// device), so it runs on a thread of its own, shared by every call about the
// same address meanwhile (neighbour_asks.hpp), and the caller waits no longer
// than its `wait`; a late answer is dropped. The thread touches nothing of
// asio's: it may outlive the scan and its io_context (a short-lived process
// exits while it still waits on the system), so it answers through flags
// that it owns a share of, looked at on a short tick (as echo replies are:
// Wine's registered waits assert under many at once).
#include "platform/network.hpp"
#include "platform/neighbour_request.hpp"

#include "platform/windows/neighbour_asks.hpp"
#include "platform/windows/network_rows.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>

namespace zemvo::platform {
namespace {

using Resolve = DWORD(WINAPI*)(PMIB_IPNET_ROW2, const SOCKADDR_INET*);

constexpr std::chrono::milliseconds answer_poll{10};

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
    const Resolve resolve = resolve_call();
    auto row = request_row(address);
    if (!resolve || !row) co_return std::nullopt;
    const auto request = windows::ask_once(address, [resolve, row = *row]() mutable {
        return resolve(&row, nullptr) == NO_ERROR && windows::neighbour_entry(row).has_value();
    });
    if (!request) co_return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + wait;
    asio::steady_timer tick(ex);
    while (!request->finished && std::chrono::steady_clock::now() < until) {
        tick.expires_after(answer_poll);
        co_await tick.async_wait(asio::use_awaitable);
    }
    co_return request->finished && request->answered;
}

}  // namespace zemvo::platform
