# The end-to-end tests a second time, against the Windows executable run
# under wine64. The 64-bit Windows program is cross-built inside this build
# tree (windows-x86_64/examdraw.exe) with the mingw-w64 toolchain file, and
# every e2e test is registered again as "wine64.<Suite>.<Test>", inside a wine
# session of its own with a private prefix (windows-x86_64/wineprefix) that
# the test "wine64.Session.Start" creates. Tests that need a POSIX-only
# feature skip themselves (e2e::runs_natively()). -DEXAMDRAW_WINDOWS_TESTS=OFF
# leaves all of it out.
#
# Included from tests/CMakeLists.txt after examdraw_e2e_tests and
# examdraw_add_missing_tool_test are defined.

option(EXAMDRAW_WINDOWS_TESTS "Run the end-to-end tests against the Windows build under wine64" ON)

set(_examdraw_windows_missing
    "the Windows build and its runs need mingw-w64 and wine (apt-get install g++-mingw-w64-x86-64 wine)")

if(NOT EXAMDRAW_WINDOWS_TESTS OR CMAKE_CROSSCOMPILING OR WIN32)
  return()
endif()

find_program(EXAMDRAW_MINGW64_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(EXAMDRAW_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(EXAMDRAW_WINE64 NAMES wine64)
find_program(EXAMDRAW_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(EXAMDRAW_WINESERVER NAMES wineserver)

if(NOT EXAMDRAW_MINGW64_CXX OR NOT EXAMDRAW_WINE64 OR NOT EXAMDRAW_WINESERVER)
  # CI installs every tool: there, leaving the Windows run out is a failure.
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "Windows end-to-end tests: wine or mingw missing "
                        "(apt-get install g++-mingw-w64-x86-64 wine wine64)")
  endif()
  message(STATUS "Windows end-to-end tests: skipped: ${_examdraw_windows_missing} "
                 "(x86_64-w64-mingw32-g++: ${EXAMDRAW_MINGW64_CXX}, wine64: ${EXAMDRAW_WINE64}, "
                 "wineserver: ${EXAMDRAW_WINESERVER})")
  examdraw_add_missing_tool_test(wine64.WindowsBuild.Skipped "${_examdraw_windows_missing}")
  return()
endif()

message(STATUS "Windows end-to-end tests: ${EXAMDRAW_MINGW64_CXX} and ${EXAMDRAW_WINE64}")

include(ExternalProject)
# Only the program, the code page check, the append check, the exception
# probe and the file holder (tests/windows): the Windows packaging texts are
# not needed for the tests.
# Under make, $(MAKE) shares the outer build's job slots.
# The targets one after the other: a Makefile build of several goals at
# once may build their common library twice at the same time.
if(CMAKE_GENERATOR MATCHES "Make")
  set(_examdraw_windows_build_command "$(MAKE)" examdraw
      COMMAND "$(MAKE)" examdraw_code_page_check
      COMMAND "$(MAKE)" examdraw_append_check
      COMMAND "$(MAKE)" examdraw_exception_probe
      COMMAND "$(MAKE)" examdraw_file_holder)
else()
  set(_examdraw_windows_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target examdraw
      COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target examdraw_code_page_check
      COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target examdraw_append_check
      COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target examdraw_exception_probe
      COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target examdraw_file_holder)
endif()
set(_examdraw_windows_dir ${CMAKE_BINARY_DIR}/windows-x86_64)
set(_examdraw_windows_exe ${_examdraw_windows_dir}/examdraw.exe)
set(_examdraw_code_page_check ${_examdraw_windows_dir}/examdraw_code_page_check.exe)
set(_examdraw_append_check ${_examdraw_windows_dir}/examdraw_append_check.exe)
set(_examdraw_windows_probe ${_examdraw_windows_dir}/examdraw_exception_probe.exe)
set(_examdraw_file_holder ${_examdraw_windows_dir}/examdraw_file_holder.exe)
set(_examdraw_wine_prefix ${_examdraw_windows_dir}/wineprefix)

ExternalProject_Add(examdraw_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${_examdraw_windows_dir}
  PREFIX ${_examdraw_windows_dir}/external
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DEXAMDRAW_BUILD_TESTS=OFF
    -DEXAMDRAW_BUILD_BENCHMARKS=OFF
    -DEXAMDRAW_WARNINGS_AS_ERRORS=${EXAMDRAW_WARNINGS_AS_ERRORS}
  BUILD_COMMAND ${_examdraw_windows_build_command}
  INSTALL_COMMAND ""
  # The nested build is incremental; always asking it keeps the .exe in step
  # with the sources.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${_examdraw_windows_exe} ${_examdraw_code_page_check}
                   ${_examdraw_append_check} ${_examdraw_windows_probe}
                   ${_examdraw_file_holder})

# The wine session around the tests: started before the first, stopped
# after the last (see wine_session.cmake).
set(_examdraw_wine_session
    ${CMAKE_COMMAND} -DWINE64=${EXAMDRAW_WINE64} -DWINESERVER=${EXAMDRAW_WINESERVER}
    -DPREFIX=${_examdraw_wine_prefix})
add_test(NAME wine64.Session.Start
         COMMAND ${_examdraw_wine_session} -DACTION=start -P ${PROJECT_SOURCE_DIR}/cmake/wine_session.cmake)
add_test(NAME wine64.Session.Stop
         COMMAND ${_examdraw_wine_session} -DACTION=stop -P ${PROJECT_SOURCE_DIR}/cmake/wine_session.cmake)
set_tests_properties(wine64.Session.Start PROPERTIES FIXTURES_SETUP examdraw_wine LABELS windows)
set_tests_properties(wine64.Session.Stop PROPERTIES FIXTURES_CLEANUP examdraw_wine LABELS windows)

# Console input typed in the console's code page reaches the reader in the
# ANSI code page: checked with wine's own code page tables.
add_test(NAME wine64.CodePages.ConsoleInputToAnsi
         COMMAND ${EXAMDRAW_WINE64} ${_examdraw_code_page_check})
set_tests_properties(wine64.CodePages.ConsoleInputToAnsi PROPERTIES
  FIXTURES_REQUIRED examdraw_wine LABELS windows
  ENVIRONMENT "WINEPREFIX=${_examdraw_wine_prefix};WINEDEBUG=-all")

# Whether a handle puts every write at the end (the result file's decision to
# leave an appended file's length alone): true for a handle opened with
# FILE_APPEND_DATA alone, false for GENERIC_WRITE and for
# GENERIC_READ | GENERIC_WRITE, on handles that wine grants as Windows does.
add_test(NAME wine64.Files.AppendDecisionByAccess
         COMMAND ${EXAMDRAW_WINE64} ${_examdraw_append_check})
set_tests_properties(wine64.Files.AppendDecisionByAccess PROPERTIES
  FIXTURES_REQUIRED examdraw_wine LABELS windows
  ENVIRONMENT "WINEPREFIX=${_examdraw_wine_prefix};WINEDEBUG=-all")

gtest_discover_tests(examdraw_e2e_tests
  TEST_PREFIX "wine64."
  TEST_LIST examdraw_wine64_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS "windows")

# gtest_discover_tests cannot pass a property value that is a list, so the
# environment is set by a script that ctest reads after the discovered tests.
# wine's dbghelp is disabled: it reads DWARF, which Windows' own does not, so
# the traceback's names must come from the program itself.
set(_examdraw_wine_environment
    "EXAMDRAW_UNDER_TEST=${_examdraw_windows_exe}"
    "EXAMDRAW_EXCEPTION_PROBE=${_examdraw_windows_probe}"
    "EXAMDRAW_LAUNCHER=${EXAMDRAW_WINE64}"
    "WINEPREFIX=${_examdraw_wine_prefix}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=dbghelp=d")
set(_examdraw_wine_properties ${CMAKE_CURRENT_BINARY_DIR}/wine64_test_environment.cmake)
file(WRITE ${_examdraw_wine_properties}
  "if(examdraw_wine64_tests)\n"
  "  set_tests_properties(\${examdraw_wine64_tests} PROPERTIES\n"
  "    FIXTURES_REQUIRED examdraw_wine\n"
  "    ENVIRONMENT \"${_examdraw_wine_environment}\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_examdraw_wine_properties})

# The launcher of the .zip run by wine's cmd.exe next to the program, without a
# display, so that the Notepad it starts cannot show a window.
add_test(NAME wine64.Launcher.NamesTheFileItsRunWroteOrExplainsTheEnd
         COMMAND ${CMAKE_COMMAND} -DWINE64=${EXAMDRAW_WINE64} -DLAUNCHER=${EXAMDRAW_LAUNCHER}
                 -DPROGRAM=${_examdraw_windows_exe} -DHOLDER=${_examdraw_file_holder}
                 -DWORK=${_examdraw_windows_dir}/launcher-test
                 -DCONTROL_C=${PROJECT_SOURCE_DIR}/tests/packaging/launcher_control_c.sh
                 -P ${PROJECT_SOURCE_DIR}/tests/packaging/launcher_wine_test.cmake)
set_tests_properties(wine64.Launcher.NamesTheFileItsRunWroteOrExplainsTheEnd PROPERTIES
  FIXTURES_REQUIRED examdraw_wine LABELS windows
  ENVIRONMENT "WINEPREFIX=${_examdraw_wine_prefix};WINEDEBUG=-all;DISPLAY=;WAYLAND_DISPLAY=")
