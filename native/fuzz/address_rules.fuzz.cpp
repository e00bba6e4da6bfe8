// The IPv4 and hardware-address rules. The strict IPv4 test must agree with the
// C library's own dotted-decimal reader (which also refuses leading zeros);
// a normalised hardware address is six lower-case pairs and normalises to itself.
#include "discovery/arp_table.hpp"
#include "fuzz_check.hpp"
#include "text/ipv4.hpp"

#include <arpa/inet.h>

#include <string>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const bool ipv4 = text::is_ipv4(text);
    if (text.find('\0') == std::string_view::npos) {
        in_addr addr{};
        const std::string c_text(text);
        fuzz::require(ipv4 == (inet_pton(AF_INET, c_text.c_str(), &addr) == 1), "agrees with inet_pton");
        if (ipv4) fuzz::require(text::last_octet(text) == (ntohl(addr.s_addr) & 0xFF), "last octet read right");
    } else {
        fuzz::require(!ipv4, "no NUL in an address");
    }

    if (const auto mac = discovery::normalise_mac(text)) {
        fuzz::require(mac->size() == 17, "17 characters");
        for (std::size_t i = 0; i < mac->size(); ++i) {
            const char c = (*mac)[i];
            const bool ok = i % 3 == 2 ? c == ':' : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
            fuzz::require(ok, "lower-case hex pairs joined by colons");
        }
        fuzz::require(discovery::normalise_mac(*mac) == mac, "normalising twice changes nothing");
    }
    return 0;
}
