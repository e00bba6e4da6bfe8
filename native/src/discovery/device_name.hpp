#pragma once
// The one rule every name a device is shown by passes through, whichever
// source gave it (a reverse lookup, the hosts file behind it, and any answer a
// device gives about itself): a device chooses its own name, so the name is
// hostile text until cleaned.
#include <string>
#include <string_view>

namespace zemvo::discovery {

// The longest label a name may keep, in characters (the DNS limit).
inline constexpr std::size_t max_label_length = 63;

// `name` with every control character (U+0000–U+001F, U+007F–U+009F: escape
// sequences, bells, line breaks, NEL) dropped and each dot-separated label cut
// to max_label_length characters; invalid UTF-8 is read as U+FFFD. Empty when
// what is left reads as an IPv4 address (four decimal numbers, a trailing dot
// allowed): a device named after an address, its own or another's, such as the
// gateway's, would pass for that address on the map.
std::string clean_device_name(std::string_view name);

}  // namespace zemvo::discovery
