#include "shell/win32/hresult_text.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/wide.hpp"

#include <cstdio>
#include <cwctype>

namespace zemvo::shell::win32 {

std::string hresult_text(HRESULT result) {
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) return platform::system_error_text(HRESULT_CODE(result));
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n != 0 && buffer != nullptr ? std::wstring(buffer, n) : L"Unknown error";
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return platform::windows::narrow(text) + " (HRESULT " + code + ")";
}

}  // namespace zemvo::shell::win32
