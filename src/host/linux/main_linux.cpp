// The Linux program: the click thread, a borderless 420 x 200 window (at the desktop's scale)
// centred on the primary display and dragged by its top strip, SDL's renderer, and a frame loop
// that draws the panel once a refresh period when something on it can have changed, and
// otherwise waits.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "host/frame_counter.h"
#include "host/frame_pacing.h"
#include "host/panel_window.h"
#include "host/panel_font.h"
#include "host/panel_renderer.h"
#include "host/linux/one_instance_x11.h"
#include "host/linux/panel_icon_x11.h"
#include "host/linux/panel_scale.h"
#include "host/linux/end_signals.h"
#include "host/program_end.h"
#include "host/redraw.h"
#include "host/linux/session_bus.h"
#include "host/linux/x11_refresh_rate.h"
#include "imgui.h"
#include "imgui_impl_sdl2.h"
#include "panel/fixed_ui.h"
#include "platform/panel_wake.h"
#include "platform/platform.h"


// The window's top strip drags it; the point is in device pixels, the strip in logical ones.
static double g_scale = 1.0;

static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* area, void*) {
    return area->y < kDragStripHeight * g_scale ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// SDL's connection to the display and the panel's X window; null where SDL draws elsewhere.
static Display* PanelXWindow(SDL_Window* window, Window* xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    *xWindow = info.info.x11.window;
    return info.info.x11.display;
}

// X tells of the window being covered whole, or shown again, through VisibilityNotify, which SDL
// passes on as a window-system event once asked for.
static void WatchVisibility(Display* x, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes)) return;
    XSelectInput(x, window, attributes.your_event_mask | VisibilityChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// SDL follows the root window for what the panel never uses, and every event there would wake the
// loop: raw pointer motion and buttons on the whole screen, for a relative mouse mode (every move
// of the mouse, over the game too), and the root's properties, for a colour profile (each list
// the window manager rewrites as windows move and restack, the active window, a desktop's clock:
// SDL asks the server each one's name). The window's own events still reach it.
static void StopRootEvents(Display* x) {
    if (!x) return;
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    int opcode, event, error;
    if (!XQueryExtension(x, "XInputExtension", &opcode, &event, &error)) return;
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof none), none};
    XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
}

// Waits for an event, or for a wake-up: the click thread's, when the hotkey flips Enable, or an end
// signal's. SDL's own wait reads the connection a dozen times on every wake-up: this waits with one
// poll(), after flushing what the last frame or events sent.
static void WaitForEvent(Display* x) {
    const int wake = Platform::PanelWakeFd();
    if (!x) {
        // No X connection of SDL's to wait on (not seen): a look every 60th of a second.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 1000 / 60)) SDL_PushEvent(&event);  // back for the loop's poll
        Platform::TakePanelWake();
        return;
    }
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    XFlush(x);
    if (XEventsQueued(x, QueuedAlready) > 0) return;
    pollfd p[2] = {{ConnectionNumber(x), POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(p, 2, -1) > 0 && (p[1].revents & POLLIN)) Platform::TakePanelWake();
}

// What the loop follows of the window besides Dear ImGui's input.
struct WindowView {
    bool covered = false;         // wholly behind other windows
    bool displayChanged = false;  // moved to another display, or a display's mode changed
    int displayEvents = -1;       // XRandR's first event number on SDL's connection
};

// Hands an event to Dear ImGui and notes a close request. False for the window-system events that
// ask for no frame: all but the window's visibility.
static bool HandleEvent(const SDL_Event& event, WindowView* view) {
    if (event.type == SDL_SYSWMEVENT) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (X11IsDisplayChange(x, view->displayEvents)) view->displayChanged = true;
        if (x.type != VisibilityNotify) return false;
        view->covered = x.xvisibility.state == VisibilityFullyObscured;
        return true;
    }
    // The pointer in Dear ImGui's logical pixels; the rest as SDL tells it.
    if (event.type == SDL_MOUSEMOTION) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMouseSourceEvent(ImGuiMouseSource_Mouse);
        io.AddMousePosEvent(static_cast<float>(event.motion.x / g_scale), static_cast<float>(event.motion.y / g_scale));
    } else {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        g_Running.store(false, kRelaxed);
    if (event.type == SDL_DISPLAYEVENT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
        view->displayChanged = true;
    return true;
}

// The refresh rate of the display that shows the panel's middle: XRandR's, else SDL's figure for
// the window's display, which is the rate of the mode at SDL's start.
static std::optional<double> PanelRefreshRate(SDL_Window* window, Display* x) {
    int wx, wy;
    SDL_GetWindowPosition(window, &wx, &wy);
    if (x) {
        if (const std::optional<double> hertz = X11RefreshRateAt(x, wx + DevicePixels(kPanelWidth, g_scale) / 2,
                                                                 wy + DevicePixels(kPanelHeight, g_scale) / 2))
            return hertz;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return std::nullopt;
    return mode.refresh_rate;
}

// Reports what could not start, with SDL's reason, once the click thread has stopped (with the
// release of a click under way), and shuts SDL down after reading it.
static int FailStart(const char* what) {
    const int status = EndProgram(1);
    std::fprintf(stderr, "clicker: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return status;
}

int main(int, char**) {
    // Before any thread or connection: how the program ends when the display or a signal says so.
    // SDL leaves both as they are set here.
    EndOnSignals();
    EndWhenTheDisplayIsLost();

    // The platform layer sees windows through X11: without an X display there is nothing to do.
    // Its first call sets Xlib up for two threads, before SDL's first call.
    if (const char* error = Platform::Open()) {
        std::fprintf(stderr, "clicker: %s\n", error);
        return 1;
    }
    // The window's WM_CLASS, which SDL reads when its video starts. The environment is set while
    // this is the only thread.
    setenv("SDL_VIDEO_X11_WMCLASS", "Trellwick", 1);  // NOLINT(concurrency-mt-unsafe): no other thread yet
    KeepSessionBusFromStarting();

    // The click thread runs from the start, on the settings' defaults, and is never joined.
    std::thread(ClickerThread).detach();

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL would hold off the screen saver, and with it the screen lock, for as long as the panel
    // is open; a panel left open all day must not keep the screen from locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return FailStart("cannot start the X11 video driver");

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    const std::string fontFile = FindPanelFontFile();
    if (fontFile.empty() || !io.Fonts->AddFontFromFileTTF(fontFile.c_str(), 17.0f, nullptr, nullptr))
        io.Fonts->AddFontDefault(nullptr);

    // The panel's 420 x 200 logical pixels at the desktop's scale, centred on the primary display.
    g_scale = DesktopScale();
    const int width = DevicePixels(kPanelWidth, g_scale), height = DevicePixels(kPanelHeight, g_scale);
    SDL_Rect screen = {0, 0, width, height};
    SDL_GetDisplayBounds(0, &screen);
    SDL_Window* window = StartPanelRenderer("Clicker", screen.x + (screen.w - width) / 2,
                                            screen.y + (screen.h - height) / 2, width, height,
                                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!window) {
        ImGui::DestroyContext();
        return FailStart("cannot create the window");
    }
    SDL_SetWindowHitTest(window, HitTest, nullptr);
    // One panel per user and display: where another's runs, it comes to the front, and this start
    // ends, its window never shown.
    Window xWindow = 0;
    Display* xDisplay = PanelXWindow(window, &xWindow);
    if (xDisplay) {
        if (!ClaimPanel(xDisplay, xWindow)) {
            StopPanelRenderer(window);
            ImGui::DestroyContext();
            SDL_Quit();
            return EndProgram(0);
        }
        SetPanelIcon(xDisplay, xWindow);
    }
    SDL_ShowWindow(window);

    if (xDisplay) WatchVisibility(xDisplay, xWindow);
    StopRootEvents(xDisplay);
    WindowView view;
    if (xDisplay) view.displayEvents = X11FollowDisplayChanges(xDisplay);
    double refreshPeriodMs = NextRefreshPeriodMs(RefreshPeriodMs(0), PanelRefreshRate(window, xDisplay));
    auto seen = [&] {
        return !view.covered && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    };
    RedrawState redraw;
    bool visible = true;  // as the last pass found it

    while (g_Running.load(kRelaxed)) {
        // A signal asked the program to end: its handler woke the wait.
        if (EndRequested()) {
            g_Running.store(false, kRelaxed);
            break;
        }
        const double passStart = PacingClockMs();
        // With nothing to do, wait for the next event or wake-up.
        if (!FrameDueNow(redraw, visible)) WaitForEvent(xDisplay);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (HandleEvent(event, &view)) NoteEvent(redraw);
        if (!g_Running.load(kRelaxed)) break;
        // Moved to another display, or a display's mode changed: its refresh rate paces the loop.
        if (view.displayChanged) {
            view.displayChanged = false;
            refreshPeriodMs = NextRefreshPeriodMs(refreshPeriodMs, PanelRefreshRate(window, xDisplay));
        }
        visible = seen();
        if (!FrameDueNow(redraw, visible)) continue;

        // Read before the frame: a change that the click thread makes during it is drawn next time.
        const PanelSettings settings = ReadPanelSettings();
        BeginPanelFrame();
        // Dear ImGui lays the panel out in logical pixels; the renderer draws them at the scale.
        io.DisplaySize = ImVec2(io.DisplaySize.x / static_cast<float>(g_scale), io.DisplaySize.y / static_cast<float>(g_scale));
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(g_scale), static_cast<float>(g_scale));
        ImGui::NewFrame();
        DrawFixedUI();
        ImGui::Render();
        NoteFrame(redraw, settings);
        WakeClickThreadOnChange(settings);

        if (visible) {
            DrawPanelFrame(window, g_scale);
            CountFrame();
        }
        Platform::SleepMs(PacingSleepMs(passStart, PacingClockMs(), refreshPeriodMs));
    }

    StopPanelRenderer(window);
    ImGui::DestroyContext();
    SDL_Quit();
    // The loop can end while the game is clicked: the click under way gets its release.
    return EndProgram(0);
}
