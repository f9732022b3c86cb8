# The Windows launcher examdraw-start.cmd, as the .zip ships it: cmd.exe reads
# it line by line in the console's code page, so every line must end with
# CR LF and hold ASCII only, and the commands that make the launcher what the
# teacher's guide says it is must be there.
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

# file(READ) without HEX gives the text with its carriage returns left out.
file(READ ${LAUNCHER} text)
foreach(command
    "setlocal EnableExtensions DisableDelayedExpansion" # a "!" in a name stays text
    "pushd \"%here%\""                    # its own folder, also a network one
    "if not exist \".\\examdraw.exe\" goto no_program" # says so when the program is missing
    "\n.\\examdraw.exe\n"                  # the program of that folder, not one on the PATH
    "set \"status=%errorlevel%\""          # the program's status, before anything else changes it
    "if not \"%status%\"==\"0\" goto failed" # only status 0 is a success
    "set /a \"number=status & 65535\""     # the error number of a severe status
    "call :explain %number%"               # its explanation
    "start \"\" \"%SystemRoot%\\System32\\notepad.exe\" \"%%~%letter%\"" # Notepad itself, not one in the folder
    "\npopd\n"                             # leaves the folder (and a drive letter pushd made)
    "\npause\n")                           # the window stays open until a key is pressed
  string(FIND "${text}" "${command}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${LAUNCHER} lacks: ${command}")
  endif()
endforeach()
# A result file's name reaches a command line only as a FOR variable, never
# as %name%, which would let cmd
# read "&" in a group code as the start of a command.
string(REGEX MATCHALL "[^\n]*%(written|file|newest|name)%[^\n]*" unquoted "${text}")
if(unquoted)
  message(FATAL_ERROR "${LAUNCHER} expands a file name as text cmd parses: ${unquoted}")
endif()
