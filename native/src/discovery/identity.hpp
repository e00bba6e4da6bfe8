#pragma once
// What a hardware address says about a device. Inputs are normalised hardware
// addresses (lower case, colon-separated) or empty text when none is known.
#include <string>
#include <string_view>

namespace zemvo::discovery {

// "Raspberry Pi", "Espressif" or empty text; the page picks device kinds from
// these exact texts. Matched case-sensitively on the first eight characters.
std::string vendor_for_mac(std::string_view mac);

// The locally administered bit of the first octet: a private (randomised)
// address, as phones and laptops use on Wi-Fi.
bool is_private_mac(std::string_view mac);

// "wifi" for Espressif parts and private addresses, else empty text (nothing
// is ever guessed to be wired).
std::string guess_link(std::string_view mac);

}  // namespace zemvo::discovery
