// The panel drawn with OpenGL 3 instead of SDL's software renderer: a benchmark build only, to
// measure the two against each other (renderer_cost.py). Needs GLX on the X server.
#include <SDL_opengl.h>

#include "host/panel_renderer.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"

namespace {
SDL_GLContext g_gl = nullptr;
}  // namespace

SDL_Window* StartPanelRenderer(const char* title, int x, int y, int w, int h, Uint32 flags) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL);
    if (!window) return nullptr;
    g_gl = SDL_GL_CreateContext(window);
    if (!g_gl) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, g_gl);
    SDL_GL_SetSwapInterval(1);
    ImGui_ImplSDL2_InitForOpenGL(window, g_gl);
    ImGui_ImplOpenGL3_Init("#version 150");
    return window;
}

void BeginPanelFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void DrawPanelFrame(SDL_Window* window, double) {
    ImDrawData* drawData = ImGui::GetDrawData();
    glViewport(0, 0, static_cast<int>(drawData->DisplaySize.x * drawData->FramebufferScale.x),
               static_cast<int>(drawData->DisplaySize.y * drawData->FramebufferScale.y));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(drawData);
    SDL_GL_SwapWindow(window);
}

void StopPanelRenderer(SDL_Window* window) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    SDL_GL_DeleteContext(g_gl);
    g_gl = nullptr;
    if (window) SDL_DestroyWindow(window);
}
