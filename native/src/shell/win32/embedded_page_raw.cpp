#include "shell/embedded_page.hpp"

#include "shell/embed.hpp"

ZEMVO_EMBED(zemvo_page_html, ZEMVO_PAGE_HTML)

namespace zemvo::shell {

std::expected<std::string, std::string> embedded_page() {
    const auto page = zemvo_page_html_bytes();
    if (page.empty()) return std::unexpected("the embedded page is missing");
    return std::string(reinterpret_cast<const char*>(page.data()), page.size());
}

}  // namespace zemvo::shell
