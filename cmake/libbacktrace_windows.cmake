# libbacktrace for the Windows build, from the GCC sources that Debian ships
# (package gcc-12-source): it reads the DWARF debug information of a PE
# executable, so the traceback names the program's own routines, lines and
# sources wherever it runs, without dbghelp (which on Windows reads PDB files
# only).
#
# Configure time: the libbacktrace directory and the few files its configure
# script needs are taken out of the tarball into the build tree (once), so
# that its header is there for the compile commands (clang-tidy) too. Build
# time: libbacktrace is configured for the mingw-w64 target and built as a
# static library. Its three allocator calls are renamed in the archive to the
# platform layer's own (src/platform/win32/code_names/libbacktrace.cpp), which
# serves them from a heap of their own: a fault report that names its frames
# must not wait for the C library heap, which the interrupted code may hold.
#
# Sets EXAMDRAW_WINDOWS_CODE_NAMES to "libbacktrace" (and defines the target
# examdraw_libbacktrace) or, when the sources are missing, to "dbghelp".
#
# Included from platform.cmake when building for Windows.

set(EXAMDRAW_GCC_SOURCE_TARBALL "" CACHE FILEPATH
    "GCC source tarball to build libbacktrace from (default: the one of Debian's gcc-12-source)")
set(_examdraw_tarball "${EXAMDRAW_GCC_SOURCE_TARBALL}")
if(NOT _examdraw_tarball)
  file(GLOB _examdraw_tarballs /usr/src/gcc-12/gcc-12*.tar.xz)
  list(SORT _examdraw_tarballs)
  if(_examdraw_tarballs)
    list(GET _examdraw_tarballs 0 _examdraw_tarball)
  endif()
endif()

find_program(EXAMDRAW_MINGW_CC NAMES ${EXAMDRAW_MINGW_TRIPLET}-gcc-posix ${EXAMDRAW_MINGW_TRIPLET}-gcc)
find_program(EXAMDRAW_MINGW_OBJCOPY NAMES ${EXAMDRAW_MINGW_TRIPLET}-objcopy)
find_program(EXAMDRAW_MAKE NAMES make gmake)

set(_examdraw_missing "")
if(NOT EXAMDRAW_MINGW_TRIPLET)
  set(_examdraw_missing "a mingw-w64 toolchain file of cmake/toolchains")
elseif(NOT _examdraw_tarball OR NOT EXISTS "${_examdraw_tarball}")
  set(_examdraw_missing
      "the GCC sources (install Debian's gcc-12-source, or set EXAMDRAW_GCC_SOURCE_TARBALL)")
elseif(NOT EXAMDRAW_MINGW_CC OR NOT EXAMDRAW_MINGW_OBJCOPY OR NOT EXAMDRAW_MAKE)
  set(_examdraw_missing "${EXAMDRAW_MINGW_TRIPLET}-gcc, ${EXAMDRAW_MINGW_TRIPLET}-objcopy or make")
endif()
if(_examdraw_missing)
  message(WARNING
    "No libbacktrace for the Windows traceback without ${_examdraw_missing}: it asks dbghelp "
    "for routine names instead, and on Windows itself, whose dbghelp reads no DWARF, its "
    "routine, line and source columns show Unknown.")
  set(EXAMDRAW_WINDOWS_CODE_NAMES dbghelp)
  return()
endif()

set(_examdraw_gcc_dir ${CMAKE_BINARY_DIR}/gcc-source)
set(_examdraw_gcc_stamp ${_examdraw_gcc_dir}/extracted.stamp)
# Only what libbacktrace's configure and make use; the whole tree is 800 MB.
set(_examdraw_gcc_members libbacktrace include config config.sub config.guess install-sh
    missing mkinstalldirs ltmain.sh config-ml.in move-if-change)
set(_examdraw_extracted_from "")
if(EXISTS ${_examdraw_gcc_stamp})
  file(READ ${_examdraw_gcc_stamp} _examdraw_extracted_from)
endif()
if(NOT _examdraw_extracted_from STREQUAL _examdraw_tarball)
  message(STATUS "Extracting libbacktrace from ${_examdraw_tarball}")
  file(REMOVE_RECURSE ${_examdraw_gcc_dir})
  file(MAKE_DIRECTORY ${_examdraw_gcc_dir})
  # The tarball's top directory is gcc-<version>: match the members right
  # under it (a matched directory comes whole).
  list(TRANSFORM _examdraw_gcc_members PREPEND "*/" OUTPUT_VARIABLE _examdraw_patterns)
  execute_process(
    COMMAND tar -xJf ${_examdraw_tarball} --strip-components=1 --wildcards --no-wildcards-match-slash
            ${_examdraw_patterns}
    WORKING_DIRECTORY ${_examdraw_gcc_dir}
    RESULT_VARIABLE _examdraw_tar_result)
  if(NOT _examdraw_tar_result EQUAL 0 OR NOT EXISTS ${_examdraw_gcc_dir}/libbacktrace/backtrace.h)
    message(FATAL_ERROR "Could not extract libbacktrace from ${_examdraw_tarball}")
  endif()
  file(WRITE ${_examdraw_gcc_stamp} "${_examdraw_tarball}")
endif()

# The C symbols of the 32-bit target carry a leading underscore.
set(_examdraw_c_prefix "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_examdraw_c_prefix "_")
endif()
set(_examdraw_renames)
foreach(_function malloc realloc free)
  list(APPEND _examdraw_renames --redefine-sym
       ${_examdraw_c_prefix}${_function}=${_examdraw_c_prefix}examdraw_backtrace_${_function})
endforeach()

set(_examdraw_backtrace_dir ${CMAKE_BINARY_DIR}/libbacktrace)
set(_examdraw_backtrace_library ${_examdraw_backtrace_dir}/libexamdraw_backtrace.a)
# Under make, $(MAKE) shares the outer build's job slots.
if(CMAKE_GENERATOR MATCHES "Make")
  set(_examdraw_backtrace_make "$(MAKE)")
else()
  set(_examdraw_backtrace_make ${EXAMDRAW_MAKE} -j4)
endif()

include(ExternalProject)
ExternalProject_Add(examdraw_libbacktrace_build
  SOURCE_DIR ${_examdraw_gcc_dir}/libbacktrace
  BINARY_DIR ${_examdraw_backtrace_dir}/build
  PREFIX ${_examdraw_backtrace_dir}
  # Its own flags: libbacktrace is C and not held to the program's warnings.
  # No compressed sections to read (zlib), no mini debug info (lzma).
  CONFIGURE_COMMAND
    <SOURCE_DIR>/configure --host=${EXAMDRAW_MINGW_TRIPLET} --enable-static --disable-shared
    --without-system-zlib --disable-multilib
    CC=${EXAMDRAW_MINGW_CC} "CFLAGS=-O2 ${EXAMDRAW_MINGW_ARCH_FLAGS}"
  BUILD_COMMAND ${_examdraw_backtrace_make}
  INSTALL_COMMAND
    ${EXAMDRAW_MINGW_OBJCOPY} ${_examdraw_renames} <BINARY_DIR>/.libs/libbacktrace.a
    ${_examdraw_backtrace_library}
  BUILD_BYPRODUCTS ${_examdraw_backtrace_library}
  # Its configure and make talk a lot: into log files, shown on failure.
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_INSTALL ON
  LOG_OUTPUT_ON_FAILURE ON)

add_library(examdraw_libbacktrace STATIC IMPORTED GLOBAL)
set_target_properties(examdraw_libbacktrace PROPERTIES IMPORTED_LOCATION ${_examdraw_backtrace_library})
target_include_directories(examdraw_libbacktrace SYSTEM INTERFACE ${_examdraw_gcc_dir}/libbacktrace)
add_dependencies(examdraw_libbacktrace examdraw_libbacktrace_build)
set(EXAMDRAW_WINDOWS_CODE_NAMES libbacktrace)
message(STATUS "Windows traceback: libbacktrace from ${_examdraw_tarball}")
