# The Windows launcher examdraw-start.cmd run by wine's cmd.exe next to the
# 64-bit Windows program: after a successful run it names the newest result
# file of its folder (and starts Notepad on it), after a failed run it says
# that the program stopped with an error and names no file.
#   cmake -DWINE64=<wine64> -DLAUNCHER=<examdraw-start.cmd> -DPROGRAM=<examdraw.exe>
#         -DWORK=<scratch directory> -P launcher_wine_test.cmake
# WINEPREFIX comes from the environment (the wine session of the tests).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${LAUNCHER} DESTINATION ${WORK})
file(COPY_FILE ${PROGRAM} ${WORK}/examdraw.exe)

# Runs the launcher with the given answers, and a last empty line for pause.
function(run_launcher answers out)
  file(WRITE ${WORK}/answers.txt "${answers}\n")
  execute_process(
    COMMAND ${WINE64} cmd /c examdraw-start.cmd
    WORKING_DIRECTORY ${WORK}
    INPUT_FILE ${WORK}/answers.txt
    OUTPUT_VARIABLE output ERROR_VARIABLE errors
    RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmd /c examdraw-start.cmd ended with ${status}:\n${output}\n${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

set(stopped "examdraw stopped with an error")

run_launcher("A1\n3\n" first)
if(NOT first MATCHES "Numere de ordine - Grupa A1    \\.rez" OR first MATCHES "${stopped}")
  message(FATAL_ERROR "after the run for A1 the launcher did not name its file:\n${first}")
endif()

# A second group in the same folder: its file is now the newest one.
run_launcher("B2\n2\n" second)
if(NOT second MATCHES "Numere de ordine - Grupa B2    \\.rez" OR second MATCHES "Grupa A1")
  message(FATAL_ERROR "after the run for B2 the launcher did not name B2's file alone:\n${second}")
endif()

# A count that is not a number: error 59, no file is named.
run_launcher("C3\nabc\n" failed)
if(NOT failed MATCHES "${stopped}" OR failed MATCHES "\\.rez")
  message(FATAL_ERROR "after a failed run the launcher did not report the failure alone:\n${failed}")
endif()
