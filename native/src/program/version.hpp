#pragma once
// The program's own version, fixed at build time: shown by --version, sent as
// the HTTP user agent and in the usage report, and compared with the newest
// published one.
#include <string_view>

namespace zemvo {

inline constexpr std::string_view program_version = ZEMVO_VERSION;

}  // namespace zemvo
