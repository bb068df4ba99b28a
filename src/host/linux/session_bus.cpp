#include "host/linux/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

bool KeepSessionBusFromStarting() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");  // NOLINT(concurrency-mt-unsafe): one thread
    if (address && *address) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe): one thread
    struct stat bus {};
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return false;
    // libdbus knows no transport of this name: the connection fails at once, and nothing is
    // started ("disabled:" is also the address that GLib's own bus code reads as no bus).
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);  // NOLINT(concurrency-mt-unsafe): one thread
    return true;
}
