#pragma once
// The system failure text the page is shown: the operating system's message for
// a failure code, then " (os error N)".
#include <string>

namespace zemvo::platform {

std::string system_error_text(int code);

// The text for the calling thread's last failure (errno here).
std::string last_system_error_text();

}  // namespace zemvo::platform
