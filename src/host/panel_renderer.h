// How the Linux panel is drawn: SDL's renderer, in software. It needs nothing of the X server but
// the core protocol, so it draws on any one (a VNC or remote-desktop server, `ssh -X` to a machine
// whose X server refuses indirect GLX, a virtual machine without 3D), and costs less than OpenGL
// on a software GL driver: a sixth of the memory, and half the time a frame (bench/renderer_cost.py,
// which draws the same panel with an OpenGL build of the program, benchmarks only). The panel is
// drawn at the desktop's scale: Dear ImGui lays it out in its logical 420 x 200 pixels, and the
// renderer draws them at the device's resolution.
#pragma once

#include <SDL.h>

// Makes the window with the flags given and a renderer on it, and starts Dear ImGui's backends
// for them. Null where neither can be made; SDL_GetError says why.
SDL_Window* StartPanelRenderer(const char* title, int x, int y, int w, int h, Uint32 flags);

// A frame's start for the backends, and its drawing: cleared to opaque black, Dear ImGui's draw
// data at the scale (device pixels per logical pixel), and shown.
void BeginPanelFrame();
void DrawPanelFrame(SDL_Window* window, double scale);

// Stops the backends and releases the renderer and the window.
void StopPanelRenderer(SDL_Window* window);
