// Paths a test program is given through its environment: helper programs,
// test data folders and other build products. The build sets them for each
// test (suite_test_env in cmake/Suite.cmake) rather than compiling them in,
// so that a compile holds no folder of the checkout and a build in another
// folder reuses it from the compiler cache.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dbms_testing {

// The value of the environment variable NAME. A test that lacks it cannot
// mean anything: the process ends at once, naming the variable (a missing
// path must never let a test pass or skip quietly).
inline std::string TestPath(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v) {
        std::fprintf(stderr,
                     "\n*** %s is not set: a test program gets its paths from the environment its test command "
                     "gives it (run it through ctest)\n",
                     name);
        std::fflush(stderr);
        std::abort();
    }
    return v;
}

}  // namespace dbms_testing
