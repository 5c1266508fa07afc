// The engines a test program's engine tests run on, and the instantiation
// of such tests: TEST_P suites whose parameter is the engine.
#pragma once
#include "dbms/dialect.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// The engines a program's engine tests run on. One program serves both
// runs: suite_test(... BOTH_ENGINES) links the list "SQLite,PostgreSQL" and
// registers the tests whose engine is PostgreSQL (the last part of their
// name starts with it) under the label pg, the others under the program's
// own label; a LABEL pg program links "PostgreSQL". Any other program
// runs its tests on SQLite. The engine is each test's parameter and part
// of its name, so a test runs on the engine its name says or not at all.
extern "C" const char* suite_test_engines() __attribute__((weak));

namespace dbms_testing {

inline std::string EngineName(const testing::TestParamInfo<dbms::Engine>& info)
{
    return info.param == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// The program's engines among `among`, in the order of the list. An unknown
// word in the list ends the program: no test may run on a guessed engine.
inline std::vector<dbms::Engine> TestEngines(
    std::initializer_list<dbms::Engine> among = {dbms::Engine::SQLite, dbms::Engine::PostgreSQL})
{
    const std::string list = suite_test_engines ? suite_test_engines() : "SQLite";
    std::vector<dbms::Engine> engines;
    for (size_t from = 0; from <= list.size();) {
        size_t to = list.find(',', from);
        if (to == std::string::npos) to = list.size();
        const std::string word = list.substr(from, to - from);
        dbms::Engine e;
        if (word == "SQLite") e = dbms::Engine::SQLite;
        else if (word == "PostgreSQL") e = dbms::Engine::PostgreSQL;
        else {
            fprintf(stderr, "unknown test engine '%s' in '%s'\n", word.c_str(), list.c_str());
            abort();
        }
        for (dbms::Engine a : among)
            if (a == e) engines.push_back(e);
        from = to + 1;
    }
    return engines;
}

#define INSTANTIATE_ON_BOTH_ENGINES(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(dbms_testing::TestEngines()),      \
                             dbms_testing::EngineName)

// Tests of the local engine alone, run only where the program runs SQLite.
#define INSTANTIATE_ON_SQLITE(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                        \
                             testing::ValuesIn(dbms_testing::TestEngines({dbms::Engine::SQLite})), \
                             dbms_testing::EngineName);                                             \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite)

}  // namespace dbms_testing
