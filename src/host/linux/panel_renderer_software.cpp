#include "host/panel_renderer.h"

#include "imgui.h"
#include "imgui_impl_sdl2.h"
#include "imgui_impl_sdlrenderer2.h"

namespace {
SDL_Renderer* g_renderer = nullptr;
}  // namespace

SDL_Window* StartPanelRenderer(const char* title, int x, int y, int w, int h, Uint32 flags) {
    // The window's image goes to the X server as an image (shared memory where the server is
    // local), never through OpenGL, which SDL would otherwise load for it where it can.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (!window) return nullptr;
    // In software: SDL draws into an image of the window's size and puts it on the window.
    g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_renderer) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    ImGui_ImplSDL2_InitForSDLRenderer(window, g_renderer);
    ImGui_ImplSDLRenderer2_Init(g_renderer);
    // Anti-aliased lines come out uneven here: Dear ImGui draws them from a strip of its font
    // texture, which SDL's software renderer samples without filtering (at a scale of 2 a line is
    // 4 to 6 pixels thick in steps along its length), or with fringes whose shade SDL interpolates
    // differently from column to column. The panel's lines are all horizontal or vertical and need
    // no anti-aliasing: drawn plain, each is its thickness times the scale, evenly.
    ImGui::GetStyle().AntiAliasedLines = false;
    return window;
}

void BeginPanelFrame() {
    ImGui_ImplSDLRenderer2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void DrawPanelFrame(SDL_Window*, double scale) {
    // The renderer scales what it is given, the clipping included: Dear ImGui's logical pixels.
    SDL_RenderSetScale(g_renderer, static_cast<float>(scale), static_cast<float>(scale));
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    ImGui_ImplSDLRenderer2_RenderDrawData(ImGui::GetDrawData(), g_renderer);
    SDL_RenderPresent(g_renderer);
}

void StopPanelRenderer(SDL_Window* window) {
    ImGui_ImplSDLRenderer2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    SDL_DestroyRenderer(g_renderer);
    g_renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
}
