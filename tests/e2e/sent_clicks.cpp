// Every button event that a client sends to a window (a SendEvent request, as the program posts its
// clicks), as the X server records it (the RECORD extension), whatever the window's toolkit does
// with it: "<window> press|release", one line each. Prints "ready" once it records; it ends when
// its standard input does.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace {

void OnRecorded(XPointer, XRecordInterceptData* data) {
    if (data->category == XRecordFromClient && data->data_len * 4 >= sizeof(xSendEventReq)) {
        const auto* request = reinterpret_cast<const xSendEventReq*>(data->data);
        const int type = request->event.u.u.type & 0x7f;
        if (request->reqType == X_SendEvent && (type == ButtonPress || type == ButtonRelease)) {
            std::printf("%lu %s\n", static_cast<unsigned long>(request->destination),
                        type == ButtonPress ? "press" : "release");
            std::fflush(stdout);
        }
    }
    XRecordFreeData(data);
}

}  // namespace

int main() {
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control || !data || !XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "no display with the RECORD extension\n");
        return 1;
    }
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = range->core_requests.last = X_SendEvent;
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XSync(control, False);
    if (!context || !XRecordEnableContextAsync(data, context, OnRecorded, nullptr)) {
        std::fprintf(stderr, "cannot record\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{ConnectionNumber(data), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        XRecordProcessReplies(data);
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char c;
            if (read(0, &c, 1) <= 0) break;
        }
    }
    XRecordDisableContext(control, context);
    XRecordFreeContext(control, context);
    XFree(range);
    return 0;
}
