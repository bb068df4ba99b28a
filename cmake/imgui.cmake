# Dear ImGui 1.92.6 (tag v1.92.6). IMGUI_SOURCE names a local directory or source archive; without
# it the pinned upstream commit is fetched. An archive must be that release's source: it is checked
# against its SHA-256 before it is used.
include(FetchContent)

set(IMGUI_SOURCE "" CACHE STRING "Dear ImGui source: a directory or an archive (empty: fetch the pinned commit)")
set(IMGUI_ARCHIVE_SHA256 f5c2d85e649750cce6903b2ab3e1568a0053c1253519d1c0d83793f5ef83056b)
set(IMGUI_GIT_COMMIT 6ded5230d043aa32c755e65c910c2af5002fb9f9)

if(IMGUI_SOURCE AND IS_DIRECTORY "${IMGUI_SOURCE}")
  get_filename_component(imgui_SOURCE_DIR "${IMGUI_SOURCE}" ABSOLUTE)
elseif(IMGUI_SOURCE)
  get_filename_component(imgui_archive "${IMGUI_SOURCE}" ABSOLUTE)
  if(NOT EXISTS "${imgui_archive}")
    message(FATAL_ERROR "IMGUI_SOURCE names ${imgui_archive}, which does not exist")
  endif()
  FetchContent_Declare(imgui URL "${imgui_archive}" URL_HASH SHA256=${IMGUI_ARCHIVE_SHA256}
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
  FetchContent_MakeAvailable(imgui)
else()
  FetchContent_Declare(imgui
    GIT_REPOSITORY https://github.com/ocornut/imgui.git
    GIT_TAG ${IMGUI_GIT_COMMIT}
    GIT_SHALLOW FALSE)
  FetchContent_MakeAvailable(imgui)
endif()

if(NOT EXISTS "${imgui_SOURCE_DIR}/imgui.h")
  message(FATAL_ERROR "No imgui.h in ${imgui_SOURCE_DIR}")
endif()

add_library(imgui STATIC
  ${imgui_SOURCE_DIR}/imgui.cpp
  ${imgui_SOURCE_DIR}/imgui_draw.cpp
  ${imgui_SOURCE_DIR}/imgui_tables.cpp
  ${imgui_SOURCE_DIR}/imgui_widgets.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${imgui_SOURCE_DIR})
# The panel never opens the demo window.
target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_DEMO_WINDOWS IMGUI_DISABLE_DEBUG_TOOLS)

if(WIN32)
  add_library(imgui_backend STATIC
    ${imgui_SOURCE_DIR}/backends/imgui_impl_win32.cpp
    ${imgui_SOURCE_DIR}/backends/imgui_impl_dx11.cpp)
  target_include_directories(imgui_backend SYSTEM PUBLIC ${imgui_SOURCE_DIR}/backends)
  # No import of the shader compiler: the program loads it at start (src/host/windows/win32_shader_compiler.cpp).
  target_link_libraries(imgui_backend PUBLIC imgui d3d11 dxgi dwmapi gdi32)
else()
  if(NOT CLICKER_PORTABLE)  # else cmake/sdl2.cmake's, built here
    find_package(SDL2 REQUIRED)
  endif()
  add_library(imgui_backend STATIC
    ${imgui_SOURCE_DIR}/backends/imgui_impl_sdl2.cpp
    ${imgui_SOURCE_DIR}/backends/imgui_impl_sdlrenderer2.cpp)
  target_include_directories(imgui_backend SYSTEM PUBLIC ${imgui_SOURCE_DIR}/backends)
  target_link_libraries(imgui_backend PUBLIC imgui SDL2::SDL2)
  # Exact square roots, not SSE's approximate ones: SDL's software renderer truncates a rectangle's
  # height, and a 2-pixel line whose edges come out at 1.99998 pixels apart would lose a row.
  target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_SSE)
endif()
