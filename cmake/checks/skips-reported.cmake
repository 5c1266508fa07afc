# Builds a one-file test executable through suite_test() and runs it with
# ctest: the test that calls GTEST_SKIP must be reported as skipped, not as
# passed. Run with -DSOURCE=<repository> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
include(${CMAKE_CURRENT_LIST_DIR}/check-project.cmake)
write_check_project(skipcheck "
suite_test(NAME skipcheck LABEL unit SOURCES checks.cpp)
")
file(WRITE ${WORK}/src/checks.cpp "
#include <gtest/gtest.h>
TEST(Check, Skips) { GTEST_SKIP() << \"no server here\"; }
TEST(Check, Runs) { EXPECT_EQ(1 + 1, 2); }
")
# Its one source is compiled through the compiler cache, as the suite's are.
include(${CMAKE_CURRENT_LIST_DIR}/build-project.cmake)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT out MATCHES "Check\\.Skips[^\n]*Skipped")
  message(FATAL_ERROR "a skipped test was not reported as skipped")
endif()
if(NOT out MATCHES "Check\\.Runs[^\n]*Passed")
  message(FATAL_ERROR "the passing test was not reported as passed")
endif()
file(REMOVE_RECURSE ${WORK})
