// The desktop's scale, read as its toolkits read it: GDK_SCALE where it is set (a whole number,
// read as GTK reads it), else the Xft.dpi of the X resources (RESOURCE_MANAGER, where GNOME, KDE and Xfce put their
// scale: 192 at 200%) divided by 96; 1 where neither says; held within 1 to 4. The panel's sizes
// are logical pixels, as on Windows, where the system scales the panel: on Linux the program
// scales it itself. Read once, when the program starts.
#pragma once

#include <X11/Xlib.h>

constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 4.0;

// From the resources' text (null: none) and GDK_SCALE's value (null: not set).
double ScaleFromResources(const char* resources, const char* gdkScale);

// The X display's (DISPLAY), on a connection of its own, and the environment's GDK_SCALE.
double DesktopScale();

// A length of logical pixels on the device, in whole pixels.
int DevicePixels(int logical, double scale);
