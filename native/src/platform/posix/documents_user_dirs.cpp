#include "platform/posix/documents_user_dirs.hpp"

namespace zemvo::platform::posix {

namespace {

constexpr std::string_view key = "XDG_DOCUMENTS_DIR";

void skip_blanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

bool take(std::string_view& s, std::string_view prefix) {
    if (!s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

std::optional<std::string> read_line(std::string_view line, std::string_view home) {
    skip_blanks(line);
    if (!take(line, key)) return std::nullopt;
    skip_blanks(line);
    if (!take(line, "=")) return std::nullopt;
    skip_blanks(line);
    if (!take(line, "\"")) return std::nullopt;

    std::string dir;
    if (take(line, "$HOME")) {
        // "$HOME" alone or "$HOME/..." only: "$HOMEX" is some other variable.
        if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;
        if (home.empty()) return std::nullopt;
        dir = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    while (!line.empty() && line.front() != '"') {
        if (line.front() == '\\' && line.size() > 1) line.remove_prefix(1);
        dir += line.front();
        line.remove_prefix(1);
    }
    return dir;
}

}  // namespace

std::optional<std::string> documents_dir_from_user_dirs(std::string_view text, std::string_view home) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (auto dir = read_line(line, home)) found = std::move(dir);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return found;
}

}  // namespace zemvo::platform::posix
