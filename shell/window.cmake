# kolvex_window: the window, the tick loop, the keyboard and controller snapshot and the
# presentation.
add_library(kolvex_window STATIC
  window.cpp window_scale.cpp video_drivers.cpp loop.cpp frame_timer.cpp
  keyboard.cpp controllers.cpp present.cpp clock.cpp console.cpp seed.cpp)
if(WIN32)
  target_sources(kolvex_window PRIVATE dpi_win32.cpp frame_timer_win32.cpp)
else()
  find_package(X11 REQUIRED)
  target_sources(kolvex_window PRIVATE dpi_x11.cpp display_loss_x11.cpp frame_timer_posix.cpp)
  target_link_libraries(kolvex_window PRIVATE X11::X11)
endif()
target_link_libraries(kolvex_window PUBLIC SDL2::SDL2 kolvex_core kolvex_portable PRIVATE kolvex_fatal)
