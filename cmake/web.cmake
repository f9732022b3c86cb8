# The WebAssembly programs (the `wasm` preset, cmake/toolchains/emscripten.cmake):
# build-wasm/examdraw.js, the console program for node, and
# build-wasm/examdraw.html, the page, one file with the wasm inside.
#
# Both keep the names section (--profiling-funcs): the traceback names the
# program's routines from it. C++ exceptions are WebAssembly's own
# (-fwasm-exceptions): this emscripten turns them off by default, and the
# program answers a refused allocation (std::bad_alloc) with its diagnostic,
# not with an abort. The memory grows as the table needs, up to the 4 GiB a
# wasm32 module can address.
set(_examdraw_wasm_flags -fwasm-exceptions)
foreach(_room examdraw_platform examdraw_text examdraw_diagnostics examdraw_records examdraw_run)
  target_compile_options(${_room} PRIVATE ${_examdraw_wasm_flags})
endforeach()
set(_examdraw_wasm_link_flags
  -fwasm-exceptions -g0 --profiling-funcs
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js"
  -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sNODERAWFS=1 -sSINGLE_FILE=1)

add_executable(examdraw src/main.cpp)
target_compile_options(examdraw PRIVATE ${_examdraw_wasm_flags})
target_link_libraries(examdraw PRIVATE examdraw_run)
target_link_options(examdraw PRIVATE ${_examdraw_wasm_link_flags}
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js")
set_property(TARGET examdraw APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js)
