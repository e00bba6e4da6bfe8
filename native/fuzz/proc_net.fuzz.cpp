// The kernel's route and neighbour listings: whatever the text, every default
// route read names an interface, and every neighbour count is of at least one
// row of a named interface.
#include "fuzz_check.hpp"
#include "platform/posix/proc_net.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    for (const auto& route : platform::posix::parse_proc_routes(text)) {
        fuzz::require(!route.interface.empty(), "a route names its interface");
        fuzz::require(route.interface.find_first_of(" \t\n") == std::string::npos, "the name is one field");
    }
    for (const auto& [name, rows] : platform::posix::parse_proc_arp(text)) {
        fuzz::require(!name.empty() && rows > 0, "counted rows of a named interface");
    }
    return 0;
}
