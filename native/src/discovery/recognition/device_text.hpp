#pragma once
// Text a device says about itself, made fit to show: names and models come
// from the network and are hostile until cleaned.
#include <cstddef>
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::size_t device_text_limit = 63;

// Bytes as UTF-8 (invalid sequences replaced), control characters dropped,
// runs of white space made one space, trimmed, at most device_text_limit
// characters (code points).
std::string clean_device_text(std::string_view bytes);

// An mDNS host name without its ".local" (and without a final dot), cleaned.
std::string mdns_host_name(std::string_view name);

}  // namespace zemvo::discovery
