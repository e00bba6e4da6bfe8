// NetBIOS node status answers: the name read is at most 15 bytes, and a name
// is read only when a unique workstation entry was.
#include "discovery/recognition/netbios.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto id = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    const auto status = discovery::read_netbios_status(std::span(data, size), id);
    if (!status) return 0;
    fuzz::require(status->name.size() <= 15, "name within 15 bytes");
    fuzz::require(status->workstation || status->name.empty(), "a name only from a workstation entry");
    return 0;
}
