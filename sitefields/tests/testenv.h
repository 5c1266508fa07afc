// Shared helpers of the construction field tests.
#pragma once
#include <afx.h>
#include <string>

// A file of the tests' data folder as a path the library reads.
std::string TestData(const char* name);
// The program folder the build installs into.
std::string BinDir();
