# The whole dialogue against the real binary, on a pseudo-terminal and on
# pipes, and the console's key wait through a small helper.
add_executable(dialogue_keywait dialogue_keywait.cpp)
target_link_libraries(dialogue_keywait PRIVATE platform_console platform_readkey platform_terminal)

add_executable(dialogue_test dialogue_test.cpp)
target_link_libraries(dialogue_test PRIVATE test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(dialogue_test PRIVATE
  PROJECTIONS_BINARY="$<TARGET_FILE:projections>"
  KEYWAIT_BINARY="$<TARGET_FILE:dialogue_keywait>")
add_dependencies(dialogue_test projections dialogue_keywait)
gtest_discover_tests(dialogue_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS program)

# The command line against the real binary.
add_executable(command_line_test command_line_test.cpp)
target_link_libraries(command_line_test PRIVATE test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(command_line_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>")
add_dependencies(command_line_test projections)
gtest_discover_tests(command_line_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS program)
