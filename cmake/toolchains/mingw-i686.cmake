# Cross build of the shipped 32-bit Windows console executable with the
# Debian mingw-w64 compiler (posix thread model, for std::mutex).
#   cmake --preset win32   or   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(EXAMDRAW_MINGW_TRIPLET i686-w64-mingw32)
# -msse2 -mfpmath=sse: the draw's double arithmetic rounds like every other
# build, in SSE2 registers, never in the x87 unit with its extended precision.
# -fno-omit-frame-pointer: the traceback's stack walk follows the frame
# pointer chain.
set(EXAMDRAW_MINGW_ARCH_FLAGS "-msse2 -mfpmath=sse -fno-omit-frame-pointer")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
