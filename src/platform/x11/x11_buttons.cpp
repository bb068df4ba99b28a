// How the physical buttons of each pointer device become the buttons that windows get, as the X
// server maps them (x11_input.h): the device's own map, then the core pointer's. Each map is read
// once, and again when the server says it changed; nothing is asked per pass.
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include "platform/x11/x11_input.h"
#include "platform/x11/x11_layer.h"

namespace X11Layer {

namespace {

// Follows a pointer device's own map: the device held open, its changes told (DeviceMappingNotify,
// selected on the root before the map is read, so that a change meanwhile is read again), and the
// map as it is now.
void FollowDevice(Layer& layer, int id) {
    ButtonMaps& maps = layer.input.maps;
    auto* device = static_cast<XDevice*>(maps.open[id]);
    if (!device) {
        device = XOpenDevice(layer.display, static_cast<XID>(id));
        if (!device) {
            maps.open.erase(id);
            maps.devices.erase(id);
            return;
        }
        maps.open[id] = device;
        int type = 0;
        XEventClass changes = 0;
        DeviceMappingNotify(device, type, changes);
        if (changes != 0) {
            maps.mappingEvent = type;
            XSelectExtensionEvent(layer.display, layer.root, &changes, 1);
        }
    }
    unsigned char map[256];
    const int length = XGetDeviceButtonMapping(layer.display, device, map, sizeof map);
    if (length > 0) maps.devices[id].assign(map, map + length);
    else maps.devices.erase(id);
}

void ForgetDevice(Layer& layer, int id) {
    ButtonMaps& maps = layer.input.maps;
    const auto open = maps.open.find(id);
    if (open != maps.open.end()) {
        XCloseDevice(layer.display, static_cast<XDevice*>(open->second));
        maps.open.erase(open);
    }
    maps.devices.erase(id);
}

bool IsPointerDevice(int use) { return use == XISlavePointer || use == XIFloatingSlave; }

}  // namespace

void ReadButtonMap(Layer& layer) {
    unsigned char map[256];
    const int length = XGetPointerMapping(layer.display, map, sizeof map);
    layer.input.maps.core.assign(map, map + (length > 0 ? length : 0));
}

void StartButtonMaps(Layer& layer) {
    // Devices that come later (plugged in, or enabled) are told of on the root.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(layer.display, layer.root, &mask, 1);
    ReadButtonMap(layer);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(layer.display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if (IsPointerDevice(devices[i].use)) FollowDevice(layer, devices[i].deviceid);
    if (devices) XIFreeDeviceInfo(devices);
}

void StopButtonMaps(Layer& layer) {
    for (const auto& open : layer.input.maps.open) XCloseDevice(layer.display, static_cast<XDevice*>(open.second));
    layer.input.maps = ButtonMaps{};
}

bool HandleButtonMapEvent(Layer& layer, const XEvent& event) {
    ButtonMaps& maps = layer.input.maps;
    // The keyboard's and the modifiers' MappingNotify are the connection's (x11_connection.cpp).
    if (event.type == MappingNotify) {
        if (event.xmapping.request != MappingPointer) return false;
        ReadButtonMap(layer);
        return true;
    }
    if (maps.mappingEvent < 0 || event.type != maps.mappingEvent) return false;
    const auto& changed = reinterpret_cast<const XDeviceMappingEvent&>(event);
    if (changed.request == MappingPointer) FollowDevice(layer, static_cast<int>(changed.deviceid));
    return true;
}

void FollowNewDevices(Layer& layer, const XEvent& hierarchyChanged) {
    const auto* e = static_cast<const XIHierarchyEvent*>(hierarchyChanged.xcookie.data);
    for (int i = 0; i < e->num_info; ++i) {
        const XIHierarchyInfo& info = e->info[i];
        if (info.flags & XISlaveRemoved) ForgetDevice(layer, info.deviceid);
        else if ((info.flags & (XISlaveAdded | XISlaveAttached | XIDeviceEnabled)) && IsPointerDevice(info.use))
            FollowDevice(layer, info.deviceid);
    }
}

int ButtonFromDevice(const Layer& layer, int device, int physical) {
    const ButtonMaps& maps = layer.input.maps;
    int button = physical;
    const auto own = maps.devices.find(device);
    if (own != maps.devices.end() && button >= 1 && button <= static_cast<int>(own->second.size()))
        button = own->second[static_cast<size_t>(button - 1)];
    if (button >= 1 && button <= static_cast<int>(maps.core.size())) button = maps.core[static_cast<size_t>(button - 1)];
    return button;
}

}  // namespace X11Layer
