// One panel per user and display: the panel window holds an X selection named for the user (so the
// .deb's program and the portable folder's are one to the user). A second start finds it held,
// asks the window manager to bring the running panel to the front, and ends. Nothing is written
// to disk, and nothing is left behind: the server lets the selection go with the connection that
// held it, however the program ended.
#pragma once

#include <X11/Xlib.h>

// Takes the selection for the panel window, which is not shown yet: true where none held it, so
// that this is the one panel; false where another's panel holds it, which is then brought to the
// front. Checked and taken with the server held, so that of two that start together one wins.
bool ClaimPanel(Display* display, Window panel);
