#pragma once
// The process-wide bound on console probes in flight. Each call keeps its own
// limiter of sweep_width; this one sits above all of them, so that many calls
// at once (a scan, a Check all, a page that asks again and again) wait their
// turn instead of running the process out of descriptors or the machine out of
// processes, which would make live devices look silent.
#include "discovery/limiter.hpp"

#include <cstddef>

namespace zemvo::discovery {

// Two full sweeps: a scan and a Check all together never wait on it.
inline constexpr std::size_t console_probe_limit = 96;

// The one limiter every console probe of this process goes through.
Limiter& console_probe_slots();

}  // namespace zemvo::discovery
