#include "discovery/probe_slots.hpp"

namespace zemvo::discovery {

Limiter& console_probe_slots() {
    // Never destroyed: probes abandoned at exit may still hold permits.
    static auto* slots = new Limiter(console_probe_limit);
    return *slots;
}

}  // namespace zemvo::discovery
