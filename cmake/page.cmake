# The page, for either build: src/build.mjs bundles the ES modules and the
# style sheets into one self-contained index.html in ZEMVO_PAGE_DIR, beside
# its Brotli-compressed copy index.html.br; the node tooling is the Linux
# side's (tools/deps.sh) in both.
file(GLOB_RECURSE ZEMVO_PAGE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.html ${CMAKE_SOURCE_DIR}/src/*.css
  ${CMAKE_SOURCE_DIR}/src/*.js ${CMAKE_SOURCE_DIR}/src/*.mjs)
set(ZEMVO_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
find_program(NODE node REQUIRED)
add_custom_command(
  OUTPUT ${ZEMVO_PAGE_DIR}/index.html ${ZEMVO_PAGE_DIR}/index.html.br
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/src/build.mjs --out ${ZEMVO_PAGE_DIR}
          --vendor-host ${ZEMVO_VENDOR_HOST}
  DEPENDS ${ZEMVO_PAGE_SOURCES} ${CMAKE_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Building the page (one self-contained index.html)"
  VERBATIM)
