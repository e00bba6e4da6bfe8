#pragma once
#include <expected>
#include <string>

namespace zemvo::shell {

// The page, carried Brotli-compressed inside the executable, decompressed.
std::expected<std::string, std::string> embedded_page();

}  // namespace zemvo::shell
