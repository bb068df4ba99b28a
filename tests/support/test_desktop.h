// A desktop for the integration tests: windows of a chosen class that record the mouse
// messages they receive, and real input (the user's button and keys) injected into the window
// system. One implementation per window system; a separate connection from the layer's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace TestDesktop {

struct Received {
    Platform::Window window;
    bool press;          // else a release
    std::string detail;  // the message's fields as the window system delivers them
    int64_t atUs;        // steady-clock microseconds
    bool real = false;   // the user's own left button, not a posted message
};

// What a press and a release posted by the clicker look like at the window.
std::string ExpectedPressDetail();
std::string ExpectedReleaseDetail();

bool Open();
void Close();

// A visible top-level window. instanceName is X11's WM_CLASS instance part; Win32 ignores it.
Platform::Window OpenWindow(const char* className, const char* instanceName, int x, int y,
                              int w, int h);
void CloseWindow(Platform::Window window);
// A child window inside parent, at (x, y) of its client area, of a class of its own that takes the
// pointer as its own (Win32: it answers WM_NCHITTEST with HTCLIENT, as a game's own child windows
// do; a STATIC child would let the pointer through to its parent). Gone with its parent.
Platform::Window OpenChildWindow(Platform::Window parent, int x, int y, int w, int h);
void Focus(Platform::Window window);

// Real input, as the user would make it.
void MovePointer(int x, int y);
// The pointer to the middle of the window, as the user moves it there to press on it.
void PointAt(Platform::Window window);
// The buttons swapped as a left-handed user sets them (the mouse settings on Windows, the
// pointer's mapping on X11), or put back. SetButton names the physical buttons.
void SwapButtons(bool swapped);
void SetButton(int vk, bool down);
void SetKey(int vk, bool down);

// Handles the windows' events for ms milliseconds and returns the left-button messages that
// reached them meanwhile: those posted to them, and the user's own (marked real).
std::vector<Received> Pump(int ms);

// Every left-button message received since Open, including those of the pumps that the other
// calls run.
const std::vector<Received>& AllReceived();

int64_t NowUs();

#ifndef _WIN32
// The buttons swapped for a left-handed user in the pointer device's own button map (as desktops'
// settings do for some devices and drivers), which the server applies before the core mapping;
// the device is the one SetButton presses through.
void SwapDeviceButtons(bool swapped);

// The window grabs the pointer and keeps it inside itself, as games do while they are played;
// false while another client holds the pointer.
bool ConfinePointer(Platform::Window window);

// As OpenWindow, but returns once the window is asked to be mapped, so that the window can take
// the keyboard (GrabKeyboardAtMap) the moment it is mapped, as full-screen games do, before a
// window manager has focused it.
Platform::Window OpenWindowUnmapped(const char* className, const char* instanceName, int x, int y, int w, int h);
// Takes the keyboard for the window as soon as it can: at once when it is mapped, when another
// client lets the keyboard go; false if it could not within the seconds.
bool GrabKeyboardAtMap(Platform::Window window, int seconds);

// What a window manager announces on the root window: a list of windows under an EWMH property
// name (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW); an empty list removes the property.
void SetRootWindowList(const char* property, const std::vector<Platform::Window>& windows);
#endif

}  // namespace TestDesktop
