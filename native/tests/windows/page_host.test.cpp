// The WebView2 side of the shell against fakes of the runtime
// (webview2_fakes.hpp) that call back as the runtime does: later, on the
// window's thread, through its message loop. The window is a real one; the
// dispatcher is the real one, with a synchronous and a task command of the
// test's own, so a call travels page → shell → dispatcher → worker → window
// → page as in the program.
#include "shell/win32/page_host.hpp"

#include "bridge/command_table.hpp"
#include "bridge/runtime.hpp"
#include "webview2_fakes.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <fstream>
#include <future>
#include <iterator>
#include <memory>

namespace zemvo::shell::win32 {
namespace {

using namespace std::chrono_literals;

const std::wstring kPage = L"https://app.zemvo.example/index.html";
const std::string kPageText = "<!doctype html><title>map</title><p>the page</p>";

std::wstring text(std::string_view s) { return std::wstring(s.begin(), s.end()); }

// The window the host lives in, as the program's: it hands answers to the host.
LRESULT CALLBACK test_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* host = reinterpret_cast<PageHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kAnswerMessage) {
        if (host) {
            host->handle_answer(lparam);
        } else {
            delete reinterpret_cast<std::string*>(lparam);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND make_window() {
    static const ATOM registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = test_window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"zemvo-page-host-test";
        return RegisterClassExW(&wc);
    }();
    EXPECT_NE(registered, 0);
    // Message-only: the tests need no display, and the host only sizes the view to the client area.
    return CreateWindowExW(0, L"zemvo-page-host-test", L"test", WS_POPUP, 0, 0, 640, 400, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class PageHostTest : public ::testing::Test {
protected:
    PageHostTest() : zemvo_runtime(2, 1), dispatcher(table, zemvo_runtime) {}

    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        table.add_sync("echo", {{"text", ArgType::string}}, [this](const Args& a) -> Answer {
            ++sync_calls;
            sync_threads.push_back(GetCurrentThreadId());
            return Json(a.text(0));
        });
        table.add_task("slow_echo", {{"text", ArgType::string}}, [this](Args a, Runtime&) -> asio::awaitable<Answer> {
            task_threads.push_back(GetCurrentThreadId());
            // Waits until the test lets it finish, as a scan would.
            release.wait();
            co_return Json(a.text(0) + " later");
        });
        window = make_window();
        ASSERT_NE(window, nullptr);
        env = fakes::make<fakes::Environment>(runtime);
        host = std::make_unique<PageHost>(window, dispatcher, kPageText, [this](const HostFailure& f) {
            failures.push_back(f);
        });
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.get()));
    }

    void TearDown() override {
        release_task();
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        host.reset();
        runtime.settle();
        DestroyWindow(window);
        EXPECT_EQ(runtime.off_thread.load(), 0) << "a runtime call came from another thread than the window's";
        CoUninitialize();
    }

    // The program's way: the loader's CreateCoreWebView2EnvironmentWithOptions,
    // which answers later with the environment.
    CreateEnvironment creator(HRESULT at_once = S_OK, HRESULT later = S_OK) {
        return [this, at_once, later](PCWSTR folder,
                                      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) -> HRESULT {
            runtime.note("CreateCoreWebView2EnvironmentWithOptions");
            data_folder = folder;
            if (FAILED(at_once)) return at_once;
            ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(done);
            runtime.later.push_back([this, keep, later] {
                keep->Invoke(later, SUCCEEDED(later) ? env.Get() : nullptr);
            });
            return S_OK;
        };
    }

    fakes::WebView& view() { return *env->controller->view.Get(); }

    // Starts the host and runs the runtime until the page has been asked for.
    void start_page() {
        host->start(creator(), L"C:\\Users\\me\\AppData\\Local\\com.velkarn.zemvo\\WebView2");
        ASSERT_TRUE(runtime.pump([&] { return view().last_document != nullptr; })) << "the page was never asked for";
    }

    bool answered(std::size_t count) {
        return runtime.pump([&] { return view().posted.size() >= count; });
    }

    void release_task() {
        if (!released) {
            released = true;
            release_promise.set_value();
        }
    }

    fakes::Runtime runtime;
    CommandTable table;
    Runtime zemvo_runtime;
    Dispatcher dispatcher;
    std::promise<void> release_promise;
    std::shared_future<void> release = release_promise.get_future().share();
    bool released = false;
    std::atomic<int> sync_calls{0};
    std::vector<DWORD> sync_threads;
    std::vector<DWORD> task_threads;
    HWND window = nullptr;
    ComPtr<fakes::Environment> env;
    std::unique_ptr<PageHost> host;
    std::vector<HostFailure> failures;
    std::wstring data_folder;
};

TEST_F(PageHostTest, StartsInTheRuntimesOrderAndServesThePageFromMemory) {
    start_page();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(data_folder, L"C:\\Users\\me\\AppData\\Local\\com.velkarn.zemvo\\WebView2");
    EXPECT_EQ(env->parent_window, window);

    // Every handler and the bridge are in place before the page is asked for.
    const auto& log = runtime.log;
    const auto at = [&](const std::string& what) {
        return std::distance(log.begin(), std::find(log.begin(), log.end(), what));
    };
    ASSERT_LT(at("Navigate"), static_cast<long long>(log.size()));
    for (const char* before : {"CreateCoreWebView2EnvironmentWithOptions", "CreateCoreWebView2Controller",
                               "get_CoreWebView2", "add_NavigationStarting", "add_NewWindowRequested",
                               "AddWebResourceRequestedFilter", "add_WebResourceRequested", "add_WebMessageReceived",
                               "script added"})
        EXPECT_LT(at(before), at("Navigate")) << before;

    ASSERT_EQ(view().navigated, std::vector<std::wstring>{kPage});
    ASSERT_EQ(view().filters.size(), 1u);
    EXPECT_EQ(view().filters[0].first, L"https://app.zemvo.example/*");

    // The bridge script is the shared bridge.js with WebView2's channel.
    ASSERT_EQ(view().scripts.size(), 1u);
    std::ifstream file(ZEMVO_SOURCE_DIR "/native/src/shell/bridge.js", std::ios::binary);
    const std::string shared((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(view().scripts[0].substr(0, shared.size()), text(shared));
    std::ifstream channel_file(ZEMVO_SOURCE_DIR "/native/src/shell/win32/webview2_channel.js", std::ios::binary);
    const std::string channel((std::istreambuf_iterator<char>(channel_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(channel.empty());
    EXPECT_EQ(view().scripts[0].substr(shared.size()), L"(" + text(channel) + L"(window.chrome.webview));\n");

    const auto& page = view().last_document;
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->reason, L"OK");
    EXPECT_EQ(page->body(), kPageText);
    EXPECT_NE(page->headers.find(L"Content-Type: text/html; charset=utf-8"), std::wstring::npos);
    EXPECT_NE(page->headers.find(L"Content-Length: " + std::to_wstring(kPageText.size())), std::wstring::npos);

    // A reload is served again, whole; anything else under the host is not there.
    const auto again = view().request(L"https://app.zemvo.example/index.html?reload");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body(), kPageText);
    const auto missing = view().request(L"https://app.zemvo.example/favicon.ico");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body(), "");
    // Another host is not the filter's, so the shell is never asked.
    EXPECT_EQ(view().request(L"https://evil.example/index.html"), nullptr);
}

TEST_F(PageHostTest, CallsFromThePageAreAnsweredOnTheWindowsThread) {
    start_page();
    view().page_posts(kPage, LR"({"id":1,"name":"echo","args":{"text":"hi"}})");
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(view().posted[0], LR"({"id":1,"ok":"hi"})");
    EXPECT_EQ(sync_threads, std::vector<DWORD>{GetCurrentThreadId()});

    // A task answers from a worker; the answer reaches the page from the window's thread.
    view().page_posts(kPage, LR"({"id":2,"name":"slow_echo","args":{"text":"scan"}})");
    view().page_posts(kPage, LR"({"id":3,"name":"Echo","args":{}})");
    view().page_posts(kPage, LR"({"id":4,"name":"echo","args":{}})");
    view().page_posts(kPage, LR"({"id":5,"args":{}})");
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(view().posted[1], LR"({"id":3,"error":"Command Echo not found"})");
    EXPECT_EQ(view().posted[2],
              LR"({"id":4,"error":"invalid args `text` for command `echo`: command echo missing required key text"})");
    EXPECT_EQ(view().posted[3], LR"({"id":5,"error":"malformed command call"})");
    release_task();
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(view().posted[4], LR"({"id":2,"ok":"scan later"})");
    ASSERT_EQ(task_threads.size(), 1u);
    EXPECT_NE(task_threads[0], GetCurrentThreadId());
    EXPECT_EQ(runtime.off_thread.load(), 0);

    // Text that is not UTF-16 whole still reaches the command as text.
    view().page_posts(kPage, std::wstring(LR"({"id":6,"name":"echo","args":{"text":"a)") + wchar_t(0xD800) + LR"(b"}})");
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(view().posted[5], L"{\"id\":6,\"ok\":\"a\xFFFD" L"b\"}");
}

TEST_F(PageHostTest, OnlyThePagesOwnOriginIsHeard) {
    start_page();
    const std::wstring call = LR"({"id":1,"name":"echo","args":{"text":"hi"}})";
    for (const std::wstring source :
         {L"https://evil.example/", L"https://app.zemvo.example.evil.example/index.html",
          L"http://app.zemvo.example/index.html", L"https://app.zemvo.example@evil.example/", L"file:///C:/map.html",
          L"about:blank", L""})
        view().page_posts(source, call);
    // Not text, or no id to answer to: nothing to say either.
    view().page_posts(kPage, std::nullopt);
    view().page_posts(kPage, LR"({"name":"echo","args":{"text":"hi"}})");
    view().page_posts(kPage, L"not json");
    runtime.settle();
    EXPECT_EQ(sync_calls.load(), 0);
    EXPECT_TRUE(view().posted.empty());
}

TEST_F(PageHostTest, NavigationAndNewWindowsAwayFromThePageAreRefused) {
    start_page();
    const struct {
        const wchar_t* uri;
        bool allowed;
    } cases[] = {
        {L"https://app.zemvo.example/index.html", true},
        {L"https://app.zemvo.example/", true},
        {L"about:blank", true},
        {L"file:///C:/Users/me/Desktop/home-network.json", false},
        {L"https://evil.example/", false},
        {L"http://192.0.2.1/", false},
        {L"https://app.zemvo.example.evil.example/", false},
        {L"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view().start_navigation(c.uri), c.allowed) << c.uri;
        EXPECT_EQ(view().start_navigation(c.uri, /*frame*/ true), c.allowed) << c.uri;
    }
    // No new window opens, for any address: the runtime would otherwise open one of its own.
    EXPECT_FALSE(view().open_window(L"https://evil.example/"));
    EXPECT_FALSE(view().open_window(kPage));
}

TEST_F(PageHostTest, TheWebViewFollowsTheClientAreaAndTakesTheKeyboard) {
    start_page();
    // The page has the keyboard from the start, and again whenever the window gets it.
    EXPECT_EQ(env->controller->focus_moves,
              std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON>{COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC});
    host->focus();
    EXPECT_EQ(env->controller->focus_moves.size(), 2u);
    host->moved();
    EXPECT_EQ(env->controller->moves, 1);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(env->controller->bounds.right, client.right);
    EXPECT_EQ(env->controller->bounds.bottom, client.bottom);
    SetWindowPos(window, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    host->resize();
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1000);
    const RECT b = env->controller->bounds;
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, client.right);
    EXPECT_EQ(b.bottom, client.bottom);
}

TEST_F(PageHostTest, ClosingWithCallsRunningDropsTheirAnswers) {
    start_page();
    view().page_posts(kPage, LR"({"id":1,"name":"slow_echo","args":{"text":"a"}})");
    view().page_posts(kPage, LR"({"id":2,"name":"slow_echo","args":{"text":"b"}})");
    // A synchronous answer already queued for the window when it closes.
    view().page_posts(kPage, LR"({"id":3,"name":"echo","args":{"text":"c"}})");
    ASSERT_TRUE(runtime.pump([&] { return task_threads.size() == 2; }));
    bool written = false;
    host->before_close([&] { written = true; });
    ASSERT_TRUE(runtime.pump([&] { return written; }));
    EXPECT_EQ(view().executed, std::vector<std::wstring>{L"window.dispatchEvent(new Event('zemvo-closing'))"});
    host->close();
    EXPECT_TRUE(env->controller->closed);
    const auto posted_at_close = view().posted.size();
    // The host goes before its tasks finish, as the window does.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    host.reset();
    release_task();
    runtime.settle();
    std::this_thread::sleep_for(100ms);
    runtime.settle();
    EXPECT_EQ(view().posted_after_close, 0);
    EXPECT_EQ(view().posted.size(), posted_at_close);
}

TEST_F(PageHostTest, AMissingRuntimeIsToldApartFromOtherFailures) {
    const struct {
        const char* what;
        HRESULT at_once;
        HRESULT later;
        HRESULT controller;
        bool missing;
        std::string text_end;
    } cases[] = {
        {"refused at once", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, S_OK, true,
         "the Microsoft Edge WebView2 Runtime is not installed"},
        {"refused in the answer", S_OK, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, true,
         "the Microsoft Edge WebView2 Runtime is not installed"},
        {"data folder refused", S_OK, E_ACCESSDENIED, S_OK, false, "(os error 5)"},
        {"controller refused", S_OK, S_OK, HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), false, "(os error 1400)"},
        {"not a Windows error", S_OK, S_OK, E_NOINTERFACE, false, "(HRESULT 0x80004002)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        env = fakes::make<fakes::Environment>(runtime);
        env->controller_result = c.controller;
        PageHost h(window, dispatcher, kPageText, [this](const HostFailure& f) { failures.push_back(f); });
        h.start(creator(c.at_once, c.later), L"C:\\data");
        runtime.settle();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].missing_runtime, c.missing);
        EXPECT_TRUE(failures[0].text.ends_with(c.text_end)) << failures[0].text;
        EXPECT_FALSE(h.ready());
        EXPECT_TRUE(view().navigated.empty());
    }
}

}  // namespace
}  // namespace zemvo::shell::win32
