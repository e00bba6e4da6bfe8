// Notifications through the desktop's notification service on the session
// bus (org.freedesktop.Notifications), with GLib's GDBus.
#include "platform/notifier.hpp"

#include "program/app_identity.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

namespace zemvo::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
using program::kAppId;
using program::kProductName;
// The window's thread waits for the service's answer: a service that hangs
// must not freeze the window for long.
constexpr int kCallTimeoutMs = 1500;
// Only the latest notifications can still be on screen to be clicked.
constexpr std::size_t kKeptIds = 64;

struct Bus {
    std::mutex m;
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    bool asked_markup = false;
    bool markup = false;
    std::deque<guint32> ids;
    std::function<void()> clicked;
};

Bus& bus() {
    static Bus b;
    return b;
}

std::string taken_message(GError* error) {
    // "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: " says nothing to a reader.
    if (error) g_dbus_error_strip_remote_error(error);
    std::string text = error && error->message ? error->message : "unknown failure";
    if (error) g_error_free(error);
    return text;
}

void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
               gpointer) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(params, "(u&s)", &id, &action);
    std::function<void()> handler;
    {
        Bus& b = bus();
        std::lock_guard lock(b.m);
        // The bus carries every program's notifications: only a click on one
        // of ours raises the window.
        if (std::find(b.ids.begin(), b.ids.end(), id) == b.ids.end()) return;
        if (g_strcmp0(action, "default") != 0) return;
        handler = b.clicked;
    }
    if (handler) handler();
}

// The session bus, joined on first use; the click subscription is made
// there too, so clicks arrive on the thread that runs the default main
// context (the window's).
std::expected<GDBusConnection*, std::string> connection(Bus& b) {
    // A bus that went away (the session's bus restarted) is joined afresh.
    if (b.connection && g_dbus_connection_is_closed(b.connection)) {
        g_dbus_connection_signal_unsubscribe(b.connection, b.subscription);
        g_object_unref(b.connection);
        b.connection = nullptr;
        b.asked_markup = false;
        b.markup = false;
        b.ids.clear();
    }
    if (b.connection) return b.connection;
    // A connection of our own, not the process's shared one: that one ends
    // the process when the bus closes it, and cannot be joined again.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) return std::unexpected(taken_message(error));
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!c) return std::unexpected(taken_message(error));
    // The sender is left open: a well-known name in a subscription is not
    // matched against the service's unique name on every GLib version. The
    // ids we were given are checked instead.
    b.subscription = g_dbus_connection_signal_subscribe(c, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, on_action, nullptr, nullptr);
    b.connection = c;
    return c;
}

// Whether the service reads the body as markup, asked once per run; nothing
// while it has not said (a service the bus starts on demand can take longer
// to answer than we wait), and then it is asked again next time.
std::optional<bool> reads_markup(Bus& b, GDBusConnection* c) {
    if (b.asked_markup) return b.markup;
    GVariant* reply = g_dbus_connection_call_sync(c, kService, kPath, kInterface, "GetCapabilities", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, nullptr);
    if (!reply) return std::nullopt;
    b.asked_markup = true;
    GVariantIter* caps = nullptr;
    g_variant_get(reply, "(as)", &caps);
    for (const gchar* cap = nullptr; g_variant_iter_next(caps, "&s", &cap);)
        if (g_strcmp0(cap, "body-markup") == 0) b.markup = true;
    g_variant_iter_free(caps);
    g_variant_unref(reply);
    return b.markup;
}

}  // namespace

std::expected<void, std::string> show_notification(const std::string& title, const std::string& body) {
    Bus& b = bus();
    std::lock_guard lock(b.m);
    const auto c = connection(b);
    if (!c) return std::unexpected("Couldn't show a desktop notification: " + c.error());
    // A device's name is not markup: where the service would read it as
    // such, or may (it has not said yet), its <, > and & are written as
    // entities. Shown as text, an entity is only odd; read as markup, a
    // device could put a link of its own in front of the user.
    const bool escape = reads_markup(b, *c).value_or(true);
    gchar* shown_body = escape ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open Zemvo");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppId));
    GVariant* args = g_variant_new("(susssasa{sv}i)", kProductName, 0u, kAppId, title.c_str(), shown_body, &actions,
                                   &hints, -1);
    g_free(shown_body);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(*c, kService, kPath, kInterface, "Notify", args,
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, &error);
    if (!reply) return std::unexpected("Couldn't show a desktop notification: " + taken_message(error));
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    b.ids.push_back(id);
    if (b.ids.size() > kKeptIds) b.ids.pop_front();
    return {};
}

void on_notification_clicked(std::function<void()> handler) {
    Bus& b = bus();
    std::lock_guard lock(b.m);
    b.clicked = std::move(handler);
}

}  // namespace zemvo::platform
