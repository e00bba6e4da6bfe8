#include "platform/descriptor_limit.hpp"

#include <fstream>

#include <sys/resource.h>

namespace zemvo::platform {

void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    rlim_t wanted = limit.rlim_max;
    // An unlimited hard limit still cannot go past the kernel's own ceiling.
    if (wanted == RLIM_INFINITY) {
        unsigned long ceiling = 0;
        std::ifstream("/proc/sys/fs/nr_open") >> ceiling;
        if (ceiling == 0) return;
        wanted = ceiling;
    }
    if (wanted <= limit.rlim_cur) return;
    limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace zemvo::platform
