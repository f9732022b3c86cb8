# Starts or stops the wine session of the Windows end-to-end tests:
#   cmake -DWINE64=<wine64> -DWINESERVER=<wineserver> -DPREFIX=<dir> -DACTION=start|stop -P wine_session.cmake
#
# Wine starts its own service processes (services.exe, explorer.exe and so
# on) with the first program of a session, and they inherit that program's
# standard handles. Were a test's program the first, they would hold its
# output pipes open long after it ended, and the test would wait for them. So
# the session is started here, with its standard handles on a log file, and
# kept alive until the tests are done.
#
# Either action may come at any time, as often as it likes: ctest --repeat runs
# the start twice in a row, and a run stopped before its end (control-C, a
# timeout) leaves its session behind, or a prefix half made. So the start ends
# whatever session the prefix still has and waits until its server is gone
# before it starts its own, and makes the prefix anew when wine cannot start
# in the one it finds; the stop waits until the server is gone, so that a
# start right after it finds none.
if(NOT DEFINED WINE64 OR NOT DEFINED WINESERVER OR NOT DEFINED PREFIX OR NOT DEFINED ACTION)
  message(FATAL_ERROR "wine_session.cmake: give WINE64, WINESERVER, PREFIX and ACTION")
endif()

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
get_filename_component(_log_dir ${PREFIX} DIRECTORY)
set(_log ${_log_dir}/wine_session.log)

# Ends the prefix's session, if it has one (its server and every wine process
# of it), and waits until the server has gone (at most a minute).
function(end_session)
  if(NOT EXISTS ${PREFIX})
    return()
  endif()
  execute_process(COMMAND ${WINESERVER} -k
                  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  execute_process(COMMAND ${WINESERVER} -w
                  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET TIMEOUT 60
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "the wine session of ${PREFIX} did not end within a minute (${status})")
  endif()
endfunction()

# Starts the server and the session's service processes (creating the prefix
# when it has none yet: many seconds). Sets `started` in the caller to TRUE, or
# to the reason it did not.
function(start_session)
  file(MAKE_DIRECTORY ${PREFIX})
  # Idle for ten minutes (no test running a program), the session ends by
  # itself, should the stop step never come.
  execute_process(COMMAND ${WINESERVER} -p600
                  INPUT_FILE /dev/null OUTPUT_FILE ${_log} ERROR_FILE ${_log}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(started "wineserver did not start (${status}); see ${_log}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${WINE64} wineboot --init
                  INPUT_FILE /dev/null OUTPUT_FILE ${_log}.boot ERROR_FILE ${_log}.boot
                  RESULT_VARIABLE status TIMEOUT 600)
  if(NOT status EQUAL 0)
    set(started "wineboot failed (${status}); see ${_log}.boot" PARENT_SCOPE)
    return()
  endif()
  set(started TRUE PARENT_SCOPE)
endfunction()

if(ACTION STREQUAL "start")
  end_session()
  start_session()
  if(NOT started STREQUAL "TRUE")
    # A prefix left half made (a first creation stopped before its end), or
    # one that no longer fits this wine: made anew, once.
    message(STATUS "${started}: making the wine prefix ${PREFIX} anew")
    end_session()
    file(REMOVE_RECURSE ${PREFIX})
    start_session()
    if(NOT started STREQUAL "TRUE")
      end_session()
      message(FATAL_ERROR "${started}")
    endif()
  endif()
  message(STATUS "wine session started in ${PREFIX}")
elseif(ACTION STREQUAL "stop")
  end_session()
  message(STATUS "wine session stopped")
else()
  message(FATAL_ERROR "wine_session.cmake: ACTION is start or stop")
endif()
