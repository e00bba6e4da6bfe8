#include "platform/system_error.hpp"

#include "platform/windows/wide.hpp"

#include <windows.h>

#include <cwctype>

namespace zemvo::platform {

// Codes are Win32 error codes (GetLastError), in the user's own language.
std::string system_error_text(int code) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n != 0 && buffer != nullptr ? std::wstring(buffer, n) : L"Unknown error";
    if (buffer != nullptr) ::LocalFree(buffer);
    // The system's messages end in a line break.
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    return windows::narrow(text) + " (os error " + std::to_string(code) + ")";
}

std::string system_error_text(Failure what) {
    switch (what) {
    case Failure::timed_out: return system_error_text(WAIT_TIMEOUT);
    }
    return system_error_text(ERROR_INVALID_PARAMETER);
}

std::string last_system_error_text() { return system_error_text(static_cast<int>(::GetLastError())); }

}  // namespace zemvo::platform
