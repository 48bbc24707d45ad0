# The file display's pictures read back by independent readers: libpng's
# own reader (tests/support), libxml2's parser (tests/support),
# rsvg-convert, and pdftoppm / pdftocairo / pdftotext / pdfinfo
# (tools/install-deps.sh).
find_program(FILE_TEST_RSVG_CONVERT rsvg-convert)
find_program(FILE_TEST_PDFTOPPM pdftoppm)
find_program(FILE_TEST_PDFTOCAIRO pdftocairo)
find_program(FILE_TEST_PDFINFO pdfinfo)

add_executable(file_test file_test.cpp)
target_link_libraries(file_test PRIVATE app test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(file_test PRIVATE RSVG_CONVERT="${FILE_TEST_RSVG_CONVERT}" PDFTOPPM="${FILE_TEST_PDFTOPPM}"
                                             PDFTOCAIRO="${FILE_TEST_PDFTOCAIRO}" PDFINFO="${FILE_TEST_PDFINFO}")
gtest_discover_tests(file_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS file)

# The real program with -o, its files read back by the same readers.
add_executable(file_program_test file_program_test.cpp)
target_link_libraries(file_program_test PRIVATE app test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(file_program_test PRIVATE PROJECTIONS_BINARY="$<TARGET_FILE:projections>"
                                                     RSVG_CONVERT="${FILE_TEST_RSVG_CONVERT}"
                                                     PDFTOPPM="${FILE_TEST_PDFTOPPM}" PDFINFO="${FILE_TEST_PDFINFO}")
add_dependencies(file_program_test projections)
gtest_discover_tests(file_program_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS file)
