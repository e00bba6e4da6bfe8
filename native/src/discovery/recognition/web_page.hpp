#pragma once
// What a device's own web page says it is: the page's title, the Server
// header and a login realm, turned into a kind and a model for the devices
// that keep such a page (routers, access points, printers, cameras). Pure.
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::size_t web_page_limit = 16 * 1024;

struct WebPage {
    std::string title;   // the <title>'s text, entities read, cleaned
    std::string server;  // the Server header, as sent
    std::string realm;   // the realm a login asks for (WWW-Authenticate)
};

// The text of the first <title> element of `html`, character references read
// and cleaned as device text; empty when there is none.
std::string html_title(std::string_view html);

struct WebFacts {
    std::string kind;   // "printer", "camera", "ap", "router", or empty
    std::string model;  // the part of the page's words that names a model; only with a kind
};

WebFacts facts_from_web_page(const WebPage& page);

}  // namespace zemvo::discovery
