// The X11 layer's calls for tests (x11_layer.h): what it follows, against fresh queries of the
// server, and what it has sent and read.
#include <X11/Xlib.h>

#include <poll.h>

#include "platform/x11/x11_test_hooks.h"

namespace X11Layer {

void Sync() {
    LayerLock lock;
    if (Layer* layer = Enter(lock)) {
        XSync(layer->display, False);
        Drain(*layer, true);
        while (layer->windows.classesStale) Drain(*layer, true);
    }
}

void RoundTrip() {
    Layer& layer = TheLayer();
    LayerLock lock(layer.mutex);  // no drain first: as a request in the middle of a call
    if (layer.display) XSync(layer.display, False);
}

bool EventsArrive(int ms) {
    Layer& layer = TheLayer();
    int fd = -1;
    {
        LayerLock lock(layer.mutex);
        if (!layer.display) return false;
        fd = ConnectionNumber(layer.display);
    }
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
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
    LayerLock lock;
    Layer* layer = Enter(lock);
    return layer ? Traffic{XNextRequest(layer->display), layer->errors} : Traffic{};
}

OwnerCounts CountedOwners() {
    LayerLock lock;
    Layer* layer = Enter(lock);
    return layer ? OwnerCounts{layer->owners.mapsRead, layer->owners.records.size()} : OwnerCounts{};
}

}  // namespace X11Layer
