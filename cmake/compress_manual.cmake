# CPack pre-build script for the Debian package: Debian installs manual pages
# (and changelogs) compressed with gzip -9n (no name, no time stamp, so the package is
# reproducible). Runs on the staging tree before the package is made.
find_program(EXAMDRAW_GZIP gzip REQUIRED)
file(GLOB_RECURSE pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
# The package's changelog is kept compressed the same way.
list(FILTER pages INCLUDE REGEX "(/man/man[1-9]/[^/]+\\.[1-9]|/doc/[^/]+/changelog)$")
foreach(page IN LISTS pages)
  execute_process(COMMAND ${EXAMDRAW_GZIP} -9nf ${page} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed: ${status}")
  endif()
endforeach()
