#pragma once
// WebView2Loader.dll, loaded at run time from the program's own folder: mingw
// cannot link Microsoft's static loader, and a missing DLL must be told in
// words, not by the system's refusal to start the program.
#include <windows.h>

#include <WebView2.h>

#include <expected>
#include <string>

namespace zemvo::shell::win32 {

struct Loader {
    decltype(&CreateCoreWebView2EnvironmentWithOptions) create_environment;
    decltype(&GetAvailableCoreWebView2BrowserVersionString) runtime_version;
};

inline constexpr const wchar_t* kLoaderName = L"WebView2Loader.dll";

std::expected<Loader, std::string> load_webview2_loader();

// The WebView2 Runtime's version; none when no runtime is installed.
std::expected<std::string, std::string> installed_runtime(const Loader& loader);

}  // namespace zemvo::shell::win32
