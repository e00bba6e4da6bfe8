// What a shell reads from its engine: a bridge message from the page (WebView2
// carries them as one-way text) and the addresses the engine asks about (a
// message's sender, a navigation, a resource request). Each reader answers or
// declines; none may crash, and their promises hold for any text.
#include "fuzz_check.hpp"
#include "shell/bridge_message.hpp"
#include "shell/page_address.hpp"

using namespace zemvo;
using namespace zemvo::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);

    if (const auto message = read_web_message(text)) {
        fuzz::require(message->id <= kMaxCallId, "ids stay within what a page's number keeps");
        // The answer's text carries the same id back, whatever the call held.
        const Answer answer = message->call ? Answer(message->call->args) : fail("malformed command call");
        const Json back = Json::parse(web_answer_text(message->id, answer), nullptr, false);
        fuzz::require(back.is_object() && back.value("id", std::uint64_t{0}) == message->id, "the answer keeps its id");
        fuzz::require(back.contains("ok") != back.contains("error"), "an answer is a value or an error");
    }

    const auto origin = origin_of(text);
    if (origin) {
        fuzz::require(origin->find('@') == std::string::npos, "an origin never carries user information");
        fuzz::require(origin->find("://") != std::string::npos, "an origin has a scheme and an authority");
    }
    fuzz::require(is_page_origin(text, text) == origin.has_value(), "an address with an origin is its own origin");
    for (const std::string_view base : {kHttpsPageBase, kSchemePageBase}) {
        const bool own = is_page_origin(text, base);
        fuzz::require(!own || is_own_address(text, base), "the page's origin may always be shown");
        fuzz::require(resource_for(text, base) == Resource::not_found || own, "only the page's origin is served");
    }
    return 0;
}
