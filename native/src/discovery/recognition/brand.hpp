#pragma once
// What people call a maker, from the organisation name in the IEEE registry.
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::size_t brand_limit = 24;

// The registry's organisation name shortened to its brand: text in brackets,
// everything after the first comma, legal forms ("Inc.", "Co.,Ltd", "GmbH"),
// trailing trade words ("Technologies", "Electronics", "Networks") and a
// leading place name are dropped; shouting words of four letters or more are
// written with one capital; at most brand_limit bytes, cut at a word where
// possible. The first word always stays. Pure; any bytes in, UTF-8 out when
// the input is UTF-8.
std::string brand_name(std::string_view organisation);

}  // namespace zemvo::discovery
