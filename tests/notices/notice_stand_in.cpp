// A stand-in for the desktop's notification service, for tests: it takes the
// name org.freedesktop.Notifications on the session bus it is started on and
// writes one JSON line per Notify call to RECORD. It prints "ready" once the
// name is its own.
//
//   zemvo-notice-stand-in RECORD [--markup] [--click-ms N] [--slow-first-capabilities-ms N]
//
// --markup     says the service reads bodies as markup (GetCapabilities)
// --click-ms N clicks each notification N ms after it arrived (ActionInvoked
//              with "default"), as a user would
// --slow-first-capabilities-ms N
//              answers the first GetCapabilities only N ms after it came, as
//              a service that the bus starts on demand can; later ones at once
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

const char* g_record = nullptr;
bool g_markup = false;
int g_click_ms = -1;
int g_slow_first_capabilities_ms = -1;
guint32 g_next_id = 0;

std::string json_text(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

struct Click {
    GDBusConnection* connection;
    guint32 id;
};

gboolean answer_capabilities(gpointer data) {
    auto* invocation = static_cast<GDBusMethodInvocation*>(data);
    GVariantBuilder caps;
    g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&caps, "s", "body");
    g_variant_builder_add(&caps, "s", "actions");
    if (g_markup) g_variant_builder_add(&caps, "s", "body-markup");
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
    return G_SOURCE_REMOVE;
}

gboolean click(gpointer data) {
    auto* c = static_cast<Click*>(data);
    g_dbus_connection_emit_signal(c->connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", c->id, "default"), nullptr);
    g_object_unref(c->connection);
    delete c;
    return G_SOURCE_REMOVE;
}

void on_call(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
    const std::string_view m = method;
    if (m == "Notify") {
        const gchar *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &hints,
                      &timeout);
        std::string acts = "[";
        for (const gchar* a = nullptr; g_variant_iter_next(actions, "&s", &a);) {
            if (acts.size() > 1) acts += ",";
            acts += json_text(a);
        }
        acts += "]";
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        const guint32 id = ++g_next_id;
        if (FILE* f = std::fopen(g_record, "a")) {
            std::fprintf(f, "{\"id\":%u,\"app\":%s,\"icon\":%s,\"title\":%s,\"body\":%s,\"actions\":%s}\n", id,
                         json_text(app).c_str(), json_text(icon).c_str(), json_text(title).c_str(),
                         json_text(body).c_str(), acts.c_str());
            std::fclose(f);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        if (g_click_ms >= 0)
            g_timeout_add(static_cast<guint>(g_click_ms), click,
                          new Click{G_DBUS_CONNECTION(g_object_ref(connection)), id});
    } else if (m == "GetCapabilities") {
        if (g_slow_first_capabilities_ms >= 0) {
            g_timeout_add(static_cast<guint>(g_slow_first_capabilities_ms), answer_capabilities, invocation);
            g_slow_first_capabilities_ms = -1;
        } else {
            answer_capabilities(invocation);
        }
    } else if (m == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "zemvo", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void on_bus(GDBusConnection* connection, const gchar*, gpointer) {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
}

void on_lost(GDBusConnection*, const gchar*, gpointer loop) {
    std::fprintf(stderr, "notice stand-in: could not own the name\n");
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zemvo-notice-stand-in RECORD [--markup] [--click-ms N] [--slow-first-capabilities-ms N]\n");
        return 2;
    }
    g_record = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--markup") g_markup = true;
        else if (a == "--click-ms" && i + 1 < argc) g_click_ms = std::atoi(argv[++i]);
        else if (a == "--slow-first-capabilities-ms" && i + 1 < argc) g_slow_first_capabilities_ms = std::atoi(argv[++i]);
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                   on_lost, loop, nullptr);
    g_main_loop_run(loop);
    return 1;
}
