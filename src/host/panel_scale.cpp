#include "host/panel_scale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

double Held(double scale) {
    if (!std::isfinite(scale) || scale < kMinScale) return kMinScale;
    return scale > kMaxScale ? kMaxScale : scale;
}

// A whole number from 1 up, as GTK takes it; 0 where it is none.
int WholeScale(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value >= 1 && value <= 64) ? static_cast<int>(value) : 0;
}

}  // namespace

double ScaleFromResources(const char* resources, const char* gdkScale) {
    if (const int whole = WholeScale(gdkScale)) return Held(whole);
    if (!resources) return kMinScale;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return kMinScale;
    double scale = kMinScale;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        const double dpi = std::strtod(value.addr, &end);
        if (end != value.addr) scale = Held(dpi / 96.0);
    }
    XrmDestroyDatabase(database);
    return scale;
}

double DesktopScale() {
    const char* gdkScale = std::getenv("GDK_SCALE");  // NOLINT(concurrency-mt-unsafe): read at start
    Display* display = XOpenDisplay(nullptr);
    const double scale = ScaleFromResources(display ? XResourceManagerString(display) : nullptr, gdkScale);
    if (display) XCloseDisplay(display);
    return scale;
}

int DevicePixels(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }
