// The platform layer on X11, over the process's one connection to the display (x11_layer.h).
#include <X11/Xlib.h>

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/key_name.h"
#include "platform/platform.h"
#include "platform/x11/wake_linux.h"
#include "platform/x11/x11_layer.h"

namespace {

using X11Layer::Enter;
using X11Layer::Layer;
using X11Layer::WithLayer;

}  // namespace

namespace Platform {

const char* Open() {
    X11Layer::LayerLock lock;
    return Enter(lock) ? nullptr : "cannot open the X display (is DISPLAY set?)";
}

bool IsKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return X11Layer::KeyDown(layer, vk); });
}

bool HotkeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return X11Layer::HotkeyDown(layer, vk); });
}

Window FindTopLevelWindow(const char* className) {
    if (!className) return 0;
    return WithLayer<Window>(0, [&](Layer& layer) { return X11Layer::FindClient(layer, className); }, false);
}

Window ForegroundWindow() {
    return WithLayer<Window>(0, [](Layer& layer) { return X11Layer::ActiveWindow(layer); });
}

bool PointerIsOver(Window window) {
    if (window == 0) return false;
    return WithLayer(false, [&](Layer& layer) { return X11Layer::PointerOver(layer, window); }, false);
}

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const bool press = message == kButtonDownMessage;
    if (window == 0 || (!press && message != kButtonUpMessage)) return;
    // No classes read here, nor the processes behind them (a Java virtual machine's map is long):
    // a press and its release go out on time, and the passes' other calls read on.
    X11Layer::LayerLock lock;
    Layer* layer = Enter(lock, false);
    if (!layer) return;

    XEvent ev{};
    XButtonEvent& b = ev.xbutton;
    b.type = press ? ButtonPress : ButtonRelease;
    b.display = layer->display;
    b.window = window;
    b.root = layer->root;
    b.subwindow = None;
    b.time = CurrentTime;
    b.x = static_cast<int16_t>(lParam & 0xFFFF);
    b.y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    if (!X11Layer::ToRoot(*layer, window, b.x, b.y, &b.x_root, &b.y_root)) return;
    // wParam holds the buttons down after the event, X's state those down before it: the
    // press carries no button, the release button 1, as a real click does.
    const unsigned leftAfter = (wParam & kLeftButtonFlag) ? Button1Mask : 0;
    b.state = leftAfter ^ Button1Mask;
    b.button = Button1;
    b.same_screen = True;
    XSendEvent(layer->display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &ev);
    XFlush(layer->display);
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

namespace {

// The pass after the idle reads from here: a change counted after this ends the next idle at once.
void BeginPass() {
    X11Layer::LayerLock lock;
    if (Layer* layer = Enter(lock)) layer->passBegan = ChangesSoFar();
}

}  // namespace

// The idle waits only while nothing its pass read has changed since the pass began (wake_linux.h):
// a change before the wait, taken in by the idle's own drain, by another thread's call or by a
// round trip, is in the count; one after it wakes the poll. What wakes the poll and changes
// nothing a pass reads (a title, a window moved, another key) is taken in, and the idle waits on.
void IdleWait(Idle idle, int ms) {
    bool lookWanted = false;  // the window in front was asked for in the pass before
    for (;;) {
        // Signals so far are of changes the count below holds.
        TakeClickThreadWake();
        pollfd fds[2] = {{-1, POLLIN, 0}, {ClickThreadWakeFd(), POLLIN, 0}};
        int timeoutMs = -1;
        {
            X11Layer::LayerLock lock;
            Layer* layer = Enter(lock);
            if (!layer || !layer->input.tracked || !layer->windows.tracked) {
                // The layer queries the server on every call: nothing says when to look again.
                lock.unlock();
                SleepMs(ms);
                return;
            }
            lookWanted = lookWanted || layer->keyboard.lookWanted;
            layer->keyboard.lookWanted = false;
            // Something the pass read has changed, or a lookup of the next pass reads on while
            // listed classes are still to be read: the next pass looks again.
            if (ChangesSoFar() != layer->passBegan || (idle == Idle::Long && layer->windows.classesStale)) {
                layer->passBegan = ChangesSoFar();
                return;
            }
            // While the focus is None a grab sends nothing: the window in front is looked at again
            // when its look is due.
            if (idle == Idle::Long && lookWanted) timeoutMs = X11Layer::MsUntilLook(*layer);
            XFlush(layer->display);
            fds[0].fd = ConnectionNumber(layer->display);
        }  // what the drain's own round trips left queued is taken in here, and signalled
        const int ready = poll(fds, 2, timeoutMs);
        if (ready == 0 || (ready < 0 && errno != EINTR)) break;  // the look is due; or a poll that fails
    }
    BeginPass();
}

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255 || X11Keymap::ButtonOf(vk)) return 0;
    X11Layer::LayerLock lock;
    Layer* layer = Enter(lock);
    if (!layer) return 0;
    const KeySym sym = layer->keymap.names[vk];
    if (sym == NoSymbol) return 0;
    char name[kKeyNameBytes];
    X11Keymap::KeyName(sym, name, sizeof name);
    return CopyKeyName(name, buf, cap);
}

}  // namespace Platform
