#pragma once
#include <string_view>

namespace zemvo::actions {

// The text without Unicode white space (blanks, tabs, line ends, no-break and
// the other wide spaces) at either end.
std::string_view trim_space(std::string_view text);

}  // namespace zemvo::actions
