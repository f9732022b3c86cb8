# The end-to-end tests again, against the WebAssembly program under node
# (build-wasm/examdraw.js, made by the `wasm` preset): every e2e test is
# registered again as "node.<Suite>.<Test>", labelled "node". The cases of a
# POSIX or a Windows matter skip themselves with their reason
# (e2e::program_kind()).
#
# Included from tests/CMakeLists.txt when EXAMDRAW_NODE_PROGRAM names the
# program. Without node, a test stands in that says so (and fails in CI).
find_program(EXAMDRAW_NODE node nodejs)
if(NOT EXAMDRAW_NODE)
  examdraw_add_missing_tool_test(node.Missing "node not found: the WebAssembly program's tests need it (apt-get install nodejs)")
  return()
endif()
if(NOT EXISTS "${EXAMDRAW_NODE_PROGRAM}")
  examdraw_add_missing_tool_test(node.ProgramMissing
    "${EXAMDRAW_NODE_PROGRAM} not built: cmake --preset wasm && cmake --build --preset wasm (apt-get install emscripten)")
  return()
endif()

gtest_discover_tests(examdraw_e2e_tests
  TEST_PREFIX "node."
  TEST_LIST examdraw_node_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS "node")

# The trap probe, built beside the program by the same preset
# (cmake/web.cmake); the cases that need it say so when it is missing.
get_filename_component(_examdraw_node_folder "${EXAMDRAW_NODE_PROGRAM}" DIRECTORY)
set(_examdraw_trap_probe "${_examdraw_node_folder}/examdraw_trap_probe.js")

# As for wine (windows_tests.cmake): a list-valued property is set by a script
# that ctest reads after the discovered tests.
set(_examdraw_node_properties ${CMAKE_CURRENT_BINARY_DIR}/node_test_environment.cmake)
file(WRITE ${_examdraw_node_properties}
  "if(examdraw_node_tests)\n"
  "  set_tests_properties(\${examdraw_node_tests} PROPERTIES\n"
  "    ENVIRONMENT \"EXAMDRAW_UNDER_TEST=${EXAMDRAW_NODE_PROGRAM};EXAMDRAW_LAUNCHER=${EXAMDRAW_NODE};EXAMDRAW_PROGRAM_KIND=node;EXAMDRAW_TRAP_PROBE=${_examdraw_trap_probe}\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_examdraw_node_properties})
