#pragma once
// The descriptor limit this process started with, for the programs it starts
// for the user: they are not meant to inherit the raised one (some old
// programs size tables by it, or loop over every possible descriptor).
#include <sys/resource.h>

namespace zemvo::platform {

// The soft limit before raise_descriptor_limit raised it; 0 when it never did.
rlim_t starting_descriptor_soft_limit();

}  // namespace zemvo::platform
