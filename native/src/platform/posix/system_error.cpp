#include "platform/system_error.hpp"

#include <cerrno>
#include <cstring>

namespace zemvo::platform {

std::string system_error_text(int code) {
    // strerror_r (GNU form) is thread-safe, unlike strerror.
    char buf[256];
    const char* text = ::strerror_r(code, buf, sizeof buf);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::string system_error_text(Failure what) {
    switch (what) {
    case Failure::timed_out: return system_error_text(ETIMEDOUT);
    }
    return system_error_text(EINVAL);
}

std::string last_system_error_text() { return system_error_text(errno); }

}  // namespace zemvo::platform
