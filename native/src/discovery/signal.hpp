#pragma once
// A channel carrying no value: one task wakes another, from any thread.
#include <asio/error_code.hpp>
#include <asio/experimental/concurrent_channel.hpp>

namespace zemvo::discovery {

// This Asio's channel traits cannot take a signature of the error code alone,
// so a dummy int rides along.
using Signal = asio::experimental::concurrent_channel<void(asio::error_code, int)>;

}  // namespace zemvo::discovery
