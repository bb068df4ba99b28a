// The window properties the layer reads: a window's WM_CLASS and WM_STATE, whether it has a
// property at all, and the root's lists.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_windows.h"

namespace X11Layer {

// WM_CLASS's instance and class parts; false, and both empty, when the window has no readable
// class (none, not a string, or the window is gone).
bool ReadClass(Display* d, ::Window w, std::string* instance, std::string* cls) {
    instance->clear();
    cls->clear();
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    *instance = hint.res_name ? hint.res_name : "";
    *cls = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

bool NamesClass(Display* d, ::Window w) {
    std::string instance, cls;
    return ReadClass(d, w, &instance, &cls);
}

bool HasProperty(Display* d, ::Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                                        &data) == Success &&
                     type != None;
    if (data) XFree(data);
    return has;
}

// A window-list property of the root, in its order; false where the root has no such list.
bool ReadWindowList(Display* d, ::Window root, Atom property, long maxItems, std::vector<::Window>* out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(d, root, property, 0, maxItems, False, XA_WINDOW, &type, &format, &count,
                                       &after, &data) == Success &&
                    type == XA_WINDOW && format == 32;
    out->clear();
    if (ok) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out->assign(windows, windows + count);
    }
    if (data) XFree(data);
    return ok;
}

// The window manager's client list: in stacking order where it keeps one, else the plain list (a
// window manager such as dwm keeps only that). False where there is none.
bool ReadClientList(Layer& layer, std::vector<::Window>* list, bool* stacked) {
    *stacked = ReadWindowList(layer.display, layer.root, layer.netClientListStacking, 65536, list);
    return *stacked || ReadWindowList(layer.display, layer.root, layer.netClientList, 65536, list);
}

bool ReadManaged(Layer& layer, ::Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(layer.display, w, layer.windows.wmState, 0, 1, False, layer.windows.wmState,
                                         &type, &format, &count, &after, &data) == Success &&
                      type == layer.windows.wmState && format == 32 && count == 1;
    const long state = read ? reinterpret_cast<const long*>(data)[0] : WithdrawnState;
    if (data) XFree(data);
    return state == NormalState || state == IconicState;
}

}  // namespace X11Layer
