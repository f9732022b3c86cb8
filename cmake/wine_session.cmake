# Starts or stops the wine session of the Windows end-to-end tests:
#   cmake -DWINE64=<wine64> -DWINESERVER=<wineserver> -DPREFIX=<dir> -DACTION=start|stop -P wine_session.cmake
#
# Wine starts its own service processes (services.exe, explorer.exe and so
# on) with the first program of a session, and they inherit that program's
# standard handles. Were a test's program the first, they would hold its
# output pipes open long after it ended, and the test would wait for them. So
# the session is started here, with its standard handles on a log file, and
# kept alive until the tests are done.
if(NOT DEFINED WINE64 OR NOT DEFINED WINESERVER OR NOT DEFINED PREFIX OR NOT DEFINED ACTION)
  message(FATAL_ERROR "wine_session.cmake: give WINE64, WINESERVER, PREFIX and ACTION")
endif()

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
get_filename_component(_log_dir ${PREFIX} DIRECTORY)
set(_log ${_log_dir}/wine_session.log)

if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY ${PREFIX})
  # Idle for ten minutes (no test running a program), the session ends by
  # itself, should the stop step never come.
  execute_process(COMMAND ${WINESERVER} -p600
                  INPUT_FILE /dev/null OUTPUT_FILE ${_log} ERROR_FILE ${_log}
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "wineserver did not start (${_status}); see ${_log}")
  endif()
  # Creates the prefix on the first run (many seconds) and starts the
  # service processes.
  execute_process(COMMAND ${WINE64} wineboot --init
                  INPUT_FILE /dev/null OUTPUT_FILE ${_log}.boot ERROR_FILE ${_log}.boot
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${_status}); see ${_log}.boot")
  endif()
  message(STATUS "wine session started in ${PREFIX}")
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} -k
                  INPUT_FILE /dev/null OUTPUT_FILE ${_log} ERROR_FILE ${_log})
  message(STATUS "wine session stopped")
else()
  message(FATAL_ERROR "wine_session.cmake: ACTION is start or stop")
endif()
