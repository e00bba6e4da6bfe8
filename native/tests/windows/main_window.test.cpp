// The program's window itself: its title and sizes, its answer to a monitor
// of another scale, and its close protocol (the page is asked to write what it
// holds; one that does not answer is closed anyway), with the runtime faked
// as in page_host.test.cpp.
#include "shell/win32/main_window.hpp"

#include "bridge/command_table.hpp"
#include "bridge/runtime.hpp"
#include "webview2_fakes.hpp"

#include <gtest/gtest.h>

namespace zemvo::shell::win32 {
namespace {

using namespace std::chrono_literals;

// The fake environment's scripts answer, unless the page is stuck.
class StuckPage : public fakes::WebView {
public:
    using WebView::WebView;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler*) override {
        executed.emplace_back(script);
        return S_OK;  // and never answers
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : zemvo_runtime(1, 1), dispatcher(table, zemvo_runtime) {}
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Wine makes top-level windows only on an X display.
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (ntdll && GetProcAddress(ntdll, "wine_get_version") && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) <= 1)
            GTEST_SKIP() << "no X display for Wine's windows (tools/test-windows.sh gives the tests one)";
    }
    void TearDown() override {
        if (w.handle) DestroyWindow(w.handle);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CoUninitialize();
    }

    HWND make() {
        const auto made = create_main_window(w);
        EXPECT_TRUE(made) << (made ? "" : made.error());
        return made ? *made : nullptr;
    }

    // A host whose page has loaded, on the fake runtime.
    void with_page(ComPtr<fakes::Environment> environment) {
        env = std::move(environment);
        w.host = std::make_unique<PageHost>(w.handle, dispatcher, "<!doctype html>", [](const HostFailure&) {});
        w.host->start(
            [this](PCWSTR, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
                ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(done);
                runtime.later.push_back([this, keep] { keep->Invoke(S_OK, env.Get()); });
                return S_OK;
            },
            L"C:\\data");
        ASSERT_TRUE(runtime.pump([&] { return w.host->ready() && !env->controller->view->navigated.empty(); }));
    }

    bool quit_posted() {
        MSG msg;
        return runtime.quit || PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    }

    fakes::Runtime runtime;
    CommandTable table;
    Runtime zemvo_runtime;
    Dispatcher dispatcher;
    MainWindow w;
    ComPtr<fakes::Environment> env;
};

TEST_F(MainWindowTest, IsTitledAndSizedAsConfiguredAtEveryScale) {
    const HWND hwnd = make();
    ASSERT_NE(hwnd, nullptr);
    wchar_t title[64]{};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(title, L"Zemvo - Version 1");
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));

    // The smallest the window may be made: an inner 800 x 500 at its scale.
    MINMAXINFO info{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const SIZE min = outer_size(800, 500, GetDpiForWindow(hwnd));
    EXPECT_EQ(info.ptMinTrackSize.x, min.cx);
    EXPECT_EQ(info.ptMinTrackSize.y, min.cy);

    // Inner sizes scale with the monitor: an outer size holds exactly the
    // logical inner size at that scale.
    for (const UINT dpi : {96u, 120u, 144u, 192u}) {
        const SIZE outer = outer_size(1280, 800, dpi);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
        EXPECT_EQ(outer.cx - (frame.right - frame.left), static_cast<LONG>(1280 * dpi / 96)) << dpi;
        EXPECT_EQ(outer.cy - (frame.bottom - frame.top), static_cast<LONG>(800 * dpi / 96)) << dpi;
    }

    // Moved to a monitor of another scale, the window takes the rectangle the system suggests.
    RECT suggested{40, 30, 40 + 1500, 30 + 1000};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.right - now.left, 1500);
    EXPECT_EQ(now.bottom - now.top, 1000);
}

TEST_F(MainWindowTest, ClosingAsksThePageToWriteFirst) {
    ASSERT_NE(make(), nullptr);
    with_page(fakes::make<fakes::Environment>(runtime));
    const HWND hwnd = w.handle;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "closed before the page was asked";
    ASSERT_EQ(env->controller->view->executed.size(), 1u);
    EXPECT_EQ(env->controller->view->executed[0], L"window.dispatchEvent(new Event('zemvo-closing'))");
    SendMessageW(hwnd, WM_CLOSE, 0, 0);  // a second request while waiting asks nothing more
    EXPECT_EQ(env->controller->view->executed.size(), 1u);
    ASSERT_TRUE(runtime.pump([&] { return !IsWindow(hwnd); }, 5s)) << "the page answered, yet the window stayed";
    EXPECT_TRUE(env->controller->closed);
    EXPECT_EQ(w.handle, nullptr);
    EXPECT_TRUE(quit_posted());
}

TEST_F(MainWindowTest, APageThatDoesNotAnswerIsClosedAnyway) {
    ASSERT_NE(make(), nullptr);
    auto environment = fakes::make<fakes::Environment>(runtime);
    environment->controller = fakes::make<fakes::Controller>(runtime, fakes::make<StuckPage>(runtime));
    with_page(environment);
    const HWND hwnd = w.handle;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "closed without waiting for the page";
    EXPECT_EQ(env->controller->view->executed.size(), 1u);
    // The deadline closes it.
    ASSERT_TRUE(runtime.pump([&] { return !IsWindow(hwnd); }, 10s));
    EXPECT_TRUE(env->controller->closed);
    EXPECT_TRUE(quit_posted());
}

TEST_F(MainWindowTest, AFailureIsToldAndThenTheWindowCloses) {
    std::vector<HostFailure> told;
    w.tell = [&](HWND, const HostFailure& f) { told.push_back(f); };
    const HWND hwnd = make();
    ASSERT_NE(hwnd, nullptr);
    w.failure = HostFailure{true, "the Microsoft Edge WebView2 Runtime is not installed"};
    PostMessageW(hwnd, kFailureMessage, 0, 0);
    ASSERT_TRUE(runtime.pump([&] { return !IsWindow(hwnd); }, 5s));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].missing_runtime);
    EXPECT_TRUE(quit_posted());
}

}  // namespace
}  // namespace zemvo::shell::win32
