# The site, build-wasm/site/ (web/make_site.py): the page made an app that a
# phone or a computer installs from any static web server and opens without
# the network, with its manifest, its service worker and its icons, rendered
# from web/site/icon.svg. Beside it build-wasm/examdraw-<version>-web.zip,
# the site as it ships (web/zip_site.py). Included by cmake/web.cmake.
find_program(EXAMDRAW_RSVG_CONVERT rsvg-convert)
if(NOT EXAMDRAW_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the site's icons: apt-get install librsvg2-bin")
endif()

set(_site_sources ${CMAKE_CURRENT_SOURCE_DIR}/web/site)
set(_site ${CMAKE_CURRENT_BINARY_DIR}/site)
set(_site_files index.html manifest.webmanifest service-worker.js
                icon-192.png icon-512.png icon-maskable-512.png)
list(TRANSFORM _site_files PREPEND ${_site}/ OUTPUT_VARIABLE _site_outputs)
add_custom_command(
  OUTPUT ${_site_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_site}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/web/make_site.py
          ${CMAKE_CURRENT_BINARY_DIR}/examdraw.html ${_site_sources} ${EXAMDRAW_RSVG_CONVERT} ${_site}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/examdraw.html ${CMAKE_CURRENT_SOURCE_DIR}/web/make_site.py
          ${_site_sources}/icon.svg ${_site_sources}/manifest.webmanifest ${_site_sources}/service-worker.js
  COMMENT "Making the site, ${_site}"
  VERBATIM)
add_custom_target(examdraw_site ALL DEPENDS ${_site_outputs})
# The page is the output of another target: built there, not again here.
add_dependencies(examdraw_site examdraw_html)

# Written at every build, as it is cheap: its times are those of the last
# commit, which no file dependency follows.
set(EXAMDRAW_SITE_ZIP ${CMAKE_CURRENT_BINARY_DIR}/examdraw-${PROJECT_VERSION}-web.zip)
add_custom_target(examdraw_site_zip ALL
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/web/zip_site.py
          ${_site} examdraw ${CMAKE_CURRENT_SOURCE_DIR} ${EXAMDRAW_SITE_ZIP}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/zip_site.py
  BYPRODUCTS ${EXAMDRAW_SITE_ZIP}
  COMMENT "Writing the site as ${EXAMDRAW_SITE_ZIP}"
  VERBATIM)
add_dependencies(examdraw_site_zip examdraw_site)
