#include "discovery/recognition/dns_message.hpp"

#include "text/ipv4.hpp"

namespace zemvo::discovery {
namespace {

constexpr std::size_t max_records = 64;
constexpr std::size_t max_texts = 16;
constexpr std::size_t max_name = 255;
constexpr std::size_t max_questions = 16;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
}

bool put_name(std::vector<std::uint8_t>& out, const DnsName& name) {
    std::vector<std::uint8_t> encoded;
    if (name.empty()) return false;
    for (const auto& label : name) {
        if (label.empty() || label.size() > 63) return false;
        encoded.push_back(static_cast<std::uint8_t>(label.size()));
        encoded.insert(encoded.end(), label.begin(), label.end());
    }
    encoded.push_back(0);
    if (encoded.size() > max_name) return false;
    out.insert(out.end(), encoded.begin(), encoded.end());
    return true;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool u16(std::uint16_t& v) {
        if (bytes_.size() - pos_ < 2) return false;
        v = static_cast<std::uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint16_t hi, lo;
        if (!u16(hi) || !u16(lo)) return false;
        v = (std::uint32_t{hi} << 16) | lo;
        return true;
    }

    // A name at the current place; the place moves past its first part.
    bool name(DnsName& out) {
        std::size_t end_of_first = 0;
        if (!name_at(pos_, out, end_of_first)) return false;
        pos_ = end_of_first;
        return true;
    }

    // A name starting at `at`, for PTR data (which may point anywhere before it).
    bool name_at(std::size_t at, DnsName& out, std::size_t& after) const {
        out.clear();
        std::size_t wire = 1;  // the final zero length
        bool jumped = false;
        // Every pointer must go strictly before the label that holds it: the
        // walk then only ever moves back after a jump, and ends.
        std::size_t limit = at;
        while (true) {
            if (at >= bytes_.size()) return false;
            const std::uint8_t length = bytes_[at];
            if ((length & 0xC0) == 0xC0) {
                if (at + 1 >= bytes_.size()) return false;
                const std::size_t target = (std::size_t{length & 0x3Fu} << 8) | bytes_[at + 1];
                if (!jumped) after = at + 2;
                if (target >= limit) return false;
                jumped = true;
                limit = target;
                at = target;
                continue;
            }
            if ((length & 0xC0) != 0) return false;
            if (length == 0) {
                if (!jumped) after = at + 1;
                return true;
            }
            if (bytes_.size() - at - 1 < length) return false;
            wire += length + 1u;
            if (wire > max_name) return false;
            out.emplace_back(reinterpret_cast<const char*>(bytes_.data() + at + 1), length);
            at += 1u + length;
            if (!jumped) limit = at;
        }
    }

    bool skip(std::size_t n) {
        if (bytes_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    std::size_t pos() const { return pos_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

bool read_record(Reader& in, DnsRecord& record) {
    std::uint16_t type, klass, length;
    std::uint32_t ttl;
    if (!in.name(record.name) || !in.u16(type) || !in.u16(klass) || !in.u32(ttl) || !in.u16(length)) return false;
    record.type = type;
    const std::size_t start = in.pos();
    if (in.bytes().size() - start < length) return false;
    const auto data = in.bytes().subspan(start, length);
    if (type == dns_type_ptr) {
        std::size_t after = 0;
        if (!in.name_at(start, record.target, after) || after > start + length) return false;
    } else if (type == dns_type_txt) {
        std::size_t at = 0;
        while (at < data.size() && record.text.size() < max_texts) {
            const std::size_t n = data[at];
            if (data.size() - at - 1 < n) return false;
            record.text.emplace_back(reinterpret_cast<const char*>(data.data() + at + 1), n);
            at += 1 + n;
        }
    } else if (type == dns_type_a) {
        if (length != 4) return false;
        record.address = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                         (std::uint32_t{data[2]} << 8) | data[3];
    }
    return in.skip(length);
}

}  // namespace

DnsName dns_name(std::string_view dotted) {
    DnsName out;
    std::size_t start = 0;
    while (start <= dotted.size()) {
        auto end = dotted.find('.', start);
        if (end == std::string_view::npos) end = dotted.size();
        out.emplace_back(dotted.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string dotted(const DnsName& name) {
    std::string out;
    for (const auto& label : name) {
        if (!out.empty()) out += '.';
        out += label;
    }
    return out;
}

bool same_dns_name(const DnsName& a, const DnsName& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            if (lower(a[i][j]) != lower(b[i][j])) return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> dns_query(std::uint16_t id, std::span<const DnsQuestion> questions) {
    std::vector<std::uint8_t> body;
    std::uint16_t count = 0;
    for (const auto& q : questions) {
        if (count == 0xffff || !put_name(body, q.name)) continue;
        put16(body, q.type);
        put16(body, 1);
        ++count;
    }
    std::vector<std::uint8_t> out;
    put16(out, id);
    put16(out, 0);
    put16(out, count);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<DnsMessage> read_dns_message(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    DnsMessage message;
    std::uint16_t flags, questions, answers, authorities, additionals;
    if (!in.u16(message.id) || !in.u16(flags) || !in.u16(questions) || !in.u16(answers) || !in.u16(authorities) ||
        !in.u16(additionals)) {
        return std::nullopt;
    }
    message.response = (flags & 0x8000) != 0;
    for (std::uint16_t i = 0; i < questions; ++i) {
        DnsQuestion q;
        std::uint16_t klass;
        if (!in.name(q.name) || !in.u16(q.type) || !in.u16(klass)) return std::nullopt;
        if (message.questions.size() < max_questions) message.questions.push_back(std::move(q));
    }
    const std::size_t total = std::size_t{answers} + authorities + additionals;
    for (std::size_t i = 0; i < total && message.records.size() < max_records; ++i) {
        DnsRecord record;
        if (!read_record(in, record)) break;
        message.records.push_back(std::move(record));
    }
    return message;
}

std::string reverse_ptr_name(std::string_view ipv4) {
    if (!text::is_ipv4(ipv4)) return {};
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = ipv4.find('.', start);
        parts.push_back(ipv4.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        out.append(*it);
        out += '.';
    }
    return out + "in-addr.arpa";
}

}  // namespace zemvo::discovery
