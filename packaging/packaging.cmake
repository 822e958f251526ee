# Linux desktop integration for `cmake --install` and the .deb that CPack makes from it.
#   cmake --build build-deb --target kolvex kolvex_docs && (cd build-deb && cpack)
# gives build-deb/kolvex_<version>_<arch>.deb; packaging/linux/build-deb.sh does all of it
# with Debian's build flags.
if(NOT TARGET kolvex OR NOT UNIX OR APPLE)
  return()
endif()

include(GNUInstallDirs)
set(linux ${CMAKE_CURRENT_LIST_DIR}/linux)
set(icons ${CMAKE_CURRENT_LIST_DIR}/icons)
set(out ${PROJECT_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/kolvex)

# The menu entry starts the game where it is installed (shell/CMakeLists.txt: games/).
set(KOLVEX_INSTALLED_EXE ${CMAKE_INSTALL_PREFIX}/games/kolvex)
configure_file(${linux}/kolvex.desktop.in ${out}/kolvex.desktop @ONLY)
install(FILES ${out}/kolvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux}/invalid.kolvex.kolvex.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${icons}/kolvex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kolvex.png)
endforeach()
install(FILES ${icons}/kolvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual page and changelog compressed as Debian ships them: gzip -9, no name or time in
# the header, so the bytes depend on the text alone.
set(docs "")
foreach(pair IN ITEMS "kolvex.6|kolvex.6.gz" "changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${out}/${to}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${linux}/${from} ${out}/${to}
                     DEPENDS ${linux}/${from} VERBATIM)
  list(APPEND docs ${out}/${to})
endforeach()
add_custom_target(kolvex_docs ALL DEPENDS ${docs})
install(FILES ${out}/kolvex.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${out}/changelog.gz ${linux}/copyright DESTINATION ${docdir})

# A stripped install also drops the sections dh_strip drops: the compiler's .comment and
# the .note section (the build-id note stays).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/kolvex\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvex)
set(CPACK_PACKAGE_VENDOR Kolvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kolvex developers <dev@kolvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game")
# The long description only: CPack puts the summary above it and indents each line by
# one space itself (a line indented further would show verbatim).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pieces of four cells, in seven shapes and colours, fall into a well ten cells
wide and twenty deep. Move and turn them to fill whole rows, which vanish; the
fall quickens as the score grows. Played with the keyboard, with music.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# A cross build names the architecture it is for (dpkg's name); else CPack asks dpkg.
set(KOLVEX_DEB_ARCH "" CACHE STRING "Debian architecture of the package; empty: this machine's")
if(KOLVEX_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KOLVEX_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies (SDL2, libmpg123, ...) read off the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the Wayland window needs that SDL opens at run time (no link for dpkg-shlibdeps to
# find), recommended, as X11 needs none of it. Mesa's EGL and its drivers, software or not,
# with GLES for the renderer, the fallback where a compositor has no shared memory (the
# game's own window is made without EGL, shell/gl_free_window.h). On a
# compositor that draws no decorations (GNOME's mutter) libdecor draws the title bar and
# its buttons through a plugin, which libdecor only recommends: without it the window has
# no title bar and no close button.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libegl1, libgles2, libegl-mesa0, libgl1-mesa-dri, libdecor-0-plugin-1-cairo")
set(CPACK_STRIP_FILES ON)
include(CPack)
