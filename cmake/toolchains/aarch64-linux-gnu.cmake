# Cross build for 64-bit ARM Linux (Raspberry Pi OS 64-bit, Debian/Ubuntu
# arm64) with Debian's g++-aarch64-linux-gnu. The tests are built too, against
# the multiarch GoogleTest (libgtest-dev:arm64, libgmock-dev:arm64), and ctest
# runs them under qemu-user.
#   cmake --preset linux-arm64   or   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(EXAMDRAW_AARCH64_CXX NAMES aarch64-linux-gnu-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${EXAMDRAW_AARCH64_CXX})

# The cross compiler's own libraries, then the multiarch ones of arm64
# packages (GoogleTest, Google Benchmark).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr/lib/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The test programs run under the emulator, against the multiarch arm64 C
# library (libc6:arm64) and its loader in /lib. No -L: the cross compiler's
# copy of the loader with the multiarch C library made forked children spin.
# The static qemu, so that a library preloaded for the program under test
# (libfaketime) is not also preloaded into the emulator.
find_program(EXAMDRAW_AARCH64_EMULATOR NAMES qemu-aarch64-static qemu-aarch64)
if(EXAMDRAW_AARCH64_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EXAMDRAW_AARCH64_EMULATOR})
endif()
