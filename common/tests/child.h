// Runs this test program again as a helper process in a given role.
#pragma once
#include <string>
#include <vector>

// Starts the test executable with COMMON_TEST_ROLE=role and the arguments;
// returns its process id. The helper's stdout is connected to *readFd when
// readFd is given.
int StartChild(const std::string& role, const std::vector<std::string>& args, int* readFd = nullptr);
// Waits for the helper and returns its exit code (-1 when it did not exit).
int WaitChild(int pid);
// The role this process was started in, or empty.
std::string ChildRole();
