#pragma once
// DNS messages as mDNS speaks them: the questions a scan asks, and a reader
// for whatever comes back. The reader is a pure function of the bytes and
// trusts none of them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

inline constexpr std::uint16_t dns_type_a = 1;
inline constexpr std::uint16_t dns_type_ptr = 12;
inline constexpr std::uint16_t dns_type_txt = 16;
inline constexpr std::uint16_t dns_type_srv = 33;
inline constexpr std::uint16_t dns_type_any = 255;

// A name as its labels, each as sent (bytes). A DNS-SD instance label may
// hold dots ("Office Printer v2.0"), so a name read off the wire is never
// joined and split again.
using DnsName = std::vector<std::string>;

// The labels of a name written with dots, for names of our own making
// ("_services._dns-sd._udp.local"); never for names a device sent.
DnsName dns_name(std::string_view dotted);
// The name written with dots, for showing only.
std::string dotted(const DnsName& name);
// Label by label, ASCII letters in any case (DNS's own comparison).
bool same_dns_name(const DnsName& a, const DnsName& b);

struct DnsQuestion {
    DnsName name;
    std::uint16_t type = dns_type_ptr;
    bool operator==(const DnsQuestion&) const = default;
};

// A standard query (no recursion wanted) holding `questions`, class IN each.
// Names with an empty label or one longer than 63 bytes are left out.
std::vector<std::uint8_t> dns_query(std::uint16_t id, std::span<const DnsQuestion> questions);

struct DnsRecord {
    DnsName name;
    std::uint16_t type = 0;
    DnsName target;                 // PTR: the name pointed to
    std::vector<std::string> text;  // TXT: the character strings
    std::uint32_t address = 0;      // A: the IPv4 address, host order
};

struct DnsMessage {
    std::uint16_t id = 0;
    bool response = false;
    std::vector<DnsQuestion> questions;  // as the message repeats them
    std::vector<DnsRecord> records;      // answers, authorities and additionals alike
};

// Reads a DNS message. Nothing for a message too short for its header or
// whose questions cannot be read; a record that cannot be read ends the list
// (the records before it are kept); at most 16 questions are kept. Names follow compression pointers only
// backwards, so a loop cannot form; a name longer than 255 bytes, or a label
// longer than 63, is unreadable. At most 64 records and 16 TXT strings each.
std::optional<DnsMessage> read_dns_message(std::span<const std::uint8_t> bytes);

// "5.2.0.192.in-addr.arpa" for "192.0.2.5"; empty text for anything that is
// not an IPv4 address.
std::string reverse_ptr_name(std::string_view ipv4);

}  // namespace zemvo::discovery
