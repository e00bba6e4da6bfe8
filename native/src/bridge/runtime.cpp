#include "bridge/runtime.hpp"

#include <algorithm>
#include <thread>

namespace zemvo {
namespace {

std::size_t default_workers() {
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

// A whole /24 of name lookups starts at once.
constexpr std::size_t call_thread_limit = 256;

}  // namespace

// The blocking pool serves many commands at once (HTTP requests, file work),
// each of which may block for a while.
Runtime::Runtime() : Runtime(default_workers(), 64) {}

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : workers_(workers), blocking_(blocking), calls_(call_thread_limit) {}

Runtime::~Runtime() {
    stop();
    join();
}

void Runtime::stop() {
    workers_.stop();
    blocking_.stop();
    calls_.stop();
}

void Runtime::join() {
    workers_.join();
    blocking_.join();
}

}  // namespace zemvo
