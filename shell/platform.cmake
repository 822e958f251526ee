# Every platform file of the desktop game, chosen here once for the operating system and
# its display servers; the targets take them by these lists (the sounds' read-only
# section too). Each folder holds one platform's side of headers in shell/, whole: win32/
# for Windows; posix/ and linux/ for Linux, with x11/ and wayland/ for its display
# servers (linux/display_servers_linux.cpp joins them to the table of video drivers).
find_package(PkgConfig REQUIRED)
set(here ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(platformFatalSources ${here}/win32/local_time_win32.cpp)
  set(platformAudioSources ${here}/win32/thread_priority_win32.cpp)
  set(platformWindowSources
      ${here}/win32/console_win32.cpp ${here}/win32/display_servers_win32.cpp
      ${here}/win32/frame_timer_win32.cpp ${here}/win32/shm_presenter_win32.cpp
      ${here}/win32/gl_free_window_win32.cpp)
  set(platformWindowLibraries)
  set(platformWindowLinkOptions)
  set(platformGameSources ${here}/win32/library_logs_win32.cpp)
  set(platformGameLibraries)
  set(platformGameSetup ${here}/win32/win32.cmake)  # resources, static link
  set(readOnlySection [[.section .rdata,\"dr\"]])
else()
  find_package(X11 REQUIRED)
  find_package(ALSA REQUIRED)
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  set(platformFatalSources ${here}/posix/local_time_posix.cpp)
  set(platformAudioSources ${here}/posix/thread_priority_posix.cpp)
  set(platformWindowSources
      ${here}/posix/console_posix.cpp ${here}/posix/frame_timer_posix.cpp
      ${here}/linux/display_servers_linux.cpp ${here}/x11/x11_display.cpp
      ${here}/wayland/wayland_display.cpp ${here}/wayland/shm_presenter_wayland.cpp
      ${here}/wayland/gl_free_window_wayland.cpp)
  set(platformWindowLibraries X11::X11 PkgConfig::WAYLAND_CLIENT)
  # The programs' own Vulkan entry point, which SDL looks up in them (gl_free_window_wayland.cpp).
  set(platformWindowLinkOptions "LINKER:--export-dynamic-symbol=vkGetInstanceProcAddr")
  # The game links the libasound and libwayland-client SDL loads, to set their handlers.
  set(platformGameSources ${here}/linux/library_logs_linux.cpp)
  set(platformGameLibraries ALSA::ALSA PkgConfig::WAYLAND_CLIENT)
  set(platformGameSetup)
  set(readOnlySection [[.section .rodata]])
endif()
unset(here)
