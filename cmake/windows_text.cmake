# Writes a text file for the Windows .zip, with CR LF line ends so that every
# Windows editor shows its lines:
#   -DMANUAL=<page> -DGROFF=<groff>                 render a manual page
#   -DMANUAL=<page> -DMANDOC=<mandoc> -DCOL=<col>   render it with mandoc
#   -DTEXT=<file>                                   copy a text file
#   -DOUTPUT=<file>                                 the file to write
if(DEFINED MANUAL AND DEFINED GROFF)
  # -c -b -u: plain characters, no overstriking for bold or underline.
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${MANUAL}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
elseif(DEFINED MANUAL AND DEFINED MANDOC)
  execute_process(
    COMMAND ${MANDOC} -T ascii ${MANUAL}
    COMMAND ${COL} -bx
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
elseif(DEFINED TEXT)
  file(READ ${TEXT} text)
  set(status 0)
else()
  message(FATAL_ERROR "windows_text.cmake: give MANUAL with GROFF or MANDOC, or TEXT")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windows_text.cmake: rendering ${MANUAL} failed: ${status}")
endif()

# groff still overstrikes a few characters (the bullet is + and o): keep the
# last one of each pair.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
