#pragma once
// Reading the newest version number off the product's download page.
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::update {

// The highest "zemvo X.Y.Z" version mentioned in the page's text (UTF-8), as
// "X.Y.Z" without leading zeros; nothing when no mention passes the rules.
std::optional<std::string> scan_download_page(std::string_view page);

}  // namespace zemvo::update
