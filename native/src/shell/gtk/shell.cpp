#include "shell/gtk/shell.hpp"

#include "platform/notifier.hpp"
#include "program/app_identity.hpp"
#include "shell/data_folder.hpp"
#include "shell/embedded_page.hpp"
#include "shell/gtk/bridge_glue.hpp"
#include "shell/gtk/navigation_guard.hpp"
#include "shell/gtk/page_scheme.hpp"
#include "shell/gtk/rendering_policy.hpp"
#include "shell/gtk/window_icon.hpp"
#include "shell/page_address.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace zemvo::shell {
namespace {

using program::kAppId;
using program::kInitialHeight;
using program::kInitialWidth;
using program::kMinHeight;
using program::kMinWidth;
using program::kProductName;
using program::kWindowLabel;
using program::kWindowTitle;

std::string display_failure() {
    const char* name = gdk_get_display_arg_name();
    if (name && *name) return std::string("cannot open display: ") + name;
    if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY"))
        return "cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    const char* d = g_getenv("DISPLAY");
    return std::string("cannot open display: ") + (d ? d : g_getenv("WAYLAND_DISPLAY"));
}

// Page storage lives under the XDG data folder, per user, in a folder named by
// the application identifier, so the map survives restarts.
WebKitWebContext* make_context() {
    // GLib's folders are absolute, so both are there.
    const auto data = app_data_folder(g_get_user_data_dir(), G_DIR_SEPARATOR);
    const auto cache = app_data_folder(g_get_user_cache_dir(), G_DIR_SEPARATOR);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data ? data->c_str() : nullptr, "base-cache-directory", cache ? cache->c_str() : nullptr,
        nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // One page, never navigated away from: no back-forward or large memory
    // caches to keep.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

#if ZEMVO_AUTOMATION
// Test builds only: lets WebKitWebDriver drive this very window and page.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kProductName);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}
#endif

// Closing waits for the page to write what it still holds: an edit made
// within its save delay would otherwise go with the process, which ends as
// soon as the window does, before the page's own pagehide may run. The page
// writes when it is told the window is closing; one that does not answer in
// time is closed anyway. The wait runs the main loop in place, so whoever
// asked (the window manager, a test's driver) finds the window gone when the
// request returns.
constexpr guint kCloseDeadlineMs = 1500;
constexpr const char* kClosingScript = "window.dispatchEvent(new Event('zemvo-closing'))";

struct Closing {
    GtkWidget* window;
    WebKitWebView* view;
    bool asked = false;
    bool answered = false;
    bool late = false;
};

void on_page_wrote(GObject* view, GAsyncResult* result, gpointer data) {
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value) g_object_unref(value);
    static_cast<Closing*>(data)->answered = true;
}

gboolean on_close_deadline(gpointer data) {
    static_cast<Closing*>(data)->late = true;
    return G_SOURCE_REMOVE;
}

void close_when_written(Closing& c) {
    if (c.asked) return;
    c.asked = true;
    webkit_web_view_evaluate_javascript(c.view, kClosingScript, -1, nullptr, nullptr, nullptr, on_page_wrote, &c);
    const guint deadline = g_timeout_add(kCloseDeadlineMs, on_close_deadline, &c);
    while (!c.answered && !c.late) g_main_context_iteration(nullptr, TRUE);
    if (!c.late) g_source_remove(deadline);
    gtk_widget_destroy(c.window);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    close_when_written(*static_cast<Closing*>(data));
    return TRUE;  // the window is destroyed already
}

#if ZEMVO_AUTOMATION
// Test builds only: a driver ending its session closes the window this way.
void on_view_close(WebKitWebView*, gpointer data) { close_when_written(*static_cast<Closing*>(data)); }
#endif

}  // namespace

std::expected<void, std::string> run(const Dispatcher& dispatcher, RenderingPath rendering) {
    // The program reads no command-line arguments.
    // The window's identity (X11 WM_CLASS, Wayland app id) is the application
    // identifier, which is also the desktop entry's name and its StartupWMClass,
    // so a desktop groups the window under the program's icon. Set before the
    // toolkit starts, which takes its program class from it.
    g_set_prgname(kAppId);
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(display_failure());
    gdk_set_program_class(kAppId);
    g_set_application_name(kProductName);

    // Decompressed once and kept for the run: the scheme handler serves it from memory.
    static std::string page;
    auto decoded = embedded_page();
    if (!decoded) return std::unexpected(decoded.error());
    page = std::move(*decoded);

    WebKitWebContext* context = make_context();
    register_page_scheme(context, page);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_bridge(content, dispatcher);

    WebKitSettings* settings = make_view_settings(rendering);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                              "web-context", context,
                                              "settings", settings,
                                              "user-content-manager", content,
                                              "is-controlled-by-automation", ZEMVO_AUTOMATION ? TRUE : FALSE,
                                              nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    guard_navigation(view);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, kWindowLabel);
    gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    set_window_icon(GTK_WINDOW(window));
    // The size request on the view is what holds the inner size at its minimum.
    gtk_widget_set_size_request(GTK_WIDGET(view), kMinWidth, kMinHeight);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    Closing closing{window, view};
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &closing);
    // A click on one of the program's notifications brings the window back,
    // from behind other windows or from being minimised. The window lives
    // until the process ends, which the handler cannot outlive.
    platform::on_notification_clicked([window] {
        gtk_window_deiconify(GTK_WINDOW(window));
        gtk_window_present(GTK_WINDOW(window));
    });
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                         platform::on_notification_clicked({});
                     }), nullptr);

#if ZEMVO_AUTOMATION
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &closing);
#endif

    // The page is handed over whole, at its own address: read through the
    // scheme handler it would arrive in small pieces, each a round trip
    // between the processes, and the first paint would wait for the last.
    // Reloads still go through the handler.
    GBytes* bytes = g_bytes_new_static(page.data(), page.size());
    const std::string start = std::string(kSchemePageBase) + std::string(kPageName);
    webkit_web_view_load_bytes(view, bytes, "text/html", "UTF-8", start.c_str());
    g_bytes_unref(bytes);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));

    gtk_main();
    g_object_unref(context);
    return {};
}

}  // namespace zemvo::shell
