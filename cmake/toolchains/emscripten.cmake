# The WebAssembly build with Debian's emscripten (3.1.6), used by the `wasm`
# preset. Two of that toolchain's traps are handled here, so that a plain
# `cmake --preset wasm && cmake --build --preset wasm` works:
# - its prebuilt library cache under /usr/share/emscripten is read-only, and
#   emcc takes a lock file there (and builds missing library variants there):
#   the cache is copied once into the build folder and EM_CACHE points at it;
# - its optimiser (the JS minifier run at link time) loads acorn and friends
#   from Debian's node module folder, which node does not search by itself:
#   NODE_PATH names it.
# Both must hold when emcc runs at build time too, not only while CMake
# configures, so every compile and link goes through `env` with them.
# (The third trap, node's built-in fetch, is handled in the program's host
# code, web/node_host.js.)
set(EXAMDRAW_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Where Debian's emscripten lives")
set(_examdraw_em_cache "${CMAKE_BINARY_DIR}/em-cache")
if(CMAKE_BINARY_DIR MATCHES "/CMakeFiles/CMakeScratch/" OR CMAKE_BINARY_DIR MATCHES "/CMakeFiles/CMakeTmp")
  # A try-compile project: the enclosing build folder's cache serves.
  string(REGEX REPLACE "/CMakeFiles/.*$" "/em-cache" _examdraw_em_cache "${CMAKE_BINARY_DIR}")
endif()
if(NOT EXISTS "${_examdraw_em_cache}/sysroot")
  message(STATUS "Copying emscripten's library cache to ${_examdraw_em_cache}")
  file(COPY "${EXAMDRAW_EMSCRIPTEN_ROOT}/cache/" DESTINATION "${_examdraw_em_cache}")
endif()
set(ENV{EM_CACHE} "${_examdraw_em_cache}")
set(ENV{NODE_PATH} "/usr/share/nodejs")
set(CMAKE_CXX_COMPILER_LAUNCHER env "EM_CACHE=${_examdraw_em_cache}" "NODE_PATH=/usr/share/nodejs")
set(CMAKE_CXX_LINKER_LAUNCHER env "EM_CACHE=${_examdraw_em_cache}" "NODE_PATH=/usr/share/nodejs")
include("${EXAMDRAW_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
