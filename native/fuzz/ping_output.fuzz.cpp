// What `ping` prints, in its Windows and Linux forms: never more times than
// replies, and every time a finite, non-negative number of milliseconds.
#include "discovery/ping_output.hpp"
#include "fuzz_check.hpp"

#include <cmath>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = discovery::parse_ping_output(fuzz::as_text(data, size));
    fuzz::require(parsed.times.size() <= parsed.received, "a time for each reply at most");
    for (const double t : parsed.times) fuzz::require(std::isfinite(t) && t >= 0, "times are finite and >= 0");
    return 0;
}
