#pragma once
// The scan area of this computer's address and real prefix written as CIDR
// text ("192.168.1.23/24"; "10.0.5.7/16" sweeps 10.0.4.0/22).
#include "discovery/block.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zemvo::test_support {

inline discovery::ScanArea area(std::string_view cidr) {
    const auto block = discovery::Block::from_cidr(cidr);
    const auto own = discovery::ipv4_number(cidr.substr(0, cidr.find('/')));
    if (!block || !own) throw std::invalid_argument(std::string(cidr));
    return discovery::ScanArea::of(*own, block->length);
}

}  // namespace zemvo::test_support
