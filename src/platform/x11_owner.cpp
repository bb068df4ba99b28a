// The process behind a client window on X11, and what made its windows (x11_layer.h tells how).
#include "platform/x11_layer.h"

#include <X11/extensions/XRes.h>

#include <cstring>

namespace X11Layer {

void StartOwners(Layer& layer) {
    layer.owners.available = false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XResQueryExtension(layer.display, &event, &error)) return;
    if (!XResQueryVersion(layer.display, &major, &minor)) return;
    // Client ids, the process number among them, from version 1.2 on.
    layer.owners.available = major > 1 || (major == 1 && minor >= 2);
}

ProcessLibraries OwnerLibraries(Layer& layer, ::Window w) {
    if (!layer.owners.available) return {};
    // The server knows the process of a local client from its socket; of one over TCP it knows
    // none. The client's own window is asked for, not the frame a window manager put it in.
    XResClientIdSpec asked{w, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(layer.display, 1, &asked, &count, &ids) != Success) return {};
    long pid = -1;  // XResGetClientPid gives -1 for a value that holds no process number
    for (long i = 0; i < count && pid < 0; ++i) pid = XResGetClientPid(&ids[i]);
    XResClientIdsDestroy(count, ids);
    return LibrariesOf(layer.owners.cache, pid);
}

bool OfClass(const std::string& instance, const std::string& cls, bool hasClass, const ProcessLibraries& libraries,
             const char* className) {
    if (hasClass && (cls == className || instance == className)) return true;
    // As on Windows, where the library that made a window gives it its class: every GLFW window is
    // of class GLFW30 (LWJGL 3's among them), and LWJGL 2's windows, made without GLFW, of LWJGL.
    if (std::strcmp(className, "GLFW30") == 0) return libraries.glfw;
    if (std::strcmp(className, "LWJGL") == 0) return libraries.lwjgl && !libraries.glfw;
    return false;
}

}  // namespace X11Layer
