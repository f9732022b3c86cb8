# How the Linux program is linked and hardened.
#
# EXAMDRAW_STATIC_LINK (default ON): the program is one static executable
# that needs no shared library at all, so one build runs on every x86-64
# Linux (and the arm64 build on every arm64 Linux) whatever its C library
# version (the program uses nothing of the C library that loads at run time:
# no NSS, iconv, locales or dlopen).
# EXAMDRAW_STATIC_PIE (default ON): static-pie rather than plain static. The
# program stays position-independent, so the kernel places it at a random
# address as it does every other program of a Debian system (and as it did
# the dynamically linked examdraw: the traceback's PC column still varies from
# run to run). The price is the program relocating itself at start: about
# 1700 relocations, 17000 instructions, and 2 more page faults and 3 more TLB
# flushes than plain static in a run of 30 students (packed as RELR where
# the linker can, which saves a little).
# OFF: linked dynamically against the C library (C++ run-time and libgcc still
# inside), for tools that preload a library, such as libfaketime's frozen
# clock; the test build makes such a program beside the static one
# (examdraw_dynamic) for the tests that preload.
#
# The sanitizers' run-times are shared libraries: a sanitized build is never
# static.
#
# examdraw_link_program(<target> STATIC|DYNAMIC) links an executable of the
# program's own code the chosen way.

set(_examdraw_static_default OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(_examdraw_static_default ON)
endif()
option(EXAMDRAW_STATIC_LINK "Link the Linux program statically: it then needs no shared library" ${_examdraw_static_default})
option(EXAMDRAW_STATIC_PIE "A statically linked program is position-independent (static-pie)" ON)
if(WIN32 OR EMSCRIPTEN OR CMAKE_CXX_FLAGS MATCHES "sanitize")
  # Windows executables are always self-contained (see the mingw toolchain
  # files); a sanitized program cannot be static.
  set(EXAMDRAW_STATIC_LINK OFF)
endif()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  # Hardening of everything compiled for Linux: a canary in every routine
  # with an array or an address-taken local, the C library's checked variants
  # of the copying routines (they need the optimiser: not in a Debug build,
  # and not under a sanitizer, which checks those calls itself).
  add_compile_options(-fstack-protector-strong)
  if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  if(EXAMDRAW_STATIC_LINK AND EXAMDRAW_STATIC_PIE)
    # Every object of a static-pie executable must be position-independent:
    # code for an executable (-fPIE), whose calls between its own routines stay
    # direct and inlinable, not the shared library's -fPIC (which CMake's
    # POSITION_INDEPENDENT_CODE gives a static library).
    add_compile_options(-fPIE)
    # A linker that does not know the option may only warn that it ignores
    # it (binutils 2.40 for aarch64 does): a warning counts as "not supported".
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("int main() { return 0; }" EXAMDRAW_LINKER_PACKS_RELATIVE_RELOCS
                              FAIL_REGEX "[Ww]arning|ignored|unrecognized|unknown")
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(EXAMDRAW_LINKER_PACKS_RELATIVE_RELOCS)
      message(STATUS "Packed relative relocations (-z pack-relative-relocs): yes")
    else()
      message(STATUS "Packed relative relocations (-z pack-relative-relocs): no, the linker refuses or ignores it")
    endif()
  endif()
endif()

function(examdraw_link_program target kind)
  if(WIN32)
    return()
  endif()
  # Full RELRO: the relocated data (the GOT included) is made read-only
  # before the program runs, for a static-pie executable as well.
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  # What nothing calls stays out: libstdc++ and the C library bring whole
  # objects of which the program uses a few routines. A smaller image spreads
  # a short run over fewer pages, and each page touched first costs a page
  # fault (for static-pie, one page of relocated data fewer: below 20 KiB
  # it spans five pages, not six).
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(kind STREQUAL "STATIC" AND EXAMDRAW_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
    # The start-up reads the relocations in a compact form. (Only here: a
    # dynamically linked program with them would need C library 2.36.)
    if(EXAMDRAW_LINKER_PACKS_RELATIVE_RELOCS)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  elseif(kind STREQUAL "STATIC")
    target_link_options(${target} PRIVATE -static)
  elseif(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    # Binding the C++ runtime at load time costs more than a whole short run
    # (bench/compare): link it in. The C library stays shared.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
