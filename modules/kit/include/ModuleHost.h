// What a module's document takes over from the document program that opens
// it: its folders, the open construction and its lock state.
#pragma once

#include <afxwin.h>

class CImageList;

namespace modkit {

struct HostValues {
  CString dataPath;      // data folder, without trailing backslash
  CString settingPath;   // setting folder
  CString dlvFilePath;   // the data tree file of the open construction
  CString enterName;     // the construction's owner name
  long conNumber = 0;
  CImageList* sysImages = nullptr;
  int lockedByOther = 0;
};

// Reads the values of the hosting program; false when the process has no
// document program's application object (values then stay empty).
bool ReadHostValues(HostValues& values);
// Tests stand in for the document program.
void SetHostValuesForTest(const HostValues* pValues);

}  // namespace modkit
