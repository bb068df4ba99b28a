// The X11 layer's calls for tests (x11_test_hooks.cpp): the layer on a new connection, following
// events or querying the server on every call (or through the core protocol alone, as on a server
// without XInput 2); a round trip after which every event that the server sent before it has been
// taken in and every listed class read; what the layer does now; and the answers of fresh queries
// to compare the followed state with.
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "platform/x11/x11_layer.h"

namespace X11Layer {

void Reopen(Mode mode);
void Sync();
// A round trip with the layer locked and nothing drained before it, as a request in the middle of
// a call makes: the events that the server sent before its reply are read into Xlib's queue.
void RoundTrip();
// Whether events wait on the layer's connection, unread, within ms.
bool EventsArrive(int ms);
bool TracksInput();
bool TracksWindows();
bool QueriedKeyDown(int vk);
Platform::Window QueriedTopLevelWindow(const char* className);
Platform::Window QueriedForegroundWindow();
// The requests the layer has sent and the errors the server answered, so far (after one call).
struct Traffic {
    unsigned long requests = 0, errors = 0;
};
Traffic Counted();
// The process maps the layer has read so far, and the client records it keeps.
struct OwnerCounts {
    unsigned long mapsRead = 0;
    size_t records = 0;
};
OwnerCounts CountedOwners();

}  // namespace X11Layer
