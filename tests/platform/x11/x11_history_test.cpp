// The X11 layer against a fresh look at the server, over seeded random desktop histories. Clients
// on connections of their own play the applications (the game among them), the window manager and
// lockers and menus: windows made, mapped, framed, unmapped and destroyed, lists rewritten (whole,
// partial, stale, with numbers that name no window), windows activated and focused, classes
// changed, keyboard grabs taken and let go (also on the root, and while the focus is None), the
// window manager restarted. A few steps happen between two calls of the layer, as between two
// passes of the click thread; then the layer's answers (the windows a lookup finds, the window in
// front, whether the held key and button read as down) are compared with the server's as a fresh
// look sees them. Who holds a keyboard grab the server does not say: the history knows, and
// whether one holds is asked of the server itself.
//
// Who holds the keyboard is judged after the click thread's own rhythm: where the layer's answer
// differs, passes 2 ms apart go on for 150 ms, and a difference that the layer's 100 ms look
// mends is no wrong click; one that outlasts it is. Nothing may be in front, nor the keys read as
// down, while another client holds the keyboard, and the window in front is never one where none
// belongs.
//
// Deliberate differences, named where they are allowed:
// - A plain client list says nothing of stacking: with two windows of the class listed and
//   neither active, the layer picks the one it saw mapped last, the fresh query the list's last.
// - The game's own grab where no event could show it for the game's (held before the layer
//   started, begun while the focus was None, or where the layer followed neither the game's
//   window nor the focus's coming to it): the layer takes the safe side, nothing in front and the
//   keys up, until the grab ends. Counted as clicks missed on the safe side.
// - Lookups answer nothing while listed classes are still to be read: every comparison here
//   comes after a settle, which reads them all.
//
// CLICKER_HISTORIES sets how many histories run (300); CLICKER_HISTORY_SEED replays one.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "platform/x11/x11_test_hooks.h"
#include "support/test_desktop.h"

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

const char* const kClasses[] = {"LWJGL", "GLFW30", "Other"};

struct App {
    ::Window w = 0;
    ::Window inner = 0;  // a window inside it, where a game may grab
    ::Window frame = 0;  // the window manager's frame around it, or 0
    const char* cls = "Other";
    bool managed = false;  // listed by the window manager, and not unmapped since
    bool gone = false;
    bool followed = false;  // there at the layer's last call: the layer follows its events
    bool focusSeen = false;  // the focus came to it while the layer followed it
};

enum class Holder { Nobody, Game, Locker, WindowManager };

// What the histories met: the comparisons that the layer's look mended, those where it missed the
// game's own grab on the safe side, plain lists' lookups left apart, and the two sequences that
// grabs begun while the focus is None make.
struct Tally {
    int mended = 0, safeSide = 0, plainSkips = 0;
    int focusedBehindARootGrab = 0;  // a game mapped, listed, active and focused behind it
    int namedAfterPointerRoot = 0;   // the focus then the pointer's root, and the game named active
};

class History {
public:
    explicit History(unsigned seed) : rng_(seed), seed_(seed) {}

    // Runs the history; false, with what happened, at its first disagreement.
    bool Run(int settles, std::string* report, Tally* tally) {
        Open();
        reparenting_ = Chance(50);
        listKind_ = Pick(3);  // 0: a stacking list, 1: a plain list, 2: no window manager
        if (Chance(30)) GrabBeforeTheStart();
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
        X11Layer::Sync();  // the layer's first look, as the program takes it when it starts
        NoteSettled();
        TestDesktop::SetKey('K', true);
        TestDesktop::SetButton(Vk::LButton, true);
        bool agreed = true;
        for (int settle = 0; settle < settles && agreed; ++settle) {
            const int steps = 1 + Pick(3);
            for (int i = 0; i < steps; ++i) Step();
            agreed = Compare(report, tally);
            NoteSettled();
        }
        TestDesktop::SetKey('K', false);
        TestDesktop::SetButton(Vk::LButton, false);
        Close();
        if (!agreed) *report = "seed " + std::to_string(seed_) + ":\n" + log_ + *report;
        return agreed;
    }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    void Say(const std::string& what) { log_ += "  " + what + "\n"; }

    void Open() {
        apps_ = XOpenDisplay(nullptr);
        wm_ = XOpenDisplay(nullptr);
        lockers_ = XOpenDisplay(nullptr);
        probe_ = XOpenDisplay(nullptr);
        root_ = DefaultRootWindow(apps_);
        probeWindow_ = XCreateWindow(probe_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        XSetInputFocus(wm_, PointerRoot, RevertToPointerRoot, CurrentTime);
        SyncAll();
    }

    void Close() {
        XUngrabKeyboard(apps_, CurrentTime);
        XUngrabKeyboard(lockers_, CurrentTime);
        XUngrabKeyboard(wm_, CurrentTime);
        for (::Atom a : {Intern("_NET_CLIENT_LIST_STACKING"), Intern("_NET_CLIENT_LIST"), Intern("_NET_ACTIVE_WINDOW")})
            XDeleteProperty(wm_, root_, a);
        XSetInputFocus(wm_, PointerRoot, RevertToPointerRoot, CurrentTime);
        SyncAll();
        for (Display* d : {apps_, wm_, lockers_, probe_}) XCloseDisplay(d);
    }

    ::Atom Intern(const char* name) { return XInternAtom(wm_, name, False); }

    void SyncAll() {
        for (Display* d : {apps_, wm_, lockers_, probe_}) XSync(d, False);
    }

    // What the server says.
    bool Viewable(::Window w) {
        XWindowAttributes a;
        return w && XGetWindowAttributes(probe_, w, &a) && a.map_state == IsViewable;
    }
    bool GrabHeld() {
        const int answer = XGrabKeyboard(probe_, probeWindow_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (answer == GrabSuccess) XUngrabKeyboard(probe_, CurrentTime);
        return answer == AlreadyGrabbed || answer == GrabFrozen;
    }
    ::Window Focus() {
        ::Window focus = 0;
        int revert;
        XGetInputFocus(probe_, &focus, &revert);
        return focus;
    }

    // An application's window with a child, its class one of the first `classes` of kClasses.
    App MakeApp(int classes) {
        App a;
        a.w = XCreateSimpleWindow(apps_, root_, 20 + Pick(600), 20 + Pick(600), 100, 80, 0, 0, 0);
        a.inner = XCreateSimpleWindow(apps_, a.w, 5, 5, 20, 20, 0, 0, 0);
        XMapWindow(apps_, a.inner);
        appList_.push_back(a);
        SetClass(a.w, kClasses[Pick(classes)]);
        return a;
    }

    App* RandomApp(bool live) {
        std::vector<App*> found;
        for (App& a : appList_)
            if (!live || !a.gone) found.push_back(&a);
        return found.empty() ? nullptr : found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }
    App* AppOf(::Window w) {
        for (App& a : appList_)
            if (a.w == w) return &a;
        return nullptr;
    }

    static bool IsGameClass(const char* cls) { return std::string(cls) != "Other"; }

    void SetClass(::Window w, const char* cls) {
        if (App* a = AppOf(w)) a->cls = cls;
        XClassHint hint;
        hint.res_name = const_cast<char*>(Chance(80) ? "app" : cls);
        hint.res_class = const_cast<char*>(cls);
        XSetClassHint(apps_, w, &hint);
    }

    void SetList(const std::vector<::Window>& list) {
        const char* name = listKind_ == 0 ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST";
        std::vector<unsigned long> items(list.begin(), list.end());
        XChangeProperty(wm_, root_, Intern(name), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    }

    // The focus to a window: the layer sees it come where it follows the window.
    void FocusOn(::Window to) {
        XSetInputFocus(wm_, to, RevertToPointerRoot, CurrentTime);
        XSync(wm_, False);
        for (App& a : appList_) a.focusSeen = a.followed && (to == a.w || to == a.inner);
        if (to == PointerRoot && sinceNoneGrab_) sinceNoneGrab_->toPointerRoot = true;
        if (App* a = AppOf(to); a && sinceNoneGrab_ && IsGameClass(a->cls)) sinceNoneGrab_->gameFocused = true;
    }

    void SetActive(::Window w) {
        if (w) {
            const unsigned long item = w;
            XChangeProperty(wm_, root_, Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&item), 1);
        } else {
            XDeleteProperty(wm_, root_, Intern("_NET_ACTIVE_WINDOW"));
        }
        active_ = w;
    }

    // The window manager lists what it manages: every mapped application, in some order; now and
    // then a list read while it rebuilds it (one left out), a stale one (a destroyed window still
    // named) or one with a number that names no window.
    void WriteList() {
        std::vector<::Window> list;
        for (App& a : appList_)
            if (!a.gone && Viewable(a.w)) list.push_back(a.w);
        if (listKind_ == 0) std::shuffle(list.begin(), list.end(), rng_);
        std::string kind = "whole";
        if (!list.empty() && Chance(15)) {
            list.erase(list.begin() + Pick(static_cast<int>(list.size())));
            kind = "partial";
        }
        // Managed as far as the layer can know: listed once, and followed until unmapped.
        for (::Window w : list)
            if (App* a = AppOf(w)) a->managed = true;
        if (Chance(10)) {
            if (App* a = RandomApp(false); a && a->gone) {
                list.insert(list.begin(), a->w);
                kind += ", stale";
            }
        }
        if (Chance(10)) {
            list.insert(list.begin(), 0x3f000000 + static_cast<::Window>(Pick(1000)));
            kind += ", a number naming no window";
        }
        SetList(list);
        list_ = list;
        Say("the window manager lists " + std::to_string(list.size()) + " (" + kind + ")");
        if (active_ && std::find(list.begin(), list.end(), active_) == list.end() && Chance(50)) SetActive(0);
    }

    bool Listed(::Window w) { return std::find(list_.begin(), list_.end(), w) != list_.end(); }

    void Step() {
        const bool wm = listKind_ != 2;
        switch (Pick(20)) {
            case 0: {  // an application's window
                if (appList_.size() >= 8) return;
                const App a = MakeApp(3);
                XSync(apps_, False);
                Say("an application makes " + std::to_string(a.w));
                return;
            }
            case 1:
            case 2: {  // mapped, framed by a reparenting window manager
                App* a = RandomApp(true);
                if (!a) return;
                if (wm && reparenting_ && !a->frame) {
                    // Framing a mapped window unmaps it: one the list leaves out is let go.
                    if (Viewable(a->w) && !Listed(a->w)) a->managed = false;
                    a->frame = XCreateSimpleWindow(wm_, root_, 10 + Pick(600), 10 + Pick(600), 120, 120, 0, 0, 0);
                    XSync(wm_, False);
                    XReparentWindow(wm_, a->w, a->frame, 5, 20);
                    XMapWindow(wm_, a->frame);
                    XSync(wm_, False);
                }
                XMapWindow(apps_, a->w);
                XSync(apps_, False);
                a->managed = a->managed || Listed(a->w);  // still listed: managed again
                if (sinceNoneGrab_ && IsGameClass(a->cls)) sinceNoneGrab_->gameMapped = true;
                Say(std::to_string(a->w) + " mapped" + (a->frame ? " in a frame" : ""));
                if (wm && Chance(70)) WriteList();
                return;
            }
            case 3: {  // unmapped; the window manager lets it go
                App* a = RandomApp(true);
                if (!a) return;
                XUnmapWindow(apps_, a->w);
                XSync(apps_, False);
                a->managed = false;
                if (a->frame) {
                    XUnmapWindow(wm_, a->frame);
                    XSync(wm_, False);
                }
                Say(std::to_string(a->w) + " unmapped");
                if (wm && Chance(70)) WriteList();
                return;
            }
            case 4: {  // destroyed
                App* a = RandomApp(true);
                if (!a) return;
                XDestroyWindow(apps_, a->w);
                XSync(apps_, False);
                a->gone = true;
                a->managed = false;
                if (a->frame) {
                    XDestroyWindow(wm_, a->frame);
                    XSync(wm_, False);
                    a->frame = 0;
                }
                Say(std::to_string(a->w) + " destroyed");
                if (wm && Chance(60)) WriteList();
                return;
            }
            case 5:  // the list rewritten: restacked, rebuilt
                if (wm) WriteList();
                return;
            case 6: {  // a class changed
                App* a = RandomApp(true);
                if (!a) return;
                const char* cls = kClasses[Pick(3)];
                SetClass(a->w, cls);
                XSync(apps_, False);
                Say(std::to_string(a->w) + " now of class " + cls);
                return;
            }
            case 7:
            case 8: {  // activated and focused, as window managers do, or only one of the two
                App* a = RandomApp(true);
                if (!a || !Listed(a->w) || !wm) return;
                const int how = Pick(4);
                if (how != 2) SetActive(a->w);
                if (how != 1 && Viewable(a->w)) FocusOn(a->w);
                XSync(wm_, False);
                Say(std::to_string(a->w) + (how == 1 ? " named active" : how == 2 ? " focused" : " activated"));
                return;
            }
            case 9: {  // the focus elsewhere: None, the pointer's root, a frame, the root
                const int where = Pick(4);
                ::Window to = where == 0 ? None : where == 1 ? PointerRoot : where == 3 ? root_ : 0;
                if (where == 2) {
                    App* a = RandomApp(true);
                    if (!a || !a->frame || !Viewable(a->frame)) return;
                    to = a->frame;
                }
                FocusOn(to);
                Say(std::string("the focus to ") + (where == 0 ? "None" : where == 1 ? "the pointer's root" :
                                                    where == 2 ? "a frame" : "the root"));
                return;
            }
            case 10: {  // the game's own grab, on its window or inside it
                App* a = RandomApp(true);
                if (!a || !Viewable(a->w)) return;
                const bool inside = Chance(40);
                const ::Window on = inside ? a->inner : a->w;
                const bool heldBefore = GrabHeld();
                if (XGrabKeyboard(apps_, on, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
                XSync(apps_, False);
                StartGrab(Holder::Game, a->w, on, heldBefore);
                Say(std::to_string(a->w) + " grabs the keyboard" + (inside ? " inside it" : ""));
                return;
            }
            case 11:
                XUngrabKeyboard(apps_, CurrentTime);
                XSync(apps_, False);
                Say("the application lets the keyboard go");
                return;
            case 12: {  // a locker's or a menu's window
                if (locker_) return;
                XSetWindowAttributes attrs{};
                attrs.override_redirect = True;
                const bool menu = Chance(50);
                locker_ = XCreateWindow(lockers_, root_, menu ? 200 : 0, menu ? 200 : 0, menu ? 160 : 1280,
                                        menu ? 120 : 1024, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect, &attrs);
                XMapRaised(lockers_, locker_);
                XSync(lockers_, False);
                Say(menu ? "a menu opens" : "a locker shows");
                if (Chance(70)) GrabLocker();
                return;
            }
            case 13:
                if (locker_) GrabLocker();
                else if (Chance(40)) GrabRoot();  // a locker with no window of its own
                return;
            case 14:  // the locker lets go, and maybe goes
                if (!locker_) return;
                XUngrabKeyboard(lockers_, CurrentTime);
                if (Chance(60)) {
                    XDestroyWindow(lockers_, locker_);
                    locker_ = 0;
                }
                XSync(lockers_, False);
                Say("the locker lets the keyboard go");
                return;
            case 15:  // the window manager takes the keyboard on the root (cycling windows), or lets go
                if (!wm) return;
                if (Chance(50)) {
                    const bool heldBefore = GrabHeld();
                    if (XGrabKeyboard(wm_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
                        return;
                    XSync(wm_, False);
                    StartGrab(Holder::WindowManager, root_, root_, heldBefore);
                    Say("the window manager grabs the keyboard");
                } else {
                    XUngrabKeyboard(wm_, CurrentTime);
                    XSync(wm_, False);
                    Say("the window manager lets the keyboard go");
                }
                return;
            case 17:  // the focus None (the window it was on gone, with no window manager), and a grab
                FocusOn(None);
                Say("the focus to None");
                if (Chance(50)) {
                    if (locker_) GrabLocker();
                    else GrabRoot();
                }
                return;
            case 18: {  // a game comes, and the window manager lists it, makes it active and focuses it
                if (!wm || appList_.size() >= 8) return;
                const ::Window w = MakeApp(2).w;
                XMapWindow(apps_, w);
                XSync(apps_, False);
                if (sinceNoneGrab_) sinceNoneGrab_->gameMapped = true;
                Say("a game makes " + std::to_string(w) + " and maps it");
                if (Chance(50)) return;  // listed and focused at a later call
                WriteList();
                if (!Listed(w)) return;
                SetActive(w);
                FocusOn(w);
                Say(std::to_string(w) + " listed, activated and focused");
                return;
            }
            case 19: {  // the focus to the pointer's root, and a game's window named active
                FocusOn(PointerRoot);
                Say("the focus to the pointer's root");
                App* a = RandomApp(true);
                if (!wm || !a || !IsGameClass(a->cls) || !Listed(a->w)) return;
                SetActive(a->w);
                XSync(wm_, False);
                Say(std::to_string(a->w) + " named active");
                return;
            }
            case 16: {  // the window manager restarts: its lists, frames and grabs gone, then back
                if (!wm || !Chance(30)) return;
                XUngrabKeyboard(wm_, CurrentTime);
                for (App& a : appList_) {
                    a.managed = false;
                    if (!a.frame) continue;
                    if (!a.gone) XReparentWindow(wm_, a.w, root_, 30, 30);
                    XDestroyWindow(wm_, a.frame);
                    a.frame = 0;
                }
                for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW"})
                    XDeleteProperty(wm_, root_, Intern(name));
                active_ = 0;
                list_.clear();
                XSync(wm_, False);
                Say("the window manager restarts");
                if (Chance(60)) WriteList();
                return;
            }
        }
    }

    // A grab that holds when the layer starts: a locker's, the window manager's on the root, or an
    // application's own on its listed window. The layer cannot see it begin, nor tell whose it is.
    void GrabBeforeTheStart() {
        const int kind = Pick(3);
        if (kind == 0) {
            XSetWindowAttributes attrs{};
            attrs.override_redirect = True;
            locker_ = XCreateWindow(lockers_, root_, 0, 0, 1280, 1024, 0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWOverrideRedirect, &attrs);
            XMapRaised(lockers_, locker_);
            XSync(lockers_, False);
            if (XGrabKeyboard(lockers_, locker_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
            XSync(lockers_, False);
            grab_ = Holder::Locker;
            grabWindow_ = grabOn_ = locker_;
            Say("before the start, a locker takes the keyboard");
        } else if (kind == 1 && listKind_ != 2) {
            if (XGrabKeyboard(wm_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
            XSync(wm_, False);
            grab_ = Holder::WindowManager;
            grabWindow_ = grabOn_ = root_;
            Say("before the start, the window manager grabs the keyboard");
        } else if (kind == 2 && listKind_ != 2) {
            App a;
            a.w = XCreateSimpleWindow(apps_, root_, 40, 40, 100, 80, 0, 0, 0);
            SetClass(a.w, kClasses[Pick(3)]);
            a.inner = XCreateSimpleWindow(apps_, a.w, 5, 5, 20, 20, 0, 0, 0);
            XMapWindow(apps_, a.inner);
            XMapWindow(apps_, a.w);
            XSync(apps_, False);
            appList_.push_back(a);
            WriteList();
            SetActive(a.w);
            XSetInputFocus(wm_, a.w, RevertToPointerRoot, CurrentTime);
            XSync(wm_, False);
            if (XGrabKeyboard(apps_, a.w, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
            XSync(apps_, False);
            grab_ = Holder::Game;
            grabWindow_ = grabOn_ = a.w;
            Say("before the start, " + std::to_string(a.w) + " is listed, activated and grabs the keyboard");
        } else {
            return;
        }
        predating_ = true;
        grabShown_ = false;
    }

    void GrabLocker() {
        const bool heldBefore = GrabHeld();
        if (XGrabKeyboard(lockers_, locker_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
        XSync(lockers_, False);
        StartGrab(Holder::Locker, locker_, locker_, heldBefore);
        Say("the locker takes the keyboard");
    }

    void GrabRoot() {
        const bool heldBefore = GrabHeld();
        if (XGrabKeyboard(lockers_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return;
        XSync(lockers_, False);
        StartGrab(Holder::Locker, root_, root_, heldBefore);
        Say("a locker takes the keyboard on the root");
    }

    // A grab began (or moved), of holder (the window it belongs to: an application's, the
    // locker's, the root) on the window on. The events can show an application's grab for its own
    // where the focus was not None and the layer followed the application's window, or (a grab on
    // the window that has the focus sends no event) saw the focus come to it. A client that grabs
    // again on the window it holds the keyboard on changes nothing the layer can see.
    void StartGrab(Holder holder, ::Window w, ::Window on, bool heldBefore) {
        if (heldBefore && on == grabOn_) return;
        grab_ = holder;
        grabWindow_ = w;
        grabOn_ = on;
        predating_ = false;
        const ::Window focus = Focus();
        const App* a = holder == Holder::Game ? AppOf(w) : nullptr;
        const bool onFocus = a && (focus == a->w || focus == a->inner);
        grabShown_ = a && focus != None && a->followed && (!onFocus || a->focusSeen);
        sinceNoneGrab_.reset();
        if (holder != Holder::Game && focus == None && !heldBefore) sinceNoneGrab_ = SinceNoneGrab{};
    }

    // What the layer follows at its next call.
    void NoteSettled() {
        for (App& a : appList_) a.followed = !a.gone;
    }

    // The active window names a listed window of a game's class.
    bool GameNamedActive() {
        const App* a = AppOf(active_);
        return a && !a->gone && IsGameClass(a->cls) && Listed(a->w);
    }

    bool Compare(std::string* report, Tally* tally) {
        SyncAll();
        X11Layer::Sync();
        if (!GrabHeld()) {
            grab_ = Holder::Nobody;
            predating_ = false;
            sinceNoneGrab_.reset();
        }
        bool agreed = true;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok) {
                *report += "  disagreement: " + what + "\n";
                agreed = false;
            }
        };
        for (const char* cls : kClasses) {
            const Platform::Window found = Platform::FindTopLevelWindow(cls), fresh = X11Layer::QueriedTopLevelWindow(cls);
            if (listKind_ == 1 && found != fresh) {
                int matches = 0;
                bool activeMatches = false;
                for (::Window w : list_) {
                    XClassHint hint{};
                    if (!XGetClassHint(probe_, w, &hint)) continue;
                    const bool named = (hint.res_class && std::string(hint.res_class) == cls) ||
                                       (hint.res_name && std::string(hint.res_name) == cls);
                    if (hint.res_name) XFree(hint.res_name);
                    if (hint.res_class) XFree(hint.res_class);
                    matches += named;
                    activeMatches = activeMatches || (named && w == active_);
                }
                if (matches >= 2 && !activeMatches) {
                    ++tally->plainSkips;
                    continue;
                }
            }
            expect(found == fresh, std::string("the lookup of ") + cls + ": the layer " + std::to_string(found) +
                                       ", a fresh query " + std::to_string(fresh));
        }
        // Who holds the keyboard: another client (a locker, the window manager, an application whose
        // window no window manager manages) takes the front and the keys away; a managed
        // application's own grab changes neither.
        const ::Window freshFront = X11Layer::QueriedForegroundWindow();
        const App* holder = grab_ == Holder::Game ? AppOf(grabWindow_) : nullptr;
        const bool away = grab_ != Holder::Nobody && !(holder && holder->managed);
        const bool safeSideAllowed = holder && !away && !grabShown_;
        std::string wrong;
        // 1: as a fresh look says; 0: missed on the safe side, where allowed; -1: wrong.
        auto judge = [&] {
            const Platform::Window front = Platform::ForegroundWindow();
            const bool key = Platform::IsKeyDown('K'), button = Platform::IsKeyDown(Vk::LButton);
            if (front == (away ? 0 : freshFront) && key == !away && button == !away) return 1;
            if (safeSideAllowed && front == 0 && !key && !button) return 0;
            wrong = "the window in front " + std::to_string(front) + ", expected " +
                    std::to_string(away ? 0 : freshFront) + "; the key and the button read as " + (key ? "down" : "up") +
                    " and " + (button ? "down" : "up") + (away ? ", another client holding the keyboard" : "");
            return -1;
        };
        int verdict = judge();
        if (verdict < 0) {
            // The click thread's rhythm: passes 2 ms apart, past the layer's 100 ms look.
            for (int pass = 0; pass < 75 && verdict < 0; ++pass) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Platform::IsKeyDown(Vk::LButton);
                Platform::FindTopLevelWindow("LWJGL");
                Platform::ForegroundWindow();
                verdict = judge();
            }
            if (verdict >= 0) ++tally->mended;
        }
        if (verdict == 0) ++tally->safeSide;
        expect(verdict >= 0, wrong + ", still after 150 ms of passes");
        if (sinceNoneGrab_ && away && GameNamedActive()) {
            if (sinceNoneGrab_->gameMapped && sinceNoneGrab_->gameFocused) ++tally->focusedBehindARootGrab;
            if (sinceNoneGrab_->toPointerRoot) ++tally->namedAfterPointerRoot;
        }
        if (!agreed) {
            *report += "  grab: " + std::to_string(static_cast<int>(grab_)) + " on " + std::to_string(grabWindow_) +
                       ", focus " + std::to_string(Focus()) + ", active " + std::to_string(active_) + "\n";
        }
        Say("-- the layer's call");
        return agreed;
    }

    std::mt19937 rng_;
    unsigned seed_;
    std::string log_;
    Display *apps_ = nullptr, *wm_ = nullptr, *lockers_ = nullptr, *probe_ = nullptr;
    ::Window root_ = 0, probeWindow_ = 0, locker_ = 0, active_ = 0, grabWindow_ = 0, grabOn_ = 0;
    std::vector<App> appList_;
    std::vector<::Window> list_;
    bool reparenting_ = false;
    int listKind_ = 0;
    Holder grab_ = Holder::Nobody;
    bool grabShown_ = false;  // the events could show the application's grab for its own
    bool predating_ = false;  // the grab that holds was taken before the layer started
    // Since another client's grab began while the focus was None: what happened that the layer must
    // not take for the game's coming to the front.
    struct SinceNoneGrab {
        bool gameMapped = false, gameFocused = false, toPointerRoot = false;
    };
    std::optional<SinceNoneGrab> sinceNoneGrab_;
};

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

}  // namespace

TEST(X11DesktopHistories, TheLayerAnswersAsAFreshLookAtTheServer) {
    XSetErrorHandler(IgnoreErrors);
    ASSERT_TRUE(TestDesktop::Open());
    const int replay = EnvInt("CLICKER_HISTORY_SEED", -1);
    const int histories = replay >= 0 ? 1 : EnvInt("CLICKER_HISTORIES", 300);
    int failed = 0;
    Tally tally;
    for (int i = 0; i < histories && failed < 3; ++i) {
        const unsigned seed = replay >= 0 ? static_cast<unsigned>(replay) : 1000u + static_cast<unsigned>(i);
        History history(seed);
        std::string report;
        if (!history.Run(15, &report, &tally)) {
            ++failed;
            ADD_FAILURE() << "history " << report << "replay with CLICKER_HISTORY_SEED=" << seed;
        }
    }
    std::printf("%d histories of 15 calls of the layer; differences the 100 ms look mended: %d; the game's own grab "
                "missed on the safe side: %d calls; plain-list lookups among two windows of the class not compared: %d; "
                "behind a grab begun while the focus was None: a game mapped, listed, active and focused %d times, "
                "named active after the focus went to the pointer's root %d times\n",
                histories, tally.mended, tally.safeSide, tally.plainSkips, tally.focusedBehindARootGrab,
                tally.namedAfterPointerRoot);
    // The set of histories meets the two sequences in which grabs begun while the focus is None
    // were once taken for the game's (a replay of one seed need not).
    if (replay < 0) {
        EXPECT_GT(tally.focusedBehindARootGrab, 0) << "no history met a game focused behind a grab begun with the focus None";
        EXPECT_GT(tally.namedAfterPointerRoot, 0) << "no history met the focus to the pointer's root behind such a grab";
    }
    TestDesktop::Close();
}
