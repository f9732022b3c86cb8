# Writes a text file for the Windows .zip, with CR LF line ends so that every
# Windows editor shows its lines:
#   -DMANUAL=<page> -DGROFF=<groff>                 render a manual page
#   -DMANUAL=<page> -DMANDOC=<mandoc> -DCOL=<col>   render it with mandoc
#   -DTEXT=<file>                                   copy a text file
#   -DTEXT=<file> -DMORE_TEXT=<file>                two text files, one after the other
#   -DBOM=ON                                        begin with the UTF-8 byte-order mark
#   -DDROP_PICTURES=ON                              leave out the Markdown picture
#                                                   lines (![...](...)) and the empty
#                                                   line after each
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
  if(DEFINED MORE_TEXT)
    # The two texts apart by a line of dashes, as a reader of plain text sees
    # where the second begins.
    file(READ ${MORE_TEXT} more)
    string(REPEAT "-" 78 rule)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(APPEND text "\n\n\n${rule}\n\n\n${more}")
  endif()
  set(status 0)
else()
  message(FATAL_ERROR "windows_text.cmake: give MANUAL with GROFF or MANDOC, or TEXT")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windows_text.cmake: rendering ${MANUAL} failed: ${status}")
endif()

# Notepad cannot show a picture: the web page of the guide has them.
if(DROP_PICTURES)
  string(REGEX REPLACE "(^|\n)!\\[[^\n]*\\]\\([^\n]*\\)\n\n" "\\1" text "${text}")
endif()

# groff still overstrikes a few characters (the bullet is + and o): keep the
# last one of each pair.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
# Notepad before Windows 10 1903 reads a text without the mark in the ANSI
# code page, and would show the diacritics of UTF-8 as pairs of odd letters.
if(BOM)
  string(ASCII 239 187 191 mark)
  string(PREPEND text "${mark}")
endif()
file(WRITE ${OUTPUT} "${text}")
