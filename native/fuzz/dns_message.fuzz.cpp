// mDNS answers: whatever the bytes, the reader ends, keeps at most 64
// records, and every name it gives fits DNS's own limits.
#include "discovery/recognition/dns_message.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = discovery::read_dns_message(std::span(data, size));
    if (!message) return 0;
    fuzz::require(message->records.size() <= 64, "at most 64 records");
    fuzz::require(message->questions.size() <= 16, "at most 16 questions");
    // A name's labels with their length bytes and the root's, as on the wire.
    auto wire = [](const discovery::DnsName& name) {
        std::size_t n = 1;
        for (const auto& label : name) {
            fuzz::require(!label.empty() && label.size() <= 63, "labels of 1 to 63 bytes");
            n += 1 + label.size();
        }
        return n;
    };
    for (const auto& q : message->questions) fuzz::require(wire(q.name) <= 255, "question name within 255 bytes");
    for (const auto& r : message->records) {
        fuzz::require(wire(r.name) <= 255, "owner name within 255 bytes");
        fuzz::require(wire(r.target) <= 255, "PTR target within 255 bytes");
        fuzz::require(r.text.size() <= 16, "at most 16 TXT strings");
        for (const auto& t : r.text) fuzz::require(t.size() <= 255, "TXT string within 255 bytes");
    }
    return 0;
}
