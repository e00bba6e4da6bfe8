#include "shell/win32/main_window.hpp"

#include "platform/windows/wide.hpp"
#include "program/app_identity.hpp"
#include "shell/win32/hresult_text.hpp"

namespace zemvo::shell::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"com.velkarn.zemvo.main";
constexpr UINT_PTR kCloseDeadline = 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;

void finish_close(MainWindow& w) {
    if (!w.handle) return;
    KillTimer(w.handle, kCloseDeadline);
    DestroyWindow(w.handle);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // From here on every message finds the window's state, the first
        // WM_GETMINMAXINFO included.
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* w = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
        if (w->failure && w->tell) w->tell(hwnd, *w->failure);
        DestroyWindow(hwnd);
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
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wparam, lparam);
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace

SIZE outer_size(int width, int height, UINT dpi) {
    RECT r{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&r, kStyle, FALSE, kExStyle, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

std::expected<HWND, std::string> create_main_window(MainWindow& w) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static const ATOM registered = [instance] {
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
        return RegisterClassExW(&wc);
    }();
    if (!registered)
        return std::unexpected("the window class could not be registered: " +
                               hresult_text(HRESULT_FROM_WIN32(GetLastError())));
    // Position left to the system; the inner size as configured, at the
    // primary monitor's scale (WM_DPICHANGED corrects it on another).
    const SIZE size = outer_size(program::kInitialWidth, program::kInitialHeight, GetDpiForSystem());
    const std::wstring title = platform::windows::widen(program::kWindowTitle);
    w.handle = CreateWindowExW(kExStyle, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                               size.cy, nullptr, nullptr, instance, &w);
    if (!w.handle)
        return std::unexpected("the window could not be made: " + hresult_text(HRESULT_FROM_WIN32(GetLastError())));
    return w.handle;
}

}  // namespace zemvo::shell::win32
