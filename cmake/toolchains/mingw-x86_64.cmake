# Cross build of the 64-bit Windows console executable with the Debian
# mingw-w64 compiler (posix thread model, for std::mutex). It is the one that
# runs under wine64 in the tests; the shipped program is the 32-bit build.
#   cmake --preset win64   or   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(EXAMDRAW_MINGW_TRIPLET x86_64-w64-mingw32)
set(EXAMDRAW_MINGW_ARCH_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
