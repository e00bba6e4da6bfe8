#include "discovery/recognition/http_answer.hpp"

#include "text/utf8.hpp"

#include <charconv>

namespace zemvo::discovery {
namespace {

HttpProgress bad() { return {HttpState::bad, std::nullopt}; }
HttpProgress more() { return {HttpState::more, std::nullopt}; }
HttpProgress done(HttpAnswer answer) { return {HttpState::done, std::move(answer)}; }

bool digits_only(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// `realm="x"` of a WWW-Authenticate value.
std::string realm_of(std::string_view value) {
    const std::string lower = text::to_lower_ascii(value);
    const auto at = lower.find("realm=\"");
    if (at == std::string::npos) return {};
    const auto start = at + 7;
    const auto end = value.find('"', start);
    if (end == std::string_view::npos) return {};
    return std::string(value.substr(start, end - start));
}

enum class Chunks { more, done, bad, over, cut };

// A chunked body: whole, still coming, or bad. Chunk extensions and trailers
// are passed over. A chunk that passes `limit` is read up to the limit: `over`
// until those bytes are in, then `cut` with `out` holding exactly the limit.
Chunks dechunk(std::string_view in, std::size_t limit, std::string& out) {
    out.clear();
    std::size_t at = 0;
    while (true) {
        const auto eol = in.find("\r\n", at);
        if (eol == std::string_view::npos) return in.size() - at > 64 ? Chunks::bad : Chunks::more;
        auto size_text = in.substr(at, eol - at);
        size_text = size_text.substr(0, size_text.find(';'));
        size_text = text::trim_white_space(size_text);
        std::size_t size = 0;
        const auto [end, ec] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
        if (size_text.empty() || ec != std::errc() || end != size_text.data() + size_text.size()) {
            return Chunks::bad;
        }
        at = eol + 2;
        if (size == 0) return Chunks::done;
        const std::size_t room = limit - out.size();
        if (size > room) {
            if (in.size() - at < room) return Chunks::over;
            out.append(in.substr(at, room));
            return Chunks::cut;
        }
        if (in.size() - at < size + 2) return Chunks::more;
        if (in.substr(at + size, 2) != "\r\n") return Chunks::bad;
        out.append(in.substr(at, size));
        at += size + 2;
    }
}

}  // namespace

HttpProgress read_http_answer(std::string_view bytes, bool closed, std::size_t body_limit, bool keep_head) {
    const auto head_end = bytes.find("\r\n\r\n");
    if (head_end == std::string_view::npos) {
        if (bytes.size() > http_head_limit || closed) return bad();
        return more();
    }
    if (head_end + 4 > http_head_limit) return bad();
    const auto lines = text::split_lines(bytes.substr(0, head_end));
    if (lines.empty()) return bad();
    const auto status = text::split_tokens(lines[0]);
    if (status.size() < 2 || !status[0].starts_with("HTTP/1.") || status[1].size() != 3 || !digits_only(status[1])) {
        return bad();
    }
    HttpAnswer answer;
    answer.status = std::stoi(std::string(status[1]));
    std::optional<std::size_t> length;
    bool chunked = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = text::to_lower_ascii(text::trim_white_space(lines[i].substr(0, colon)));
        const auto value = text::trim_white_space(lines[i].substr(colon + 1));
        if (name == "content-length") {
            if (!digits_only(value) || value.size() > 12) return bad();
            const std::size_t n = std::stoull(std::string(value));
            if (length && *length != n) return bad();
            length = n;
        } else if (name == "transfer-encoding") {
            chunked = text::to_lower_ascii(value).find("chunked") != std::string::npos;
        } else if (name == "server" && answer.server.empty()) {
            answer.server = std::string(value);
        } else if (name == "www-authenticate" && answer.realm.empty()) {
            answer.realm = realm_of(value);
        }
    }
    const std::string_view body = bytes.substr(head_end + 4);
    auto over_limit = [&]() -> HttpProgress {
        if (!keep_head) return bad();
        answer.body = std::string(body.substr(0, body_limit));
        answer.cut = true;
        return done(std::move(answer));
    };
    if (chunked) {
        // A chunked body over the limit is cut like any other, however its
        // chunks fall.
        switch (dechunk(body, body_limit, answer.body)) {
        case Chunks::done: return done(std::move(answer));
        case Chunks::cut:
            if (!keep_head) return bad();
            answer.cut = true;
            return done(std::move(answer));
        case Chunks::over:
            if (!keep_head) return bad();
            return closed ? bad() : more();
        case Chunks::more: return closed ? bad() : more();
        case Chunks::bad: return bad();
        }
        return bad();
    }
    if (length) {
        if (*length > body_limit && body.size() >= body_limit) return over_limit();
        if (*length > body_limit && !keep_head) return bad();
        if (body.size() >= *length) {
            answer.body = std::string(body.substr(0, *length));
            return done(std::move(answer));
        }
        return closed ? bad() : more();
    }
    if (body.size() > body_limit) return over_limit();
    if (!closed) return more();
    answer.body = std::string(body);
    return done(std::move(answer));
}

}  // namespace zemvo::discovery
