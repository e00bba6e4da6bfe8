#include "bridge/call_text.hpp"

#include "text/hex.hpp"
#include "text/utf8.hpp"

namespace zemvo {
namespace {

// The code unit of a "\uXXXX" escape at pos, or -1 when there is none there.
long escape_at(std::string_view s, std::size_t pos) {
    if (pos + 6 > s.size() || s[pos] != '\\' || s[pos + 1] != 'u') return -1;
    long v = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const int h = text::hex_value(s[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

bool high_half(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_half(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string with_whole_characters(std::string_view json) {
    std::string valid;
    if (!text::is_valid_utf8(json)) {
        valid = text::decode_utf8_lossy(json);
        json = valid;
    }
    std::string out;
    out.reserve(json.size());
    bool in_string = false;
    for (std::size_t i = 0; i < json.size();) {
        const char c = json[i];
        if (!in_string) {
            if (c == '"') in_string = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            in_string = false;
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= json.size()) {
            out += c;
            ++i;
            continue;
        }
        const long unit = escape_at(json, i);
        if (unit < 0) {
            // Any other escape: its two characters as they are (an escaped
            // quote must not end the string here).
            out.append(json.substr(i, 2));
            i += 2;
            continue;
        }
        if (high_half(unit) && low_half(escape_at(json, i + 6))) {
            out.append(json.substr(i, 12));
            i += 12;
        } else if (high_half(unit) || low_half(unit)) {
            out += "\\ufffd";
            i += 6;
        } else {
            out.append(json.substr(i, 6));
            i += 6;
        }
    }
    return out;
}

std::optional<CallText> read_call_text(std::string_view text) {
    Json call = Json::parse(with_whole_characters(text), nullptr, false);
    if (!call.is_object()) return std::nullopt;
    const auto name = call.find("name");
    if (name == call.end() || !name->is_string()) return std::nullopt;
    CallText out{name->get<std::string>(), Json::object()};
    if (const auto args = call.find("args"); args != call.end()) out.args = std::move(*args);
    return out;
}

std::string answer_text(const Answer& answer) {
    Json envelope = Json::object();
    if (answer) {
        envelope["ok"] = *answer;
    } else {
        envelope["error"] = answer.error();
    }
    return to_json_text(envelope);
}

}  // namespace zemvo
