#pragma once
// The kind a maker gives on its own: only makers whose network products are
// all one kind of device say anything. A maker of many kinds (phones, TVs and
// speakers alike) says nothing by itself.
#include <string>
#include <string_view>

namespace zemvo::discovery {

// One of the page's kind keys, or empty text. `brand` is a maker as
// vendor_for_mac gives it; compared without case, so the rule does not hang on
// how a registry name was written.
std::string kind_of_maker(std::string_view brand);

}  // namespace zemvo::discovery
