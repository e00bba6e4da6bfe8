#include "discovery/recognition/host_name_kinds.hpp"

#include "text/utf8.hpp"

#include <cctype>

namespace zemvo::discovery {
namespace {

enum class Fit {
    word_start,  // the start of a word: "galaxy" in "galaxy-s21", "galaxys21"
    whole_word,  // a word of its own: "tab" in "galaxy-tab-s7", not in "table"
    name_start,  // the name's own start: "desktop-" of Windows' generated names
};

struct Pattern {
    std::string_view text;
    Fit fit;
    std::string_view kind;
};

// In order: the first pattern found wins, so the more particular words come
// before the ones they contain or sit beside ("galaxy-tab" is a tablet).
constexpr Pattern patterns[] = {
    {"ipad", Fit::word_start, "tablet"},
    {"tab", Fit::whole_word, "tablet"},
    {"tablet", Fit::word_start, "tablet"},
    {"macbook", Fit::word_start, "laptop"},
    {"laptop", Fit::word_start, "laptop"},
    {"iphone", Fit::word_start, "phone"},
    {"galaxy", Fit::word_start, "phone"},
    {"pixel", Fit::whole_word, "phone"},
    {"echo", Fit::whole_word, "speaker"},
    {"alexa", Fit::word_start, "speaker"},
    {"homepod", Fit::word_start, "speaker"},
    {"sonos", Fit::word_start, "speaker"},
    {"chromecast", Fit::word_start, "tv"},
    {"roku", Fit::word_start, "tv"},
    {"firetv", Fit::word_start, "tv"},
    {"fire-tv", Fit::word_start, "tv"},
    {"appletv", Fit::word_start, "tv"},
    {"apple-tv", Fit::word_start, "tv"},
    {"desktop-", Fit::name_start, "pc"},
    {"pc-", Fit::name_start, "pc"},
    {"doorbell", Fit::word_start, "camera"},
    {"cam", Fit::whole_word, "camera"},
    {"camera", Fit::word_start, "camera"},
    {"ipcam", Fit::word_start, "camera"},
    {"printer", Fit::word_start, "printer"},
    {"brw", Fit::word_start, "printer"},
    {"brn", Fit::name_start, "printer"},
    {"epson", Fit::word_start, "printer"},
    {"diskstation", Fit::word_start, "nas"},
    {"nas", Fit::whole_word, "nas"},
    {"xbox", Fit::word_start, "console"},
    {"playstation", Fit::word_start, "console"},
    {"nintendo", Fit::word_start, "console"},
};

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool fits(const std::string& name, const Pattern& p) {
    for (std::size_t at = name.find(p.text); at != std::string::npos; at = name.find(p.text, at + 1)) {
        if (p.fit == Fit::name_start && at != 0) return false;
        if (at > 0 && letter(name[at - 1])) continue;
        const std::size_t end = at + p.text.size();
        if (p.fit == Fit::whole_word && end < name.size() && letter(name[end])) continue;
        return true;
    }
    return false;
}

}  // namespace

std::string kind_from_host_name(std::string_view host_name) {
    const std::string name = text::to_lower_ascii(host_name);
    for (const Pattern& p : patterns) {
        if (fits(name, p)) return std::string(p.kind);
    }
    return {};
}

}  // namespace zemvo::discovery
