#pragma once
// The program's one window: its size rules, its close protocol, and the
// messages that carry answers and failures to it. The web view inside is the
// PageHost's.
#include "shell/win32/page_host.hpp"

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zemvo::shell::win32 {

inline constexpr UINT kFailureMessage = WM_APP + 18;
inline constexpr UINT kRaiseMessage = WM_APP + 19;
// As on Linux: the page gets this long to write what it holds when the window closes.
inline constexpr UINT kCloseDeadlineMs = 1500;

struct MainWindow {
    HWND handle = nullptr;
    std::unique_ptr<PageHost> host;
    std::optional<HostFailure> failure;
    // Tells the user what failed (kFailureMessage); the window closes after it.
    std::function<void(HWND, const HostFailure&)> tell;
    bool closing = false;
};

// Outer size of a window whose client area is width x height logical pixels at dpi.
SIZE outer_size(int width, int height, UINT dpi);

// Makes the window (not yet shown) at its configured inner size, titled and
// with the program's icon; the window keeps a pointer to w, which must outlive it.
std::expected<HWND, std::string> create_main_window(MainWindow& w);

}  // namespace zemvo::shell::win32
