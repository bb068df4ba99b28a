// What made a window on X11 (x11_owner.cpp). X11 has no window classes like Windows', where a
// game library's windows are of its class ("GLFW30", "LWJGL") from the moment they exist and the
// game is found with nothing to set; WM_CLASS is what a program says, and games rarely say that.
// So a window is of class GLFW30 or LWJGL when its WM_CLASS names it, or when the X client (the
// connection) that made it is the game library's own:
// - GLFW's: the client's process had GLFW loaded when the layer first met the client, the client
//   made GLFW's helper window (GLFW makes one on its connection in glfwInit, before any window of
//   the game's: an InputOnly 1x1 child of the root at (0, 0)), and the window names no
//   WM_CLIENT_LEADER;
// - LWJGL 2's: the client's process had LWJGL 2's native library and no GLFW loaded when the layer
//   first met the client, and the window names no WM_CLIENT_LEADER.
// GTK, Qt and AWT open connections of their own, and every top-level window of theirs names a
// WM_CLIENT_LEADER; GLFW's and LWJGL 2's windows name none. So a game's own dialogs and launchers,
// in the same process, are none of the game's, as on Windows, where a dialog is of class "#32770"
// and a Swing frame of "SunAwtFrame".
//
// Which client made a window is in the window's number: every X.org server gives its clients the
// same mask for the numbers of their resources, and the rest of the number names the client. The
// server says the mask (X-Resource) and which process a local client is (X-Resource 1.2, from its
// socket: never _NET_WM_PID, which LWJGL 2 sets none of, a sandbox sets its own number to, and a
// remote client that of another machine's process). Where it cannot say (a client over TCP, a
// server without the extension) or the process's map cannot be read, WM_CLASS alone decides.
//
// What a process has loaded is read once for each new client of it, when the layer first judges a
// window of that client, and kept in the client's record while a window of it that the layer
// follows lives: a launcher's window made before the game loads its library, or a program that
// exec()s another, has a client of its own, read on its own. A server gives a closed client's
// number to the next one, and that client's windows are gone by then: so is the record.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/x11/process_libraries.h"

namespace X11Layer {

struct Layer;

// GLFW's or LWJGL 2's own connection, or anything else.
enum class Maker { Other, Glfw, Lwjgl2 };

struct OwnerState {
    bool available = false;  // the server says which client and process made a window
    XID clientMask = 0;      // the bits of a resource's number that number it within its client
    Atom clientLeader = None;  // WM_CLIENT_LEADER
    struct Record {
        ProcessLibraries libraries;             // what its process had loaded when it was first met
        bool helper = false;                    // it made GLFW's helper window
        std::unordered_set<::Window> windows;   // the followed windows judged of it
    };
    std::unordered_map<XID, Record> records;    // by the client: a resource's number without the mask
    // The root's children made 1x1 at (0, 0) with no border, as GLFW's helper window is: whether
    // each is InputOnly, 1 or 0, or -1 until asked.
    std::unordered_map<::Window, int> helperShaped;
    unsigned long mapsRead = 0;  // maps read so far, for tests and the benchmark
};

void StartOwners(Layer& layer);
// A window made at the root, with its place and size (and whether it is InputOnly: 1, 0, or -1
// where not known).
void NoteMadeAtRoot(Layer& layer, ::Window w, int x, int y, int width, int height, int border, int inputOnly);
// The layer no longer follows the window (destroyed, or let go): its client's record no longer
// lasts for it.
void ForgetOwned(Layer& layer, ::Window w);
// What made the window, from its client's record (made when the client is first met); replies
// counts the replies it waited for. Fresh: from what the server and the process say now.
Maker JudgeMaker(Layer& layer, ::Window w, int* replies);
Maker FreshMaker(Layer& layer, ::Window w);
// The decision, from what the client's process had loaded, whether the client made GLFW's helper
// window, and whether the window names a WM_CLIENT_LEADER.
Maker MakerFrom(const ProcessLibraries& libraries, bool glfwHelper, bool namesLeader);
// Whether a window of that WM_CLASS, with that maker, is of the class.
bool OfClass(const std::string& instance, const std::string& cls, bool hasClass, Maker maker, const char* className);

}  // namespace X11Layer
