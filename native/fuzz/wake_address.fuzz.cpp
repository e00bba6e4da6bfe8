// The hardware address a wake-up is sent for: accepted exactly when the text
// is six hexadecimal pairs joined by one separator (":" or "-") throughout and
// the first byte is even; the bytes read are the pairs' values, and the packet
// is six 0xFF bytes and those bytes sixteen times.
#include "actions/wake.hpp"
#include "fuzz_check.hpp"

#include <cctype>

using namespace zemvo;

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    bool form = text.size() == 17 && (text[2] == ':' || text[2] == '-');
    for (std::size_t i = 0; form && i < text.size(); ++i)
        form = i % 3 == 2 ? text[i] == text[2] : hex(text[i]) >= 0;
    const bool unicast = form && (hex(text[1]) & 1) == 0;

    const auto mac = actions::read_hardware_address(text);
    fuzz::require(mac.has_value() == unicast, "accepted exactly the unicast six-pair forms");
    if (!mac) return 0;
    for (std::size_t i = 0; i < 6; ++i)
        fuzz::require((*mac)[i] == hex(text[i * 3]) * 16 + hex(text[i * 3 + 1]), "each byte is its pair's value");
    const auto packet = actions::wake_packet(*mac);
    for (std::size_t i = 0; i < packet.size(); ++i)
        fuzz::require(packet[i] == (i < 6 ? 0xFF : (*mac)[(i - 6) % 6]), "six 0xFF bytes, then the address 16 times");
    return 0;
}
