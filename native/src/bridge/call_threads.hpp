#pragma once
// Blocking calls that must all start at once, each on a thread of its own:
// the name lookups of a scan, whose two-second window is only fair if every
// lookup starts when it is asked for, however many hosts there are and however
// slow the name server is. Threads are made when a call comes and end when
// none is waiting, so an idle program holds none; past `limit` at once, calls
// wait for a thread to come free.
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace zemvo {

class CallThreads {
public:
    explicit CallThreads(std::size_t limit);
    CallThreads(const CallThreads&) = delete;
    CallThreads& operator=(const CallThreads&) = delete;
    // Stops, then waits for the calls still running (a blocked system call
    // returns within the resolver's own time-out).
    ~CallThreads();

    // Runs `call` on a thread, at once while fewer than `limit` run, else as
    // soon as one comes free. False (and `call` dropped) when stopped or when
    // no thread can be made and none is running to take it later.
    bool post(std::function<void()> call);

    // Calls not yet started are dropped; running ones finish.
    void stop();

    std::size_t running() const;

private:
    void serve();
    void reap_locked();

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    std::list<std::thread> threads_;
    std::list<std::thread::id> finished_;
    std::size_t running_ = 0;
    bool stopped_ = false;
};

}  // namespace zemvo
