# The shape of the program: every include and every link of its folders
# against the table of layers (layers_test.cpp), read from the sources and
# from what CMake made of each library (program_targets.txt, written by the
# top-level CMakeLists.txt).
add_executable(layers_test layers_test.cpp)
target_link_libraries(layers_test PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(layers_test PRIVATE PROJECTIONS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               PROJECTIONS_TARGETS_FILE="${PROJECT_BINARY_DIR}/program_targets.txt")
gtest_discover_tests(layers_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS unit)
