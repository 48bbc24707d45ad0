# The file display's pictures read back by independent readers: libpng's
# own reader (linked into the test only; the program loads libpng at run
# time), rsvg-convert and pdftoppm / pdfinfo (tools/install-deps.sh).
find_package(PNG REQUIRED)
find_program(FILE_TEST_RSVG_CONVERT rsvg-convert)
find_program(FILE_TEST_PDFTOPPM pdftoppm)
find_program(FILE_TEST_PDFINFO pdfinfo)
add_executable(file_test file_test.cpp)
target_link_libraries(file_test PRIVATE app PNG::PNG GTest::gtest GTest::gtest_main)
target_compile_definitions(file_test PRIVATE RSVG_CONVERT="${FILE_TEST_RSVG_CONVERT}" PDFTOPPM="${FILE_TEST_PDFTOPPM}"
                                             PDFINFO="${FILE_TEST_PDFINFO}")
gtest_discover_tests(file_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 LABELS file)
