# Cross-compiling to 64-bit Windows with Debian's mingw-w64 (posix-threads flavour, so
# std::thread and std::mutex work). Pass -DKOLVEX_DEPS_PREFIX=<dir> to search the
# cross-built SDL2 and libmpg123 there as well as in the toolchain's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kolvexTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kolvexTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kolvexTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${kolvexTriple}-windres)
# CMake cannot derive the binutils prefix from the "-posix" compiler names.
set(CMAKE_AR ${kolvexTriple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${kolvexTriple}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${kolvexTriple}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${kolvexTriple}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${kolvexTriple})
if(KOLVEX_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KOLVEX_DEPS_PREFIX})
  # pkg-config must see only the Windows libraries, never the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${KOLVEX_DEPS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOLVEX_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
