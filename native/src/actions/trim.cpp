#include "actions/trim.hpp"

#include "text/utf8.hpp"

namespace zemvo::actions {

std::string_view trim_space(std::string_view text) {
    // From the start of the first word to the end of the last: the splitter
    // already knows which code points are white space.
    const auto words = text::split_tokens(text);
    if (words.empty()) return {};
    const char* begin = words.front().data();
    const char* end = words.back().data() + words.back().size();
    return text.substr(static_cast<std::size_t>(begin - text.data()), static_cast<std::size_t>(end - begin));
}

}  // namespace zemvo::actions
