# The hardening checks that run with the suite: whole runs on failing and
# fragmented heaps, the central projection at the ends of its range, and
# the real program ended at every point of a run on a terminal and on pipes.
add_executable(hardening_test hardening_heap_test.cpp hardening_centre_test.cpp)
target_link_libraries(hardening_test PRIVATE app test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(hardening_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS hardening)

add_executable(hardening_stop_test hardening_stop_test.cpp)
target_link_libraries(hardening_stop_test PRIVATE test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(hardening_stop_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>")
add_dependencies(hardening_stop_test projections)
gtest_discover_tests(hardening_stop_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS hardening)

# The real program on a terminal that answers late or in pieces, stopped and
# continued at each step under a stand-in for a job-control shell or none,
# and with a non-blocking standard input.
add_executable(hardening_terminal_test hardening_terminal_test.cpp)
target_link_libraries(hardening_terminal_test PRIVATE test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(hardening_terminal_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>")
add_dependencies(hardening_terminal_test projections)
gtest_discover_tests(hardening_terminal_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS hardening)

# The whole program typed into on a terminal of its own, for the valgrind run.
add_executable(hardening_pty_run hardening_pty_run.cpp)
target_link_libraries(hardening_pty_run PRIVATE test_support)

# The real program in a window on Xvfb, with its standard output closed or a
# broken pipe, and dropped by its window system while the picture is shown.
find_program(HARDENING_XVFB Xvfb)
find_program(HARDENING_XDOTOOL xdotool)
if((PROJECTIONS_X11 OR PROJECTIONS_SDL) AND HARDENING_XVFB AND HARDENING_XDOTOOL)
  # The program's own choice of window, then SDL2 by name.
  set(choices "")
  if(PROJECTIONS_X11)
    list(APPEND choices default)
  endif()
  if(PROJECTIONS_SDL)
    list(APPEND choices sdl)
  endif()
  foreach(choice ${choices})
    foreach(case stdout-closed broken-pipe connection-lost)
      if(choice STREQUAL default)
        set(name hardening_window_${case})
        set(display "")
      else()
        set(name hardening_window_${choice}_${case})
        set(display ${choice})
      endif()
      add_test(NAME ${name}
               COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hardening_window.sh $<TARGET_FILE:projections> ${case} ${display})
      # SDL's video start leaks inside libdbus; see tests/support/lsan.supp.
      set_tests_properties(${name} PROPERTIES TIMEOUT 60 LABELS "hardening;window"
                           ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    endforeach()
  endforeach()
endif()
