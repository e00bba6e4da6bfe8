#include "platform/descriptor_limit.hpp"

namespace zemvo::platform {

// Windows has no per-process soft limit on handles to raise: a process may
// hold millions, far beyond what any number of probes opens.
void raise_descriptor_limit() {}

}  // namespace zemvo::platform
