#pragma once
// The task runtime: worker threads for task commands and a separate pool for
// calls that block a thread (name lookups, HTTP requests), so a slow lookup
// never holds up the workers that drive scans and child processes.
#include "bridge/call_threads.hpp"

#include <asio/thread_pool.hpp>

#include <cstddef>

namespace zemvo {

class Runtime {
public:
    using executor_type = asio::thread_pool::executor_type;

    Runtime(std::size_t workers, std::size_t blocking);
    Runtime();  // sizes suited to the machine
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    executor_type executor() { return workers_.get_executor(); }
    executor_type blocking_executor() { return blocking_.get_executor(); }
    // For blocking calls that must not wait for a thread (a scan's name
    // lookups, each with its own short window).
    CallThreads& call_threads() { return calls_; }

    // Abandons whatever is still queued or running; answers not yet given are dropped.
    void stop();
    // Waits for every thread of both pools to finish what it is running.
    void join();

private:
    // Each pool's threads may post to the other (a task waits on the blocking
    // pool and comes back), so both must be stopped and joined before either
    // is destroyed: members alone would destroy one pool while the other's
    // threads still run.
    asio::thread_pool workers_;
    asio::thread_pool blocking_;
    // Last, so it goes first: its calls hand their answers to tasks on the
    // pools, which must still exist when the last call returns.
    CallThreads calls_;
};

}  // namespace zemvo
