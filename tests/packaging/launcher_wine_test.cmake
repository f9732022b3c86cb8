# The Windows launcher examdraw-start.cmd run by wine's cmd.exe next to the
# 64-bit Windows program, in a folder set against it: a script named like the
# tail of a group code, a notepad.bat, a folder named x.rez, a file whose
# short name ends in .REZ, a .rez dated a year ahead, and one whose name holds
# "%" and a loop letter. After a run it must name (and open) the file that run
# wrote and nothing else, also with a "!" in TEMP or another group's file held
# open by another program, never run a command hidden in a name, explain a
# failure from the table of explanations, and after control-C say that the
# draw was stopped and open nothing.
#   cmake -DWINE64=<wine64> -DLAUNCHER=<examdraw-start.cmd> -DPROGRAM=<examdraw.exe>
#         -DHOLDER=<examdraw_file_holder.exe> -DCONTROL_C=<launcher_control_c.sh>
#         -DWORK=<scratch directory> -P launcher_wine_test.cmake
# WINEPREFIX comes from the environment (the wine session of the tests).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${LAUNCHER} DESTINATION ${WORK})
file(COPY_FILE ${PROGRAM} ${WORK}/examdraw.exe)

# What must never run: each leaves a mark in the folder.
foreach(script pwn.cmd pwn.bat notepad.bat notepad.cmd)
  file(WRITE ${WORK}/${script} "@echo ran > \"%~dp0ran-${script}.txt\"\r\n")
endforeach()
file(MAKE_DIRECTORY "${WORK}/x.rez")
file(WRITE "${WORK}/notes.rezerva" "not a result\r\n")
set(future "${WORK}/Numere de ordine - Grupa OLD   .rez")
file(WRITE "${future}" " GRUPA OLD\r\n\r\n 2099-01-01   00:00:00\r\n")
execute_process(COMMAND touch -d "+1 year" "${future}" RESULT_VARIABLE touched)
if(NOT touched EQUAL 0)
  message(FATAL_ERROR "touch could not date ${future} ahead")
endif()
file(SHA256 "${future}" future_content)
# cmd puts a loop variable's value into the line and reads it again: wine's
# cmd took the "%r" of this name for the variable once more, without end.
file(WRITE "${WORK}/100%rezultat.rez" "not a result either\r\n")

function(check_nothing_ran after)
  file(GLOB marks ${WORK}/ran-*.txt)
  if(marks)
    message(FATAL_ERROR "after ${after} a command hidden in a name ran: ${marks}")
  endif()
endfunction()

# cmd's own complaints (wine's and Windows' wording) mean that a line of the
# launcher was misread.
function(check_no_complaint text)
  if(text MATCHES "Can't recognize|is not recognized|was unexpected|syntax of the command|File not found")
    message(FATAL_ERROR "cmd complained running the launcher:\n${text}")
  endif()
endfunction()

# Runs the launcher with the given answers, and a last empty line for pause;
# through the Windows command after `out` when there is one.
function(run_launcher answers out)
  set(command ${ARGN})
  if(NOT command)
    set(command cmd /c examdraw-start.cmd)
  endif()
  file(WRITE ${WORK}/answers.txt "${answers}\n")
  execute_process(
    COMMAND ${WINE64} ${command}
    WORKING_DIRECTORY ${WORK}
    INPUT_FILE ${WORK}/answers.txt
    OUTPUT_VARIABLE output ERROR_VARIABLE errors
    RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${command} ended with ${status}:\n${output}\n${errors}")
  endif()
  check_nothing_ran("the answers ${answers}")
  check_no_complaint("${output}${errors}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

set(named "The result file:\r?\n  ")
set(stopped "The draw was stopped before its end: no file is opened.")

# Each run names its own file, whatever else the folder holds: a later one,
# the same group again (within the same minute), names that cmd would read as
# commands or variables.
function(result_name group out)
  string(LENGTH "${group}" length)
  set(padded "${group}")
  if(length LESS 6)
    math(EXPR blanks "6 - ${length}")
    string(REPEAT " " ${blanks} padding)
    string(APPEND padded "${padding}")
  endif()
  set(${out} "Numere de ordine - Grupa ${padded}.rez" PARENT_SCOPE)
endfunction()

# The launcher's output after a run for `group` names that run's file, once,
# and nothing else. `how` says what the run was.
function(check_named_alone group output how)
  result_name("${group}" name)
  string(FIND "${output}" "${name}" at)
  string(FIND "${output}" "${name}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last OR NOT output MATCHES "${named}Numere de ordine" OR output MATCHES "Grupa OLD"
     OR output MATCHES "stopped" OR output MATCHES "Several")
    message(FATAL_ERROR "after the run for ${group}${how} the launcher did not name \"${name}\" once and alone:\n${output}")
  endif()
endfunction()

foreach(group "A1" "B2" "A1" "X&pwn" "M&I" "E%OS%" "G!H" "C^pwn" "1%r")
  run_launcher("${group}\n3\n" output)
  check_named_alone("${group}" "${output}" "")
endforeach()

# A "!" in TEMP, where the launcher keeps its lists (a Windows account name
# may hold one).
file(MAKE_DIRECTORY "${WORK}/te!mp")
file(WRITE "${WORK}/bang-temp.cmd" "@set \"TEMP=%~dp0te!mp\"\r\n@call examdraw-start.cmd\r\n")
run_launcher("T1\n3\n" output cmd /c bang-temp.cmd)
check_named_alone("T1" "${output}" " with a \"!\" in TEMP")
file(GLOB left "${WORK}/te!mp/*")
if(left)
  message(FATAL_ERROR "the launcher left its lists in TEMP: ${left}")
endif()

# Another group's table held open, sharing nothing, by another program (a
# spreadsheet) all through the run: not this run's file.
result_name("A1" held)
run_launcher("H1\n3\n" output ${HOLDER} "${held}" "cmd /c examdraw-start.cmd")
check_named_alone("H1" "${output}" " with \"${held}\" held open")
file(SHA256 "${future}" old)
if(NOT old STREQUAL future_content)
  message(FATAL_ERROR "the file dated ahead was changed")
endif()

# A failure names no file and shows the explanation of its error, Romanian
# then English, as the table gives it.
foreach(case "C3\nabc\n#59#list-directed I/O syntax error"
             "P|pwn\n3\n#43#file name specification error"
             "Q:1\n3\n#43#file name specification error")
  string(REPLACE "#" ";" case "${case}")
  list(GET case 0 answers)
  list(GET case 1 number)
  list(GET case 2 title)
  run_launcher("${answers}" output)
  if(NOT output MATCHES "examdraw stopped with error ${number}\\. What it means and what to do:"
     OR NOT output MATCHES "Eroarea ${number}, \"${title}\"\\..*Error ${number}, \"${title}\"\\."
     OR output MATCHES "${named}")
    message(FATAL_ERROR "after error ${number} the launcher did not explain it alone:\n${output}")
  endif()
endforeach()

# Control-C: while the program waits for the group code (no file), and during
# a long draw, given the moment its file appears (an empty or nearly empty
# file: the launcher's scan of it takes the same time on any machine).
# Nothing is opened either time.
file(GLOB before ${WORK}/*.rez)
execute_process(COMMAND sh ${CONTROL_C} ${WINE64} ${WORK} questions
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
check_nothing_ran("control-C at the questions")
check_no_complaint("${output}")
file(GLOB after ${WORK}/*.rez)
if(NOT status EQUAL 0 OR NOT output MATCHES "${stopped}" OR NOT output MATCHES "Error 200, "
   OR output MATCHES "${named}" OR output MATCHES "incomplete:" OR NOT before STREQUAL after)
  message(FATAL_ERROR "control-C at the questions (${status}):\n${output}\n${errors}")
endif()

execute_process(COMMAND sh ${CONTROL_C} ${WINE64} ${WORK} draw L1 12000000
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
check_nothing_ran("control-C during the draw")
check_no_complaint("${output}")
if(NOT status EQUAL 0 OR NOT output MATCHES "${stopped}"
   OR NOT output MATCHES "stays empty or incomplete:\r?\n  Numere de ordine - Grupa L1    \\.rez"
   OR output MATCHES "${named}")
  message(FATAL_ERROR "control-C during the draw (${status}):\n${output}\n${errors}")
endif()

# Without the program beside it (the launcher started from inside the .zip).
file(MAKE_DIRECTORY ${WORK}/alone)
file(COPY ${LAUNCHER} DESTINATION ${WORK}/alone)
file(WRITE ${WORK}/alone/answers.txt "\n")
execute_process(
  COMMAND ${WINE64} cmd /c examdraw-start.cmd
  WORKING_DIRECTORY ${WORK}/alone
  INPUT_FILE ${WORK}/alone/answers.txt
  OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
if(NOT output MATCHES "examdraw.exe is not next to this launcher. Extract the whole .zip first"
   OR output MATCHES "Grupa" OR output MATCHES "forrtl")
  message(FATAL_ERROR "without examdraw.exe the launcher did not say so:\n${output}\n${errors}")
endif()

# A program that Windows cannot start (a damaged file, or one an antivirus
# blocks): the launcher says that it did not start, not that it failed.
file(MAKE_DIRECTORY ${WORK}/broken)
file(COPY ${LAUNCHER} DESTINATION ${WORK}/broken)
file(WRITE ${WORK}/broken/examdraw.exe "not a program\r\n")
file(WRITE ${WORK}/broken/answers.txt "\n")
execute_process(
  COMMAND ${WINE64} cmd /c examdraw-start.cmd
  WORKING_DIRECTORY ${WORK}/broken
  INPUT_FILE ${WORK}/broken/answers.txt
  OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
if(NOT output MATCHES "examdraw.exe could not be started \\(code [0-9]+\\)"
   OR output MATCHES "stopped with error" OR output MATCHES "Eroarea [0-9]")
  message(FATAL_ERROR "with an examdraw.exe that cannot start the launcher did not say so:\n${output}\n${errors}")
endif()
