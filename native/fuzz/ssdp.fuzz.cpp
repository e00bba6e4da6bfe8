// SSDP answers and their LOCATION: a location accepted for fetching is plain
// http to the answering address itself, with a clean path.
#include "discovery/recognition/ssdp.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto answer = discovery::read_ssdp_answer(text);
    // The raw text as a location too, so the address rule meets every shape.
    for (const std::string_view location : {answer ? std::string_view(answer->location) : text, text}) {
        const auto at = discovery::description_address(location, "192.0.2.150");
        if (!at) continue;
        fuzz::require(at->host == "192.0.2.150", "only the sender's own address");
        fuzz::require(at->port != 0, "a real port");
        fuzz::require(!at->path.empty() && at->path.front() == '/', "an absolute path");
        for (const char c : at->path) fuzz::require(c > 0x20 && c < 0x7f, "path of printable ASCII");
    }
    return 0;
}
