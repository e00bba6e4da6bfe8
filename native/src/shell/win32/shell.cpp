#include "shell/win32/shell.hpp"

#include "actions/browser_launcher.hpp"
#include "platform/notifier.hpp"
#include "platform/windows/wide.hpp"
#include "program/app_identity.hpp"
#include "shell/data_folder.hpp"
#include "shell/embedded_page.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/loader.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/page_host.hpp"
#include "webview2_download.hpp"

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <optional>
#include <string>

namespace zemvo::shell::win32 {
namespace {

using platform::windows::narrow;
using platform::windows::widen;

std::wstring title() { return widen(program::kWindowTitle); }

// The missing runtime is told plainly, with the way to get it; anything else
// in the words of what failed. Either way the program then ends.
void show_failure(HWND window, const HostFailure& failure) {
    if (failure.missing_runtime) {
        const std::wstring text =
            L"Zemvo needs the Microsoft Edge WebView2 Runtime to show its map, and it is not installed on "
            L"this computer.\n\nWindows 11 comes with it. On Windows 10 it can be installed from Microsoft's "
            L"download page with the Evergreen Bootstrapper.\n\nOpen that page now?";
        if (MessageBoxW(window, text.c_str(), title().c_str(), MB_YESNO | MB_ICONWARNING) == IDYES)
            actions::open_in_default_browser(ZEMVO_WEBVIEW2_DOWNLOAD);
    } else {
        const std::wstring text = L"Zemvo could not show its map:\n\n" + widen(failure.text);
        MessageBoxW(window, text.c_str(), title().c_str(), MB_OK | MB_ICONERROR);
    }
}

std::expected<std::wstring, std::string> data_folder() {
    PWSTR local = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local);
    const std::string base = SUCCEEDED(found) && local ? narrow(local) : std::string();
    CoTaskMemFree(local);
    if (FAILED(found)) return std::unexpected("the local application data folder is unknown: " + hresult_text(found));
    const auto folder = webview2_data_folder(base);
    if (!folder) return std::unexpected("the local application data folder is unknown");
    return widen(*folder);
}

// Everything that can fail before the web view is asked for, in words.
std::optional<HostFailure> start_host(MainWindow& w) {
    const auto loader = load_webview2_loader();
    if (!loader) return HostFailure{false, loader.error()};
    const auto runtime = installed_runtime(*loader);
    if (!runtime) return HostFailure{false, "the WebView2 Runtime could not be asked for its version: " + runtime.error()};
    if (runtime->empty()) return HostFailure{true, kMissingRuntime};
    const auto folder = data_folder();
    if (!folder) return HostFailure{false, folder.error()};
    const auto create = loader->create_environment;
    w.host->start(
        [create](PCWSTR data, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            return create(nullptr, data, nullptr, done);
        },
        *folder);
    return std::nullopt;
}

}  // namespace

std::expected<void, std::string> run(const Dispatcher& dispatcher) {
    // WebView2 runs in the window's single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return std::unexpected("COM could not start: " + hresult_text(com));
    // The manifest says so too; this covers a copy started without it.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

    auto page = embedded_page();
    if (!page) return std::unexpected(page.error());

    MainWindow w;
    w.tell = show_failure;
    const auto made = create_main_window(w);
    if (!made) return std::unexpected(made.error());
    const HWND hwnd = *made;
    w.host = std::make_unique<PageHost>(hwnd, dispatcher, std::move(*page), [&w, hwnd](const HostFailure& failure) {
        if (w.failure) return;
        w.failure = failure;
        PostMessageW(hwnd, kFailureMessage, 0, 0);
    });
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);

    // A click on one of the program's notifications brings the window back;
    // the notifier may call from its own thread, so the window is asked by message.
    platform::on_notification_clicked([hwnd] { PostMessageW(hwnd, kRaiseMessage, 0, 0); });

    if (auto failed = start_host(w)) {
        w.failure = std::move(failed);
        PostMessageW(hwnd, kFailureMessage, 0, 0);
    }

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    platform::on_notification_clicked({});
    w.host.reset();
    if (w.failure) return std::unexpected(w.failure->text);
    return {};
}

}  // namespace zemvo::shell::win32
