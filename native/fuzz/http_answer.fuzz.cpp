// A device's HTTP answer, read as it arrives: whatever the bytes, and
// wherever they are cut, the reader ends with a body within its limit, and a
// whole answer stays whole when more bytes follow it.
#include "discovery/recognition/http_answer.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    constexpr std::size_t limit = 512;
    for (const bool keep_head : {false, true}) {
        for (const bool closed : {false, true}) {
            const auto r = discovery::read_http_answer(text, closed, limit, keep_head);
            fuzz::require((r.state == discovery::HttpState::done) == r.answer.has_value(), "an answer exactly when done");
            if (closed) fuzz::require(r.state != discovery::HttpState::more, "a closed answer is decided");
            if (!r.answer) continue;
            fuzz::require(r.answer->body.size() <= limit, "body within its limit");
            fuzz::require(r.answer->status >= 0 && r.answer->status <= 999, "a three-digit status");
            fuzz::require(r.answer->cut == false || keep_head, "cut only when asked to keep the head");
        }
        // Every prefix is either still coming or already decided the same way
        // a longer text would keep it: a done answer does not change.
        const auto half = discovery::read_http_answer(text.substr(0, size / 2), false, limit, keep_head);
        if (half.state == discovery::HttpState::done && !half.answer->cut) {
            const auto whole = discovery::read_http_answer(text, false, limit, keep_head);
            fuzz::require(whole.state == discovery::HttpState::done, "a whole answer stays whole");
            fuzz::require(whole.answer->status == half.answer->status, "same status");
        }
    }
    return 0;
}
