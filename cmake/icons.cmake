# The icon, made from packaging/icons/clicker.svg at the sizes a desktop uses, by rsvg-convert: the
# hicolor theme's PNGs (and the SVG itself as its scalable one) for the Linux packages, the
# window's _NET_WM_ICON (a header of the pixels of the smaller ones, packaging/icon_pixels.py), and
# for Windows the .exe's icon (icotool packs the sizes into one .ico, the largest as a PNG). The
# same SVG and tools give the same bytes, so the .exe and the portable .tar.gz stay reproducible.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is needed for the icon (librsvg2-bin; scripts/setup.sh installs it)")
endif()
set(CLICKER_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/clicker.svg)
set(CLICKER_ICON_SIZES 16 24 32 48 64 128 256)
set(CLICKER_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(CLICKER_ICON_PNGS "")
foreach(size IN LISTS CLICKER_ICON_SIZES)
  set(png ${CLICKER_ICON_DIR}/hicolor/${size}x${size}/apps/clicker.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CLICKER_ICON_DIR}/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${CLICKER_ICON_SVG}
    DEPENDS ${CLICKER_ICON_SVG}
    VERBATIM)
  list(APPEND CLICKER_ICON_PNGS ${png})
  set(CLICKER_ICON_PNG_${size} ${png})
endforeach()

if(WIN32)
  find_program(ICOTOOL icotool)
  if(NOT ICOTOOL)
    message(FATAL_ERROR "icotool is needed for the .exe's icon (icoutils; scripts/setup.sh installs it)")
  endif()
  set(CLICKER_ICO ${CLICKER_ICON_DIR}/clicker.ico)
  add_custom_command(OUTPUT ${CLICKER_ICO}
    COMMAND ${ICOTOOL} --create --output=${CLICKER_ICO} ${CLICKER_ICON_PNG_16} ${CLICKER_ICON_PNG_24}
            ${CLICKER_ICON_PNG_32} ${CLICKER_ICON_PNG_48} ${CLICKER_ICON_PNG_64} --raw=${CLICKER_ICON_PNG_256}
    DEPENDS ${CLICKER_ICON_PNGS}
    VERBATIM)
  add_custom_target(icons DEPENDS ${CLICKER_ICO})
else()
  # The window's own icon: the sizes a window manager and a task bar show.
  set(CLICKER_ICON_HEADER ${CLICKER_ICON_DIR}/panel_icon_pixels.h)
  add_custom_command(OUTPUT ${CLICKER_ICON_HEADER}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/icon_pixels.py ${CLICKER_ICON_HEADER}
            ${CLICKER_ICON_PNG_16} ${CLICKER_ICON_PNG_32} ${CLICKER_ICON_PNG_48} ${CLICKER_ICON_PNG_64}
            ${CLICKER_ICON_PNG_128}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/icon_pixels.py ${CLICKER_ICON_PNGS}
    VERBATIM)
  add_custom_target(icons DEPENDS ${CLICKER_ICON_HEADER} ${CLICKER_ICON_PNGS})
endif()
