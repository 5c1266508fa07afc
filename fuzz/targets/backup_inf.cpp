// Index files of backup and export disk sets (BACKUP.INF, Export.INF) as the
// backup library reads them from a disk folder before a restore or import.
#include "harness.h"
#include "quiet_ui.h"

#include <TransferDlg.h>
#include <win/pathmap.h>

#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  const std::string& dir = fuzz::ScratchDir();
  mkdir((dir + "/Disk1").c_str(), 0700);
  mkdir((dir + "/Export1").c_str(), 0700);
  fuzz::WriteInput(data, size, "Disk1/BACKUP.INF");
  fuzz::WriteInput(data, size, "Export1/Export.INF");
  std::string base = win::ToWindowsPath(dir);
  for (CDiskSetReader::Kind kind : {CDiskSetReader::kRestore, CDiskSetReader::kImport}) {
    CDiskSetReader reader(kind, base.c_str(), 1);
    reader.m_nDisk = 1;
    reader.m_strFolder = (base + (kind == CDiskSetReader::kImport ? "\\Export1" : "\\Disk1")).c_str();
    int r = reader.ReadInf();
    if (r == 1 && (reader.m_nState < -1 || reader.m_nState > 1)) fuzz::Fail("state outside -1..1 accepted");
  }
  return 0;
}
