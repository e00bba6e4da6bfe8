#pragma once
// The WebView2 side of the shell: one controller filling the window, the page
// served from memory on the fixed https host, the bridge carried as text
// messages, and every address but the page's own refused. Everything here runs
// on the window's thread, as WebView2 requires; answers that workers finish
// come back through the window's message queue.
#include "bridge/dispatcher.hpp"

#include <windows.h>

#include <WebView2.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>

namespace zemvo::shell::win32 {

using Microsoft::WRL::ComPtr;

// The message that carries one finished answer to the window (lParam: the
// answer's text, which handle_answer takes over).
inline constexpr UINT kAnswerMessage = WM_APP + 17;

inline constexpr const char* kMissingRuntime = "the Microsoft Edge WebView2 Runtime is not installed";

// What went wrong while the web view was being made.
struct HostFailure {
    bool missing_runtime;  // no WebView2 Runtime on this computer
    std::string text;      // in words, for the message and the error stream
};

// CreateCoreWebView2EnvironmentWithOptions as the loader gives it (no browser
// folder, no options): the real one in the program, a fake in the tests.
using CreateEnvironment =
    std::function<HRESULT(PCWSTR data_folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

class PageHost {
public:
    // The dispatcher outlives the host; the page text is kept for reloads.
    PageHost(HWND window, const Dispatcher& dispatcher, std::string page,
             std::function<void(const HostFailure&)> on_failure);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Starts making the environment and then the controller; both answer
    // later, on this thread, through the message loop.
    void start(const CreateEnvironment& create, const std::wstring& data_folder);
    // The window's client area changed (WM_SIZE, WM_DPICHANGED).
    void resize();
    // The window got the keyboard focus (WM_SETFOCUS): the page takes it.
    void focus();
    // The window moved (WM_MOVE): the engine places its pop-ups anew.
    void moved();
    // kAnswerMessage: posts the answer to the page.
    void handle_answer(LPARAM text);
    // Asks the page to write what it holds; done() runs once it has answered,
    // or at once when there is no page to ask.
    void before_close(std::function<void()> done);
    // Closes the controller; answers still on their way are dropped.
    void close();

    bool ready() const { return static_cast<bool>(view_); }

private:
    struct Mailbox;

    HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    void report(HRESULT result, const char* step);
    void serve(ICoreWebView2WebResourceRequestedEventArgs* args);
    void receive(ICoreWebView2WebMessageReceivedEventArgs* args);

    HWND window_;
    const Dispatcher& dispatcher_;
    std::string page_;
    std::function<void(const HostFailure&)> on_failure_;
    std::shared_ptr<Mailbox> mailbox_;
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> view_;
    bool closed_ = false;
};

}  // namespace zemvo::shell::win32
