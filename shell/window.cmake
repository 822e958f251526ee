# kolvex_window: the window, the tick loop, the keyboard snapshot and the presentation.
add_library(kolvex_window STATIC
  window.cpp loop.cpp tick_clock.cpp keyboard.cpp present.cpp clock.cpp console.cpp)
if(WIN32)
  target_sources(kolvex_window PRIVATE dpi_win32.cpp)
  target_link_libraries(kolvex_window PRIVATE shcore)
else()
  find_package(X11 REQUIRED)
  target_sources(kolvex_window PRIVATE dpi_x11.cpp)
  target_link_libraries(kolvex_window PRIVATE X11::X11)
endif()
target_link_libraries(kolvex_window PUBLIC SDL2::SDL2 kolvex_core kolvex_fatal kolvex_audio)
