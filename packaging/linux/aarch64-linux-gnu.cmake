# Cross-compiling for 64-bit ARM Linux (Raspberry Pi 4 and 5 class boards) on Debian with
# crossbuild-essential-arm64 and the :arm64 -dev packages of multiarch, which install
# their libraries, CMake and pkg-config files under /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")
# pkg-config must see only the arm64 libraries' files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Tests, and the test discovery of gtest_discover_tests, run the arm64 binaries under
# qemu with the multiarch loader and libraries of this machine's root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)
