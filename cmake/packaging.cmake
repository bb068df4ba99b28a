# What a release holds, and the packages made of it: a .zip on Windows (the program, the README, the
# changelog, the license and the third-party notices), a .deb and an .rpm on Linux (the program
# under /usr, a desktop entry, the icon in the hicolor theme, the software centres' metainfo, and
# the copyright file with every license), made by CPack; and the portable build's .tar.gz (one
# folder: the program, the same documents, the manual page, the desktop entry, the metainfo, the
# icon and install.sh), made by packaging/portable_tarball.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CLICKER_NOTICES ${PROJECT_BINARY_DIR}/THIRD_PARTY_NOTICES.txt)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# packaging/changelog.py run as the build is configured (CHANGELOG.md's newest release must be this
# version), its output in out: what CPack and the file times read then.
function(changelog_at_configure out)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${packaging}/changelog.py ${ARGN}
                  OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md's newest release is not ${PROJECT_VERSION}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set(${out} "${printed}" PARENT_SCOPE)
endfunction()

if(NOT WIN32)
  # The manual page carries the version.
  set(manual_page ${PROJECT_BINARY_DIR}/packaging/clicker.1)
  configure_file(${packaging}/clicker.1.in ${manual_page} @ONLY)
  # The software centres' metainfo, its releases from CHANGELOG.md.
  set(metainfo ${PROJECT_BINARY_DIR}/packaging/clicker.metainfo.xml)
  add_custom_command(OUTPUT ${metainfo}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/changelog.py metainfo ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${PROJECT_VERSION} ${metainfo} ${packaging}/clicker.metainfo.xml.in
    DEPENDS ${packaging}/changelog.py ${packaging}/clicker.metainfo.xml.in ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    VERBATIM)
  add_custom_target(metainfo ALL DEPENDS ${metainfo})
  # The icon in the hicolor theme, at every size made, and scalable.
  set(icon_files "")
  foreach(size IN LISTS CLICKER_ICON_SIZES)
    list(APPEND icon_files "icons/hicolor/${size}x${size}/apps/clicker.png=${CLICKER_ICON_PNG_${size}}")
  endforeach()
  list(APPEND icon_files "icons/hicolor/scalable/apps/clicker.svg=${CLICKER_ICON_SVG}")
endif()

if(CLICKER_PORTABLE)
  # XRES_STATIC: the static X-Resource that src/CMakeLists.txt links in.
  add_custom_command(OUTPUT ${CLICKER_NOTICES}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/notices.py portable ${PROJECT_VERSION}
            ${imgui_SOURCE_DIR}/LICENSE.txt ${CLICKER_NOTICES} ${sdl2_SOURCE_DIR}/LICENSE.txt ${XRES_STATIC}
    DEPENDS ${packaging}/notices.py ${packaging}/notices-windows-runtime.txt ${imgui_SOURCE_DIR}/LICENSE.txt
            ${sdl2_SOURCE_DIR}/LICENSE.txt
    VERBATIM)
  # Every file's time is the release's date in CHANGELOG.md.
  changelog_at_configure(release_epoch date ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION})
  set(tarball ${PROJECT_BINARY_DIR}/clicker-${PROJECT_VERSION}-linux-x86_64.tar.gz)
  add_custom_command(OUTPUT ${tarball}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/portable_tarball.py ${PROJECT_VERSION} ${release_epoch} ${tarball}
            clicker*=$<TARGET_FILE:clicker> install.sh*=${packaging}/install.sh
            clicker.desktop=${packaging}/clicker.desktop clicker.1=${manual_page}
            clicker.metainfo.xml=${metainfo} ${icon_files}
            README.md=${PROJECT_SOURCE_DIR}/README.md CHANGELOG.md=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            LICENSE=${PROJECT_SOURCE_DIR}/LICENSE THIRD_PARTY_NOTICES.txt=${CLICKER_NOTICES}
    DEPENDS clicker ${packaging}/portable_tarball.py ${packaging}/install.sh ${packaging}/clicker.desktop
            ${manual_page} ${metainfo} ${CLICKER_ICON_PNGS} ${CLICKER_ICON_SVG} ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE ${CLICKER_NOTICES}
    VERBATIM)
  add_custom_target(portable_tarball ALL DEPENDS ${tarball})
  return()
endif()

if(WIN32)
  add_custom_command(OUTPUT ${CLICKER_NOTICES}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/notices.py windows ${PROJECT_VERSION}
            ${imgui_SOURCE_DIR}/LICENSE.txt ${CLICKER_NOTICES}
    DEPENDS ${packaging}/notices.py ${packaging}/notices-windows-runtime.txt ${imgui_SOURCE_DIR}/LICENSE.txt
    VERBATIM)
  add_custom_target(notices ALL DEPENDS ${CLICKER_NOTICES})

  install(TARGETS clicker RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
          ${CLICKER_NOTICES} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME clicker-${PROJECT_VERSION}-win64)
else()
  # The notices follow the libraries the program really names, so they are made after it.
  set(copyright ${PROJECT_BINARY_DIR}/packaging/copyright)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  set(manual ${PROJECT_BINARY_DIR}/packaging/clicker.1.gz)
  add_custom_command(OUTPUT ${CLICKER_NOTICES}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/notices.py linux ${PROJECT_VERSION}
            ${imgui_SOURCE_DIR}/LICENSE.txt ${CLICKER_NOTICES} $<TARGET_FILE:clicker>
    DEPENDS ${packaging}/notices.py clicker ${imgui_SOURCE_DIR}/LICENSE.txt
    VERBATIM)
  # The Debian changelog is made from the user's (CHANGELOG.md), whose newest release must be this
  # version.
  set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
  add_custom_command(OUTPUT ${debian_changelog}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/changelog.py deb ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${PROJECT_VERSION} ${debian_changelog}
    DEPENDS ${packaging}/changelog.py ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    VERBATIM)
  # The same for the .rpm, as the %changelog section of its build recipe; made when the build is
  # configured, since CPack reads the file then.
  set(rpm_changelog ${PROJECT_BINARY_DIR}/packaging/rpm-changelog)
  changelog_at_configure(unused rpm ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} ${rpm_changelog})
  add_custom_command(OUTPUT ${copyright} ${changelog} ${manual}
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DNOTICES=${CLICKER_NOTICES}
            -DCHANGELOG=${debian_changelog} -DMANUAL=${manual_page}
            -DOUT_DIR=${PROJECT_BINARY_DIR}/packaging -P ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${CLICKER_NOTICES} ${debian_changelog} ${manual_page}
            ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    VERBATIM)
  add_custom_target(notices ALL DEPENDS ${CLICKER_NOTICES} ${copyright} ${changelog} ${manual})

  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(TARGETS clicker RUNTIME DESTINATION bin)
  install(FILES ${packaging}/clicker.desktop DESTINATION share/applications)
  install(FILES ${metainfo} DESTINATION share/metainfo)
  foreach(size IN LISTS CLICKER_ICON_SIZES)
    install(FILES ${CLICKER_ICON_PNG_${size}} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${CLICKER_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${manual} DESTINATION share/man/man1)
  install(FILES ${copyright} ${changelog} ${CLICKER_NOTICES} ${PROJECT_SOURCE_DIR}/README.md
          DESTINATION share/doc/clicker)

  set(CPACK_GENERATOR DEB RPM)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Clicker authors <clicker@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "While clicking is armed and the left mouse button is held over the game
window, Clicker sends that window presses and releases with a randomised,
human-like rhythm around the chosen rate. A small panel arms it, sets the
rate and binds a hotkey. X11 only.")

  # The .rpm holds the same files; rpm finds what it requires (the libraries' sonames) itself.
  set(CPACK_RPM_FILE_NAME clicker-${PROJECT_VERSION}.x86_64.rpm)
  set(CPACK_RPM_PACKAGE_RELEASE 1)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE x86_64)
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
  set(CPACK_RPM_PACKAGE_SUMMARY "Auto-clicker for the game window")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
  # rpmbuild strips and compresses nothing more, and adds no /usr/lib/.build-id links: the files are
  # the ones CPack gives the .deb.
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none\n%define __os_install_post %{nil}\n%define debug_package %{nil}\n%define packager ${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  set(CPACK_RPM_PACKAGE_AUTOREQ ON)
  set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
  set(CPACK_RPM_CHANGELOG_FILE ${rpm_changelog})
  # The system's folders are the system's own.
  set(icon_folders /usr/share/icons /usr/share/icons/hicolor /usr/share/icons/hicolor/scalable
      /usr/share/icons/hicolor/scalable/apps)
  foreach(size IN LISTS CLICKER_ICON_SIZES)
    list(APPEND icon_folders /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/applications /usr/share/man /usr/share/man/man1
      /usr/share/metainfo ${icon_folders})
endif()

set(CPACK_PACKAGE_NAME clicker)
set(CPACK_PACKAGE_VENDOR "the Clicker authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "auto-clicker for the game window")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
