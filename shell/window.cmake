# kolvex_window: the window, the tick loop, the keyboard and controller snapshot and the
# presentation. Platform code sits in a folder per platform behind the headers here:
# win32/ for Windows; posix/, x11/ and wayland/ for Linux.
add_library(kolvex_window STATIC
  window.cpp window_scale.cpp video_drivers.cpp loop.cpp frame_timer.cpp keyboard.cpp
  controllers.cpp clock.cpp seed.cpp
  # presentation: the interface and its choice, then one file per way of showing a frame
  presenter.cpp canvas_placement.cpp surface_drawing.cpp window_surface_presenter.cpp
  renderer_presenter.cpp)
if(WIN32)
  target_sources(kolvex_window PRIVATE win32/console_win32.cpp win32/dpi_win32.cpp
                                       win32/display_loss_win32.cpp win32/frame_timer_win32.cpp
                                       win32/shm_presenter_win32.cpp
                                       win32/gl_free_window_win32.cpp)
else()
  find_package(X11 REQUIRED)
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  target_sources(kolvex_window PRIVATE posix/console_posix.cpp posix/frame_timer_posix.cpp
                                       x11/dpi_x11.cpp x11/display_loss_x11.cpp
                                       wayland/display_loss_wayland.cpp
                                       wayland/shm_presenter_wayland.cpp
                                       wayland/gl_free_window_wayland.cpp)
  target_link_libraries(kolvex_window PRIVATE X11::X11 PkgConfig::WAYLAND_CLIENT)
  # The programs' own Vulkan entry point, which SDL looks up in them (gl_free_window_wayland.cpp).
  target_link_options(kolvex_window INTERFACE "LINKER:--export-dynamic-symbol=vkGetInstanceProcAddr")
endif()
target_link_libraries(kolvex_window PUBLIC SDL2::SDL2 kolvex_core kolvex_portable PRIVATE kolvex_fatal)
