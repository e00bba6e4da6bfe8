#pragma once
// The bridge's message form for engines whose channel carries one-way text
// messages (WebView2's postMessage): a call {"id": N, "name": ..., "args": {...}}
// and its answer {"id": N, "ok": VALUE} or {"id": N, "error": TEXT}. The id
// pairs them; the page keeps the promise under it.
#include "bridge/answer.hpp"
#include "bridge/call_text.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::shell {

struct WebCall {
    std::uint64_t id;
    // None when the message has an id but is not a well-formed call: it still
    // gets an answer, an error, so the page's promise does not wait forever.
    std::optional<CallText> call;
};

// Ids run up to 2^53, the largest a page's number keeps exactly.
inline constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53);

// None when the text carries no usable id: then there is nobody to answer.
std::optional<WebCall> read_web_message(std::string_view text);

// The answer's text, the id first.
std::string web_answer_text(std::uint64_t id, const Answer& answer);

}  // namespace zemvo::shell
