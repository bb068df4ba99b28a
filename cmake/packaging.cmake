# What a release holds, and the packages CPack makes of it: a .zip on Windows (the program, the
# README, the changelog, the license and the third-party notices), a .deb on Linux (the program under /usr, a
# desktop entry, and the copyright file with every license).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CLICKER_NOTICES ${PROJECT_BINARY_DIR}/THIRD_PARTY_NOTICES.txt)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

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
  # version; the manual page carries the version too.
  set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
  set(manual_page ${PROJECT_BINARY_DIR}/packaging/clicker.1)
  configure_file(${packaging}/clicker.1.in ${manual_page} @ONLY)
  add_custom_command(OUTPUT ${debian_changelog}
    COMMAND ${Python3_EXECUTABLE} ${packaging}/debian_changelog.py ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${PROJECT_VERSION} ${debian_changelog}
    DEPENDS ${packaging}/debian_changelog.py ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    VERBATIM)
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
  install(FILES ${manual} DESTINATION share/man/man1)
  install(FILES ${copyright} ${changelog} ${CLICKER_NOTICES} ${PROJECT_SOURCE_DIR}/README.md
          DESTINATION share/doc/clicker)

  set(CPACK_GENERATOR DEB)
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
endif()

set(CPACK_PACKAGE_NAME clicker)
set(CPACK_PACKAGE_VENDOR "the Clicker authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "auto-clicker for the game window")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
