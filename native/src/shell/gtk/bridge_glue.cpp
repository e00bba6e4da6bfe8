#include "shell/gtk/bridge_glue.hpp"

#include "bridge/call_text.hpp"
#include "shell/embed.hpp"
#include "shell/reply_handoff.hpp"

#include <memory>
#include <optional>
#include <string>

ZEMVO_EMBED(zemvo_bridge_js, ZEMVO_BRIDGE_JS)

namespace zemvo::shell {
namespace {

// The shared page-side script (bridge.js) evaluates to a function of the
// shell's way of posting a message. Here that is WebKit's message handler,
// which answers each message with a promise of the reply; it is taken before
// any page script runs.
std::string bridge_script() {
    const auto script = zemvo_bridge_js_bytes();
    return std::string(reinterpret_cast<const char*>(script.data()), script.size()) +
           "(((handler) => (message) => handler.postMessage(message))(window.webkit.messageHandlers." +
           kBridgeHandler + "));\n";
}

// One call waiting for its answer. The reply and the script context are kept
// alive until the answer has been handed back on the main thread.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
};

struct Delivery {
    std::shared_ptr<PendingReply> pending;
    Answer answer;
};

gboolean release_on_main(gpointer data) {
    delete static_cast<PendingReply*>(data);
    return G_SOURCE_REMOVE;
}

// Whatever drops the last reference (a task abandoned when the window closes
// included), the release runs on the main loop: at once when this is the main
// thread, queued otherwise.
std::shared_ptr<PendingReply> make_pending(WebKitScriptMessageReply* reply, JSCContext* context) {
    return std::shared_ptr<PendingReply>(new PendingReply(reply, context),
                                         [](PendingReply* p) { g_main_context_invoke(nullptr, release_on_main, p); });
}

gboolean deliver_on_main(gpointer data) {
    std::unique_ptr<Delivery> d(static_cast<Delivery*>(data));
    // JSON text has no raw NUL (it is escaped), so the C string is whole.
    const std::string text = answer_text(d->answer);
    JSCValue* value = jsc_value_new_string(d->pending->context, text.c_str());
    webkit_script_message_reply_return_value(d->pending->reply, value);
    g_object_unref(value);
    return G_SOURCE_REMOVE;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer user_data) {
    const auto& dispatcher = *static_cast<const Dispatcher*>(user_data);
    auto pending = make_pending(reply, jsc_value_get_context(value));

    // The page is ours, but the message is still outside input: anything that
    // is not a well-formed call gets an error, never a crash.
    std::optional<CallText> call;
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        call = read_call_text(text);
        g_free(text);
    }

    // Answers may come from any worker thread; WebKit must only be touched on
    // the main thread, so every answer goes through the main context. From the
    // main thread itself (synchronous commands) it is delivered at once.
    Responder respond = hand_over(std::move(pending), [](std::shared_ptr<PendingReply> p, Answer answer) {
        g_main_context_invoke(nullptr, deliver_on_main, new Delivery{std::move(p), std::move(answer)});
    });
    if (!call) {
        respond(fail("malformed command call"));
    } else {
        dispatcher.dispatch(call->name, std::move(call->args), std::move(respond));
    }
    return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, const Dispatcher& dispatcher) {
    const std::string source = bridge_script();
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler, nullptr);
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message),
                     const_cast<Dispatcher*>(&dispatcher));
}

}  // namespace zemvo::shell
