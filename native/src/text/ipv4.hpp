#pragma once
// The one test of an IPv4 address text used wherever the native side accepts
// one: four decimal octets 0 to 255 joined by dots, nothing around them, and no
// leading zero in a multi-digit octet (192.168.01.5 is refused, as it is read
// as octal by some tools).
#include <string_view>

namespace zemvo::text {

bool is_ipv4(std::string_view text);

// The number after the last dot read as an unsigned decimal; 0 when that is
// not a number. Orders addresses of one /24 numerically.
unsigned long last_octet(std::string_view address);

}  // namespace zemvo::text
