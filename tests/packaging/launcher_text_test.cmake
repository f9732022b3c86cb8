# The Windows launcher examdraw-start.cmd, as the .zip ships it: cmd.exe reads
# it line by line in the console's code page, so every line must end with
# CR LF and hold ASCII only. What the launcher does (its own folder, the
# program's status, the result file it names and opens, names with & % ! ^ in
# them) is checked by running it: wine64.Launcher.* (launcher_wine_test.cmake).
#   cmake -DLAUNCHER=<examdraw-start.cmd> -P launcher_text_test.cmake
file(READ ${LAUNCHER} hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${LAUNCHER} is empty")
endif()
# Walk the bytes two hex digits at a time: a line feed must follow a carriage
# return, and no byte may be above 7F.
math(EXPR last "${hex_length} - 2")
set(previous "")
foreach(offset RANGE 0 ${last} 2)
  string(SUBSTRING "${hex}" ${offset} 2 byte)
  if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
    math(EXPR at "${offset} / 2")
    message(FATAL_ERROR "${LAUNCHER}: a line ends without CR LF (byte ${at})")
  endif()
  if(byte MATCHES "^[89a-f]")
    math(EXPR at "${offset} / 2")
    message(FATAL_ERROR "${LAUNCHER}: byte ${at} is not ASCII (0x${byte})")
  endif()
  set(previous "${byte}")
endforeach()
if(NOT hex MATCHES "0d0a$")
  message(FATAL_ERROR "${LAUNCHER}: the last line does not end with CR LF")
endif()
