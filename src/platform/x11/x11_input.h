// Key and button state on X11 (x11_input.cpp): followed from XInput 2 raw events on the root
// window, which arrive whichever application has the focus, even during a grab. It starts from one
// query of the server; without raw events (no XInput 2.1) every call queries the server instead.
#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <unordered_map>
#include <vector>

namespace X11Layer {

struct Layer;

// How a device's physical buttons become the buttons that windows get: the server maps each
// through the device's own map first (xinput set-button-map; desktops' settings swap a device's
// buttons so), then through the core pointer's (xmodmap, the pointer's mapping). Raw events carry
// the physical button and the device it came from.
struct ButtonMaps {
    std::vector<unsigned char> core;  // physical button - 1 -> button number
    std::unordered_map<int, std::vector<unsigned char>> devices;  // each pointer device's own, by its number
    // The devices held open: XInput 1 tells of a device's map changed (DeviceMappingNotify) only
    // to a client that holds the device open. (XDevice, which XInput.h's macros come with.)
    std::unordered_map<int, void*> open;
    int mappingEvent = -1;  // DeviceMappingNotify's event number
};

struct InputState {
    bool tracked = false;
    int xiOpcode = 0;
    int pointer = 0;                     // the first master pointer; 0 without XInput 2
    std::bitset<256> keys;               // by keycode
    std::bitset<256> buttons;            // by button number after the pointer's mapping
    // The hotkey as last asked for, and whether it was pressed since: a press shorter than a pass
    // of the click thread is seen once.
    int hotkey = 0;
    bool hotkeyPressed = false;
    ButtonMaps maps;
};

// Without XInput, the core protocol's queries.
void StartInput(Layer& layer, bool track, bool useXInput);
bool HandleInputEvent(Layer& layer, XEvent& event);  // true when the event was taken in
// The button maps (x11_buttons.cpp): read as input starts, and again as the server tells of a change
// (a MappingNotify of the pointer, a device's DeviceMappingNotify, devices added).
void StartButtonMaps(Layer& layer);
void StopButtonMaps(Layer& layer);  // before the connection closes
void ReadButtonMap(Layer& layer);
bool HandleButtonMapEvent(Layer& layer, const XEvent& event);  // true when the event was one
void FollowNewDevices(Layer& layer, const XEvent& hierarchyChanged);
// The button number that windows get for a raw event's physical button of the device; 0 for none.
int ButtonFromDevice(const Layer& layer, int device, int physical);
bool KeyDown(Layer& layer, int vk);
// The same from the followed state alone (tracked input), asking nothing.
bool FollowedKeyDown(const Layer& layer, int vk);
bool HotkeyDown(Layer& layer, int vk);
bool QueryKeyDown(Layer& layer, int vk);

}  // namespace X11Layer
