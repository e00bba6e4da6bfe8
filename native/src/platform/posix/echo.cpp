#include "platform/echo.hpp"

#include "platform/posix/echo_packet.hpp"
#include "platform/system_error.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/execution/context.hpp>
#include <asio/execution_context.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/query.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <thread>

#include <arpa/inet.h>
#include <sys/random.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace zemvo::platform {
namespace {

using namespace std::chrono_literals;
using Nanos = std::chrono::nanoseconds;
using Outcome = std::optional<double>;
using Slot = asio::experimental::concurrent_channel<void(asio::error_code, Outcome)>;
using posix::EchoBook;
using posix::EchoHeard;

std::mutex allowed_mutex;
std::vector<EchoPath> allowed = default_echo_paths();

// Received packets are stamped by the kernel on this clock; sends are stamped
// on it too, so a reply read late (a busy machine) still has its true time.
Nanos realtime_now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + Nanos(ts.tv_nsec);
}

// The process-wide pace: each request gets the next free slot, echo_interval
// after the one before, whichever runtime or call it belongs to.
std::chrono::steady_clock::time_point next_send_slot() {
    static std::mutex m;
    static std::chrono::steady_clock::time_point next{};
    const std::scoped_lock lock(m);
    const auto now = std::chrono::steady_clock::now();
    const auto slot = std::max(now, next);
    next = slot + echo_interval;
    return slot;
}

// Unpredictable numbers for identifiers, sequence numbers and tokens: a device
// that could guess them could answer for an absent address, or refuse for a
// present one.
void fill_random(std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::getrandom(out.data() + got, out.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            // Only before the system's pool is ready, long before any desktop runs.
            std::random_device device;
            for (; got < out.size(); ++got) out[got] = static_cast<std::uint8_t>(device());
        }
    }
}

std::uint16_t random16() {
    std::array<std::uint8_t, 2> b{};
    fill_random(b);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

int open_datagram(std::uint16_t& ident) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;
    // The socket's "port" is the identifier the kernel writes into every
    // request and matches replies on. Left to the kernel it counts up from
    // socket to socket; a random one cannot be guessed. Another socket may
    // hold the number drawn: draw again, and after a few misses take the
    // kernel's choice (the tokens still keep forgeries out).
    sockaddr_in any{};
    any.sin_family = AF_INET;
    bool bound = false;
    for (int tries = 0; tries < 16 && !bound; ++tries) {
        const std::uint16_t port = random16();
        if (port == 0) continue;  // would ask the kernel to choose
        any.sin_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    }
    any.sin_port = 0;
    socklen_t len = sizeof any;
    if ((!bound && ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&any), &len) != 0) {
        ::close(fd);
        return -1;
    }
    ident = ntohs(any.sin_port);
    // ICMP errors about our requests arrive on the error queue only when asked for.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    return fd;
}

int open_raw(std::uint16_t& ident) {
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;
    // A raw socket sees every ICMP message of the host: keep only the kinds
    // that can answer an echo.
    icmp_filter filter{};
    filter.data = ~((1U << 0) | (1U << 3) | (1U << 11));
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    ident = random16();
    return fd;
}

// Whether a failed send may only be passing on an ICMP error that arrived
// before it: the socket keeps the last error (every kind the kernel turns an
// ICMP error into) and fails the next send with it instead of sending. Anyone
// who can make this computer receive ICMP errors can leave one there at any
// moment.
bool may_be_earlier_error(int err) {
    switch (err) {
        case ECONNREFUSED: case EHOSTUNREACH: case ENETUNREACH: case EHOSTDOWN: case ENONET:
        case ENOPROTOOPT: case EMSGSIZE: case EOPNOTSUPP: case EPROTO: case EACCES:
            return true;
        default:
            return false;
    }
}

// How many times in a row a send that may have failed on an earlier error is
// tried again at once. A way that is truly closed fails every time; an error
// left by an ICMP message is gone after the first failure, so only a flood
// arriving between every two tries could use them all up.
constexpr int earlier_error_retries = 64;

// The echo sender of one task runtime: one socket shared by all its probes,
// read whenever it becomes readable and whenever a wait runs out.
class EchoService : public asio::execution_context::service {
public:
    static asio::execution_context::id id;

    explicit EchoService(asio::execution_context& ctx) : service(ctx) {}

    EchoPath path(const asio::any_io_executor& ex) {
        const std::scoped_lock lock(mutex_);
        if (!socket_ && !closed_) open(ex);
        return path_;
    }

    asio::awaitable<Outcome> echo(asio::any_io_executor ex, std::uint32_t target, std::chrono::milliseconds wait) {
        if (const auto slot = next_send_slot(); slot > std::chrono::steady_clock::now()) {
            asio::steady_timer pace(ex, slot);
            co_await pace.async_wait(asio::use_awaitable);
        }
        auto slot = std::make_shared<Slot>(ex, 1);
        const auto seq = co_await send(ex, target, wait, slot);
        if (!seq) co_return std::nullopt;

        // Whatever ends this wait (an answer, the time limit, the task being
        // destroyed), the echo leaves the book.
        struct Forget {
            EchoService* self;
            std::uint16_t seq;
            std::shared_ptr<Slot> slot;
            ~Forget() { self->forget(seq, slot); }
        } forget_on_exit{this, *seq, slot};

        asio::steady_timer limit(ex, wait);
        limit.async_wait([this, number = *seq, slot](asio::error_code ec) {
            if (ec) return;
            // A reply may sit unread because the workers were busy: read
            // first, then call the echo unanswered.
            const std::scoped_lock lock(mutex_);
            drain();
            if (book_.forget(number, slot)) slot->try_send(asio::error_code{}, std::nullopt);
        });
        const Outcome outcome = co_await slot->async_receive(asio::use_awaitable);
        limit.cancel();
        co_return outcome;
    }

private:
    void shutdown() override {
        const std::scoped_lock lock(mutex_);
        closed_ = true;
        socket_.reset();  // the one owner of the descriptor closes it
    }

    // Tries the allowed paths in order. When none opens, echoes go through the
    // console tool for now, but nothing is remembered: a failure that passes
    // (the process out of descriptors for a moment, say) must not keep this
    // runtime off the in-process path for good. Trying again costs a failed
    // system call or two, at most once a second.
    void open(const asio::any_io_executor& ex) {
        const auto now = std::chrono::steady_clock::now();
        if (last_failure_ && now - *last_failure_ < reopen_interval) return;
        std::vector<EchoPath> order;
        {
            const std::scoped_lock lock(allowed_mutex);
            order = allowed;
        }
        for (const EchoPath p : order) {
            std::uint16_t ident = 0;
            const int fd = p == EchoPath::datagram_socket ? open_datagram(ident)
                           : p == EchoPath::raw_socket    ? open_raw(ident)
                                                          : -1;
            if (fd < 0) continue;
            // Room for a whole sweep's replies while the reader waits for a
            // thread, and for many sweeps' requests to absent addresses while
            // their address resolution runs. Beyond the system's maximum only
            // with the privilege to force it.
            const int room = 4 << 20;
            if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0) {
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
            }
            if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &room, sizeof room) != 0) {
                ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
            }
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            // From here the descriptor object owns the socket, and closes it
            // when the runtime shuts the service down.
            socket_.emplace(ex, fd);
            raw_ = p == EchoPath::raw_socket;
            book_.set_ident(ident);
            path_ = p;
            last_failure_.reset();
            asio::co_spawn(ex, read_loop(), asio::detached);
            return;
        }
        path_ = EchoPath::console_tool;
        last_failure_ = now;
    }

    int fd() { return socket_ ? socket_->native_handle() : -1; }

    // The descriptor object is made once and kept until the service shuts
    // down, which happens only after every worker thread has stopped.
    asio::awaitable<void> read_loop() {
        asio::posix::stream_descriptor& socket = *socket_;
        for (;;) {
            asio::error_code ec;
            co_await socket.async_wait(asio::posix::stream_descriptor::wait_read,
                                       asio::redirect_error(asio::use_awaitable, ec));
            if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) co_return;
            const std::scoped_lock lock(mutex_);
            drain();
        }
    }

    // Sends one request under the lock, so a reply can never be read before
    // its echo is in the book. Nothing: the system knows no way there.
    asio::awaitable<std::optional<std::uint16_t>> send(asio::any_io_executor ex, std::uint32_t target,
                                                       std::chrono::milliseconds wait, std::shared_ptr<Slot> slot) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(target);
        asio::steady_timer pause(ex);
        for (int attempt = 0;; ++attempt) {
            int err = 0;
            {
                const std::scoped_lock lock(mutex_);
                const int fd = this->fd();
                if (fd < 0) throw EchoNotSent("the echo socket is closed");
                posix::EchoToken token{};
                fill_random(token);
                const auto seq = book_.add(target, realtime_now(), wait, slot, token, random16());
                if (!seq) throw EchoNotSent("too many echoes outstanding");
                const auto packet = posix::echo_request(book_.ident(), *seq, token);
                // An ICMP error about an earlier request leaves a pending socket
                // error that would fail this send instead; it has been (or will
                // be) read from the error queue, so clear it.
                int pending = 0;
                socklen_t len = sizeof pending;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len);
                for (int tries = 0;; ++tries) {
                    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                 sizeof to) == static_cast<ssize_t>(packet.size())) {
                        co_return seq;
                    }
                    err = errno;
                    // The failure took the earlier error with it: try again.
                    if (!may_be_earlier_error(err) || tries >= earlier_error_retries) break;
                }
                book_.forget(*seq);
            }
            const bool no_way = err == EHOSTUNREACH || err == ENETUNREACH || err == EHOSTDOWN || err == ENETDOWN ||
                                err == EACCES || err == EPERM;
            // Errors that every try met (a flood of ICMP errors arriving
            // faster than the tries) are waited out like a full buffer.
            const bool busy = err == EAGAIN || err == EWOULDBLOCK || err == ENOBUFS || err == ENOMEM ||
                              err == EINTR || may_be_earlier_error(err);
            // A "no way" may have been an ICMP error about another request,
            // arriving between the clearing and the send: one more try tells.
            if (no_way && attempt >= 1) co_return std::nullopt;
            if (!no_way && (!busy || attempt >= 12)) {
                throw EchoNotSent("echo request not sent: " + system_error_text(err));
            }
            // The send buffer is full: requests to absent addresses sit in the
            // neighbour queue, charged to this socket, until address
            // resolution gives up (about 3 s). Wait for room, longer each
            // time, about 5 s in all, before calling the probe not run.
            pause.expires_after(std::min<std::chrono::milliseconds>(5ms * (1 << attempt), 1000ms));
            co_await pause.async_wait(asio::use_awaitable);
        }
    }

    void forget(std::uint16_t seq, const std::shared_ptr<Slot>& slot) {
        const std::scoped_lock lock(mutex_);
        book_.forget(seq, slot);
    }

    static Nanos stamp(msghdr& m) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec ts{};
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                return std::chrono::seconds(ts.tv_sec) + Nanos(ts.tv_nsec);
            }
        }
        return realtime_now();
    }

    void settle(const std::optional<EchoHeard>& heard, Nanos at) {
        if (!heard) return;
        if (auto settled = book_.hear(*heard, at)) settled->waiter->try_send(asio::error_code{}, settled->rtt_ms);
    }

    // Reads everything waiting on the socket (mutex_ held).
    void drain() {
        const int fd = this->fd();
        if (fd < 0) return;
        std::array<std::uint8_t, 2048> buf;
        alignas(cmsghdr) std::array<char, 512> control;
        for (int errors = 0; errors < 64;) {
            sockaddr_in from{};
            iovec io{buf.data(), buf.size()};
            msghdr m{};
            m.msg_name = &from;
            m.msg_namelen = sizeof from;
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            m.msg_control = control.data();
            m.msg_controllen = control.size();
            const ssize_t n = ::recvmsg(fd, &m, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                ++errors;  // a pending socket error is reported once; the data is still there
                continue;
            }
            const std::span<const std::uint8_t> bytes(buf.data(), static_cast<std::size_t>(n));
            settle(raw_ ? posix::read_raw_icmp(bytes) : posix::read_datagram_icmp(bytes, ntohl(from.sin_addr.s_addr)),
                   stamp(m));
        }
        if (raw_) return;  // a raw socket reads ICMP errors as packets, above
        for (;;) {
            sockaddr_in to{};
            iovec io{buf.data(), buf.size()};
            msghdr m{};
            m.msg_name = &to;
            m.msg_namelen = sizeof to;
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            m.msg_control = control.data();
            m.msg_controllen = control.size();
            const ssize_t n = ::recvmsg(fd, &m, MSG_ERRQUEUE | MSG_DONTWAIT);
            if (n < 0) break;
            for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
                if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
                sock_extended_err ee{};
                std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
                if (ee.ee_origin != SO_EE_ORIGIN_ICMP) continue;
                settle(posix::read_icmp_error_report(ee.ee_type, {buf.data(), static_cast<std::size_t>(n)},
                                                     ntohl(to.sin_addr.s_addr)),
                       stamp(m));
            }
        }
    }

    static constexpr std::chrono::seconds reopen_interval{1};

    std::mutex mutex_;
    std::optional<asio::posix::stream_descriptor> socket_;
    bool closed_ = false;  // shut down with its runtime: never opened again
    std::optional<std::chrono::steady_clock::time_point> last_failure_;
    EchoPath path_ = EchoPath::console_tool;
    bool raw_ = false;
    EchoBook<std::shared_ptr<Slot>> book_;
};

asio::execution_context::id EchoService::id;

EchoService& service_of(const asio::any_io_executor& ex) {
    return asio::use_service<EchoService>(asio::query(ex, asio::execution::context));
}

}  // namespace

std::vector<EchoPath> default_echo_paths() { return {EchoPath::datagram_socket, EchoPath::raw_socket}; }

void allow_echo_paths(std::vector<EchoPath> paths) {
    const std::scoped_lock lock(allowed_mutex);
    allowed = std::move(paths);
}

EchoPath echo_path(const asio::any_io_executor& ex) { return service_of(ex).path(ex); }

asio::awaitable<std::optional<double>> send_echo(asio::any_io_executor ex, std::string address,
                                                  std::chrono::milliseconds wait) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) co_return std::nullopt;
    co_return co_await service_of(ex).echo(ex, ntohl(a.s_addr), wait);
}

}  // namespace zemvo::platform
