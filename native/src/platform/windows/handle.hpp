#pragma once
// One owned Windows handle, closed when dropped.
#include <windows.h>

#include <utility>

namespace zemvo::platform::windows {

class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    explicit operator bool() const { return h_ != nullptr; }
    void reset() {
        if (h_ != nullptr) ::CloseHandle(std::exchange(h_, nullptr));
    }

private:
    HANDLE h_;
};

}  // namespace zemvo::platform::windows
