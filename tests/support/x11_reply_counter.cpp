#include "x11_reply_counter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {
thread_local int t_replies = 0;
}

extern "C" Status _XReply(Display* display, xReply* reply, int extra, Bool discard) {
    using Real = Status (*)(Display*, xReply*, int, Bool);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    ++t_replies;
    return real(display, reply, extra, discard);
}

int RepliesOnThisThread() { return t_replies; }
