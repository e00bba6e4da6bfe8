#include "bridge/call_threads.hpp"

#include <algorithm>
#include <system_error>

namespace zemvo {

CallThreads::CallThreads(std::size_t limit) : limit_(limit) {}

CallThreads::~CallThreads() {
    stop();
    std::list<std::thread> threads;
    {
        const std::scoped_lock lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

bool CallThreads::post(std::function<void()> call) {
    const std::scoped_lock lock(mutex_);
    if (stopped_) return false;
    reap_locked();
    waiting_.push_back(std::move(call));
    if (running_ >= limit_) return true;
    try {
        threads_.emplace_back([this] { serve(); });
        ++running_;
    } catch (const std::system_error&) {
        // The system will not make another thread now: a running one takes
        // the call when it is done, if there is one.
        if (running_ == 0) {
            waiting_.pop_back();
            return false;
        }
    }
    return true;
}

void CallThreads::serve() {
    for (;;) {
        std::function<void()> call;
        {
            const std::scoped_lock lock(mutex_);
            if (stopped_ || waiting_.empty()) {
                --running_;
                finished_.push_back(std::this_thread::get_id());
                return;
            }
            call = std::move(waiting_.front());
            waiting_.pop_front();
        }
        call();
    }
}

// Joins threads that have ended (at once: they are past their last step).
void CallThreads::reap_locked() {
    for (const auto id : finished_) {
        const auto it = std::find_if(threads_.begin(), threads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
        if (it == threads_.end()) continue;
        it->join();
        threads_.erase(it);
    }
    finished_.clear();
}

void CallThreads::stop() {
    std::deque<std::function<void()>> dropped;
    {
        const std::scoped_lock lock(mutex_);
        stopped_ = true;
        dropped.swap(waiting_);
    }
    // Destroyed outside the lock: a call's captures may do anything when they go.
}

std::size_t CallThreads::running() const {
    const std::scoped_lock lock(mutex_);
    return running_;
}

}  // namespace zemvo
