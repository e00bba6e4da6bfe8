#pragma once
// Windows speaks UTF-16; the rest of the program speaks UTF-8.
#include <string>
#include <string_view>

namespace zemvo::platform::windows {

// Invalid input becomes U+FFFD either way, never an exception.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace zemvo::platform::windows
