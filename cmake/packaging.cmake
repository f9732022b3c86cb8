# Installation of the manual page and the packages that CPack builds:
#   native Linux build:       cpack --config build/CPackConfig.cmake
#                             -> examdraw_<version>_<arch>.deb
#   32-bit Windows cross build (cmake --preset win32):
#                             cpack --config build-win32/CPackConfig.cmake
#                             -> examdraw-<version>-win32.zip
# The version everywhere (manual page, package metadata, file names) is the one
# of project(VERSION) in the top CMakeLists.txt.
include(GNUInstallDirs)

set(EXAMDRAW_MANUAL_PAGE ${PROJECT_BINARY_DIR}/man/examdraw.1)
configure_file(${PROJECT_SOURCE_DIR}/man/examdraw.1.in ${EXAMDRAW_MANUAL_PAGE} @ONLY)

# The project's pages and its address, all from its home page.
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" EXAMDRAW_PROJECT_HOST "${PROJECT_HOMEPAGE_URL}")
set(EXAMDRAW_RELEASES_URL "${PROJECT_HOMEPAGE_URL}/releases")
set(EXAMDRAW_ISSUES_URL "${PROJECT_HOMEPAGE_URL}/issues")
set(EXAMDRAW_PACKAGE_MAINTAINER "the examdraw authors <authors@${EXAMDRAW_PROJECT_HOST}>"
  CACHE STRING "Maintainer named in the packages (Name <address>)")

# The teacher's guide with its pictures as one web page that needs no other
# file: Romanian first, then English, as in the .zip's README.txt, after a
# table of contents. The guides are plain text first: docs/guide-page/reader.lua
# reads them so that every character, backslash and blank stays as written.
# Only the packages need the page: a program-only build does not ask for pandoc.
find_program(EXAMDRAW_PANDOC pandoc)
set(EXAMDRAW_GUIDE_HTML ${PROJECT_BINARY_DIR}/Ghid-profesor.html)
if(EXAMDRAW_PANDOC)
  file(GLOB _guide_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/pictures/*.png)
  set(_guide_page ${PROJECT_SOURCE_DIR}/docs/guide-page)
  add_custom_command(
    OUTPUT ${EXAMDRAW_GUIDE_HTML}
    # The reader by its bare name, from its own folder: pandoc lowercases what
    # --from names, and the source folder's path may have capitals.
    COMMAND ${EXAMDRAW_PANDOC} --from=reader.lua --standalone --self-contained
            --toc --toc-depth=2 "--variable=toc-title:Cuprins / Contents"
            --include-in-header=${_guide_page}/header.html
            --include-after-body=${_guide_page}/after-body.html
            --resource-path=${PROJECT_SOURCE_DIR}/docs -V lang=ro
            "--metadata=pagetitle:examdraw: ghidul profesorului / the teacher's guide"
            --output=${EXAMDRAW_GUIDE_HTML}
            ${PROJECT_SOURCE_DIR}/docs/ghid-profesor.md ${PROJECT_SOURCE_DIR}/docs/teacher-guide.md
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/ghid-profesor.md ${PROJECT_SOURCE_DIR}/docs/teacher-guide.md
            ${_guide_page}/reader.lua ${_guide_page}/header.html ${_guide_page}/after-body.html
            ${_guide_pictures}
    WORKING_DIRECTORY ${_guide_page}
    COMMENT "Writing the teacher's guide with its pictures as Ghid-profesor.html"
    VERBATIM)
  add_custom_target(guide_html ALL DEPENDS ${EXAMDRAW_GUIDE_HTML})
else()
  # Said where it matters, when a package is made (cpack installs first), not
  # at every configure of a build that only wants the program.
  set(_no_page [[message(WARNING "pandoc was not found when this build was configured: the package lacks the guide as a web page, Ghid-profesor.html (apt-get install pandoc, then configure again).")]])
  if(WIN32)
    install(CODE "${_no_page}" COMPONENT windows_zip EXCLUDE_FROM_ALL)
  else()
    install(CODE "${_no_page}")
  endif()
endif()

set(CPACK_PACKAGE_NAME examdraw)
set(CPACK_PACKAGE_VENDOR "examdraw")
set(CPACK_PACKAGE_CONTACT "${EXAMDRAW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "draw a distinct exam problem number for every student of a group")
# Debian shows the description as it stands: keep its lines short.
set(CPACK_PACKAGE_DESCRIPTION [[
An interactive console program for a teacher. For one student group it
asks for the group code and the number of students, gives every student
of the group a distinct exam problem number drawn at random, and writes
the table, stamped with the date and time of the draw, to a text file
named after the group. The dialogue is in Romanian.]])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The traceback names routines and source lines from the program's own debug
# information, so the packaged executable is never stripped.
set(CPACK_STRIP_FILES OFF)

# make package_source must not sweep up the build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.rez$")

# The page (examdraw.html, made by the `wasm` preset in build-wasm/) ships in
# both packages when its path is given: beside the program in the .zip, under
# /usr/share/examdraw/ in the .deb.
set(EXAMDRAW_PAGE "" CACHE FILEPATH "examdraw.html, the page, to ship in the packages (empty: none)")
# The site (build-wasm/site/, cmake/web_site.cmake), the page as an app for a
# web server, ships in the .deb under /usr/share/examdraw/site/ when its
# folder is given.
set(EXAMDRAW_SITE "" CACHE PATH "build-wasm/site, the site, to ship in the .deb (empty: none)")

if(WIN32)
  # The teacher's .zip: the executable, its launcher, the teacher's guide as
  # README.txt, the manual as plain text and the licence, side by side in one
  # folder, with Windows line ends. They form a component of their own, so
  # that the .zip does not take the bin/ layout of the ordinary install.
  set(_zip_dir ${PROJECT_BINARY_DIR}/windows-zip)
  find_program(EXAMDRAW_GROFF groff)
  find_program(EXAMDRAW_MANDOC mandoc)
  find_program(EXAMDRAW_COL col)
  set(_zip_files)
  if(EXAMDRAW_GROFF)
    set(_render -DGROFF=${EXAMDRAW_GROFF})
  elseif(EXAMDRAW_MANDOC AND EXAMDRAW_COL)
    set(_render -DMANDOC=${EXAMDRAW_MANDOC} -DCOL=${EXAMDRAW_COL})
  else()
    message(WARNING "Neither groff nor mandoc found: the Windows .zip will lack the manual, examdraw.txt (apt-get install groff).")
  endif()
  if(_render)
    add_custom_command(
      OUTPUT ${_zip_dir}/examdraw.txt
      COMMAND ${CMAKE_COMMAND} ${_render} -DMANUAL=${EXAMDRAW_MANUAL_PAGE}
              -DOUTPUT=${_zip_dir}/examdraw.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${EXAMDRAW_MANUAL_PAGE} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      COMMENT "Rendering the manual page as plain text for the Windows .zip")
    list(APPEND _zip_files ${_zip_dir}/examdraw.txt)
  endif()
  # README.txt is the teacher's guide, Romanian first, then English.
  set(_guide_ro ${PROJECT_SOURCE_DIR}/docs/ghid-profesor.md)
  set(_guide_en ${PROJECT_SOURCE_DIR}/docs/teacher-guide.md)
  add_custom_command(
    OUTPUT ${_zip_dir}/README.txt
    COMMAND ${CMAKE_COMMAND} -DTEXT=${_guide_ro} -DMORE_TEXT=${_guide_en} -DBOM=ON -DDROP_PICTURES=ON
            -DOUTPUT=${_zip_dir}/README.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${_guide_ro} ${_guide_en} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Writing the teacher's guide as README.txt for the Windows .zip")
  # The licence, then the notices of the other parts that examdraw.exe carries.
  set(_notices ${PROJECT_SOURCE_DIR}/packaging/windows/third-party-notices.txt)
  add_custom_command(
    OUTPUT ${_zip_dir}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DTEXT=${PROJECT_SOURCE_DIR}/LICENSE -DMORE_TEXT=${_notices}
            -DOUTPUT=${_zip_dir}/LICENSE.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${_notices} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Writing LICENSE.txt with Windows line ends for the Windows .zip")
  # The launcher, with Windows line ends whatever the checkout.
  foreach(_pair "packaging/windows/examdraw-start.cmd|examdraw-start.cmd")
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _source)
    list(GET _pair 1 _target)
    add_custom_command(
      OUTPUT ${_zip_dir}/${_target}
      COMMAND ${CMAKE_COMMAND} -DTEXT=${PROJECT_SOURCE_DIR}/${_source}
              -DOUTPUT=${_zip_dir}/${_target} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${_source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      COMMENT "Writing ${_target} with Windows line ends for the Windows .zip")
  endforeach()
  list(APPEND _zip_files ${_zip_dir}/README.txt ${_zip_dir}/examdraw-start.cmd ${_zip_dir}/LICENSE.txt)
  if(EXAMDRAW_PANDOC)
    list(APPEND _zip_files ${EXAMDRAW_GUIDE_HTML})
  endif()
  add_custom_target(windows_zip_texts ALL DEPENDS ${_zip_files})

  install(TARGETS examdraw RUNTIME DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  if(EXAMDRAW_PAGE)
    install(FILES ${EXAMDRAW_PAGE} DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  endif()
  if(_zip_files)
    install(FILES ${_zip_files} DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  endif()

  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  # One monolithic archive made of that component alone.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows_zip;/")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # The package's history, for Debian's tools (it names the maintainer).
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  install(FILES ${EXAMDRAW_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(EXAMDRAW_PAGE)
    install(FILES ${EXAMDRAW_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/examdraw)
  endif()
  if(EXAMDRAW_SITE)
    install(DIRECTORY ${EXAMDRAW_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/examdraw/site)
  endif()
  # The README, the teacher's guides and the licence, the last also as the
  # copyright file that Debian expects in every package's documentation.
  install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/docs/ghid-profesor.md
    ${PROJECT_SOURCE_DIR}/docs/teacher-guide.md
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    ${PROJECT_BINARY_DIR}/debian/changelog
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(EXAMDRAW_PANDOC)
    install(FILES ${EXAMDRAW_GUIDE_HTML} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  # What lintian is told to accept, each with its reason.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME examdraw)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The architecture of the program, not of the machine that packs it: the
  # arm64 package is cross-built on an amd64 machine.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${EXAMDRAW_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # A static program needs no library, and so no C library version either.
  if(EXAMDRAW_STATIC_LINK)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  # Debian keeps manual pages compressed; the plain install tree does not.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress_manual.cmake)
endif()

# The packages' times: those of the last commit (cmake/reproducible.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${EXAMDRAW_CPACK_PROJECT_CONFIG})
if(WIN32)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/zip_in_order.cmake)
endif()

include(CPack)
