#include "update/download_page.hpp"

#include "text/lower_case.hpp"
#include "text/utf8.hpp"
#include "update/versions.hpp"

#include <algorithm>

namespace zemvo::update {
namespace {

constexpr std::string_view product_word = "zemvo";
// How far after the word a version may stand, and what may stand between them:
// a short run such as " v", "-" or ": ", not markup and not a phrase.
constexpr std::size_t window_chars = 40;
constexpr std::size_t max_prefix_bytes = 24;
constexpr int max_prefix_spaces = 1;
constexpr std::uint32_t max_major = 99;
constexpr std::uint32_t max_part = 999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text after `from` cut to at most `chars` characters.
std::string_view window_after(std::string_view text, std::size_t from, std::size_t chars) {
    std::size_t end = from;
    for (std::size_t n = 0; n < chars && end < text.size(); ++n) text::next_code_point(text, end);
    return text.substr(from, end - from);
}

bool prefix_passes(std::string_view prefix) {
    if (prefix.size() > max_prefix_bytes) return false;
    if (prefix.find_first_of("<>") != std::string_view::npos) return false;
    int spaces = 0;
    for (std::size_t pos = 0; pos < prefix.size();) spaces += text::is_white_space(text::next_code_point(prefix, pos));
    return spaces <= max_prefix_spaces;
}

// The three-part version that this window announces, if any.
std::optional<Version> candidate_in(std::string_view window) {
    const auto digit = std::ranges::find_if(window, is_digit);
    if (digit == window.end()) return std::nullopt;
    const auto at = static_cast<std::size_t>(digit - window.begin());
    if (at > 0 && !prefix_passes(window.substr(0, at))) return std::nullopt;

    std::string_view run = window.substr(at);
    run = run.substr(0, run.find_first_not_of("0123456789."));
    run = run.substr(0, run.find_last_not_of('.') + 1);
    if (std::ranges::count(run, '.') != 2) return std::nullopt;

    auto version = parse_version(run);
    if (!version || version->at(0) > max_major) return std::nullopt;
    if (std::ranges::any_of(*version, [](std::uint32_t p) { return p > max_part; })) return std::nullopt;
    return version;
}

}  // namespace

std::optional<std::string> scan_download_page(std::string_view page) {
    const std::string text = text::lower_case(page);
    std::optional<Version> best;
    for (std::size_t at = text.find(product_word); at != std::string::npos;
         at = text.find(product_word, at + product_word.size())) {
        const auto found = candidate_in(window_after(text, at + product_word.size(), window_chars));
        if (found && (!best || compare_versions(*found, *best) > 0)) best = found;
    }
    if (!best) return std::nullopt;
    return std::to_string((*best)[0]) + "." + std::to_string((*best)[1]) + "." + std::to_string((*best)[2]);
}

}  // namespace zemvo::update
