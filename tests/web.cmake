# The web page (make web) in headless Chromium, driven by puppeteer-core
# from web/node_modules; the pictures held against the native in-memory
# picture of tests/picture_dump. Each test serves the site on a loopback
# port of its own and starts its own browser.
find_program(NODE node REQUIRED)
set(PROJECTIONS_SITE_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The web page that the web tests load")
foreach(part pictures errors options page)
  add_test(NAME web_${part}
           COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web_${part}_test.mjs
                   --site ${PROJECTIONS_SITE_DIR} --picture-dump $<TARGET_FILE:picture_dump>)
  set_tests_properties(web_${part} PROPERTIES LABELS web TIMEOUT 180)
endforeach()
