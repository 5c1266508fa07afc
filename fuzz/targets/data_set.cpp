// Data set folders of backups and exported box sets as the restore and the
// imports check them before reading: the input is split at its first two
// NUL bytes into schema.ini, the table index TABLES.INF and the PICTURE
// table of a folder, which the transfer library's check then reads (its
// schema sections, the index lines, every table's rows, size and checksum).
#include "harness.h"
#include "quiet_ui.h"

#include <Transfer.h>
#include <win/pathmap.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  const std::string& dir = fuzz::ScratchDir();
  mkdir((dir + "/Disk1").c_str(), 0700);
  const char* names[3] = {"Disk1/schema.ini", "Disk1/TABLES.INF", "Disk1/PICTURE"};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const void* nul = i < 2 ? memchr(data + at, 0, size - at) : nullptr;
    size_t end = nul ? (size_t)((const uint8_t*)nul - data) : size;
    fuzz::WriteInput(data + at, end - at, names[i]);
    at = end < size ? end + 1 : size;
  }
  std::string folder = win::ToWindowsPath(dir + "/Disk1");
  char problem[512];
  memset(problem, 'x', sizeof problem);
  int whole = CheckDataSet(folder.c_str(), problem, sizeof problem);
  if (!memchr(problem, 0, sizeof problem)) fuzz::Fail("the fault text is not ended");
  if (!whole && !problem[0]) fuzz::Fail("a damaged set without its fault named");
  return 0;
}
