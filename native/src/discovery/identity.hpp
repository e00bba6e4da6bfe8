#pragma once
// What a hardware address says about a device. Inputs are normalised hardware
// addresses (lower case, colon-separated) or empty text when none is known.
#include <string>
#include <string_view>

namespace zemvo::discovery {

// The maker's brand, or empty text. The Raspberry Pi and Espressif blocks the
// page picks device kinds from answer "Raspberry Pi" and "Espressif" exactly
// (matched case-sensitively on the first eight characters); every other
// normalised address is looked up in the built-in registry, longest prefix
// first. A private address names no maker.
std::string vendor_for_mac(std::string_view mac);

// The locally administered bit of the first octet: a private (randomised)
// address, as phones and laptops use on Wi-Fi.
bool is_private_mac(std::string_view mac);

// "wifi" for Espressif parts and private addresses, else empty text (nothing
// is ever guessed to be wired).
std::string guess_link(std::string_view mac);

}  // namespace zemvo::discovery
