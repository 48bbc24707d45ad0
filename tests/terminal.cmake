# The terminal display end to end, with the real program: in tmux, and in a
# pseudo-terminal that plays a terminal with or without sixel graphics.
find_program(TMUX_PROGRAM tmux REQUIRED)
foreach(test terminal_tmux_test terminal_pty_test terminal_explore_test)
  add_executable(${test} ${test}.cpp)
  target_link_libraries(${test} PRIVATE test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${test} PRIVATE
    PROJECTIONS_PROGRAM="$<TARGET_FILE:projections>"
    PICTURE_DUMP="$<TARGET_FILE:picture_dump>"
    TMUX_PROGRAM="${TMUX_PROGRAM}")
  add_dependencies(${test} projections picture_dump)
  gtest_discover_tests(${test} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS terminal)
endforeach()
