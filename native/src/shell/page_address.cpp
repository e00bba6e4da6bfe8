#include "shell/page_address.hpp"

#include "text/lower_case.hpp"

namespace zemvo::shell {
namespace {

bool scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
    const auto colon = uri.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (char c : uri.substr(0, colon))
        if (!scheme_char(c)) return std::nullopt;
    const auto start = colon + 3;
    const auto end = uri.find_first_of("/?#\\", start);
    const auto authority = uri.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    for (char c : authority)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
    return text::lower_case(uri.substr(0, start + authority.size()));
}

bool is_page_origin(std::string_view uri, std::string_view base) {
    const auto a = origin_of(uri);
    const auto b = origin_of(base);
    return a && b && *a == *b;
}

bool is_own_address(std::string_view uri, std::string_view base) {
    return uri == "about:blank" || is_page_origin(uri, base);
}

Resource resource_for_path(std::string_view path) {
    return path == "/" || path == "/index.html" ? Resource::page : Resource::not_found;
}

Resource resource_for(std::string_view uri, std::string_view base) {
    if (!is_page_origin(uri, base)) return Resource::not_found;
    const auto origin = origin_of(uri);
    std::string_view path = uri.substr(origin->size());
    path = path.substr(0, path.find_first_of("?#"));
    return resource_for_path(path.empty() ? "/" : path);
}

}  // namespace zemvo::shell
