#include "platform/posix/echo_packet.hpp"

#include <algorithm>

namespace zemvo::platform::posix {
namespace {

constexpr std::uint8_t echo_reply_type = 0;
constexpr std::uint8_t unreachable_type = 3;
constexpr std::uint8_t echo_request_type = 8;
constexpr std::uint8_t time_exceeded_type = 11;
constexpr std::uint8_t icmp_protocol = 1;
constexpr std::size_t icmp_header = 8;

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The length of a well-formed IPv4 header at the start of `b`, or 0.
std::size_t ipv4_header(std::span<const std::uint8_t> b) {
    if (b.size() < 20 || (b[0] >> 4) != 4) return 0;
    const std::size_t length = static_cast<std::size_t>(b[0] & 0x0F) * 4;
    return length >= 20 && b.size() >= length ? length : 0;
}

bool is_error(std::uint8_t type) { return type == unreachable_type || type == time_exceeded_type; }

std::vector<std::uint8_t> after_header(std::span<const std::uint8_t> icmp) {
    return {icmp.begin() + icmp_header, icmp.end()};
}

// An error quotes the IP header of the datagram it is about and at least the
// first eight bytes after it: the echo request's own header, and usually as
// much of its payload as fits.
std::optional<EchoHeard> quoted_request(std::span<const std::uint8_t> quoted) {
    const std::size_t ip = ipv4_header(quoted);
    if (ip == 0 || quoted[9] != icmp_protocol || quoted.size() < ip + icmp_header) return std::nullopt;
    if (quoted[ip] != echo_request_type) return std::nullopt;
    return EchoHeard{be32(quoted, 16), be16(quoted, ip + 4), be16(quoted, ip + 6), false,
                     after_header(quoted.subspan(ip))};
}

}  // namespace

std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (bytes.size() % 2) sum += static_cast<std::uint32_t>(bytes.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> echo_request(std::uint16_t ident, std::uint16_t seq, const EchoToken& token) {
    // Sized once and filled in place: growing a vector made from a braced
    // list trips a false bounds warning in GCC 12.
    std::vector<std::uint8_t> p(8 + token.size(), 0);
    p[0] = echo_request_type;
    p[4] = static_cast<std::uint8_t>(ident >> 8);
    p[5] = static_cast<std::uint8_t>(ident);
    p[6] = static_cast<std::uint8_t>(seq >> 8);
    p[7] = static_cast<std::uint8_t>(seq);
    std::copy(token.begin(), token.end(), p.begin() + 8);
    const std::uint16_t check = internet_checksum(p);
    p[2] = static_cast<std::uint8_t>(check >> 8);
    p[3] = static_cast<std::uint8_t>(check);
    return p;
}

std::optional<EchoHeard> read_raw_icmp(std::span<const std::uint8_t> packet) {
    const std::size_t ip = ipv4_header(packet);
    if (ip == 0 || packet[9] != icmp_protocol || packet.size() < ip + icmp_header) return std::nullopt;
    // The IP header's total length ends the message; anything after it is
    // link-layer padding, not ICMP.
    const std::size_t total = be16(packet, 2);
    if (total < ip + icmp_header || total > packet.size()) return std::nullopt;
    const auto icmp = packet.subspan(ip, total - ip);
    // Summed with its own checksum in place, an intact message gives zero.
    if (internet_checksum(icmp) != 0) return std::nullopt;
    if (icmp[0] == echo_reply_type && icmp[1] == 0) {
        return EchoHeard{be32(packet, 12), be16(icmp, 4), be16(icmp, 6), true, after_header(icmp)};
    }
    if (is_error(icmp[0])) return quoted_request(icmp.subspan(icmp_header));
    // Our own requests to this computer, other programs' traffic: not ours to read.
    return std::nullopt;
}

std::optional<EchoHeard> read_datagram_icmp(std::span<const std::uint8_t> message, std::uint32_t from) {
    if (message.size() < icmp_header || message[0] != echo_reply_type || message[1] != 0) return std::nullopt;
    return EchoHeard{from, be16(message, 4), be16(message, 6), true, after_header(message)};
}

std::optional<EchoHeard> read_icmp_error_report(std::uint8_t icmp_type, std::span<const std::uint8_t> original,
                                                std::uint32_t to) {
    if (!is_error(icmp_type) || original.size() < icmp_header || original[0] != echo_request_type) {
        return std::nullopt;
    }
    return EchoHeard{to, be16(original, 4), be16(original, 6), false, after_header(original)};
}

}  // namespace zemvo::platform::posix
