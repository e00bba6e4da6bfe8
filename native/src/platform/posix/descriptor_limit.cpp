#include "platform/descriptor_limit.hpp"
#include "platform/posix/starting_limit.hpp"

#include <atomic>
#include <fstream>

#include <sys/resource.h>

namespace zemvo::platform {
namespace {

std::atomic<rlim_t> starting_soft{0};

}  // namespace

rlim_t starting_descriptor_soft_limit() { return starting_soft.load(); }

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
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) starting_soft = before;
}

}  // namespace zemvo::platform
