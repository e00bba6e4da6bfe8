#pragma once
// Where the page lives and which addresses are its own, for every engine. Each
// shell serves the page under a base address of its own; the rules here take
// that base, so one rule decides for all of them.
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::shell {

// WebKitGTK: the program's own scheme, registered with the engine.
inline constexpr std::string_view kSchemePageBase = "zemvo://app/";
// WebView2: a fixed https host that no network answers for (.example is
// reserved), intercepted before any request leaves. https makes the page a
// secure context.
inline constexpr std::string_view kHttpsPageBase = "https://app.zemvo.example/";
inline constexpr std::string_view kPageName = "index.html";

// "scheme://host[:port]" of an absolute address, lower-cased; none when the
// address has no authority or hides one behind user information ("@"), which
// an origin never carries.
std::optional<std::string> origin_of(std::string_view uri);

// True when uri belongs to the same origin as base: the check on every bridge
// call's sender.
bool is_page_origin(std::string_view uri, std::string_view base);

// True for the addresses the web view may show: the page's own origin and
// about:blank. Everything else (a dropped file, a link, a redirect) is refused.
bool is_own_address(std::string_view uri, std::string_view base);

// What an address under base asks for.
enum class Resource { page, not_found };
Resource resource_for(std::string_view uri, std::string_view base);
// The same for a path alone ("/index.html"), as a scheme handler is given it.
Resource resource_for_path(std::string_view path);

}  // namespace zemvo::shell
