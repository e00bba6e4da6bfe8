#include "discovery/ping_output.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace zemvo::discovery {
namespace {

// The run of digits and dots that starts the text, read as a decimal number.
std::optional<double> leading_number(std::string_view text) {
    const std::size_t end = text.find_first_not_of("0123456789.");
    const std::string_view run = text.substr(0, end);
    const auto dots = std::count(run.begin(), run.end(), '.');
    if (dots > 1 || run.size() == static_cast<std::size_t>(dots)) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != run.data() + run.size()) return std::nullopt;
    return value;
}

}  // namespace

PingOutput parse_ping_output(std::string_view output) {
    PingOutput result;
    for (std::string_view raw : text::split_lines(output)) {
        const std::string line = text::to_lower_ascii(raw);
        if (line.find("ttl=") == std::string::npos) continue;
        ++result.received;
        const std::size_t at = line.find("time");
        if (at == std::string::npos) continue;
        std::string_view rest = std::string_view(line).substr(at + 4);
        rest.remove_prefix(std::min(rest.find_first_not_of("=< "), rest.size()));
        if (const auto time = leading_number(rest)) result.times.push_back(*time);
    }
    return result;
}

}  // namespace zemvo::discovery
