// Microsoft's own WebView2 loader (the package's x64 WebView2Loader.dll,
// beside the test program as beside zemvo.exe) on a system without the
// runtime, as Wine is: the loader is found in the program's folder, it finds
// no runtime, and the host tells the user's missing runtime apart from other
// failures with the loader's real answer.
#include "shell/win32/loader.hpp"
#include "shell/win32/page_host.hpp"

#include "bridge/command_table.hpp"
#include "bridge/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace zemvo::shell::win32 {
namespace {

bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(WebView2Loader, FindsNoRuntimeAndTheHostSaysSo) {
    if (!under_wine()) GTEST_SKIP() << "this machine may have the runtime; the test is for one without it";
    const auto loader = load_webview2_loader();
    ASSERT_TRUE(loader) << loader.error();
    const auto version = installed_runtime(*loader);
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(*version, "");

    // The loader's own answer to making an environment, through the host.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CommandTable table;
    Runtime runtime(1, 1);
    const Dispatcher dispatcher(table, runtime);
    HWND window = CreateWindowExW(0, L"STATIC", L"loader test", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    std::optional<HostFailure> failure;
    {
        PageHost host(window, dispatcher, "<!doctype html>", [&](const HostFailure& f) { failure = f; });
        wchar_t temp[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        const auto create = loader->create_environment;
        host.start([create](PCWSTR folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            return create(nullptr, folder, nullptr, done);
        }, std::wstring(temp) + L"zemvo-loader-test");
        // The loader may answer at once or later through the message loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!failure && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    DestroyWindow(window);
    CoUninitialize();
    ASSERT_TRUE(failure) << "the loader never answered";
    EXPECT_TRUE(failure->missing_runtime) << failure->text;
    EXPECT_EQ(failure->text, kMissingRuntime);
}

}  // namespace
}  // namespace zemvo::shell::win32
