#include "platform/echo.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/handle.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

// winsock2 before windows.h, and iphlpapi before icmpapi.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace zemvo::platform {
namespace {

using namespace std::chrono_literals;
using windows::Handle;
constexpr std::chrono::milliseconds echo_poll{5};

std::mutex allowed_mutex;
std::vector<EchoPath> allowed = default_echo_paths();

bool allows(EchoPath path) {
    const std::scoped_lock lock(allowed_mutex);
    return std::ranges::find(allowed, path) != allowed.end();
}

// One handle for the whole process; the system serves every request on it
// at once. It lives as long as the process: closing it would cancel requests
// whose reply buffers are still being filled.
HANDLE icmp_handle() {
    static const HANDLE handle = ::IcmpCreateFile();
    return handle;
}

std::chrono::steady_clock::time_point next_send_slot() {
    static std::mutex m;
    static std::chrono::steady_clock::time_point next{};
    const std::scoped_lock lock(m);
    const auto now = std::chrono::steady_clock::now();
    next = std::max(next, now) + echo_interval;
    return next - echo_interval;
}

// What one request owns until the system signals its event: the system may
// still fill the reply after the waiting task is gone, so the buffer lives
// until then.
struct Request {
    Request() : event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    Handle event;
    // One reply and its 8-byte copy of the request's ICMP error, as the call asks.
    std::array<unsigned char, sizeof(ICMP_ECHO_REPLY) + 32 + 8 + 64> reply{};
    std::array<char, 32> payload{};
};

// Requests the system still owes an answer to, kept alive here when their
// task went away (an abandoned sweep); dropped once their event is set.
std::mutex owed_mutex;
std::vector<std::shared_ptr<Request>> owed;

void keep_until_answered(std::shared_ptr<Request> r) {
    const std::scoped_lock lock(owed_mutex);
    std::erase_if(owed, [](const auto& o) { return ::WaitForSingleObject(o->event.get(), 0) == WAIT_OBJECT_0; });
    owed.push_back(std::move(r));
}

bool no_way(DWORD code) {
    return code == IP_DEST_HOST_UNREACHABLE || code == IP_DEST_NET_UNREACHABLE || code == IP_DEST_PROT_UNREACHABLE ||
           code == IP_DEST_PORT_UNREACHABLE || code == IP_REQ_TIMED_OUT || code == IP_TTL_EXPIRED_TRANSIT ||
           code == IP_TTL_EXPIRED_REASSEM || code == IP_BAD_ROUTE || code == IP_BAD_DESTINATION ||
           code == ERROR_HOST_UNREACHABLE || code == ERROR_NETWORK_UNREACHABLE || code == ERROR_NETWORK_ACCESS_DENIED;
}

// The round-trip time of a successful reply from the address asked; nothing
// for a time-out, or an error report (unreachable, time exceeded) instead.
std::optional<double> read_reply(Request& r, IPAddr target) {
    const DWORD count = ::IcmpParseReplies(r.reply.data(), static_cast<DWORD>(r.reply.size()));
    if (count == 0) return std::nullopt;
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(r.reply.data());
    if (reply->Status != IP_SUCCESS || reply->Address != target) return std::nullopt;
    return static_cast<double>(reply->RoundTripTime);
}

}  // namespace

std::vector<EchoPath> default_echo_paths() { return {EchoPath::system_service}; }

void allow_echo_paths(std::vector<EchoPath> paths) {
    const std::scoped_lock lock(allowed_mutex);
    allowed = std::move(paths);
}

EchoPath echo_path(const asio::any_io_executor&) {
    return allows(EchoPath::system_service) && icmp_handle() != INVALID_HANDLE_VALUE ? EchoPath::system_service
                                                                                      : EchoPath::console_tool;
}

asio::awaitable<std::optional<double>> send_echo(asio::any_io_executor ex, std::string address,
                                                  std::chrono::milliseconds wait) {
    IN_ADDR a{};
    if (::InetPtonA(AF_INET, address.c_str(), &a) != 1) co_return std::nullopt;
    const IPAddr target = a.S_un.S_addr;

    asio::steady_timer pace(ex, next_send_slot());
    co_await pace.async_wait(asio::use_awaitable);

    auto r = std::make_shared<Request>();
    if (!r->event) throw EchoNotSent("echo request not sent: " + last_system_error_text());
    std::ranges::fill(r->payload, 'z');
    const DWORD sent = ::IcmpSendEcho2(icmp_handle(), r->event.get(), nullptr, nullptr, target, r->payload.data(),
                                       static_cast<WORD>(r->payload.size()), nullptr, r->reply.data(),
                                       static_cast<DWORD>(r->reply.size()), static_cast<DWORD>(wait.count()));
    if (sent != 0) co_return read_reply(*r, target);
    const DWORD err = ::GetLastError();
    if (err != ERROR_IO_PENDING) {
        if (no_way(err)) co_return std::nullopt;
        throw EchoNotSent("echo request not sent: " + system_error_text(static_cast<int>(err)));
    }

    // The event is looked at on a short tick rather than through a registered
    // wait (Wine's wait queue asserts under many at once). The round-trip time
    // comes from the reply itself, so the tick costs no precision; the system
    // ends the request by its own time-out.
    struct Owed {
        std::shared_ptr<Request>& r;
        ~Owed() {
            if (r && ::WaitForSingleObject(r->event.get(), 0) != WAIT_OBJECT_0) keep_until_answered(std::move(r));
        }
    } owed_guard{r};
    asio::steady_timer tick(ex);
    while (::WaitForSingleObject(r->event.get(), 0) != WAIT_OBJECT_0) {
        tick.expires_after(echo_poll);
        co_await tick.async_wait(asio::use_awaitable);
    }
    co_return read_reply(*r, target);
}

}  // namespace zemvo::platform
