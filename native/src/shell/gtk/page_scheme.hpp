#pragma once
#include <webkit2/webkit2.h>

#include <string>

namespace zemvo::shell {

// Serves the embedded page at zemvo://app/index.html (and zemvo://app/); every other path is not found.
void register_page_scheme(WebKitWebContext* context, const std::string& page);

}  // namespace zemvo::shell
