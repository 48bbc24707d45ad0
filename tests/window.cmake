# The real program in a window on Xvfb; every test starts its own server.
# The suite runs on the program's own choice of window (the direct X11 one)
# and again on SDL2, named on the program's command line.
find_package(X11 REQUIRED)
add_executable(window_test window_test.cpp window_reliability_test.cpp window_harness.cpp)
target_link_libraries(window_test PRIVATE platform_graph X11::X11 GTest::gtest GTest::gtest_main)
target_include_directories(window_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(window_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>"
                                               PICTURE_DUMP_BINARY="$<TARGET_FILE:picture_dump>")
add_dependencies(window_test projections picture_dump)
# The suppressions matter only to sanitizer builds; the programs that the
# tests start inherit them.
# The list of suppressions used stays off standard error, which some tests
# read line by line.
set(window_suppressions "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
if(PROJECTIONS_X11)
  gtest_discover_tests(window_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS window
                       ENVIRONMENT "${window_suppressions}")
endif()
if(PROJECTIONS_SDL)
  gtest_discover_tests(window_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 TEST_PREFIX "sdl." PROPERTIES TIMEOUT 60
                       LABELS window ENVIRONMENT "${window_suppressions}"
                       ENVIRONMENT_MODIFICATION "WINDOW_TEST_DISPLAY=set:sdl")
endif()
