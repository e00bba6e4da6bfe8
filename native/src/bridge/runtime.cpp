#include "bridge/runtime.hpp"

#include <algorithm>
#include <thread>

namespace zemvo {
namespace {

std::size_t default_workers() {
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

}  // namespace

// The blocking pool is wide because a scan looks up every found host's name at
// once and a lookup may sit for the resolver's whole time-out.
Runtime::Runtime() : Runtime(default_workers(), 64) {}

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : workers_(workers), blocking_(blocking) {}

Runtime::~Runtime() {
    stop();
    join();
}

void Runtime::stop() {
    workers_.stop();
    blocking_.stop();
}

void Runtime::join() {
    workers_.join();
    blocking_.join();
}

}  // namespace zemvo
