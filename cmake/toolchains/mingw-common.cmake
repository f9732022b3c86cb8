# Shared part of the mingw-w64 toolchain files: EXAMDRAW_MINGW_TRIPLET names
# the compiler, EXAMDRAW_MINGW_ARCH_FLAGS adds the target's own flags.
find_program(EXAMDRAW_MINGW_CXX NAMES ${EXAMDRAW_MINGW_TRIPLET}-g++-posix ${EXAMDRAW_MINGW_TRIPLET}-g++
  REQUIRED)
find_program(EXAMDRAW_MINGW_WINDRES NAMES ${EXAMDRAW_MINGW_TRIPLET}-windres)
set(CMAKE_CXX_COMPILER ${EXAMDRAW_MINGW_CXX})
if(EXAMDRAW_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${EXAMDRAW_MINGW_WINDRES})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${EXAMDRAW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# DWARF 4: read by libbacktrace (the traceback's names) and also by wine's
# dbghelp, which names the routines in a build without libbacktrace.
set(CMAKE_CXX_FLAGS_INIT "-gdwarf-4 ${EXAMDRAW_MINGW_ARCH_FLAGS}")
# One self-contained .exe: no libstdc++, libgcc or winpthread DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The test programs and benchmarks are built for the host; a cross build makes
# the program only.
set(EXAMDRAW_BUILD_TESTS OFF CACHE BOOL "Build the tests")
set(EXAMDRAW_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks")
