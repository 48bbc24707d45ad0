# Puts the web page together: cmake -DSITE=... -DPAGE=... -DXTERM=...
# -DPROGRAM=.../projections.js -DTERSER=.../terser -P site.cmake. The folder
# holds the page's files and nothing else afterwards.
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")
file(COPY "${PAGE}/index.html" "${PAGE}/page.css" "${PAGE}/icon.svg" "${PROGRAM}" "${program_dir}/projections.wasm"
     "${XTERM}/css/xterm.css" DESTINATION "${SITE}")
# Debian's node modules are where this node does not look by itself.
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                        "${TERSER}" "${PAGE}/page.js" --compress --mangle --output "${SITE}/page.js"
                RESULT_VARIABLE minified)
if(NOT minified EQUAL 0)
  message(FATAL_ERROR "terser could not make ${SITE}/page.js from ${PAGE}/page.js")
endif()
# With its licence, which copies must carry, in front, and without the
# reference to a source map that the site does not carry.
file(READ "${XTERM}/LICENSE" licence)
file(READ "${XTERM}/lib/xterm.js" xterm)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" xterm "${xterm}")
file(WRITE "${SITE}/xterm.js" "/*! xterm.js\n${licence}*/\n${xterm}")
