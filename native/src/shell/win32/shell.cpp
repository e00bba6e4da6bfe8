#include "shell/win32/shell.hpp"

#include "actions/browser_launcher.hpp"
#include "platform/notifier.hpp"
#include "platform/windows/wide.hpp"
#include "program/app_identity.hpp"
#include "shell/data_folder.hpp"
#include "shell/embedded_page.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/loader.hpp"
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

constexpr const wchar_t* kWindowClass = L"com.velkarn.zemvo.main";
constexpr UINT kFailureMessage = WM_APP + 18;
constexpr UINT kRaiseMessage = WM_APP + 19;
constexpr UINT_PTR kCloseDeadline = 1;
// As on Linux: the page gets this long to write what it holds when the window closes.
constexpr UINT kCloseDeadlineMs = 1500;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;

struct Window {
    HWND handle = nullptr;
    std::unique_ptr<PageHost> host;
    std::optional<HostFailure> failure;
    bool closing = false;
};

// Outer size of a window whose client area is width x height logical pixels at dpi.
SIZE outer_size(int width, int height, UINT dpi) {
    RECT r{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&r, kStyle, FALSE, kExStyle, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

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
    DestroyWindow(window);
}

void finish_close(Window& w) {
    if (!w.handle) return;
    KillTimer(w.handle, kCloseDeadline);
    DestroyWindow(w.handle);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
    case kAnswerMessage:
        if (w->host) {
            w->host->handle_answer(lparam);
        } else {
            delete reinterpret_cast<std::string*>(lparam);
        }
        return 0;
    case kFailureMessage:
        if (w->failure) show_failure(hwnd, *w->failure);
        return 0;
    case kRaiseMessage:
        if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
        return 0;
    case WM_SIZE:
        if (w->host) w->host->resize();
        return 0;
    case WM_SETFOCUS:
        if (w->host) w->host->focus();
        return 0;
    case WM_MOVE:
        if (w->host) w->host->moved();
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        const SIZE min = outer_size(program::kMinWidth, program::kMinHeight, GetDpiForWindow(hwnd));
        reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {min.cx, min.cy};
        return 0;
    }
    case WM_CLOSE:
        // The page writes what it still holds first; one that does not
        // answer in time is closed anyway.
        if (w->closing) return 0;
        w->closing = true;
        if (!w->host || !w->host->ready()) {
            finish_close(*w);
            return 0;
        }
        SetTimer(hwnd, kCloseDeadline, kCloseDeadlineMs, nullptr);
        w->host->before_close([w] { finish_close(*w); });
        return 0;
    case WM_TIMER:
        if (wparam == kCloseDeadline) finish_close(*w);
        return 0;
    case WM_DESTROY:
        if (w->host) w->host->close();
        w->handle = nullptr;
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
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
std::optional<HostFailure> start_host(Window& w) {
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

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (!RegisterClassExW(&wc)) return std::unexpected("the window class could not be registered: " +
                                                       hresult_text(HRESULT_FROM_WIN32(GetLastError())));

    // Position left to the system; the inner size as configured, at the
    // primary monitor's scale (WM_DPICHANGED corrects it on another).
    const SIZE size = outer_size(program::kInitialWidth, program::kInitialHeight, GetDpiForSystem());
    Window w;
    w.handle = CreateWindowExW(kExStyle, kWindowClass, title().c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                               size.cy, nullptr, nullptr, instance, nullptr);
    if (!w.handle)
        return std::unexpected("the window could not be made: " + hresult_text(HRESULT_FROM_WIN32(GetLastError())));
    const HWND hwnd = w.handle;
    w.host = std::make_unique<PageHost>(hwnd, dispatcher, std::move(*page), [&w, hwnd](const HostFailure& failure) {
        if (w.failure) return;
        w.failure = failure;
        PostMessageW(hwnd, kFailureMessage, 0, 0);
    });
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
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
