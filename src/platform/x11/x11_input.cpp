// Key and button state on X11: followed from XInput 2 raw events, or queried on every call.
#include <X11/extensions/XInput2.h>

#include "platform/x11/x11_input.h"

#include "platform/x11/x11_layer.h"

namespace X11Layer {

namespace {

int FirstMasterPointer(Display* d) {
    int count = 0, id = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllMasterDevices, &count);
    for (int i = 0; i < count && !id; ++i)
        if (devices[i].use == XIMasterPointer) id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return id;
}

// The buttons down, by button number, as the server reports them for the master pointer; the
// core query, which knows buttons 1 to 5 only, without XInput 2.
std::bitset<256> QueryButtons(Layer& layer) {
    std::bitset<256> down;
    Display* d = layer.display;
    ::Window rootReturn, child;
    if (layer.input.pointer) {
        double rx, ry, wx, wy;
        XIButtonState buttons{};
        XIModifierState mods;
        XIGroupState group;
        if (XIQueryPointer(d, layer.input.pointer, layer.root, &rootReturn, &child, &rx, &ry, &wx, &wy,
                           &buttons, &mods, &group)) {
            for (int b = 0; b < 256 && b / 8 < buttons.mask_len; ++b)
                down[b] = (buttons.mask[b / 8] >> (b % 8)) & 1;
        }
        XFree(buttons.mask);
        return down;
    }
    int rx, ry, wx, wy;
    unsigned mask = 0;
    if (XQueryPointer(d, layer.root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask))
        for (int b = 1; b <= 5; ++b) down[b] = mask & (Button1Mask << (b - 1));
    return down;
}

std::bitset<256> QueryKeys(Layer& layer) {
    char keymap[32];
    XQueryKeymap(layer.display, keymap);
    std::bitset<256> down;
    for (int code = 0; code < 256; ++code) down[code] = (keymap[code / 8] >> (code % 8)) & 1;
    return down;
}

bool KeyDownIn(const Layer& layer, const std::bitset<256>& keys, int vk) {
    for (KeyCode code : layer.keymap.keys[vk])
        if (code != 0 && keys[code]) return true;
    return false;
}

// A raw press of a key (by keycode) or a button (by number): the hotkey's is kept until it is
// asked for, unless another client holds the keyboard, whose it then is.
void NotePress(Layer& layer, int keycode, int button) {
    InputState& in = layer.input;
    const int vk = in.hotkey;
    if (vk <= 0 || vk > 255 || !MayBeInFront(layer)) return;
    if (button) {
        in.hotkeyPressed = in.hotkeyPressed || X11Keymap::ButtonOf(vk) == button;
        return;
    }
    for (KeyCode code : layer.keymap.keys[vk])
        if (code != 0 && code == keycode) in.hotkeyPressed = true;
}

void SelectRawEvents(Layer& layer) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(layer.display, layer.root, &mask, 1);
}

}  // namespace

void StartInput(Layer& layer, bool track, bool useXInput) {
    InputState& in = layer.input;
    in = InputState{};
    int opcode, event, error;
    if (!useXInput || !XQueryExtension(layer.display, "XInputExtension", &opcode, &event, &error)) return;
    int major = 2, minor = 2;
    if (XIQueryVersion(layer.display, &major, &minor) != Success) return;
    in.xiOpcode = opcode;
    in.pointer = FirstMasterPointer(layer.display);
    // From version 2.1 on, raw events reach the root window during another client's grab too.
    if (!track || in.pointer == 0 || (major == 2 && minor < 1)) return;

    // Selected before the state is queried: the events that arrive after the query then carry the
    // state on, and those that came before it agree with it, since each sets a key to what it was
    // after that event.
    SelectRawEvents(layer);
    StartButtonMaps(layer);
    in.keys = QueryKeys(layer);
    in.buttons = QueryButtons(layer);
    in.tracked = true;
}

bool HandleInputEvent(Layer& layer, XEvent& event) {
    InputState& in = layer.input;
    if (!in.tracked) return false;
    if (HandleButtonMapEvent(layer, event)) return true;
    if (event.type != GenericEvent || event.xcookie.extension != in.xiOpcode) return false;
    if (!XGetEventData(layer.display, &event.xcookie)) return true;
    if (event.xcookie.evtype == XI_HierarchyChanged) {
        FollowNewDevices(layer, event);
        XFreeEventData(layer.display, &event.xcookie);
        return true;
    }
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    const int detail = raw->detail;
    switch (event.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
            if (detail >= 0 && detail < 256) {
                in.keys[detail] = event.xcookie.evtype == XI_RawKeyPress;
                if (in.keys[detail]) NotePress(layer, detail, 0);
            }
            break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease: {
            // Raw events carry the physical button; windows get it through the maps.
            const int button = ButtonFromDevice(layer, raw->sourceid, detail);
            if (button > 0 && button < 256) {
                in.buttons[button] = event.xcookie.evtype == XI_RawButtonPress;
                if (in.buttons[button]) NotePress(layer, 0, button);
            }
            break;
        }
    }
    XFreeEventData(layer.display, &event.xcookie);
    return true;
}

bool KeyDown(Layer& layer, int vk) {
    return layer.input.tracked ? FollowedKeyDown(layer, vk) : QueryKeyDown(layer, vk);
}

bool FollowedKeyDown(const Layer& layer, int vk) {
    if (vk <= 0 || vk > 255 || !MayBeInFront(layer)) return false;
    if (int button = X11Keymap::ButtonOf(vk)) return layer.input.buttons[button];
    return KeyDownIn(layer, layer.input.keys, vk);
}

bool HotkeyDown(Layer& layer, int vk) {
    InputState& in = layer.input;
    if (vk != in.hotkey) {
        in.hotkey = vk;
        in.hotkeyPressed = false;  // a press of the key bound before is none of this one's
    }
    const bool pressed = in.hotkeyPressed;
    in.hotkeyPressed = false;
    return KeyDown(layer, vk) || (pressed && MayBeInFront(layer));
}

bool QueryKeyDown(Layer& layer, int vk) {
    if (int button = X11Keymap::ButtonOf(vk)) return QueryButtons(layer)[button];
    if (layer.keymap.keys[vk][0] == 0) return false;
    return KeyDownIn(layer, QueryKeys(layer), vk);
}

}  // namespace X11Layer
