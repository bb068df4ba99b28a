// A native Wayland window, full screen, for the tests on Wayland desktops: what the compositor puts
// in front of every X11 window. Logs the keys and buttons it receives on stdout ("key CODE
// pressed" with the code of the seat's keyboard, "button CODE pressed" with Linux's button code),
// and "focus" when it gets the keyboard. Prints "ready" once shown. Ends when stdin closes.
// usage: wl_window
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

wl_compositor* g_compositor = nullptr;
wl_shm* g_shm = nullptr;
wl_seat* g_seat = nullptr;
xdg_wm_base* g_shell = nullptr;
int g_width = 640, g_height = 480;
bool g_configured = false;

void Say(const char* format, unsigned a = 0, const char* b = "") {
    std::printf(format, a, b);
    std::fflush(stdout);
}

void KeyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("focus\n"); }
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    Say("key %u %s\n", key, state == WL_KEYBOARD_KEY_STATE_PRESSED ? "pressed" : "released");
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

void PointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    Say("button %u %s\n", button, state == WL_POINTER_BUTTON_STATE_PRESSED ? "pressed" : "released");
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

// The seat's keyboard and pointer come and go with the devices (a virtual keyboard lives as long as
// the program that made it): each is taken when it comes, and let go when it goes.
wl_keyboard* g_keyboard = nullptr;
wl_pointer* g_pointer = nullptr;
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter, KeyboardLeave, KeyboardKey,
                                                KeyboardModifiers, KeyboardRepeat};
const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave, PointerMotion, PointerButton, PointerAxis,
                                              nullptr, nullptr, nullptr, nullptr, nullptr};

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !g_keyboard) {
        g_keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g_keyboard, &kKeyboardListener, nullptr);
    } else if (!keyboard && g_keyboard) {
        wl_keyboard_destroy(g_keyboard);
        g_keyboard = nullptr;
    }
    if (pointer && !g_pointer) {
        g_pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g_pointer, &kPointerListener, nullptr);
    } else if (!pointer && g_pointer) {
        wl_pointer_destroy(g_pointer);
        g_pointer = nullptr;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

void Ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }

const xdg_wm_base_listener kShellListener = {Ping};

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g_compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        // Listened to from the bind on: the seat tells of its devices at once.
        g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(g_seat, &kSeatListener, nullptr);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        g_shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(g_shell, &kShellListener, nullptr);
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

wl_buffer* Fill(uint32_t argb);

// Each configure (the first, then full screen) is answered with a buffer of the size it gives.
void SurfaceConfigure(void* surface, xdg_surface* shellSurface, uint32_t serial) {
    xdg_surface_ack_configure(shellSurface, serial);
    wl_surface_attach(static_cast<wl_surface*>(surface), Fill(0xFF3060A0), 0, 0);
    wl_surface_commit(static_cast<wl_surface*>(surface));
    g_configured = true;
}

void ToplevelConfigure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    if (width > 0 && height > 0) {
        g_width = width;
        g_height = height;
    }
}
void ToplevelClose(void*, xdg_toplevel*) {}

// A buffer of the window's size in one colour.
wl_buffer* Fill(uint32_t argb) {
    const int stride = g_width * 4, size = stride * g_height;
    const int fd = memfd_create("wl_window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    for (int i = 0; i < g_width * g_height; ++i) static_cast<uint32_t*>(pixels)[i] = argb;
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(g_shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, g_width, g_height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    const wl_registry_listener registryListener = {Global, GlobalRemove};
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!g_compositor || !g_shm || !g_shell || !g_seat) {
        std::fprintf(stderr, "the compositor lacks what a window needs\n");
        return 1;
    }

    wl_surface* surface = wl_compositor_create_surface(g_compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(g_shell, surface);
    const xdg_surface_listener surfaceListener = {SurfaceConfigure};
    xdg_surface_add_listener(shellSurface, &surfaceListener, surface);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    const xdg_toplevel_listener toplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "Native");
    xdg_toplevel_set_app_id(toplevel, "native");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(surface);
    while (!g_configured && wl_display_dispatch(display) >= 0) {
    }
    wl_display_roundtrip(display);
    Say("ready\n");

    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) break;
        if (fds[1].revents) break;  // stdin closed
        if (fds[0].revents && wl_display_dispatch(display) < 0) break;
    }
    wl_display_disconnect(display);
    return 0;
}
