# CPack post-build script for the Windows .zip: writes the archive again
# with Info-ZIP's zip, so that two builds of the same sources give the same
# bytes. CPack takes the members in the order the file system lists them and
# records each file's change and access times, which no build can fix; here
# the members go in name order, each with the time of SOURCE_DATE_EPOCH (in
# UTC) and nothing else: no owner, no other times (zip -X).
if(NOT CPACK_PACKAGE_FILES MATCHES "\\.zip")
  return()
endif()
find_program(EXAMDRAW_ZIP zip)
find_program(EXAMDRAW_TOUCH touch)
if(NOT EXAMDRAW_ZIP OR NOT EXAMDRAW_TOUCH)
  message(FATAL_ERROR "The .zip is written again with zip and touch: apt-get install zip")
endif()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  string(TIMESTAMP _epoch "%s" UTC)
else()
  set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()
foreach(_zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _zip MATCHES "\\.zip$")
    continue()
  endif()
  set(_unpacked ${CPACK_TOPLEVEL_DIRECTORY}/zip-in-order)
  file(REMOVE_RECURSE ${_unpacked})
  file(MAKE_DIRECTORY ${_unpacked})
  file(ARCHIVE_EXTRACT INPUT ${_zip} DESTINATION ${_unpacked})
  file(GLOB_RECURSE _members LIST_DIRECTORIES false RELATIVE ${_unpacked} ${_unpacked}/*)
  list(SORT _members)
  execute_process(COMMAND ${EXAMDRAW_TOUCH} -d @${_epoch} -- ${_members}
                  WORKING_DIRECTORY ${_unpacked} RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Could not set the time of the .zip's members: ${_status}")
  endif()
  file(REMOVE ${_zip})
  # The time a zip member records is local time: UTC here, for every builder.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${EXAMDRAW_ZIP} -X -9 -q ${_zip} -- ${_members}
    WORKING_DIRECTORY ${_unpacked} RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Could not write ${_zip} again in name order: ${_status}")
  endif()
  file(REMOVE_RECURSE ${_unpacked})
endforeach()
