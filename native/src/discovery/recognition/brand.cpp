#include "discovery/recognition/brand.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zemvo::discovery {
namespace {

// Compared without case and without dots, so "Co.", "CO" and "co." are one.
// A legal form ends the name wherever it stands ("Foo GmbH Bar" is "Foo").
constexpr std::string_view legal_forms[] = {
    "inc", "incorporated", "corp", "corporation", "co", "company", "ltd", "lt", "limited", "llc", "lc", "gmbh",
    "ag", "sa", "spa", "srl", "sas", "sarl", "bv", "nv", "ab", "a/s", "oy", "oyj", "pty", "pte", "plc", "kg",
    "kk", "ltda", "sdn", "bhd", "aps", "sro", "mbh", "ug", "lp", "ltée", "jsc", "ooo", "pvt", "sl", "snc", "ky",
    "bvba", "kft", "zrt", "sau",
    // "ProCurve Networking by HP": a product line named after its owner.
    "by"};
// Trade words and joining words dropped from the end, one after another.
constexpr std::string_view trailing_words[] = {
    "corporate", "as", "sp", "z", "o", "oo", "&", "and", "und", "e", "y", "by", "of", "de", "cv", "tic", "san",
    "ve", "ind", "technologies", "technology", "tech", "electronics", "electronic", "elektronik", "industries",
    "industry", "industrial", "systems", "system", "networks", "network", "networking", "communications",
    "communication", "international", "intl", "holdings", "holding", "group", "manufacturing", "mfg",
    "trading", "computer", "products", "solutions", "devices", "device", "digital", "precision",
    "telecommunication", "telecommunications", "broadband", "foundation"};
// Legal forms that open a name, and province and city names that open many
// registry entries before the brand.
constexpr std::string_view leading_words[] = {
    "the", "ooo", "zao", "oao", "pt", "jsc", "shenzhen", "hangzhou", "guangzhou", "beijing", "shanghai",
    "zhejiang", "xiamen", "qingdao", "dongguan", "suzhou", "nanjing", "wuhan", "chengdu", "fujian", "jiangsu",
    "guangdong", "tianjin", "hefei", "ningbo", "zhuhai", "foshan", "shandong", "sichuan", "chongqing", "hunan",
    "hubei", "anhui", "jiangxi", "henan", "hebei", "shaanxi", "yunnan", "liaoning", "jilin", "huizhou",
    "kunshan", "wuxi", "changsha", "xian", "zhongshan"};

// Every Unicode space as one ASCII space, a full-width comma as a comma.
std::string spaced_out(std::string_view name) {
    const std::string valid = text::decode_utf8_lossy(name);
    std::string out;
    std::size_t pos = 0;
    while (pos < valid.size()) {
        const std::size_t start = pos;
        const char32_t c = text::next_code_point(valid, pos);
        if (text::is_white_space(c)) {
            out += ' ';
        } else if (c == U'\uFF0C') {
            out += ',';
        } else {
            out.append(valid, start, pos - start);
        }
    }
    return out;
}

std::string folded(std::string_view word) {
    std::string out;
    for (const char c : word) {
        if (c == '.') continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&list)[N]) {
    const std::string f = folded(word);
    return std::find(std::begin(list), std::end(list), f) != std::end(list);
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Brands their makers write in capitals, which people write so too.
constexpr std::string_view capital_brands[] = {"QNAP"};

// A run of four or more capitals with no small letter in the word reads as
// shouting; shorter ones are initials (HP, LG, TP, AVM).
std::string readable(std::string word) {
    if (std::any_of(word.begin(), word.end(), is_lower)) return word;
    if (std::find(std::begin(capital_brands), std::end(capital_brands), word) != std::end(capital_brands)) return word;
    std::size_t i = 0;
    while (i < word.size()) {
        if (!is_upper(word[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < word.size() && is_upper(word[j])) ++j;
        if (j - i >= 4) {
            for (std::size_t k = i + 1; k < j; ++k) word[k] = static_cast<char>(word[k] - 'A' + 'a');
        }
        i = j;
    }
    return word;
}

// Cut at `limit` bytes, never inside a UTF-8 sequence, at a space where one is
// near enough.
std::string cut(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    const std::size_t space = text.rfind(' ', end);
    if (space != std::string::npos && space > 0) end = space;
    text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '-' || text.back() == ',')) text.pop_back();
    return text;
}

}  // namespace

std::string brand_name(std::string_view organisation) {
    const std::string spaced = spaced_out(organisation);
    // Brackets hold a former name, a region or a legal form, never the brand.
    std::string plain;
    int depth = 0;
    for (const char c : spaced) {
        if (c == '(' || c == '[') {
            ++depth;
            plain += ' ';
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0) {
            plain += (static_cast<unsigned char>(c) < 0x20 || c == '"') ? ' ' : c;
        }
    }
    if (const auto comma = plain.find(','); comma != std::string::npos && plain.find_first_not_of(' ') < comma) {
        plain.resize(comma);
    }

    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < plain.size()) {
        const auto start = plain.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        auto end = plain.find(' ', start);
        if (end == std::string::npos) end = plain.size();
        words.emplace_back(plain.substr(start, end - start));
        pos = end;
    }
    if (words.empty()) return {};

    while (words.size() > 1 && listed(words.front(), leading_words)) words.erase(words.begin());
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (listed(words[i], legal_forms)) {
            words.resize(i);
            break;
        }
    }
    // "BUFFALO.INC": a legal form glued on with a dot.
    if (const auto dot = words.back().rfind('.'); dot != std::string::npos && dot > 0 &&
                                                  listed(std::string_view(words.back()).substr(dot + 1), legal_forms)) {
        words.back().resize(dot);
    }
    while (words.size() > 1 && (listed(words.back(), trailing_words) || listed(words.back(), legal_forms))) {
        words.pop_back();
    }

    std::string brand;
    for (auto& word : words) {
        if (!brand.empty()) brand += ' ';
        brand += readable(word);
    }
    while (!brand.empty() && (brand.back() == '.' || brand.back() == '-' || brand.back() == ',')) brand.pop_back();
    return cut(std::move(brand), brand_limit);
}

}  // namespace zemvo::discovery
