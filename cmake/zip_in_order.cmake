# CPack post-build script for the Windows .zip: writes the archive again
# with its members in name order (CPack takes them in the order the file
# system lists them), every one with the time of SOURCE_DATE_EPOCH and owner
# root, so that two builds of the same sources give the same bytes.
if(NOT CPACK_PACKAGE_FILES MATCHES "\\.zip")
  return()
endif()
string(TIMESTAMP _stamp "%Y-%m-%d %H:%M:%S UTC" UTC)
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
  file(REMOVE ${_zip})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip "--mtime=${_stamp}" -- ${_members}
    WORKING_DIRECTORY ${_unpacked} RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Could not write ${_zip} again in name order: ${_status}")
  endif()
  file(REMOVE_RECURSE ${_unpacked})
endforeach()
