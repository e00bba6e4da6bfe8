// A device's own web page: its title, Server header and realm, whatever the
// bytes, come out as clean text of bounded length, and a kind is one of the
// four the rule knows, with a model only beside a kind.
#include "discovery/recognition/device_text.hpp"
#include "discovery/recognition/web_page.hpp"
#include "fuzz_check.hpp"
#include "text/utf8.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const std::string title = discovery::html_title(text);
    fuzz::require(text::is_valid_utf8(title), "title is UTF-8");
    fuzz::require(title.size() <= 4 * discovery::device_text_limit, "title within the device text limit");
    for (const char c : title) fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no control bytes");
    // The same bytes as each of the three words a page gives.
    const std::string raw(text.substr(0, 256));
    for (const auto& page : {discovery::WebPage{title, raw, raw}, discovery::WebPage{raw, "", ""},
                             discovery::WebPage{"", "", raw}}) {
        const auto facts = discovery::facts_from_web_page(page);
        fuzz::require(facts.kind.empty() || facts.kind == "printer" || facts.kind == "camera" || facts.kind == "ap" ||
                          facts.kind == "router",
                      "a known kind");
        fuzz::require(facts.model.empty() || !facts.kind.empty(), "a model only with a kind");
        fuzz::require(text::is_valid_utf8(facts.model), "model is UTF-8");
    }
    return 0;
}
