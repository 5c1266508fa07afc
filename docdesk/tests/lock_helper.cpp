// A second program for the lock tests: it holds a file, takes a lock at a
// signal, or tries to write or delete a file, as another workstation would.
#include <afx.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "DocDeskApp.h"

namespace {

bool Exists(const char* path) { return access(path, F_OK) == 0; }

// The file appears with its text whole: the test reads it once it exists.
void Touch(const char* path, const std::string& text = std::string()) {
  std::string temp = std::string(path) + ".part";
  std::ofstream(temp) << text;
  rename(temp.c_str(), path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (mode == "hold" && argc == 4) {  // hold <file> <ready>
    HANDLE h = ::CreateFile(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    Touch(argv[3]);
    for (;;) pause();
  }
  if (mode == "take" && argc == 6) {  // take <dlv> <owner> <go> <result>
    while (!Exists(argv[4])) usleep(200);
    CFile* held = nullptr;
    CString holder;
    docdesk::LockResult r = docdesk::TakeLock(argv[2], argv[3], &held, &holder);
    Touch(argv[5], std::to_string(static_cast<int>(r)));
    for (;;) pause();
  }
  if (mode == "signal" && argc == 4) {  // signal <name> <ready>: holds the name as the program does
    CLanchChk chk;
    chk.SetAppName(argv[2]);
    if (chk.IsAppAlreadyRunning(1)) return 3;
    Touch(argv[3]);
    for (;;) pause();
  }
  if (mode == "probe") {  // probe <name>: 1 when a program holds the name
    CLanchChk chk;
    chk.SetAppName(argv[2]);
    return chk.IsAppAlreadyRunning(1);
  }
  if (mode == "write") {  // write <file>: 0 or the error
    HANDLE h = ::CreateFile(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return 0;
  }
  if (mode == "read") {  // read <file>: 0 or the error
    HANDLE h = ::CreateFile(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return 0;
  }
  if (mode == "delete") {  // delete <file>: 0 or the error
    return ::DeleteFile(argv[2]) ? 0 : static_cast<int>(::GetLastError());
  }
  return 2;
}
