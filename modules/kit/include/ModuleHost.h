// What a standard module's document takes over from the document program
// that hosts it, and the shared data folder.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <functional>

namespace modkit {

// The values of the hosting program's construction.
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

// The photo database's data folder without its trailing delimiter; empty
// when it is not known.
CString DataFolder();

// Runs work in a worker thread while this thread keeps its messages moving
// (a document's data conversion at open); runs it here when no thread can be
// started.
void RunWhilePumping(const std::function<void()>& work);

}  // namespace modkit
