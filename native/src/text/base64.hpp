#pragma once
// Base64 (the standard alphabet, with padding) as the page's canvas writes a
// PNG (the only way to carry bytes inside the bridge's JSON text), and as a
// mail-style header carries text that is not ASCII.
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::text {

// The bytes, or none for anything but well-formed, padded base64 (no white
// space, no other alphabet, no bits left over).
std::optional<std::string> decode_base64(std::string_view text);

// The bytes as padded base64.
std::string encode_base64(std::string_view bytes);

}  // namespace zemvo::text
