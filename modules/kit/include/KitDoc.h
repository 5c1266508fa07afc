// Helpers the document and option classes of every module family share:
// the writer that only collects file lists, the progress report of a binder
// operation, the export of one binder's XML or DTD, the set-up trees and the
// option file.
#pragma once

#include <afxwin.h>

#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "BaseDoc.h"
#include "OutXml.h"

class CInXml;
class CNodeOb;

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
// The entries the reader's last import of chosen items left out, one line
// each to the caller's log (the flag 0: no file came in).
void ReportLeftOut(const CInXml& reader, DLVPROGRESSPROC pProc, long lUser, const CString& strDataName);

// Writes strFolder\strName through `write`, into a new file beside it that
// replaces the name once whole: 1 when it wrote something, 0 when the name
// is empty, the file cannot be made or nothing was written (the name is then
// left as it was).
int WriteBinderFile(const CString& strFolder, const CString& strName, const std::function<int(CFile*)>& write);

// The binder's XML and DTD as the writer makes them, into strFolder under
// the name the family's table gives (0 without a writer).
int ExportKindXml(COutXml* pOut, const CString& strFolder, const CString& strFileName);
int ExportKindDtd(COutXml* pOut, const CString& strFolder, const CString& strFileName, const CString& strDataName);

// ---- Set-up trees

bool IsFile(const CString& strPath);
// strFolder\strName.
CString SettingFilePath(const CString& strFolder, const CString& strName);
// The module that carries this code: found by its file name, else by an
// address inside it.
HINSTANCE ResourceModule(const char* pszModuleFile);
// Writes the module's SETTING_FILE resource nId to strPath: 1 written, 0 no
// module or a failed write, -1 no such resource (nothing is written then).
int WriteSettingResource(const char* pszModuleFile, const CString& strPath, UINT nId);
// A set-up tree of the program folder: its root when it names the
// criterion, else null; an unreadable file is told with the set-up message.
CNodeOb* LoadSetupTree(const CString& strPath, const CString& strCriterion);
// Set-up trees read side by side: each file started is parsed on a thread
// of its own, and Take waits for that file alone, so a document that reads
// several when it is made waits for the largest, not for their sum.
class SetupReads {
 public:
  SetupReads() = default;
  SetupReads(const SetupReads&) = delete;
  SetupReads& operator=(const SetupReads&) = delete;
  // Waits for the reads not taken and frees their trees.
  ~SetupReads();
  void Start(const CString& strPath);
  // What LoadSetupTree gives for strPath (told on the calling thread); a
  // path not started is read here.
  CNodeOb* Take(const CString& strPath, const CString& strCriterion);

 private:
  std::vector<std::pair<std::string, std::future<CNodeOb*>>> m_reads;
};
// The history or candidate list at strPath, first made by writeDefault when
// no file is there: its root when it names the criterion, else null.
CNodeOb* LoadListTree(const CString& strPath, const CString& strCriterion, const std::function<void()>& writeDefault);
// Writes a history or candidate list (0 without one).
int SaveListTree(CNodeOb* pTree, const CString& strPath);
extern const char kNoSetupMessage[];

// ---- Open documents

// Counts a document of the module (its row of the family's table) opened
// (+1) or closed (-1) in this process.
void CountOpenDocument(const void* pModule, int nDelta);
// The module's documents open in this process: its option file is read
// anew only while there are none, so that unsaved option edits stay.
int OpenDocuments(const void* pModule);

// ---- Option files

// The user's desktop, the options' default folder for added files.
CString DesktopFolder();
// The option tree as the option file holds it.
CString OptionFileText(CNodeOb* pOption);
// Writes the option file only when its text changed, through a new file
// renamed over the old: 1 written or unchanged, 0 nothing to write or a
// failed write.
int SaveOptionFile(const CString& strPath, const CString& strText);

}  // namespace modkit
