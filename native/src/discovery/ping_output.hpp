#pragma once
// Reading what `ping` printed: how many replies came back and their times.
#include <cstddef>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

struct PingOutput {
    std::size_t received = 0;
    std::vector<double> times;  // milliseconds, one per reply whose time was readable
};

// A reply is a line carrying "ttl=" (any case): lines for unreachable
// destinations, timed-out requests and expired TTLs carry none. Its time is the
// number after the first "time" ("time=12ms", "time<1ms" -> 1, "time=0.118 ms");
// a reply whose time is printed under another word still counts.
PingOutput parse_ping_output(std::string_view output);

}  // namespace zemvo::discovery
