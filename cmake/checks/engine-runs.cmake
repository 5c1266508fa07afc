# Builds small test programs through suite_test() and lists and runs their
# tests with ctest: a BOTH_ENGINES program registers its SQLite tests under
# its own label and its PostgreSQL tests (and PG_TESTS) under pg, each run
# on the engine its name ends with; a program without it runs SQLite alone,
# a LABEL pg program PostgreSQL alone.
# Run with -DSOURCE=<repository> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
include(${CMAKE_CURRENT_LIST_DIR}/check-project.cmake)
write_check_project(enginecheck "
# The Qt warning check of window programs is not needed here.
add_library(mfc_paintcheck INTERFACE)
foreach(kind Both Local Server)
  if(kind STREQUAL Both)
    suite_test(NAME \${kind} LABEL gui BOTH_ENGINES PG_TESTS Both_Server.* SOURCES \${kind}.cpp LIBS mfc_paintcheck)
  elseif(kind STREQUAL Local)
    suite_test(NAME \${kind} LABEL unit SOURCES \${kind}.cpp)
  else()
    suite_test(NAME \${kind} LABEL pg SOURCES \${kind}.cpp)
  endif()
  target_include_directories(\${kind} PRIVATE \"${SOURCE}/platform/dbms/testing\" \"${SOURCE}/platform/dbms/include\")
endforeach()
")
# The same tests in each program, their names starting with the program's.
set(checks [=[
#include "test_engines.h"
#include <cstdio>
// Each test says the engine it got; the name says the engine it should.
static void Say(dbms::Engine e) { printf("ran on %s\n", e == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL"); }
class KIND_Store : public testing::TestWithParam<dbms::Engine> {};
TEST_P(KIND_Store, Runs) { Say(GetParam()); }
INSTANTIATE_ON_BOTH_ENGINES(KIND_Store);
class KIND_Local : public testing::TestWithParam<dbms::Engine> {};
TEST_P(KIND_Local, Runs) { Say(GetParam()); }
INSTANTIATE_ON_SQLITE(KIND_Local);
using Pair = std::tuple<dbms::Engine, int>;
class KIND_Joined : public testing::TestWithParam<Pair> {};
TEST_P(KIND_Joined, Runs) { Say(std::get<0>(GetParam())); }
INSTANTIATE_TEST_SUITE_P(Modules, KIND_Joined,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(7)),
                         [](const testing::TestParamInfo<Pair>& info) {
                             return dbms_testing::EngineName(
                                        testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), 0)) + "_seven";
                         });
TEST(KIND_Plain, Runs) {}
TEST(KIND_Server, Runs) {}
]=])
foreach(kind Both Local Server)
  string(REPLACE "KIND" "${kind}" text "${checks}")
  file(WRITE ${WORK}/src/${kind}.cpp "${text}")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/build-project.cmake)

# The names each label lists, sorted, one per line.
function(listed label out)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build -N -L "^${label}$"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(rc)
    message(FATAL_ERROR "listing ${label} failed:\n${text}")
  endif()
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${text}")
  list(TRANSFORM lines REPLACE "Test +#[0-9]+: " "")
  # (GoogleTest's listing adds the parameter's bytes to a named parameter.)
  list(TRANSFORM lines REPLACE " +# GetParam.*" "")
  list(SORT lines)
  list(JOIN lines "\n" lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(want_unit "Engines/Local_Local.Runs/SQLite\nEngines/Local_Store.Runs/SQLite\nLocal_Plain.Runs\nLocal_Server.Runs\n"
              "Modules/Local_Joined.Runs/SQLite_seven")
set(want_gui "Both_Plain.Runs\nEngines/Both_Local.Runs/SQLite\nEngines/Both_Store.Runs/SQLite\n"
             "Modules/Both_Joined.Runs/SQLite_seven")
set(want_pg "Both_Server.Runs\nEngines/Both_Store.Runs/PostgreSQL\nEngines/Server_Store.Runs/PostgreSQL\n"
            "Modules/Both_Joined.Runs/PostgreSQL_seven\nModules/Server_Joined.Runs/PostgreSQL_seven\n"
            "Server_Plain.Runs\nServer_Server.Runs")
foreach(label unit gui pg)
  listed(${label} got)
  string(CONCAT want ${want_${label}})
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "label ${label} lists\n${got}\ninstead of\n${want}")
  endif()
endforeach()

# Every test runs, each on the engine its name ends with.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build -V
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "the tests failed:\n${out}")
endif()
foreach(engine SQLite PostgreSQL)
  if(NOT out MATCHES "[0-9]+: ran on ${engine}\n")
    message(FATAL_ERROR "no test ran on ${engine}:\n${out}")
  endif()
endforeach()
string(REGEX MATCHALL "[0-9]+: Test command: [^\n]*--gtest_filter=[^ \n]*/(SQLite|PostgreSQL)" commands "${out}")
string(REGEX MATCHALL "[0-9]+: ran on [A-Za-z]+" said "${out}")
foreach(line IN LISTS said)
  string(REGEX MATCH "^[0-9]+" n "${line}")
  string(REGEX MATCH "[A-Za-z]+$" engine "${line}")
  string(REGEX MATCH "(^|;)${n}: Test command: [^;]*--gtest_filter=[^ ;]*/${engine}" named "${commands}")
  if(NOT named)
    message(FATAL_ERROR "test ${n} ran on ${engine}, which its name does not say:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
