#pragma once
// Echo requests sent by this process itself, without a console tool: the seam
// the probes use to ask "does this address answer?". On Linux an ICMP datagram
// socket (where net.ipv4.ping_group_range lets this process's group open one)
// or a raw socket (root), one per task runtime and shared by all its probes; a
// Windows build meets the same contract with IcmpSendEcho2 on an event. When
// no in-process path is open, the path is `console_tool` and the probes run the
// console ping instead.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::platform {

// system_service: the system's own echo call (Windows' IcmpSendEcho2), which
// needs no socket and no privilege.
enum class EchoPath { datagram_socket, raw_socket, system_service, console_tool };

std::string_view echo_path_name(EchoPath path);

// Which paths may be tried, in order of preference; every one by default. For
// test harnesses that must take a given path on a machine where a better one
// is open. Takes effect for runtimes whose first echo comes after the call.
void allow_echo_paths(std::vector<EchoPath> paths);
// datagram_socket, then raw_socket (system_service on Windows): what
// allow_echo_paths starts with.
std::vector<EchoPath> default_echo_paths();

// The path echoes take on the runtime behind `ex`, opened on first use and
// kept until that runtime ends.
EchoPath echo_path(const asio::any_io_executor& ex);

// The request could not be sent at all (the system refused a buffer, say): a
// probe that did not run, which is never the same as "no answer".
struct EchoNotSent : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One echo request to the IPv4 address `address` (dotted decimal, already
// checked), waiting at most `wait` for its reply. Gives the round-trip time in
// milliseconds, or nothing when no reply came within the wait, when an ICMP
// error (unreachable, time exceeded) answered instead, or when the system says
// there is no way to that address. Throws EchoNotSent when the request could
// not be sent. Requests of the whole process are paced (echo_interval apart).
// Only valid while echo_path(ex) is not console_tool.
asio::awaitable<std::optional<double>> send_echo(asio::any_io_executor ex, std::string address,
                                                  std::chrono::milliseconds wait);

// One request per millisecond at most, across every runtime of the process:
// a /24 sweep leaves in about a quarter of a second, each device gets one small
// packet, and the whole burst (with the ARP requests it causes) stays near
// 1000 packets a second, which any home router's CPU and Wi-Fi carry without
// loss, and which is also what a Linux router answers ICMP at by default
// (net.ipv4.icmp_msgs_per_sec).
inline constexpr std::chrono::microseconds echo_interval{1000};

}  // namespace zemvo::platform
