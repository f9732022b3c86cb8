# Cross build of the shipped 32-bit Windows console executable with the
# Debian mingw-w64 compiler (posix thread model, for std::mutex).
#   cmake --preset win32   or   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(EXAMDRAW_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The draw's double arithmetic must round like every other build: SSE2
# registers, never the x87 unit with its extended precision.
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
# The stack walk of the traceback follows the frame pointer chain.
string(APPEND CMAKE_CXX_FLAGS_INIT " -fno-omit-frame-pointer")
