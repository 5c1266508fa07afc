# Builds a small test program through suite_test() and runs it with ctest:
# the paths given with suite_test_env (a program of the build, named by a
# generator expression after the program was declared; a data folder given
# for a support source) reach the test process and stay off the compile
# command line, and a test that reads a variable nobody set fails instead of
# passing. Run with -DSOURCE=<repository> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/data)
file(WRITE ${WORK}/src/data/marker.txt "marker")
include(${CMAKE_CURRENT_LIST_DIR}/check-project.cmake)
write_check_project(envcheck "
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_executable(envhelper helper.cpp)
suite_test_support(envcheck_support SOURCES support.cpp)
suite_test_env(envcheck_support SUPPORT_DATA=\${CMAKE_SOURCE_DIR}/data)
suite_test(NAME envcheck LABEL unit SOURCES checks.cpp support.cpp)
add_dependencies(envcheck envhelper)
suite_test_env(envcheck HELPER=$<TARGET_FILE:envhelper>)
")
file(WRITE ${WORK}/src/helper.cpp "int main() { return 0; }\n")
file(WRITE ${WORK}/src/support.cpp "
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include \"test_paths.h\"
TEST(Env, SupportDataFolder) {
  std::ifstream in(dbms_testing::TestPath(\"SUPPORT_DATA\") + \"/marker.txt\");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), \"marker\");
}
")
file(WRITE ${WORK}/src/checks.cpp "
#include <gtest/gtest.h>
#include <unistd.h>
#include \"test_paths.h\"
TEST(Env, ProgramOfTheBuild) {
  std::string p = dbms_testing::TestPath(\"HELPER\");
  EXPECT_EQ(p.substr(p.rfind('/') + 1), \"envhelper\");
  EXPECT_EQ(access(p.c_str(), X_OK), 0) << p;
}
TEST(Env, MissingVariable) {
  std::string p = dbms_testing::TestPath(\"ENVCHECK_NOT_GIVEN\");
  SUCCEED() << p;
}
")
include(${CMAKE_CURRENT_LIST_DIR}/build-project.cmake)
file(READ ${WORK}/build/compile_commands.json commands)
if(commands MATCHES " -D[^ ]*(envhelper|SUPPORT_DATA|HELPER|/data)")
  message(FATAL_ERROR "a path of suite_test_env is on a compile command line:\n${commands}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build --output-on-failure
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
foreach(test Env.ProgramOfTheBuild Env.SupportDataFolder)
  if(NOT out MATCHES "${test}[^\n]*Passed")
    message(FATAL_ERROR "${test} did not pass: its path did not reach the test")
  endif()
endforeach()
if(out MATCHES "Env\\.MissingVariable[^\n]*(Passed|Skipped)" OR NOT out MATCHES "Env\\.MissingVariable")
  message(FATAL_ERROR "the test whose variable is not set was not reported as failed")
endif()
if(NOT out MATCHES "ENVCHECK_NOT_GIVEN is not set")
  message(FATAL_ERROR "the failure does not name the missing variable")
endif()
file(REMOVE_RECURSE ${WORK})
