// Helpers the document classes of every module family share: the writer
// that only collects file lists, the progress report of a binder operation
// and the export of one binder's XML or DTD.
#pragma once

#include <afxwin.h>

#include <functional>

#include "BaseDoc.h"
#include "OutXml.h"

namespace modkit {

// A writer that only collects file lists, for a family or module that
// supplies none of its own: it writes no kind and knows no folder.
class CListWriter : public COutXml {
 public:
  CString GetDataFolder() override { return CString(); }
  CString GetXmlChkFileName() override { return CString(); }
  CStringArray* GetOthrsTypeNames() override { return nullptr; }
  CStringArray* GetOthrsFilePrefixes() override { return nullptr; }
  CStringArray* GetOthrsFolderNames() override { return nullptr; }
  int CreateKindXml(CFile*) override { return 0; }
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray*) override { return 0; }
  int GetKindNameAry(CStringArray*) override { return 0; }
};

// One line of a binder operation's report, under the binder's data name.
void Report(DLVPROGRESSPROC pProc, long lUser, const CString& strData, const CString& strText);

// Writes strFolder\strName through `write`: 1 when it wrote something, 0
// when the name is empty, the file cannot be made or nothing was written.
int WriteBinderFile(const CString& strFolder, const CString& strName, const std::function<int(CFile*)>& write);

// The binder's XML and DTD as the writer makes them, into strFolder under
// the name the family's table gives (0 without a writer).
int ExportKindXml(COutXml* pOut, const CString& strFolder, const CString& strFileName);
int ExportKindDtd(COutXml* pOut, const CString& strFolder, const CString& strFileName, const CString& strDataName);

}  // namespace modkit
