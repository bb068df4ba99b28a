// SDL connects to the desktop's session bus for input methods, which the panel does not use (it
// has no text field). Where the desktop runs no session bus (a bare X server, ssh -X, a kiosk),
// libdbus would start a bus daemon for the display, which outlives the program and sends it
// messages that nothing reads. This keeps that from happening: called while the program is one
// thread, before SDL starts.
#pragma once

// Where no session bus is named (DBUS_SESSION_BUS_ADDRESS) nor found where libdbus looks first
// ($XDG_RUNTIME_DIR/bus), names an address that no bus answers, so that none is started. A
// desktop's own bus is left as it is. True when it did so.
bool KeepSessionBusFromStarting();
