#pragma once
// Small fakes of the WebView2 runtime for the shell's tests: an environment, a
// controller, a web view and the event arguments the shell reads. They answer
// as the runtime does: every completion and event later, on the window's
// thread, from its message loop (Runtime::pump), never inside the call that
// asked. Each call notes the thread it came on, so a call from a worker shows.
// What the shell never calls answers E_NOTIMPL.
#include <windows.h>

#include <WebView2.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include "shell/win32/com_handler.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zemvo::shell::win32::fakes {

using Microsoft::WRL::ComPtr;

#define ZEMVO_UNUSED(name, params) \
    HRESULT STDMETHODCALLTYPE name params override { return E_NOTIMPL; }

// A string handed out as WebView2 hands them out: the caller frees it.
inline LPWSTR co_string(const std::wstring& s) {
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    std::copy(s.c_str(), s.c_str() + s.size() + 1, out);
    return out;
}

// The runtime's side: what it will call back, and the thread it must be called on.
struct Runtime {
    DWORD ui_thread = GetCurrentThreadId();
    std::deque<std::function<void()>> later;
    std::vector<std::string> log;  // calls and events in the order they happened
    std::atomic<int> off_thread{0};
    bool quit = false;  // the loop was told to end (WM_QUIT)

    void note(std::string what) {
        if (GetCurrentThreadId() != ui_thread) ++off_thread;
        log.push_back(std::move(what));
    }
    // Runs what is due and the window's messages until until() holds or the
    // deadline passes; false when it passed.
    bool pump(const std::function<bool()>& until, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit = true;
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (!later.empty()) {
                auto next = std::move(later.front());
                later.pop_front();
                next();
                continue;
            }
            if (until()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    void settle() {
        pump([] { return false; }, std::chrono::milliseconds(50));
    }
};

// Each fake is a COM object as the shell's own handlers are.
template <typename Interface>
class Object : public ComObject<Interface> {
public:
    using ComObject<Interface>::ComObject;
};

template <typename T, typename... A>
ComPtr<T> make(A&&... a) {
    ComPtr<T> out;
    out.Attach(new T(std::forward<A>(a)...));
    return out;
}

class Request : public Object<ICoreWebView2WebResourceRequest> {
public:
    explicit Request(std::wstring uri) : Object(IID_ICoreWebView2WebResourceRequest), uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_string(uri_);
        return S_OK;
    }
    ZEMVO_UNUSED(put_Uri, (LPCWSTR))
    ZEMVO_UNUSED(get_Method, (LPWSTR*))
    ZEMVO_UNUSED(put_Method, (LPCWSTR))
    ZEMVO_UNUSED(get_Content, (IStream**))
    ZEMVO_UNUSED(put_Content, (IStream*))
    ZEMVO_UNUSED(get_Headers, (ICoreWebView2HttpRequestHeaders**))

private:
    std::wstring uri_;
};

class Response : public Object<ICoreWebView2WebResourceResponse> {
public:
    Response(IStream* body_stream, int status_code, std::wstring reason_phrase, std::wstring header_lines)
        : Object(IID_ICoreWebView2WebResourceResponse),
          content(body_stream),
          status(status_code),
          reason(std::move(reason_phrase)),
          headers(std::move(header_lines)) {}
    // The whole body, read from the stream the shell gave.
    std::string body() const {
        std::string out;
        LARGE_INTEGER start{};
        content->Seek(start, STREAM_SEEK_SET, nullptr);
        char chunk[4096];
        ULONG got = 0;
        while (SUCCEEDED(content->Read(chunk, sizeof chunk, &got)) && got > 0) out.append(chunk, got);
        return out;
    }
    ZEMVO_UNUSED(get_Content, (IStream**))
    ZEMVO_UNUSED(put_Content, (IStream*))
    ZEMVO_UNUSED(get_Headers, (ICoreWebView2HttpResponseHeaders**))
    ZEMVO_UNUSED(get_StatusCode, (int*))
    ZEMVO_UNUSED(put_StatusCode, (int))
    ZEMVO_UNUSED(get_ReasonPhrase, (LPWSTR*))
    ZEMVO_UNUSED(put_ReasonPhrase, (LPCWSTR))

    ComPtr<IStream> content;
    int status;
    std::wstring reason;
    std::wstring headers;
};

class ResourceArgs : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceArgs(std::wstring uri)
        : Object(IID_ICoreWebView2WebResourceRequestedEventArgs), request_(make<Request>(std::move(uri))) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        *request = request_.Get();
        request_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) override {
        response = static_cast<Response*>(r);
        return S_OK;
    }
    ZEMVO_UNUSED(get_Response, (ICoreWebView2WebResourceResponse**))
    ZEMVO_UNUSED(GetDeferral, (ICoreWebView2Deferral**))
    ZEMVO_UNUSED(get_ResourceContext, (COREWEBVIEW2_WEB_RESOURCE_CONTEXT*))

    ComPtr<Response> response;

private:
    ComPtr<ICoreWebView2WebResourceRequest> request_;
};

class MessageArgs : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    // A message that is not a string (postMessage of an object) has no text.
    MessageArgs(std::wstring source, std::optional<std::wstring> text)
        : Object(IID_ICoreWebView2WebMessageReceivedEventArgs), source_(std::move(source)), text_(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
        *value = co_string(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        *value = nullptr;
        if (!text_) return E_INVALIDARG;
        *value = co_string(*text_);
        return S_OK;
    }
    ZEMVO_UNUSED(get_WebMessageAsJson, (LPWSTR*))

private:
    std::wstring source_;
    std::optional<std::wstring> text_;
};

class NavigationArgs : public Object<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit NavigationArgs(std::wstring uri)
        : Object(IID_ICoreWebView2NavigationStartingEventArgs), uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_string(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL c) override {
        cancelled = c;
        return S_OK;
    }
    ZEMVO_UNUSED(get_IsUserInitiated, (BOOL*))
    ZEMVO_UNUSED(get_IsRedirected, (BOOL*))
    ZEMVO_UNUSED(get_RequestHeaders, (ICoreWebView2HttpRequestHeaders**))
    ZEMVO_UNUSED(get_Cancel, (BOOL*))
    ZEMVO_UNUSED(get_NavigationId, (UINT64*))

    BOOL cancelled = FALSE;

private:
    std::wstring uri_;
};

class NewWindowArgs : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::wstring uri) : Object(IID_ICoreWebView2NewWindowRequestedEventArgs), uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = co_string(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override {
        handled = h;
        return S_OK;
    }
    ZEMVO_UNUSED(put_NewWindow, (ICoreWebView2*))
    ZEMVO_UNUSED(get_NewWindow, (ICoreWebView2**))
    ZEMVO_UNUSED(get_Handled, (BOOL*))
    ZEMVO_UNUSED(get_IsUserInitiated, (BOOL*))
    ZEMVO_UNUSED(GetDeferral, (ICoreWebView2Deferral**))
    ZEMVO_UNUSED(get_WindowFeatures, (ICoreWebView2WindowFeatures**))

    BOOL handled = FALSE;

private:
    std::wstring uri_;
};

class WebView : public Object<ICoreWebView2> {
public:
    explicit WebView(Runtime& runtime) : Object(IID_ICoreWebView2), runtime_(runtime) {}

    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        runtime_.note("AddScriptToExecuteOnDocumentCreated");
        scripts.emplace_back(script);
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(done);
        runtime_.later.push_back([this, keep] {
            runtime_.note("script added");
            keep->Invoke(S_OK, L"1");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                            const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
        runtime_.note("AddWebResourceRequestedFilter");
        filters.emplace_back(uri, context);
        return S_OK;
    }
    // As the runtime: NavigationStarting first; unless it is cancelled, the
    // document is asked for (through the filter, when it matches).
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        runtime_.note("Navigate");
        navigated.emplace_back(uri);
        std::wstring target(uri);
        runtime_.later.push_back([this, target] {
            if (!start_navigation(target)) return;
            last_document = request(target);
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
        runtime_.note("PostWebMessageAsString");
        if (closed) ++posted_after_close;
        posted.emplace_back(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
        runtime_.note("ExecuteScript");
        executed.emplace_back(script);
        ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> keep(done);
        runtime_.later.push_back([keep] { keep->Invoke(S_OK, L"null"); });
        return S_OK;
    }
#define ZEMVO_EVENT(name, Handler, slot)                                                         \
    HRESULT STDMETHODCALLTYPE add_##name(Handler* h, EventRegistrationToken* token) override { \
        runtime_.note("add_" #name);                                                             \
        slot = h;                                                                                \
        token->value = ++tokens_;                                                                \
        return S_OK;                                                                             \
    }
    ZEMVO_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, on_navigation)
    ZEMVO_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, on_frame_navigation)
    ZEMVO_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, on_new_window)
    ZEMVO_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, on_resource)
    ZEMVO_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, on_message)
#undef ZEMVO_EVENT
    ZEMVO_UNUSED(get_Settings, (ICoreWebView2Settings**))
    ZEMVO_UNUSED(get_Source, (LPWSTR*))
    ZEMVO_UNUSED(NavigateToString, (LPCWSTR))
    ZEMVO_UNUSED(remove_NavigationStarting, (EventRegistrationToken))
    ZEMVO_UNUSED(add_ContentLoading, (ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_ContentLoading, (EventRegistrationToken))
    ZEMVO_UNUSED(add_SourceChanged, (ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_SourceChanged, (EventRegistrationToken))
    ZEMVO_UNUSED(add_HistoryChanged, (ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_HistoryChanged, (EventRegistrationToken))
    ZEMVO_UNUSED(add_NavigationCompleted, (ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_NavigationCompleted, (EventRegistrationToken))
    ZEMVO_UNUSED(remove_FrameNavigationStarting, (EventRegistrationToken))
    ZEMVO_UNUSED(add_FrameNavigationCompleted, (ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_FrameNavigationCompleted, (EventRegistrationToken))
    ZEMVO_UNUSED(add_ScriptDialogOpening, (ICoreWebView2ScriptDialogOpeningEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_ScriptDialogOpening, (EventRegistrationToken))
    ZEMVO_UNUSED(add_PermissionRequested, (ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_PermissionRequested, (EventRegistrationToken))
    ZEMVO_UNUSED(add_ProcessFailed, (ICoreWebView2ProcessFailedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_ProcessFailed, (EventRegistrationToken))
    ZEMVO_UNUSED(RemoveScriptToExecuteOnDocumentCreated, (LPCWSTR))
    ZEMVO_UNUSED(CapturePreview, (COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*, ICoreWebView2CapturePreviewCompletedHandler*))
    ZEMVO_UNUSED(Reload, ())
    ZEMVO_UNUSED(PostWebMessageAsJson, (LPCWSTR))
    ZEMVO_UNUSED(remove_WebMessageReceived, (EventRegistrationToken))
    ZEMVO_UNUSED(CallDevToolsProtocolMethod, (LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*))
    ZEMVO_UNUSED(get_BrowserProcessId, (UINT32*))
    ZEMVO_UNUSED(get_CanGoBack, (BOOL*))
    ZEMVO_UNUSED(get_CanGoForward, (BOOL*))
    ZEMVO_UNUSED(GoBack, ())
    ZEMVO_UNUSED(GoForward, ())
    ZEMVO_UNUSED(GetDevToolsProtocolEventReceiver, (LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**))
    ZEMVO_UNUSED(Stop, ())
    ZEMVO_UNUSED(remove_NewWindowRequested, (EventRegistrationToken))
    ZEMVO_UNUSED(add_DocumentTitleChanged, (ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_DocumentTitleChanged, (EventRegistrationToken))
    ZEMVO_UNUSED(get_DocumentTitle, (LPWSTR*))
    ZEMVO_UNUSED(AddHostObjectToScript, (LPCWSTR, VARIANT*))
    ZEMVO_UNUSED(RemoveHostObjectFromScript, (LPCWSTR))
    ZEMVO_UNUSED(OpenDevToolsWindow, ())
    ZEMVO_UNUSED(add_ContainsFullScreenElementChanged, (ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_ContainsFullScreenElementChanged, (EventRegistrationToken))
    ZEMVO_UNUSED(get_ContainsFullScreenElement, (BOOL*))
    ZEMVO_UNUSED(remove_WebResourceRequested, (EventRegistrationToken))
    ZEMVO_UNUSED(RemoveWebResourceRequestedFilter, (const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT))
    ZEMVO_UNUSED(add_WindowCloseRequested, (ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_WindowCloseRequested, (EventRegistrationToken))

    // The events, raised as the runtime raises them (call these from a
    // callback in Runtime::later, or from the test's own thread, which is the
    // window's).
    bool start_navigation(const std::wstring& uri, bool frame = false) {
        auto args = make<NavigationArgs>(uri);
        auto& slot = frame ? on_frame_navigation : on_navigation;
        if (slot) slot->Invoke(this, args.Get());
        return !args->cancelled;
    }
    bool open_window(const std::wstring& uri) {
        auto args = make<NewWindowArgs>(uri);
        if (on_new_window) on_new_window->Invoke(this, args.Get());
        return !args->handled;  // true: the runtime would open a window of its own
    }
    // A request the filter takes; none when it does not match.
    ComPtr<Response> request(const std::wstring& uri) {
        bool matched = false;
        for (const auto& [filter, context] : filters)
            matched = matched || (PathMatchSpecW(uri.c_str(), filter.c_str()) && context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        if (!matched || !on_resource) return nullptr;
        auto args = make<ResourceArgs>(uri);
        on_resource->Invoke(this, args.Get());
        return args->response;
    }
    void page_posts(const std::wstring& source, std::optional<std::wstring> text) {
        auto args = make<MessageArgs>(source, std::move(text));
        if (on_message) on_message->Invoke(this, args.Get());
    }

    std::vector<std::wstring> scripts;
    std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters;
    std::vector<std::wstring> navigated;
    std::vector<std::wstring> posted;
    std::vector<std::wstring> executed;
    ComPtr<Response> last_document;
    bool closed = false;
    int posted_after_close = 0;
    ComPtr<ICoreWebView2NavigationStartingEventHandler> on_navigation;
    ComPtr<ICoreWebView2NavigationStartingEventHandler> on_frame_navigation;
    ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
    ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource;
    ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message;

private:
    Runtime& runtime_;
    INT64 tokens_ = 0;
};

class Controller : public Object<ICoreWebView2Controller> {
public:
    Controller(Runtime& runtime, ComPtr<WebView> its_view)
        : Object(IID_ICoreWebView2Controller), view(std::move(its_view)), runtime_(runtime) {}
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
        runtime_.note("get_CoreWebView2");
        *out = view.Get();
        view->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT b) override {
        runtime_.note("put_Bounds");
        bounds = b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        runtime_.note("MoveFocus");
        focus_moves.push_back(reason);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        runtime_.note("NotifyParentWindowPositionChanged");
        ++moves;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        runtime_.note("Close");
        closed = true;
        view->closed = true;
        // A closed controller lets go of the handlers it was given.
        view->on_navigation.Reset();
        view->on_frame_navigation.Reset();
        view->on_new_window.Reset();
        view->on_resource.Reset();
        view->on_message.Reset();
        return S_OK;
    }
    ZEMVO_UNUSED(get_IsVisible, (BOOL*))
    ZEMVO_UNUSED(put_IsVisible, (BOOL))
    ZEMVO_UNUSED(get_Bounds, (RECT*))
    ZEMVO_UNUSED(get_ZoomFactor, (double*))
    ZEMVO_UNUSED(put_ZoomFactor, (double))
    ZEMVO_UNUSED(add_ZoomFactorChanged, (ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_ZoomFactorChanged, (EventRegistrationToken))
    ZEMVO_UNUSED(SetBoundsAndZoomFactor, (RECT, double))
    ZEMVO_UNUSED(add_MoveFocusRequested, (ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_MoveFocusRequested, (EventRegistrationToken))
    ZEMVO_UNUSED(add_GotFocus, (ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_GotFocus, (EventRegistrationToken))
    ZEMVO_UNUSED(add_LostFocus, (ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_LostFocus, (EventRegistrationToken))
    ZEMVO_UNUSED(add_AcceleratorKeyPressed, (ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_AcceleratorKeyPressed, (EventRegistrationToken))
    ZEMVO_UNUSED(get_ParentWindow, (HWND*))
    ZEMVO_UNUSED(put_ParentWindow, (HWND))

    ComPtr<WebView> view;
    RECT bounds{-1, -1, -1, -1};
    std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON> focus_moves;
    int moves = 0;
    bool closed = false;

private:
    Runtime& runtime_;
};

class Environment : public Object<ICoreWebView2Environment> {
public:
    explicit Environment(Runtime& runtime)
        : Object(IID_ICoreWebView2Environment),
          controller(make<Controller>(runtime, make<WebView>(runtime))),
          runtime_(runtime) {}
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        runtime_.note("CreateCoreWebView2Controller");
        parent_window = parent;
        ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(done);
        runtime_.later.push_back([this, keep] {
            if (FAILED(controller_result)) {
                keep->Invoke(controller_result, nullptr);
            } else {
                keep->Invoke(S_OK, controller.Get());
            }
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        runtime_.note("CreateWebResourceResponse");
        *out = make<Response>(content, status, reason, headers).Detach();
        return S_OK;
    }
    ZEMVO_UNUSED(get_BrowserVersionString, (LPWSTR*))
    ZEMVO_UNUSED(add_NewBrowserVersionAvailable, (ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*))
    ZEMVO_UNUSED(remove_NewBrowserVersionAvailable, (EventRegistrationToken))

    ComPtr<Controller> controller;
    HWND parent_window = nullptr;
    HRESULT controller_result = S_OK;

private:
    Runtime& runtime_;
};

#undef ZEMVO_UNUSED

}  // namespace zemvo::shell::win32::fakes
