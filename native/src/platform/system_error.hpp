#pragma once
// The system failure text the page is shown: the operating system's message for
// a failure code, then " (os error N)".
#include <string>

namespace zemvo::platform {

std::string system_error_text(int code);

// Failures the program finds for itself, with no failed system call behind
// them. Each platform names one with its own code for that meaning, so the
// text reads as that system's own.
enum class Failure {
    timed_out,  // a wait for something outside the program ran out
};

std::string system_error_text(Failure what);

// The text for the calling thread's last failure (errno here).
std::string last_system_error_text();

}  // namespace zemvo::platform
