#pragma once
// A device's answer over plain HTTP, read as it arrives: whether it is whole
// yet, and what it holds. Pure; the bytes are the device's and hostile.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::discovery {

// Room for the status line and headers.
inline constexpr std::size_t http_head_limit = 8 * 1024;

struct HttpAnswer {
    int status = 0;
    std::string server;   // the Server header, as sent
    std::string realm;    // a Basic or Digest realm of WWW-Authenticate
    std::string body;     // at most the body limit's bytes
    bool cut = false;     // the body was longer and was cut at the limit
};

enum class HttpState { more, done, bad };

struct HttpProgress {
    HttpState state = HttpState::more;
    std::optional<HttpAnswer> answer;  // when done
};

// What `bytes` (all received so far) make: `closed` when the peer has ended
// its side. The body ends at its Content-Length, at the end of a chunked
// body, or else when the peer closes; a peer that keeps its connection open
// after a whole answer has still answered. A body over `body_limit`, a head
// over http_head_limit, a head that cannot be read, a Content-Length that is
// not one plain number, or an answer cut short by the close is bad; with
// `keep_head`, a body over the limit is cut there instead and the answer is
// done.
HttpProgress read_http_answer(std::string_view bytes, bool closed, std::size_t body_limit, bool keep_head = false);

}  // namespace zemvo::discovery
