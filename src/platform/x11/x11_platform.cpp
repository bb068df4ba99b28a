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
using X11Layer::TheLayer;
using X11Layer::WithLayer;

}  // namespace

namespace Platform {

const char* Open() {
    std::unique_lock<std::mutex> lock;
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

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const bool press = message == kButtonDownMessage;
    if (window == 0 || (!press && message != kButtonUpMessage)) return;
    // No classes read here, nor the processes behind them (a Java virtual machine's map is long):
    // a press and its release go out on time, and the passes' other calls read on.
    std::unique_lock<std::mutex> lock;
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

void IdleWait(Idle idle, int ms) {
    const int wake = ClickThreadWakeFd();
    bool lookWanted = false;  // the window in front was asked for in the pass before
    for (;;) {
        pollfd fds[2] = {{-1, POLLIN, 0}, {wake, POLLIN, 0}};
        int timeoutMs = -1;
        {
            std::unique_lock<std::mutex> lock;
            Layer* layer = Enter(lock);
            if (!layer || !layer->input.tracked || !layer->windows.tracked) {
                // The layer queries the server on every call: nothing says when to look again.
                lock.unlock();
                SleepMs(ms);
                return;
            }
            lookWanted = lookWanted || layer->keyboard.lookWanted;
            layer->keyboard.lookWanted = false;
            // A lookup of the next pass reads on, while listed classes are still to be read.
            if (idle == Idle::Long && layer->windows.classesStale) return;
            // An answer's later events, queued already: taken in first.
            if (XEventsQueued(layer->display, QueuedAlready) > 0) continue;
            // While the focus is None a grab sends nothing: the window in front is looked at again
            // when its look is due.
            if (idle == Idle::Long && lookWanted) timeoutMs = X11Layer::MsUntilLook(*layer);
            XFlush(layer->display);
            fds[0].fd = ConnectionNumber(layer->display);
            layer->idleWaiting = true;
        }
        const int ready = poll(fds, 2, timeoutMs);
        {
            std::lock_guard<std::mutex> lock(TheLayer().mutex);
            TheLayer().idleWaiting = false;
        }
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && (fds[1].revents & POLLIN)) TakeClickThreadWake();
        return;
    }
}

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255 || X11Keymap::ButtonOf(vk)) return 0;
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    if (!layer) return 0;
    const KeySym sym = layer->keymap.names[vk];
    if (sym == NoSymbol) return 0;
    char name[kKeyNameBytes];
    X11Keymap::KeyName(sym, name, sizeof name);
    return CopyKeyName(name, buf, cap);
}

}  // namespace Platform
