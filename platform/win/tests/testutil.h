// Shared helpers of the platform layer's tests.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testutil {
// A fresh folder for this test process (Linux path, UTF-8), removed at exit.
const std::string& TempRoot();
// A new empty folder under TempRoot() (named after name).
std::string NewDir(const char* name);
// Runs the helper program with arguments; returns its exit code (-1 on failure).
int RunHelper(const std::vector<std::string>& args);
// Starts the helper without waiting; returns its pid.
int StartHelper(const std::vector<std::string>& args);
std::string HelperPath();
// Folder of the test executable.
std::string TestBinDir();
void WriteText(const std::string& linuxPath, const std::string& content);
std::string ReadText(const std::string& linuxPath);
}  // namespace testutil
