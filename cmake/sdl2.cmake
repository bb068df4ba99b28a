# SDL2 for the portable Linux build, from source and linked into the program: Debian's libsdl2
# 2.26.5 source (SDL2_SOURCE names the archive, libsdl2_2.26.5+dfsg.orig.tar.gz, which
# `apt-get source libsdl2` fetches on Debian 12 and scripts/sdl2_source.sh for scripts/build.sh),
# checked against its SHA-256. Built for X11 alone, as the panel uses it: a software renderer, no
# audio, no GL, no Wayland, no joystick, no D-Bus. It loads the X11 libraries it uses when it
# starts (libX11, libXext, libXcursor, libXi, libXfixes, libXrandr, libXss), so that the program
# names none of them but its own.
include(FetchContent)

set(SDL2_SOURCE "" CACHE STRING "Debian's SDL2 2.26.5 source archive, libsdl2_2.26.5+dfsg.orig.tar.gz")
set(SDL2_ARCHIVE_SHA256 b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3)

if(NOT SDL2_SOURCE)
  message(FATAL_ERROR "The portable build needs SDL2 2.26.5's source: set SDL2_SOURCE to libsdl2_2.26.5+dfsg.orig.tar.gz, which `apt-get source libsdl2` fetches on Debian 12")
endif()
get_filename_component(sdl2_archive "${SDL2_SOURCE}" ABSOLUTE)
if(NOT EXISTS "${sdl2_archive}")
  message(FATAL_ERROR "SDL2_SOURCE names ${sdl2_archive}, which does not exist")
endif()
FetchContent_Declare(sdl2 URL "${sdl2_archive}" URL_HASH SHA256=${SDL2_ARCHIVE_SHA256}
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE)

foreach(option SDL_SHARED SDL_TEST SDL_AUDIO SDL_JOYSTICK SDL_HAPTIC SDL_HIDAPI SDL_SENSOR SDL_POWER
               SDL_OPENGL SDL_OPENGLES SDL_VULKAN SDL_WAYLAND SDL_KMSDRM SDL_DBUS SDL_IBUS SDL_LIBUDEV
               SDL_DIRECTFB SDL_RPI SDL_OFFSCREEN SDL_LIBSAMPLERATE SDL_RPATH)
  set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
foreach(option SDL_STATIC SDL_STATIC_PIC SDL_X11 SDL_X11_SHARED SDL2_DISABLE_INSTALL SDL2_DISABLE_UNINSTALL
               SDL2_DISABLE_SDL2MAIN)
  set(${option} ON CACHE BOOL "" FORCE)
endforeach()
FetchContent_MakeAvailable(sdl2)
if(NOT TARGET SDL2::SDL2-static)
  message(FATAL_ERROR "SDL2's source made no SDL2::SDL2-static")
endif()
