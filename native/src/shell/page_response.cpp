#include "shell/page_response.hpp"

namespace zemvo::shell {

PageResponse page_response(Resource resource, std::size_t page_size) {
    if (resource != Resource::page)
        return {404, "Not Found",
                "Content-Type: text/plain; charset=utf-8\nContent-Length: 0\nCache-Control: no-store", false};
    return {200, "OK",
            "Content-Type: text/html; charset=utf-8\nContent-Length: " + std::to_string(page_size) +
                "\nCache-Control: no-store\nX-Content-Type-Options: nosniff",
            true};
}

}  // namespace zemvo::shell
