#include "shell/win32/page_host.hpp"

#include "platform/windows/wide.hpp"
#include "shell/bridge_message.hpp"
#include "shell/page_address.hpp"
#include "shell/page_response.hpp"
#include "shell/reply_handoff.hpp"
#include "shell/win32/bridge_script.hpp"
#include "shell/win32/com_handler.hpp"
#include "shell/win32/hresult_text.hpp"

#include <shlwapi.h>

#include <mutex>
#include <utility>

namespace zemvo::shell::win32 {
namespace {

using platform::windows::narrow;
using platform::windows::widen;

// A string WebView2 gave us, freed as it asks.
struct CoString {
    LPWSTR text = nullptr;
    ~CoString() { CoTaskMemFree(text); }
    std::string utf8() const { return text ? narrow(text) : std::string(); }
};

constexpr const char* kClosingScript = "window.dispatchEvent(new Event('zemvo-closing'))";

// Any navigation away from the page's own addresses is cancelled: a dropped
// file, a link, a redirect.
HRESULT keep_to_page(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
    CoString uri;
    if (FAILED(args->get_Uri(&uri.text)) || !is_own_address(uri.utf8(), kHttpsPageBase)) args->put_Cancel(TRUE);
    return S_OK;
}

}  // namespace

// Where workers leave finished answers. The window may be gone by the time a
// task finishes (closing does not wait for tasks): then the answer is dropped
// here, and nothing of WebView2 is touched off its thread.
struct PageHost::Mailbox {
    std::mutex mutex;
    HWND window;

    void post(std::uint64_t id, const Answer& answer) {
        // The text is made on the worker: a big scan result costs the window nothing.
        auto text = std::make_unique<std::string>(web_answer_text(id, answer));
        const std::lock_guard lock(mutex);
        if (window && PostMessageW(window, kAnswerMessage, 0, reinterpret_cast<LPARAM>(text.get()))) text.release();
    }
    void shut() {
        const std::lock_guard lock(mutex);
        window = nullptr;
    }
};

PageHost::PageHost(HWND window, const Dispatcher& dispatcher, std::string page,
                   std::function<void(const HostFailure&)> on_failure)
    : window_(window),
      dispatcher_(dispatcher),
      page_(std::move(page)),
      on_failure_(std::move(on_failure)),
      mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->window = window;
}

PageHost::~PageHost() { close(); }

void PageHost::start(const CreateEnvironment& create, const std::wstring& data_folder) {
    auto done = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this](HRESULT result, ICoreWebView2Environment* environment) { return on_environment(result, environment); });
    const HRESULT started = create(data_folder.c_str(), done.Get());
    if (FAILED(started)) report(started, "the web view's environment could not be made");
}

void PageHost::report(HRESULT result, const char* step) {
    if (closed_) return;
    const bool missing = result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    on_failure_(
        HostFailure{missing, missing ? std::string(kMissingRuntime) : std::string(step) + ": " + hresult_text(result)});
}

HRESULT PageHost::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    if (closed_) return S_OK;
    if (FAILED(result) || !environment) {
        report(FAILED(result) ? result : E_UNEXPECTED, "the web view's environment could not be made");
        return S_OK;
    }
    environment_ = environment;
    auto done = handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [this](HRESULT r, ICoreWebView2Controller* controller) { return on_controller(r, controller); });
    const HRESULT started = environment_->CreateCoreWebView2Controller(window_, done.Get());
    if (FAILED(started)) report(started, "the web view could not be made");
    return S_OK;
}

HRESULT PageHost::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (closed_) {
        // The window closed while the controller was being made.
        if (controller) controller->Close();
        return S_OK;
    }
    ComPtr<ICoreWebView2> view;
    if (SUCCEEDED(result) && controller) result = controller->get_CoreWebView2(&view);
    if (FAILED(result) || !view) {
        report(FAILED(result) ? result : E_UNEXPECTED, "the web view could not be made");
        return S_OK;
    }
    controller_ = controller;
    view_ = view;
    resize();
    // Files dragged in from outside are not the engine's to open: the page
    // takes none, and the navigation rule below refuses them besides.
    ComPtr<ICoreWebView2Controller4> drops;
    if (SUCCEEDED(controller_->QueryInterface(IID_ICoreWebView2Controller4,
                                              reinterpret_cast<void**>(drops.GetAddressOf()))))
        drops->put_AllowExternalDrop(FALSE);
    // The keyboard goes to the page from the start: its shortcuts need no click first.
    focus();

    EventRegistrationToken token;
    // The top document and any frame inside it are held to the same rule.
    const auto stay = handler<ICoreWebView2NavigationStartingEventHandler>(
        IID_ICoreWebView2NavigationStartingEventHandler, keep_to_page);
    view_->add_NavigationStarting(stay.Get(), &token);
    view_->add_FrameNavigationStarting(stay.Get(), &token);
    // Handled without a window of ours: no window opens, neither here nor in a browser.
    view_->add_NewWindowRequested(handler<ICoreWebView2NewWindowRequestedEventHandler>(
                                      IID_ICoreWebView2NewWindowRequestedEventHandler,
                                      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                          args->put_Handled(TRUE);
                                          return S_OK;
                                      })
                                      .Get(),
                                  &token);
    const std::wstring filter = widen(std::string(kHttpsPageBase) + "*");
    view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    view_->add_WebResourceRequested(handler<ICoreWebView2WebResourceRequestedEventHandler>(
                                        IID_ICoreWebView2WebResourceRequestedEventHandler,
                                        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                                            serve(args);
                                            return S_OK;
                                        })
                                        .Get(),
                                    &token);
    view_->add_WebMessageReceived(handler<ICoreWebView2WebMessageReceivedEventHandler>(
                                      IID_ICoreWebView2WebMessageReceivedEventHandler,
                                      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                          receive(args);
                                          return S_OK;
                                      })
                                      .Get(),
                                  &token);

    // The bridge must be there before the page's first script: the page is
    // asked for only once the runtime has taken the script.
    const std::wstring script = widen(webview2_bridge_script());
    const HRESULT added = view_->AddScriptToExecuteOnDocumentCreated(
        script.c_str(), handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            [this](HRESULT r, LPCWSTR) {
                                if (closed_ || !view_) return S_OK;
                                if (FAILED(r)) {
                                    report(r, "the page's bridge could not be put in place");
                                    return S_OK;
                                }
                                const std::wstring start = widen(std::string(kHttpsPageBase) + std::string(kPageName));
                                const HRESULT went = view_->Navigate(start.c_str());
                                if (FAILED(went)) report(went, "the page could not be opened");
                                return S_OK;
                            })
                            .Get());
    if (FAILED(added)) report(added, "the page's bridge could not be put in place");
    return S_OK;
}

void PageHost::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoString uri;
    if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(&uri.text))) return;
    const PageResponse answer = page_response(resource_for(uri.utf8(), kHttpsPageBase), page_.size());
    // The stream holds its own copy; the page stays as it is for the next request.
    ComPtr<IStream> body;
    body.Attach(answer.with_page ? SHCreateMemStream(reinterpret_cast<const BYTE*>(page_.data()),
                                                     static_cast<UINT>(page_.size()))
                                 : SHCreateMemStream(nullptr, 0));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const std::wstring reason = widen(answer.reason);
    const std::wstring headers = widen(answer.headers);
    if (SUCCEEDED(environment_->CreateWebResourceResponse(body.Get(), answer.status, reason.c_str(), headers.c_str(),
                                                           &response)))
        args->put_Response(response.Get());
}

void PageHost::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Only the page itself may call: a foreign document (one that slipped
    // past the navigation rule, or a frame) gets no answer at all.
    CoString source;
    if (FAILED(args->get_Source(&source.text)) || !is_page_origin(source.utf8(), kHttpsPageBase)) return;
    CoString message;
    if (FAILED(args->TryGetWebMessageAsString(&message.text)) || !message.text) return;
    const auto call = read_web_message(message.utf8());
    if (!call) return;
    const std::uint64_t id = call->id;
    // Every answer, synchronous ones too, goes through the message queue, so
    // the page hears back in the same way whoever finished the command.
    Responder respond = hand_over(mailbox_, [id](std::shared_ptr<Mailbox> box, Answer answer) {
        box->post(id, answer);
    });
    if (!call->call) {
        respond(zemvo::fail("malformed command call"));
        return;
    }
    dispatcher_.dispatch(call->call->name, std::move(call->call->args), std::move(respond));
}

void PageHost::handle_answer(LPARAM text) {
    std::unique_ptr<std::string> answer(reinterpret_cast<std::string*>(text));
    if (closed_ || !view_) return;
    const std::wstring wide = widen(*answer);
    view_->PostWebMessageAsString(wide.c_str());
}

void PageHost::resize() {
    if (!controller_) return;
    RECT bounds{};
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
}

void PageHost::focus() {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void PageHost::moved() {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void PageHost::before_close(std::function<void()> done) {
    if (closed_ || !view_) {
        done();
        return;
    }
    const std::wstring script = widen(kClosingScript);
    const HRESULT asked = view_->ExecuteScript(
        script.c_str(), handler<ICoreWebView2ExecuteScriptCompletedHandler>(
                            IID_ICoreWebView2ExecuteScriptCompletedHandler, [done](HRESULT, LPCWSTR) {
                                done();
                                return S_OK;
                            })
                            .Get());
    if (FAILED(asked)) done();
}

void PageHost::close() {
    if (closed_) return;
    closed_ = true;
    mailbox_->shut();
    // Answers already queued for the window are freed, not delivered.
    MSG msg;
    while (PeekMessageW(&msg, window_, kAnswerMessage, kAnswerMessage, PM_REMOVE))
        delete reinterpret_cast<std::string*>(msg.lParam);
    if (controller_) controller_->Close();
    view_.Reset();
    controller_.Reset();
    environment_.Reset();
}

}  // namespace zemvo::shell::win32
