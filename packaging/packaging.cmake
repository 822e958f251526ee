# Linux desktop integration for `cmake --install` and the .deb that CPack makes from it.
#   cmake --build build-deb --target kolvex && (cd build-deb && cpack)
# gives build-deb/kolvex_<version>_<arch>.deb.
if(NOT TARGET kolvex OR NOT UNIX OR APPLE)
  return()
endif()

include(GNUInstallDirs)
# Where desktops look: the menu entry and the hicolor theme's 128 x 128 application icon.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/linux/kolvex.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/kolvex-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME kolvex.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvex)
set(CPACK_PACKAGE_VENDOR Kolvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kolvex developers <dev@kolvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "falling-block puzzle game
 Pieces of four cells, in seven shapes and colours, fall into a well ten cells
 wide and twenty deep. Move and turn them to fill whole rows, which vanish; the
 fall quickens as the score grows. Played with the keyboard, with music.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies (SDL2, libmpg123, ...) read off the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
