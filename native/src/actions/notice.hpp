#pragma once
// The texts a notification may carry. Titles and bodies are built by the page
// from what devices said about themselves (host names, makers), so they are
// held to a sane length and cleared of control characters before the desktop
// sees them.
#include <string>
#include <string_view>

namespace zemvo::actions {

inline constexpr std::size_t kNoticeTitleMax = 120;
inline constexpr std::size_t kNoticeBodyMax = 600;

// One line of at most `max` bytes, cut at a character boundary with "…".
// Tabs and line breaks become spaces; other control characters and invalid
// UTF-8 bytes are dropped.
std::string notice_line(std::string_view text, std::size_t max);

}  // namespace zemvo::actions
