#pragma once
// Reading a child's pipe to its end, the same on every platform's stream type.
#include <asio/awaitable.hpp>
#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <array>
#include <string>

namespace zemvo::platform {

// Appends everything read to `into`. The writer's end closing is the normal
// end (Windows shows it as a broken pipe); any other error sets `failed`.
template <typename Stream>
asio::awaitable<void> drain_pipe(Stream& pipe, std::string& into, bool& failed) {
    std::array<char, 4096> buf;
    for (;;) {
        asio::error_code ec;
        const std::size_t n =
            co_await pipe.async_read_some(asio::buffer(buf), asio::redirect_error(asio::use_awaitable, ec));
        into.append(buf.data(), n);
        if (ec) {
            if (ec != asio::error::eof && ec != asio::error::broken_pipe) failed = true;
            co_return;
        }
    }
}

}  // namespace zemvo::platform
