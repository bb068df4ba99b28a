// The panel window's icon on X11, in every size made from the program's SVG (cmake/icons.cmake):
// what a window manager, a task bar and a window switcher show for it.
#pragma once

#include <X11/Xlib.h>

// Sets _NET_WM_ICON on the window, through the toolkit's connection. Before the window is shown.
void SetPanelIcon(Display* display, Window window);
