#include "host/linux/panel_scale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

double Held(double scale) {
    if (!std::isfinite(scale) || scale < kMinScale) return kMinScale;
    return scale > kMaxScale ? kMaxScale : scale;
}

// GDK_SCALE as GTK reads it: the whole number it begins with (blanks before it skipped, whatever
// follows it ignored), and 1 where that is 0 or there is none. Once set, it fixes the scale.
double GdkScale(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value == 0 ? 1.0 : static_cast<double>(value);
}

}  // namespace

double ScaleFromResources(const char* resources, const char* gdkScale) {
    if (gdkScale) return Held(GdkScale(gdkScale));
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
