# Chooses the platform layer of the target OS: the sources of its folder, and
# the few beside the headers that touch no OS.
if(WIN32)
  file(GLOB EXAMDRAW_PLATFORM_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32/*.cpp)
  # The traceback's names: libbacktrace built from the GCC sources when they
  # are installed, otherwise dbghelp, loaded at run time (no import library).
  include(${CMAKE_CURRENT_LIST_DIR}/libbacktrace_windows.cmake)
  list(APPEND EXAMDRAW_PLATFORM_SOURCES
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32/code_names/${EXAMDRAW_WINDOWS_CODE_NAMES}.cpp)
  set(EXAMDRAW_PLATFORM_LIBRARIES)
  if(EXAMDRAW_WINDOWS_CODE_NAMES STREQUAL "libbacktrace")
    set(EXAMDRAW_PLATFORM_LIBRARIES examdraw_libbacktrace)
  endif()
elseif(EMSCRIPTEN)
  # WebAssembly: emscripten's C library is POSIX's, so the POSIX files serve
  # where its calls behave as on Linux (opening, reading, writing and closing
  # files, the standard streams, error texts, the process's start and end).
  # wasm/ holds what a WebAssembly host does its own way: the clock that
  # counts from the host's start, the events and faults that reach the
  # program through its JavaScript host, the stack walk over the wasm stack.
  file(GLOB EXAMDRAW_PLATFORM_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/wasm/*.cpp)
  foreach(_shared IN ITEMS console errors files process)
    list(APPEND EXAMDRAW_PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/posix/${_shared}.cpp)
  endforeach()
  set(EXAMDRAW_PLATFORM_LIBRARIES)
else()
  file(GLOB EXAMDRAW_PLATFORM_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/posix/*.cpp)
  # The traceback reads the debug information of the executable alone (see
  # src/platform/posix/stack.cpp): libbacktrace's walk over the loaded
  # libraries is narrowed to it.
  set(EXAMDRAW_PLATFORM_LIBRARIES backtrace -Wl,--wrap=dl_iterate_phdr)
  # libbacktrace's header lives in GCC's own include directory, which clang
  # (the sanitizer build, clang-tidy) does not search: add it after all others.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    execute_process(COMMAND gcc -print-file-name=include
                    OUTPUT_VARIABLE _gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS "${_gcc_include}/backtrace.h")
      add_compile_options(-idirafter ${_gcc_include})
    endif()
  endif()
endif()
