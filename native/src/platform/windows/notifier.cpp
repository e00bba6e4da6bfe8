// Notifications as balloons from the notification area (Shell_NotifyIconW).
// Each balloon comes from an icon of its own, there only while its balloon
// is: added for the notification and removed when that balloon goes
// (clicked, timed out or closed), so no stale icon is left in the area after
// the program ends. One icon for all would go with the first balloon's end,
// and take a balloon sent just after it along (two or three new devices in
// one round).
#include "platform/notifier.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/balloon_icons.hpp"
#include "platform/windows/wide.hpp"

#include <windows.h>
#include <shellapi.h>

#include <condition_variable>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <thread>

namespace zemvo::platform {
namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr std::size_t kMostIcons = 8;
constexpr const wchar_t* kClassName = L"ZemvoNotifier";

struct Area {
    std::mutex m;
    std::condition_variable ready;
    bool started = false;
    HWND window = nullptr;
    DWORD start_error = 0;
    windows::BalloonIcons icons{kMostIcons};
    std::function<void()> clicked;
};

Area& area() {
    static Area a;
    return a;
}

NOTIFYICONDATAW icon_data(HWND window, UINT id) {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = window;
    d.uID = id;
    return d;
}

void delete_icon(Area& a, UINT id) {
    NOTIFYICONDATAW d = icon_data(a.window, id);
    Shell_NotifyIconW(NIM_DELETE, &d);
}

// False when `id` was not (or no longer) one of ours.
bool remove_icon(Area& a, UINT id) {
    if (!a.icons.gone(id)) return false;
    delete_icon(a, id);
    return true;
}

LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kIconMessage) return DefWindowProcW(window, message, wparam, lparam);
    // With NOTIFYICON_VERSION_4 the event is in the low word, the icon's id
    // in the high word.
    const UINT event = LOWORD(lparam);
    const UINT id = HIWORD(lparam);
    if (event != NIN_BALLOONUSERCLICK && event != NIN_BALLOONTIMEOUT && event != NIN_BALLOONHIDE) return 0;
    std::function<void()> handler;
    {
        Area& a = area();
        std::lock_guard lock(a.m);
        if (remove_icon(a, id) && event == NIN_BALLOONUSERCLICK) handler = a.clicked;
    }
    if (handler) handler();
    return 0;
}

// The icon's messages need a window and a thread that pumps for it; the
// program's own threads are busy with other things.
void pump(Area& a) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = on_message;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, kClassName, L"Zemvo", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    {
        std::lock_guard lock(a.m);
        a.window = window;
        a.start_error = window ? 0 : GetLastError();
        a.started = true;
    }
    a.ready.notify_all();
    if (!window) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// `text` in at most `room` UTF-16 units with its terminator, cut between characters.
void copy_cut(wchar_t* into, std::size_t room, const std::string& text) {
    std::wstring w = windows::widen(text);
    if (w.size() >= room) {
        w.resize(room - 1);
        if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
    }
    wcsncpy(into, w.c_str(), room - 1);
    into[room - 1] = L'\0';
}

// Shell_NotifyIconW often fails without saying why (no shell is running its
// notification area); "Success. (os error 0)" would only puzzle the user.
std::unexpected<std::string> refused(DWORD code) {
    const std::string why = code == 0 ? std::string("the desktop has no notification area")
                                      : system_error_text(static_cast<int>(code));
    return std::unexpected("Couldn't show a desktop notification: " + why);
}

}  // namespace

std::expected<void, std::string> show_notification(const std::string& title, const std::string& body) {
    Area& a = area();
    std::unique_lock lock(a.m);
    if (!a.started) {
        lock.unlock();
        static std::once_flag once;
        std::call_once(once, [&a] { std::thread([&a] { pump(a); }).detach(); });
        lock.lock();
        a.ready.wait(lock, [&a] { return a.started; });
    }
    if (!a.window) return refused(a.start_error);

    const UINT id = a.icons.next_id();
    NOTIFYICONDATAW d = icon_data(a.window, id);
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    d.uCallbackMessage = kIconMessage;
    d.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!d.hIcon) d.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    copy_cut(d.szTip, std::size(d.szTip), "Zemvo");
    copy_cut(d.szInfoTitle, std::size(d.szInfoTitle), title);
    copy_cut(d.szInfo, std::size(d.szInfo), body);
    d.dwInfoFlags = NIIF_INFO | NIIF_RESPECT_QUIET_TIME;
    if (!Shell_NotifyIconW(NIM_ADD, &d)) return refused(GetLastError());
    NOTIFYICONDATAW v = icon_data(a.window, id);
    v.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &v);
    if (const auto oldest = a.icons.shown(id)) delete_icon(a, *oldest);
    return {};
}

void on_notification_clicked(std::function<void()> handler) {
    Area& a = area();
    std::lock_guard lock(a.m);
    a.clicked = std::move(handler);
}

}  // namespace zemvo::platform
