// The rules that read a device's own names: any text in, a kind key from the
// page's list (or nothing) out, and a shown name that is one of the two names
// offered.
#include "discovery/recognition/display_name.hpp"
#include "discovery/recognition/host_name_kinds.hpp"
#include "discovery/recognition/maker_kinds.hpp"
#include "fuzz_check.hpp"

#include <algorithm>
#include <string>

using namespace zemvo;

namespace {

bool known_kind(const std::string& kind) {
    static const std::string kinds[] = {"",       "speaker", "tv",      "phone",   "tablet", "laptop",
                                        "pc",     "camera",  "printer", "nas",     "console", "heating"};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    // The input is split at its first NUL: a host name, then an instance name.
    const auto nul = text.find('\0');
    const std::string first(text.substr(0, nul));
    const std::string second(nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1));

    fuzz::require(known_kind(discovery::kind_from_host_name(text)), "a host name gives a known kind or none");
    fuzz::require(known_kind(discovery::kind_of_maker(text)), "a maker gives a known kind or none");

    const std::string shown = discovery::display_name(first, second);
    fuzz::require(shown == first || shown == second, "the shown name is one of the two offered");
    if (!first.empty() && !discovery::is_generated_host_name(first))
        fuzz::require(shown == first, "a chosen name is kept");
    return 0;
}
