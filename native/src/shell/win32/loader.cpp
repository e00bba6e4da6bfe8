#include "shell/win32/loader.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/wide.hpp"
#include "shell/win32/hresult_text.hpp"

#include <vector>

namespace zemvo::shell::win32 {
namespace {

std::wstring program_folder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            std::wstring full(path.data(), n);
            return full.substr(0, full.find_last_of(L"\\/") + 1);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::expected<Loader, std::string> load_webview2_loader() {
    // The full path: the DLL is never looked for anywhere but beside the program.
    const std::wstring path = program_folder() + kLoaderName;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return std::unexpected("WebView2Loader.dll could not be loaded from the program's folder: " +
                               platform::last_system_error_text());
    Loader loader{
        reinterpret_cast<decltype(&CreateCoreWebView2EnvironmentWithOptions)>(
            reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions"))),
        reinterpret_cast<decltype(&GetAvailableCoreWebView2BrowserVersionString)>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString"))),
    };
    if (!loader.create_environment || !loader.runtime_version)
        return std::unexpected("WebView2Loader.dll in the program's folder is not the one this program needs: " +
                               platform::last_system_error_text());
    return loader;
}

std::expected<std::string, std::string> installed_runtime(const Loader& loader) {
    LPWSTR version = nullptr;
    const HRESULT result = loader.runtime_version(nullptr, &version);
    std::string text = version ? platform::windows::narrow(version) : std::string();
    CoTaskMemFree(version);
    if (FAILED(result) && result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return std::unexpected(hresult_text(result));
    return text;
}

}  // namespace zemvo::shell::win32
