# The web page (make web) in headless Chromium, driven by puppeteer-core
# from web/node_modules; the pictures held against the native in-memory
# picture of tests/picture_dump, and against the native program's PNG.
# Each test serves the site on a loopback port of its own and starts its
# own browser.
find_program(NODE node REQUIRED)
set(PROJECTIONS_SITE_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The web page that the web tests load")
# No two of the web build's compiled files call into each other either,
# its own forms of the terminal layer and its display driver included.
find_program(LLVM_NM NAMES llvm-nm llvm-nm-14 REQUIRED)
add_test(NAME web_structure_no_circles
         COMMAND bash -c "find \"$1\" -path '*.dir/*.o' -print0 | xargs -0 bash \"$2\""
                 - ${PROJECT_SOURCE_DIR}/build-web ${PROJECT_SOURCE_DIR}/tools/circles.sh)
set_tests_properties(web_structure_no_circles PROPERTIES LABELS web TIMEOUT 60 ENVIRONMENT NM=${LLVM_NM})
foreach(part pictures errors options explore page solids)
  add_test(NAME web_${part}
           COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web_${part}_test.mjs
                   --site ${PROJECTIONS_SITE_DIR} --picture-dump $<TARGET_FILE:picture_dump>
                   --program $<TARGET_FILE:projections>)
  set_tests_properties(web_${part} PROPERTIES LABELS web TIMEOUT 180)
endforeach()
