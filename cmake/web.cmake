# The WebAssembly programs (the `wasm` preset, cmake/toolchains/emscripten.cmake):
# build-wasm/examdraw.js, the console program for node, and
# build-wasm/examdraw.html, the page, one file with the wasm inside.
# Beside them, for the tests only, the same two made of the trap probe
# (tests/web/trap_probe.cpp): examdraw_trap_probe.js and .html.
#
# Both keep the names section (--profiling-funcs): the traceback names the
# program's routines from it, and its source files and lines from a line
# table of the program's own code that each carries (web/line_table.py,
# which keeps only the names of the program's own routines).
# C++ exceptions are WebAssembly's own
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
set(_examdraw_page_link_flags
  -fwasm-exceptions --profiling-funcs -sEXPORTED_FUNCTIONS=_main,_examdraw_host_trap,_examdraw_host_console_event
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page_host.js"
  -sENVIRONMENT=worker -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=createExamdraw
  -sEXPORTED_RUNTIME_METHODS=FS,callMain -sINCOMING_MODULE_JS_API=stdin,stdout,stderr,instantiateWasm,noInitialRun,quit,print,printErr,preRun
  -sFILESYSTEM=1)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The node program <output> (in the build folder) of <source>, linked as
# target <name>. It is linked with its DWARF, from which
# web/embed_node_program.py takes the line table of the program's own code
# (the traceback's source files and lines) before it strips it and puts the
# wasm into the one file.
function(examdraw_node_program name source output)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${_examdraw_wasm_flags})
  target_link_libraries(${name} PRIVATE examdraw_run)
  target_link_options(${name} PRIVATE ${_examdraw_wasm_link_flags}
    "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/web/node_host.js ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/web/embed_node_program.py
            ${CMAKE_CURRENT_SOURCE_DIR}/web/node_launcher.js ${CMAKE_CURRENT_BINARY_DIR}/${name}.js
            ${CMAKE_CURRENT_BINARY_DIR}/${name}.wasm
            ${EXAMDRAW_SOURCE_PATH}/src/ ${CMAKE_CURRENT_BINARY_DIR}/${output}
    DEPENDS ${name} ${CMAKE_CURRENT_SOURCE_DIR}/web/embed_node_program.py
            ${CMAKE_CURRENT_SOURCE_DIR}/web/line_table.py ${CMAKE_CURRENT_SOURCE_DIR}/web/wasm_code.py
            ${CMAKE_CURRENT_SOURCE_DIR}/web/node_launcher.js
    COMMENT "Making the node program ${output}"
    VERBATIM)
endfunction()

# The page <output> of <source>: the program as a module that the page starts
# once per run on a worker of its own, its standard input the typed answers,
# its files in memory, linked as target <name>. It is linked with its DWARF,
# as the node program is, from which web/line_table.py takes the line table
# of the program's own code before it strips it (the optimiser that runs
# after a link without DWARF would fold routines into their callers and leave
# nothing that says where). The wasm goes into the page by
# cmake/web_page.cmake, with the page's own code (web/page.html), the
# worker's (web/page_worker.js), the error explanations
# (web/error_explanations.json) and the line table.
function(examdraw_page name source output)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${_examdraw_wasm_flags})
  target_link_libraries(${name} PRIVATE examdraw_run)
  target_link_options(${name} PRIVATE ${_examdraw_page_link_flags} -g)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/web/page_host.js ${CMAKE_CURRENT_SOURCE_DIR}/web/host_library.js)
  set(_table ${CMAKE_CURRENT_BINARY_DIR}/${name}_lines.json)
  set(_stripped ${CMAKE_CURRENT_BINARY_DIR}/${name}_stripped.wasm)
  add_custom_command(
    OUTPUT ${_table} ${_stripped}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/web/line_table.py
            ${CMAKE_CURRENT_BINARY_DIR}/${name}.wasm ${EXAMDRAW_SOURCE_PATH}/src/ ${_stripped} ${_table}
    DEPENDS ${name} ${CMAKE_CURRENT_SOURCE_DIR}/web/line_table.py
            ${CMAKE_CURRENT_SOURCE_DIR}/web/wasm_code.py
    COMMENT "Reading the line table of ${output}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
    COMMAND ${CMAKE_COMMAND}
            -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/page.html
            -DPROGRAM_JS=${CMAKE_CURRENT_BINARY_DIR}/${name}.js
            -DPROGRAM_WASM=${_stripped}
            -DLINE_TABLE=${_table}
            -DWORKER=${CMAKE_CURRENT_SOURCE_DIR}/web/page_worker.js
            -DEXPLANATIONS=${CMAKE_CURRENT_SOURCE_DIR}/web/error_explanations.json
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${output}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page.cmake
    DEPENDS ${name} ${_table} ${_stripped} ${CMAKE_CURRENT_SOURCE_DIR}/web/page.html
            ${CMAKE_CURRENT_SOURCE_DIR}/web/page_worker.js
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page.cmake
            ${CMAKE_CURRENT_SOURCE_DIR}/web/error_explanations.json
    COMMENT "Making the page ${output}"
    VERBATIM)
endfunction()

examdraw_node_program(examdraw_node src/main.cpp examdraw.js)
examdraw_page(examdraw_page src/main.cpp examdraw.html)
add_custom_target(examdraw_js ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/examdraw.js)
add_custom_target(examdraw_html ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/examdraw.html)

# The trap probe: the program's start-up, then a trap of the wasm code, for
# the tests that check its report (tests/e2e/node_limits_test.cpp under node,
# tests/web/page_test.js in the page). Its debug information places its
# source under src/, so that the traceback names its routines as it names
# the program's.
set(_examdraw_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/trap_probe.cpp)
set_source_files_properties(${_examdraw_probe} PROPERTIES COMPILE_OPTIONS
  "-ffile-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}/tests/web=${EXAMDRAW_SOURCE_PATH}/src/probe")
examdraw_node_program(examdraw_trap_probe_node ${_examdraw_probe} examdraw_trap_probe.js)
examdraw_page(examdraw_trap_probe_page ${_examdraw_probe} examdraw_trap_probe.html)
add_custom_target(examdraw_trap_probes ALL DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/examdraw_trap_probe.js ${CMAKE_CURRENT_BINARY_DIR}/examdraw_trap_probe.html)

include(${CMAKE_CURRENT_LIST_DIR}/web_site.cmake)
