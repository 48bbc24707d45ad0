add_executable(picture_dump picture_dump.cpp)
target_link_libraries(picture_dump PRIVATE app test_support)

add_executable(picture_test picture_test.cpp)
target_link_libraries(picture_test PRIVATE app test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(picture_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS program)

add_executable(explore_test explore_test.cpp)
target_link_libraries(explore_test PRIVATE app test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(explore_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS program)
