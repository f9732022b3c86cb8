# The WebAssembly programs (the `wasm` preset, cmake/toolchains/emscripten.cmake):
# build-wasm/examdraw.js, the console program for node, and
# build-wasm/examdraw.html, the page, one file with the wasm inside.
#
# Both keep the names section (--profiling-funcs): the traceback names the
# program's routines from it (the node program also carries a line table). C++ exceptions are WebAssembly's own
# (-fwasm-exceptions): this emscripten turns them off by default, and the
# program answers a refused allocation (std::bad_alloc) with its diagnostic,
# not with an abort. The memory grows as the table needs, up to the 4 GiB a
# wasm32 module can address.
set(_examdraw_wasm_flags -fwasm-exceptions)
foreach(_room examdraw_platform examdraw_text examdraw_diagnostics examdraw_ending examdraw_records examdraw_run)
  target_compile_options(${_room} PRIVATE ${_examdraw_wasm_flags})
endforeach()
set(_examdraw_wasm_link_flags
  -fwasm-exceptions -g --profiling-funcs -sEXPORTED_FUNCTIONS=_main,_examdraw_host_trap,_examdraw_host_console_event
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js"
  -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sNODERAWFS=1)

# The node program is linked with its DWARF, from which
# web/embed_node_program.py takes the line table of the program's own code
# (the traceback's source files and lines) before it strips it and puts the
# wasm into examdraw.js.
add_executable(examdraw_node src/main.cpp)
target_compile_options(examdraw_node PRIVATE ${_examdraw_wasm_flags})
target_link_libraries(examdraw_node PRIVATE examdraw_run)
target_link_options(examdraw_node PRIVATE ${_examdraw_wasm_link_flags}
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js")
set_property(TARGET examdraw_node APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/examdraw.js
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/web/embed_node_program.py
          ${CMAKE_CURRENT_SOURCE_DIR}/web/node_launcher.js ${CMAKE_CURRENT_BINARY_DIR}/examdraw_node.js ${CMAKE_CURRENT_BINARY_DIR}/examdraw_node.wasm
          ${EXAMDRAW_SOURCE_PATH}/src/ ${CMAKE_CURRENT_BINARY_DIR}/examdraw.js
  DEPENDS examdraw_node ${CMAKE_CURRENT_SOURCE_DIR}/web/embed_node_program.py
          ${CMAKE_CURRENT_SOURCE_DIR}/web/node_launcher.js
  COMMENT "Making the node program examdraw.js"
  VERBATIM)
add_custom_target(examdraw_js ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/examdraw.js)

# The page: the same program as a module that the page starts once per run,
# its standard input the typed answers, its files in memory. The wasm goes
# into the page by cmake/web_page.cmake, with the page's own code
# (web/page.html) and the error explanations.
add_executable(examdraw_page src/main.cpp)
target_compile_options(examdraw_page PRIVATE ${_examdraw_wasm_flags})
target_link_libraries(examdraw_page PRIVATE examdraw_run)
target_link_options(examdraw_page PRIVATE
  -fwasm-exceptions -g0 --profiling-funcs -sEXPORTED_FUNCTIONS=_main,_examdraw_host_trap
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page_host.js"
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=createExamdraw
  -sEXPORTED_RUNTIME_METHODS=FS -sINCOMING_MODULE_JS_API=stdin,stdout,stderr,instantiateWasm,noInitialRun,quit,print,printErr,preRun
  -sFILESYSTEM=1)
set_property(TARGET examdraw_page APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page_host.js ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js)

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/examdraw.html
  COMMAND ${CMAKE_COMMAND}
          -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/page.html
          -DPROGRAM_JS=${CMAKE_CURRENT_BINARY_DIR}/examdraw_page.js
          -DPROGRAM_WASM=${CMAKE_CURRENT_BINARY_DIR}/examdraw_page.wasm
          -DEXPLANATIONS=${CMAKE_CURRENT_SOURCE_DIR}/docs/error-explanations.txt
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/examdraw.html
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS examdraw_page ${CMAKE_CURRENT_SOURCE_DIR}/web/page.html
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/docs/error-explanations.txt
  COMMENT "Making the page examdraw.html"
  VERBATIM)
add_custom_target(examdraw_html ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/examdraw.html)
