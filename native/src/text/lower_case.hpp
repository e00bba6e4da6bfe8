#pragma once
#include <string>
#include <string_view>

namespace zemvo::text {

// Lower-cases UTF-8 text as far as any of this program's rules can tell: ASCII
// letters, plus every character whose lower case is an ASCII letter, is more
// than one character or has another UTF-8 length (25 characters, such as
// U+0130 and the Kelvin sign). Other characters keep their form; the rules
// that read the result only test ASCII characters, byte counts and character
// counts, so full Unicode lower-casing would give them the same answers.
std::string lower_case(std::string_view utf8);

}  // namespace zemvo::text
