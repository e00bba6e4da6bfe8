#include "discovery/recognition/web_page.hpp"

#include "discovery/recognition/device_text.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace zemvo::discovery {
namespace {

bool alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// `word` in `lower` where it starts a word and no letter follows it ("eap"
// in "EAP225", not in "heap"); a word ending in '-' or a digit needs only its
// start.
bool has_word(std::string_view lower, std::string_view word) {
    for (auto at = lower.find(word); at != std::string_view::npos; at = lower.find(word, at + 1)) {
        const bool starts = at == 0 || !alnum(lower[at - 1]);
        const std::size_t end = at + word.size();
        const bool open_end = !alnum(word.back());
        const bool ends = open_end || end == lower.size() || !alpha(lower[end]);
        if (starts && ends) return true;
    }
    return false;
}

struct KindWords {
    std::string_view kind;
    std::vector<std::string_view> words;  // whole words of the title or realm
    std::vector<std::string_view> servers;  // pieces of a Server header that only this kind sends
};

// Most specific first: a camera's or printer's page may speak of a router,
// never the other way round.
const std::array<KindWords, 4>& kind_table() {
    static const std::array<KindWords, 4> table{{
        {"printer",
         {"printer", "laserjet", "officejet", "deskjet", "pagewide", "pixma", "maxify", "imageclass", "imagerunner",
          "workcentre", "versalink", "ecotank", "web image monitor", "command center", "embedded web server",
          "syncthru", "mfc-", "dcp-", "hl-"},
         {"hp http server", "virata-emweb", "debut/", "epson_linux", "epson-http", "km-mfp-http", "xerox_microserver",
          "canon http server"}},
        {"camera",
         {"ip camera", "network camera", "netcam", "webcam", "ipcam", "hikvision", "dahua", "foscam", "amcrest",
          "reolink", "axis", "nvr", "dvr", "ds-2cd"},
         {"hikvision-webs", "app-webs", "dnvrs-webs", "uc-httpd", "dahua"}},
        {"ap", {"access point", "aironet", "airos", "unifi ap", "uap", "eap", "wap"}, {}},
        {"router",
         {"router", "fritz!box", "openwrt", "luci", "dd-wrt", "routeros", "mikrotik", "asuswrt", "pfsense",
          "opnsense", "edgerouter", "nighthawk", "livebox", "speedport", "home gateway"},
         {"routeros"}},
    }};
    return table;
}

// A word that reads as a model number: letters and digits together, 3 to 24
// characters, no '/' (that is a program and its version).
bool model_token(std::string_view token) {
    if (token.size() < 3 || token.size() > 24 || token.find('/') != std::string_view::npos) return false;
    return std::any_of(token.begin(), token.end(), alpha) && std::any_of(token.begin(), token.end(), digit);
}

// The pieces of a title or header, split at " - ", " | ", ";" and ": ".
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        std::size_t cut = 0;
        if (i == text.size()) {
            cut = 1;
        } else if (text[i] == ';') {
            cut = 1;
        } else if (text.substr(i, 3) == " - " || text.substr(i, 3) == " | ") {
            cut = 3;
        } else if (text.substr(i, 2) == ": ") {
            cut = 2;
        }
        if (cut == 0) continue;
        const auto piece = text::trim_white_space(text.substr(start, i - start));
        if (!piece.empty()) out.push_back(piece);
        start = i + cut;
        i = start - 1;
    }
    return out;
}

std::string model_in(std::string_view text) {
    for (const auto piece : pieces(text)) {
        for (const auto token : text::split_tokens(piece)) {
            if (model_token(token)) return clean_device_text(piece);
        }
    }
    return {};
}

std::string_view kind_of_words(std::string_view lower) {
    for (const auto& row : kind_table()) {
        for (const auto word : row.words) {
            if (has_word(lower, word)) return row.kind;
        }
    }
    return {};
}

std::string_view kind_of_server(std::string_view lower) {
    for (const auto& row : kind_table()) {
        for (const auto piece : row.servers) {
            if (lower.find(piece) != std::string_view::npos) return row.kind;
        }
    }
    return {};
}

// "&amp;" → "&", "&#233;" → "é"; anything else stays as written.
std::string read_references(std::string_view in) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> named{
        {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto semi = in[i] == '&' ? in.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 10) {
            out += in[i];
            continue;
        }
        const std::string name = text::to_lower_ascii(in.substr(i + 1, semi - i - 1));
        bool read = false;
        for (const auto& [key, value] : named) {
            if (name == key) {
                out += value;
                read = true;
            }
        }
        if (!read && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = std::string_view(name).substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && cp > 0 &&
                cp < 0x110000 && (cp < 0xd800 || cp > 0xdfff)) {
                text::append_utf8(out, static_cast<char32_t>(cp));
                read = true;
            }
        }
        if (read) {
            i = semi;
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace

std::string html_title(std::string_view html) {
    const std::string lower = text::to_lower_ascii(html);
    std::size_t at = 0;
    while (true) {
        at = lower.find("<title", at);
        if (at == std::string::npos) return {};
        const char after = at + 6 < lower.size() ? lower[at + 6] : '\0';
        if (after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r') break;
        at += 6;
    }
    const auto open_end = lower.find('>', at);
    if (open_end == std::string::npos) return {};
    const auto close = lower.find("</title", open_end);
    const std::string_view inner = std::string_view(html).substr(
        open_end + 1, (close == std::string::npos ? std::min(html.size(), open_end + 1 + 512) : close) - open_end - 1);
    return clean_device_text(read_references(inner.substr(0, 512)));
}

WebFacts facts_from_web_page(const WebPage& page) {
    WebFacts facts;
    const std::string server = text::to_lower_ascii(page.server);
    const std::string_view by_server = kind_of_server(server);
    for (const std::string_view k :
         {kind_of_words(text::to_lower_ascii(page.title)), kind_of_words(text::to_lower_ascii(page.realm)), by_server}) {
        if (!k.empty()) {
            facts.kind = k;
            break;
        }
    }
    if (facts.kind.empty()) return facts;
    facts.model = model_in(page.title);
    if (facts.model.empty()) facts.model = model_in(page.realm);
    // A Server header is mostly a program and its version: it names the
    // model only when it is one a device maker's own devices send.
    if (facts.model.empty() && !by_server.empty()) facts.model = model_in(page.server);
    return facts;
}

}  // namespace zemvo::discovery
