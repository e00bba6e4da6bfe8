#pragma once
// A device's name from a reverse lookup, waited for at most two seconds.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace zemvo::discovery {

inline constexpr std::chrono::seconds name_wait{2};

// Blocking: the system's reverse name for an IP address text (getnameinfo with
// NI_NAMEREQD | NI_NUMERICSERV), or empty text when there is none or it is not
// valid UTF-8. May block for the resolver's whole time-out.
std::string reverse_name(const std::string& address);

using NameResolver = std::function<std::string(const std::string& address)>;

// The name for `address` (IPv4 or IPv6 text), resolved on the `blocking` pool.
// Empty at once for text that is not an IP address, and empty after name_wait
// when the resolver has not answered by then: it keeps its thread until the
// system returns, and that late answer is dropped.
asio::awaitable<std::string> lookup_host_name(std::string address, asio::any_io_executor blocking,
                                              NameResolver resolve = reverse_name);

}  // namespace zemvo::discovery
