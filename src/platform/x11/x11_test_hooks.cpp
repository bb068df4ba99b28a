// The X11 layer's calls for tests (x11_layer.h): what it follows, against fresh queries of the
// server, and what it has sent and read.
#include <X11/Xlib.h>

#include "platform/x11/x11_layer.h"

namespace X11Layer {

void Sync() {
    std::unique_lock<std::mutex> lock;
    if (Layer* layer = Enter(lock)) {
        XSync(layer->display, False);
        Drain(*layer, true);
        while (layer->windows.classesStale) Drain(*layer, true);
    }
}

bool TracksInput() {
    return WithLayer(false, [](Layer& layer) { return layer.input.tracked; });
}

bool TracksWindows() {
    return WithLayer(false, [](Layer& layer) { return layer.windows.tracked; });
}

bool QueriedKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return QueryKeyDown(layer, vk); });
}

Platform::Window QueriedTopLevelWindow(const char* className) {
    if (!className) return 0;
    return WithLayer<Platform::Window>(0, [&](Layer& layer) { return QueryClient(layer, className); });
}

Platform::Window QueriedForegroundWindow() {
    return WithLayer<Platform::Window>(0, [](Layer& layer) { return QueryActiveWindow(layer); });
}

Traffic Counted() {
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    return layer ? Traffic{XNextRequest(layer->display), layer->errors} : Traffic{};
}

OwnerCounts CountedOwners() {
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    return layer ? OwnerCounts{layer->owners.mapsRead, layer->owners.records.size()} : OwnerCounts{};
}

}  // namespace X11Layer
