// mDNS answers: whatever the bytes, the reader ends, keeps at most 64
// records, and every name it gives fits DNS's own limits.
#include "discovery/recognition/dns_message.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = discovery::read_dns_message(std::span(data, size));
    if (!message) return 0;
    fuzz::require(message->records.size() <= 64, "at most 64 records");
    for (const auto& r : message->records) {
        fuzz::require(r.name.size() <= 255, "owner name within 255 bytes");
        fuzz::require(r.target.size() <= 255, "PTR target within 255 bytes");
        fuzz::require(r.text.size() <= 16, "at most 16 TXT strings");
        for (const auto& t : r.text) fuzz::require(t.size() <= 255, "TXT string within 255 bytes");
    }
    return 0;
}
