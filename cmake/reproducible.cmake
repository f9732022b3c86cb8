# Reproducible builds: the same sources give the same bytes of the program
# and of the packages, whatever the folder and the time of the build.
#  - the debug information names a neutral path (-ffile-prefix-map, in the
#    top CMakeLists.txt);
#  - the Windows executables carry no link time in their PE header;
#  - the packages take the time of the last commit (SOURCE_DATE_EPOCH, unless
#    the environment gives one) for every member, with owner root, and the
#    .zip lists its members in name order (cmake/zip_in_order.cmake).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# Read by cpack before it builds a package, so the time is the last commit's
# when the package is made, not when the build folder was configured.
set(EXAMDRAW_CPACK_PROJECT_CONFIG ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${EXAMDRAW_CPACK_PROJECT_CONFIG} @ONLY CONTENT [[
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
                  OUTPUT_VARIABLE _examdraw_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _examdraw_git ERROR_QUIET)
  if(_examdraw_git EQUAL 0 AND _examdraw_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${_examdraw_epoch}")
  elseif(NOT _examdraw_git MATCHES "^[0-9]+$")
    # git did not run at all (its status is the reason, not a number).
    message(WARNING "git is not installed (apt-get install git) and no SOURCE_DATE_EPOCH is set: "
                    "the package's times are those of this build, so it is not reproducible.")
  else()
    message(WARNING "No git history at @PROJECT_SOURCE_DIR@ and no SOURCE_DATE_EPOCH: "
                    "the package's times are those of this build, so it is not reproducible.")
  endif()
endif()
]])
