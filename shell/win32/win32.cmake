# The Windows side of the kolvex executable: resources (icon, manifest,
# version) and a fully static link, so kolvex.exe needs no DLL beside it. Included for
# Windows only (shell/platform.cmake).

# The game has its own main and takes no command line: no SDL2main.
target_compile_definitions(kolvex PRIVATE SDL_MAIN_HANDLED)

set(KOLVEX_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(KOLVEX_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(KOLVEX_ICON "${PROJECT_SOURCE_DIR}/packaging/icons/kolvex.ico")
set(KOLVEX_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/kolvex.manifest")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kolvex.manifest.in ${KOLVEX_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kolvex.rc.in ${CMAKE_CURRENT_BINARY_DIR}/kolvex.rc @ONLY)
target_sources(kolvex PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kolvex.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/kolvex.rc APPEND PROPERTY OBJECT_DEPENDS
             ${KOLVEX_ICON} ${KOLVEX_MANIFEST})

# The static libmpg123 uses shlwapi for wide-character paths; its pkg-config file does
# not say so. On the imported target it lands after the library.
foreach(lib IN ITEMS PkgConfig::MPG123)
  if(TARGET ${lib})
    set_property(TARGET ${lib} APPEND PROPERTY INTERFACE_LINK_LIBRARIES shlwapi)
  endif()
endforeach()
# libstdc++, libgcc and winpthread linked in; unused sections dropped and symbols stripped
# from release builds. The link map (kolvex.map beside the exe) tells what really went in:
# the release's third-party notices are written from it (packaging/windows/notices.py).
target_link_options(kolvex PRIVATE -static -Wl,--gc-sections $<$<CONFIG:Release,MinSizeRel>:-s>
                    -Wl,-Map=$<TARGET_FILE_DIR:kolvex>/kolvex.map)
