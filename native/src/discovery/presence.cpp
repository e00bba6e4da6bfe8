#include "discovery/presence.hpp"

#include "text/ipv4.hpp"

#include <string>

namespace zemvo::discovery {

bool names_no_device(std::string_view address) {
    if (!text::is_ipv4(address)) return true;
    const std::string text(address);
    const unsigned long first = std::stoul(text.substr(0, text.find('.')));
    const unsigned long last = text::last_octet(text);
    return (first >= 224 && first <= 239) || text == "255.255.255.255" || last == 0 || last == 255;
}

bool probe_resolved(std::optional<platform::NeighbourState> before, std::optional<platform::NeighbourState> after) {
    using enum platform::NeighbourState;
    if (!after) return false;
    if (*after == reachable) return true;
    return *after == unknown && !before;
}

bool is_present(std::string_view address, const Evidence& e) {
    if (names_no_device(address)) return false;
    return e.echo || e.tcp || e.own_request.value_or(false) || probe_resolved(e.row_before, e.row_after);
}

}  // namespace zemvo::discovery
