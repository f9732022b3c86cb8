# How the Linux program is linked and hardened.
#
# EXAMDRAW_STATIC_LINK (default ON): the program is one static-pie executable
# that needs no shared library at all, so one build runs on every x86-64 Linux
# whatever its C library version (the program uses nothing of the C library
# that loads at run time: no NSS, iconv, locales or dlopen). static-pie rather
# than plain static: the program stays position-independent, so the kernel
# still places it at a random address as it does a dynamically linked one (the
# traceback's PC column varies from run to run as before), and hardening-check
# sees a PIE; the self-relocation at start costs a few hundred relocations.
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
if(NOT WIN32 AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(_examdraw_static_default ON)
endif()
option(EXAMDRAW_STATIC_LINK "Link the Linux program statically (static-pie): it then needs no shared library" ${_examdraw_static_default})
if(WIN32 OR CMAKE_CXX_FLAGS MATCHES "sanitize")
  # Windows executables are always self-contained (see the mingw toolchain
  # files); a sanitized program cannot be static.
  set(EXAMDRAW_STATIC_LINK OFF)
endif()

if(NOT WIN32)
  # Hardening of everything compiled for Linux: a canary in every routine
  # with an array or an address-taken local, the C library's checked variants
  # of the copying routines (they need the optimiser: not in a Debug build,
  # and not under a sanitizer, which checks those calls itself).
  add_compile_options(-fstack-protector-strong)
  if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  if(EXAMDRAW_STATIC_LINK)
    # Every object of a static-pie executable must be position-independent:
    # code for an executable (-fPIE), whose calls between its own routines stay
    # direct and inlinable, not the shared library's -fPIC (which CMake's
    # POSITION_INDEPENDENT_CODE gives a static library).
    add_compile_options(-fPIE)
  endif()
endif()

function(examdraw_link_program target kind)
  if(WIN32)
    return()
  endif()
  # Full RELRO: the relocated data (the GOT included) is made read-only
  # before the program runs, for a static-pie executable as well.
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  if(kind STREQUAL "STATIC")
    target_link_options(${target} PRIVATE -static-pie)
  elseif(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    # Binding the C++ runtime at load time costs more than a whole short run
    # (bench/compare): link it in. The C library stays shared.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
