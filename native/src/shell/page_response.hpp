#pragma once
// The answer a shell gives the engine for one of the page's requests: status,
// reason and headers, the same whichever engine asks.
#include "shell/page_address.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace zemvo::shell {

struct PageResponse {
    int status;
    std::string_view reason;
    // One "Name: value" per line, joined by "\n" (WebView2's raw form).
    std::string headers;
    bool with_page;  // the body is the page; otherwise it is empty
};

// The page (page_size bytes of HTML) for Resource::page, an empty 404 for the
// rest. Nothing is cached: a reload must always get the page this program carries.
PageResponse page_response(Resource resource, std::size_t page_size);

}  // namespace zemvo::shell
