// Input through mutter's remote-desktop service, as a user's own: the pointer moved to a place on
// the screen, the left button, and keys by their symbol. One session for the whole run: mutter
// ends a session when the client that made it goes away. Reads commands from stdin, one a line,
// and answers "ok" once each is done:
//   move X Y         the pointer to (X, Y) of the screen
//   down | up        the left button
//   key SYM down|up  a key by its X key symbol, in hexadecimal (ffc5: F8)
// Prints "ready" once the session has started.
// usage: mutter_input
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

GDBusConnection* g_bus = nullptr;
std::string g_session;

bool Call(const char* path, const char* interface, const char* method, GVariant* args, GVariant** reply = nullptr) {
    GError* error = nullptr;
    GVariant* result = g_dbus_connection_call_sync(g_bus, "org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                                   args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", method, error->message);
        g_error_free(error);
        return false;
    }
    if (reply) *reply = result;
    else g_variant_unref(result);
    return true;
}

bool SessionCall(const char* method, GVariant* args) {
    return Call(g_session.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", method, args);
}

}  // namespace

int main() {
    GError* error = nullptr;
    g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!g_bus) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    GVariant* reply = nullptr;
    if (!Call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr, &reply))
        return 1;
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    g_session = path;
    g_variant_unref(reply);
    if (!SessionCall("Start", nullptr)) return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        bool ok = false;
        if (what == "move") {
            double x = 0, y = 0;
            in >> x >> y;
            // Relative motion needs no screen-cast stream: to the corner first, then out to the place.
            ok = SessionCall("NotifyPointerMotionRelative", g_variant_new("(dd)", -100000.0, -100000.0)) &&
                 SessionCall("NotifyPointerMotionRelative", g_variant_new("(dd)", x, y));
        } else if (what == "down" || what == "up") {
            ok = SessionCall("NotifyPointerButton", g_variant_new("(ib)", 0x110, what == "down"));  // BTN_LEFT
        } else if (what == "key") {
            std::string sym, state;
            in >> sym >> state;
            ok = SessionCall("NotifyKeyboardKeysym",
                             g_variant_new("(ub)", static_cast<guint32>(std::strtoul(sym.c_str(), nullptr, 16)),
                                           state == "down"));
        }
        std::printf("%s\n", ok ? "ok" : "failed");
        std::fflush(stdout);
    }
    SessionCall("Stop", nullptr);
    return 0;
}
