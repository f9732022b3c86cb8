# Makes the page, one self-contained file: web/page.html with the program
# and the page's error explanations (web/error_explanations.json, written
# from docs/error-explanations.txt, the one table they come from, by
# tools/error_explanations.cpp) put in its place. The program is the script
# of the worker that runs it (emscripten's JavaScript, the line table of the
# program's own code that the traceback reads, made by web/line_table.py, and
# web/page_worker.js), kept as text in the page, which starts each run's
# worker from it, and the wasm as base64, which the page compiles once. Run at
# build time by cmake/web.cmake:
#   cmake -DTEMPLATE=... -DPROGRAM_JS=... -DPROGRAM_WASM=... -DLINE_TABLE=... -DWORKER=... -DEXPLANATIONS=... -DOUTPUT=... -P web_page.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${TEMPLATE}" _page)
file(READ "${PROGRAM_JS}" _program)
file(READ "${LINE_TABLE}" _line_table)
file(READ "${WORKER}" _worker)
string(APPEND _program "\nvar examdrawLineTable = ${_line_table};\n${_worker}")
file(READ "${EXPLANATIONS}" _explanations)

# A script element ends at the first "</script" inside it, whatever the
# JavaScript around it means.
string(TOLOWER "${_program}" _program_lower)
string(FIND "${_program_lower}" "</script" _closing)
if(NOT _closing EQUAL -1)
  message(FATAL_ERROR "${PROGRAM_JS}, ${LINE_TABLE} or ${WORKER} holds \"</script\": it cannot be put inside the page")
endif()

# The wasm as base64, by coreutils' encoder (CMake has none of its own).
execute_process(COMMAND base64 -w0 "${PROGRAM_WASM}" OUTPUT_VARIABLE _base64
                RESULT_VARIABLE _encoded OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _encoded EQUAL 0)
  message(FATAL_ERROR "base64 could not encode ${PROGRAM_WASM}")
endif()

# The explanations go into a <script type="application/json">, whose text
# the page reads as it is: no character reference is decoded there. The tool
# writes < > & as \u escapes, so no "</script" can end it early.
string(FIND "${_explanations}" "<" _opening)
if(NOT _opening EQUAL -1)
  message(FATAL_ERROR "${EXPLANATIONS} holds \"<\": it cannot be put inside the page")
endif()

set(_wasm_part "function examdrawWasmBytes() {
  var text = atob(\"${_base64}\");
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}")
string(FIND "${_page}" "@PAGE_PROGRAM@" _program_at)
string(FIND "${_page}" "@PAGE_WASM@" _wasm_at)
string(FIND "${_page}" "@ERROR_EXPLANATIONS@" _explanations_at)
if(_program_at EQUAL -1 OR _wasm_at EQUAL -1 OR _explanations_at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} lacks @PAGE_PROGRAM@, @PAGE_WASM@ or @ERROR_EXPLANATIONS@")
endif()
# Placed by position, not by string(REPLACE): the program's text may hold
# anything, including what looks like a placeholder.
string(SUBSTRING "${_page}" 0 ${_explanations_at} _before)
math(EXPR _after_at "${_explanations_at} + 20")
string(SUBSTRING "${_page}" ${_after_at} -1 _page)
set(_page "${_before}${_explanations}${_page}")
string(FIND "${_page}" "@PAGE_WASM@" _wasm_at)
string(SUBSTRING "${_page}" 0 ${_wasm_at} _before)
math(EXPR _after_at "${_wasm_at} + 11")
string(SUBSTRING "${_page}" ${_after_at} -1 _page)
set(_page "${_before}${_wasm_part}${_page}")
# The program last: the page's own parts have been placed, and nothing the
# program holds is taken for a placeholder.
string(FIND "${_page}" "@PAGE_PROGRAM@" _program_at)
string(SUBSTRING "${_page}" 0 ${_program_at} _before)
math(EXPR _after_at "${_program_at} + 14")
string(SUBSTRING "${_page}" ${_after_at} -1 _after)
file(WRITE "${OUTPUT}" "${_before}${_program}${_after}")
