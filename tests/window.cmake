# The real program in a window on Xvfb; every test starts its own server.
find_package(X11 REQUIRED)
add_executable(window_test window_test.cpp window_harness.cpp)
target_link_libraries(window_test PRIVATE platform X11::X11 GTest::gtest GTest::gtest_main)
target_include_directories(window_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(window_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>"
                                               PICTURE_DUMP_BINARY="$<TARGET_FILE:picture_dump>")
add_dependencies(window_test projections picture_dump)
# The suppressions matter only to sanitizer builds; the programs that the
# tests start inherit them.
gtest_discover_tests(window_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS window
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window_lsan.supp")
