// What every standard module has in common: the plain C entry points the
// document program, the photo delivery library and the conversion library
// bind by name, over one description of the module (standard code, file
// prefix, classes, empty tree, writer and importer).
//
// A module states its description once and expands the entry macros in one
// of its sources:
//
//   static modkit::ModuleJobs g_jobs;
//   static const modkit::ModuleDesc g_desc = {...};
//   MODULE_STANDARD_ENTRIES(g_desc, g_jobs)
//
// The job state lives in the module's own source (internal linkage) and the
// kit is compiled with hidden symbols, so two modules loaded into one process
// never share an output or input job.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

class CFile;
class CInXml;
class CNodeOb;
class CNoInpList;
class CNxSingleDocTemplate;

namespace modkit {

// Progress of an import: (user value, status text, text, position, total,
// flag); -1 asks the module to stop.
typedef int (*ImportProgress)(long user, CString status, CString text, int position, int total, int flag);

// One binder of the empty data tree. `parent` names the first-level binder
// element that receives it; null for a first-level binder.
struct BinderDef {
  const char* element;
  const char* dataName;
  const char* parent;
};

// The operations of the module's delivery writer that the output job calls.
class OutJobWriter {
 public:
  virtual ~OutJobWriter() = default;
  virtual int GetNameAry(CStringArray* pNames, CString strKind) = 0;
  virtual int GetPathAry(CStringArray* pPaths, CString strKind) = 0;
  virtual int GetSizeAry(CDWordArray* pSizes, CString strKind) = 0;
  virtual int CreateXml(CFile* pFile, CString strKind) = 0;
  virtual int CreateDtd(CFile* pFile, CString strKind) = 0;
  virtual int GetUnInpChkFlg() = 0;
  virtual int GetSubFolderName(CStringArray* pNames, CStringArray* pJpNames) = 0;
};

// A writer class W (derived from COutXml) with the constructor (output tree,
// data folder, construction number, check tree), PrepareOutData and the
// kind operations, seen through the job's interface.
template <class W>
class WriterOf : public OutJobWriter {
 public:
  WriterOf(CNodeOb* pTree, const CString& strFolder, long lConNum, CNodeOb* pChkTree)
      : m_writer(pTree, strFolder, static_cast<int>(lConNum), pChkTree) {}
  W& Writer() { return m_writer; }
  int GetNameAry(CStringArray* p, CString k) override { return m_writer.GetNameAry(p, k); }
  int GetPathAry(CStringArray* p, CString k) override { return m_writer.GetPathAry(p, k); }
  int GetSizeAry(CDWordArray* p, CString k) override { return m_writer.GetSizeAry(p, k); }
  int CreateXml(CFile* f, CString k) override { return m_writer.CreateXml(f, k); }
  int CreateDtd(CFile* f, CString k) override { return m_writer.CreateDtd(f, k); }
  int GetUnInpChkFlg() override { return m_writer.GetUnInpChkFlg(); }
  int GetSubFolderName(CStringArray* n, CStringArray* j) override { return m_writer.GetSubFolderName(n, j); }

 private:
  W m_writer;
};

template <class W>
OutJobWriter* NewWriter(CNodeOb* pTree, const CString& strFolder, long lConNum, CNodeOb* pChkTree) {
  auto* p = new WriterOf<W>(pTree, strFolder, lConNum, pChkTree);
  p->Writer().PrepareOutData();  // its result is not used
  return p;
}

// The check tree through a writer made for that purpose only.
template <class W>
CNodeOb* LoadCheckTree(const CString& strFolder) {
  W writer(nullptr, strFolder, 0, nullptr);
  return writer.LoadXmlChkTree();
}

template <class I>
CInXml* NewImporter(long lConNum, const CString& strFolder) {
  return new I(static_cast<int>(lConNum), strFolder);
}

struct ModuleDesc {
  const char* criterion;   // standard code ("MEKAN16")
  const char* filePrefix;  // lower-case file prefix; the check file is "<prefix>_xmlchk.cfg"
  const char* moduleFile;  // the file whose version block gives "dll_version" ("Mekan16.dll")
  const char* dlvVersion;  // the data layout version ("5")
  CRuntimeClass* (*docClass)();
  CRuntimeClass* (*frameClass)();
  CRuntimeClass* (*viewClass)();
  const BinderDef* binders;
  int binderCount;
  OutJobWriter* (*newWriter)(CNodeOb* pTree, const CString& strFolder, long lConNum, CNodeOb* pChkTree);
  CNodeOb* (*loadCheckTree)(const CString& strFolder);
  CInXml* (*newImporter)(long lConNum, const CString& strFolder);
  const void* anchor;  // an address inside the module (its own instance)
  // The family's missing-input check over a data tree (the node holding
  // 完成図書データ) against the check tree, as the document window's input
  // check runs it; null: the common check.
  void (*inputCheck)(CNodeOb* pData, CNodeOb* pChkTree, CNoInpList* pList) = nullptr;
};

// The module-global jobs: one output and one input job at a time.
//
// An input job never touches the construction's documents until its import
// has succeeded: the importer works in a folder of its own beside them
// (strInStage, the importer's data folder), and only a successful import is
// swapped in. The job holds the construction's lock from its start to its
// end and refuses to start while another program holds it.
struct ModuleJobs {
  CNodeOb* pOutTree = nullptr;
  CNodeOb* pOutChkTree = nullptr;
  OutJobWriter* pWriter = nullptr;
  CString strOutDlv;         // the data tree file the output job was read from
  CInXml* pImporter = nullptr;
  CFile* pInLock = nullptr;  // the construction's lock, held by the input job
  CString strInDlv;          // the construction's data tree file
  CString strInStage;        // the folder the importer builds the new documents in
};

// The construction's lock for a short job on its data tree file: taken
// (created or adopted) when no running program holds it. Released, and its
// file removed, when the object goes.
class JobLock {
 public:
  explicit JobLock(const CString& strDlvPath);
  ~JobLock();
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;
  bool Held() const { return m_pHeld != nullptr; }
  // The holder's text (its first line) when another program holds it.
  const CString& Holder() const { return m_strHolder; }
  bool HeldByOther() const { return m_bOther; }
  // Gives the held lock away (the caller deletes it and its file).
  CFile* Release() {
    CFile* p = m_pHeld;
    m_pHeld = nullptr;
    return p;
  }

 private:
  CString m_strLock;
  CFile* m_pHeld = nullptr;
  CString m_strHolder;
  bool m_bOther = false;
};

// The owner text the suite writes into a construction's lock.
CString LockOwnerText();

// ---- What the entries do (the module's sources call them through the macros)
CNxSingleDocTemplate* DocTemplate(const ModuleDesc& d);
CString Criterion(const ModuleDesc& d);
CString XmlChkFName(const ModuleDesc& d);
void CloseFrame();
int RestoreWindow();
void SetBCMenu();
void StartProcess();
CNodeOb* EmptyDlvTree(const ModuleDesc& d);
int InitOutXmlData(const ModuleDesc& d, ModuleJobs& j, long lConNum);
void ExitOutXmlData(ModuleJobs& j);
int GetNameAry(ModuleJobs& j, CStringArray* p, const char* kind);
int GetPathAry(ModuleJobs& j, CStringArray* p, const char* kind);
int GetSizeAry(ModuleJobs& j, CDWordArray* p, const char* kind);
int CreateXML(ModuleJobs& j, CFile* f, const char* kind);
int CreateDTD(ModuleJobs& j, CFile* f, const char* kind);
int GetUnInpChkFlg(ModuleJobs& j);
int SubFolderName(ModuleJobs& j, CStringArray* pNames, CStringArray* pJpNames);
// The missing-input check of the open output job's construction, over its
// data tree as stored (the tree the document window checks and shows; the
// writer's prepared copy has dropped its empty elements, a blanked title
// among them, and the check would pass over that record): one row per
// finding, as the document window names it (see
// OutCheckRow); the number of rows, -1 without an output job.
int OutInputCheck(const ModuleDesc& d, ModuleJobs& j, CStringArray* pRows);
// One row of OutInputCheck: the binder as the tree shows it, the record's
// number in the binder's list (1-based; 0 for a finding on the binder
// itself), the record's title, the item, the message and the binder's data
// name, joined by tabs.
CString OutCheckRow(const CString& strBinder, int nNumber, const CString& strTitle, const CString& strItem,
                    const CString& strMessage, const CString& strDataName);
int InitInXmlData(const ModuleDesc& d, ModuleJobs& j, long lConNum);
void ExitInXmlData(ModuleJobs& j);
int ChkStructure(ModuleJobs& j, CString strFolder);
int CreateDir(ModuleJobs& j);
int ImportStart(ModuleJobs& j, CString strFolder, ImportProgress pProc, long lUser);
int DeleteData(ModuleJobs& j);
// Lines for a message box, one a line; past a screenful the rest are
// counted ("ほか N 件").
CString ListOf(const CStringArray& lines);

// The module's own SETTING_FILE resource `id` as bytes; false when the
// module has none.
bool SettingFile(const ModuleDesc& d, UINT id, CString& strText);
// The module's "FileVersion" as its version block stores it.
CString ModuleVersion(const ModuleDesc& d);

}  // namespace modkit

#define MODULE_KIT_EXPORT extern "C" __attribute__((visibility("default")))

// One entry each, so that a module may leave one out.
#define MODULE_ENTRY_DLLDocTemplate(D, J) \
  MODULE_KIT_EXPORT CNxSingleDocTemplate* DLLDocTemplate() { return modkit::DocTemplate(D); }
#define MODULE_ENTRY_GetCriterion(D, J) \
  MODULE_KIT_EXPORT CString GetCriterion() { return modkit::Criterion(D); }
#define MODULE_ENTRY_GetXmlChkFName(D, J) \
  MODULE_KIT_EXPORT CString GetXmlChkFName() { return modkit::XmlChkFName(D); }
#define MODULE_ENTRY_DLLCloseFrame(D, J) \
  MODULE_KIT_EXPORT void DLLCloseFrame() { modkit::CloseFrame(); }
#define MODULE_ENTRY_DLLRestoreWindow(D, J) \
  MODULE_KIT_EXPORT int DLLRestoreWindow() { return modkit::RestoreWindow(); }
#define MODULE_ENTRY_DLLSetBC_MENU(D, J) \
  MODULE_KIT_EXPORT void DLLSetBC_MENU() { modkit::SetBCMenu(); }
#define MODULE_ENTRY_DLLStartProcess(D, J) \
  MODULE_KIT_EXPORT void DLLStartProcess() { modkit::StartProcess(); }
#define MODULE_ENTRY_DLLGetEmptyDlvTree(D, J) \
  MODULE_KIT_EXPORT CNodeOb* DLLGetEmptyDlvTree() { return modkit::EmptyDlvTree(D); }
#define MODULE_ENTRY_DLLInitOutXmlData(D, J) \
  MODULE_KIT_EXPORT int DLLInitOutXmlData(long n) { return modkit::InitOutXmlData(D, J, n); }
#define MODULE_ENTRY_DLLExitOutXmlData(D, J) \
  MODULE_KIT_EXPORT void DLLExitOutXmlData() { modkit::ExitOutXmlData(J); }
#define MODULE_ENTRY_DLLGetNameAry(D, J) \
  MODULE_KIT_EXPORT int DLLGetNameAry(CStringArray* p, const char* k) { return modkit::GetNameAry(J, p, k); }
#define MODULE_ENTRY_DLLGetPathAry(D, J) \
  MODULE_KIT_EXPORT int DLLGetPathAry(CStringArray* p, const char* k) { return modkit::GetPathAry(J, p, k); }
#define MODULE_ENTRY_DLLGetSizeAry(D, J) \
  MODULE_KIT_EXPORT int DLLGetSizeAry(CDWordArray* p, const char* k) { return modkit::GetSizeAry(J, p, k); }
#define MODULE_ENTRY_DLLCreateXML(D, J) \
  MODULE_KIT_EXPORT int DLLCreateXML(CFile* f, const char* k) { return modkit::CreateXML(J, f, k); }
#define MODULE_ENTRY_DLLCreateDTD(D, J) \
  MODULE_KIT_EXPORT int DLLCreateDTD(CFile* f, const char* k) { return modkit::CreateDTD(J, f, k); }
#define MODULE_ENTRY_DLLGetUnInpChkFlg(D, J) \
  MODULE_KIT_EXPORT int DLLGetUnInpChkFlg() { return modkit::GetUnInpChkFlg(J); }
#define MODULE_ENTRY_DLLInitInXmlData(D, J) \
  MODULE_KIT_EXPORT int DLLInitInXmlData(long n) { return modkit::InitInXmlData(D, J, n); }
#define MODULE_ENTRY_DLLExitInXmlData(D, J) \
  MODULE_KIT_EXPORT void DLLExitInXmlData() { modkit::ExitInXmlData(J); }
#define MODULE_ENTRY_DLLChkStructure(D, J) \
  MODULE_KIT_EXPORT int DLLChkStructure(CString s) { return modkit::ChkStructure(J, s); }
#define MODULE_ENTRY_DLLCreateDir(D, J) \
  MODULE_KIT_EXPORT int DLLCreateDir() { return modkit::CreateDir(J); }
#define MODULE_ENTRY_DLLImportStart(D, J)                                                   \
  MODULE_KIT_EXPORT int DLLImportStart(CString s, modkit::ImportProgress p, long u) { \
    return modkit::ImportStart(J, s, p, u);                                                 \
  }
#define MODULE_ENTRY_DLLDeleteData(D, J) \
  MODULE_KIT_EXPORT int DLLDeleteData() { return modkit::DeleteData(J); }
#define MODULE_ENTRY_DLLSubFolderName(D, J)                                    \
  MODULE_KIT_EXPORT int DLLSubFolderName(CStringArray* n, CStringArray* j) { \
    return modkit::SubFolderName(J, n, j);                                     \
  }

#define MODULE_ENTRY_DLLOutInputCheck(D, J) \
  MODULE_KIT_EXPORT int DLLOutInputCheck(CStringArray* p) { return modkit::OutInputCheck(D, J, p); }

#define MODULE_ENTRY(name, D, J) MODULE_ENTRY_##name(D, J)

// The 23 entries every standard module exports.
#define MODULE_STANDARD_ENTRIES(D, J)                                                                     \
  MODULE_ENTRY(DLLDocTemplate, D, J)                                                                      \
  MODULE_ENTRY(GetCriterion, D, J)                                                                        \
  MODULE_ENTRY(GetXmlChkFName, D, J)                                                                      \
  MODULE_ENTRY(DLLCloseFrame, D, J)                                                                       \
  MODULE_ENTRY(DLLRestoreWindow, D, J)                                                                    \
  MODULE_ENTRY(DLLSetBC_MENU, D, J)                                                                       \
  MODULE_ENTRY(DLLStartProcess, D, J)                                                                     \
  MODULE_ENTRY(DLLGetEmptyDlvTree, D, J)                                                                  \
  MODULE_ENTRY(DLLInitOutXmlData, D, J)                                                                   \
  MODULE_ENTRY(DLLExitOutXmlData, D, J)                                                                   \
  MODULE_ENTRY(DLLGetNameAry, D, J)                                                                       \
  MODULE_ENTRY(DLLGetPathAry, D, J)                                                                       \
  MODULE_ENTRY(DLLGetSizeAry, D, J)                                                                       \
  MODULE_ENTRY(DLLCreateXML, D, J)                                                                        \
  MODULE_ENTRY(DLLCreateDTD, D, J)                                                                        \
  MODULE_ENTRY(DLLGetUnInpChkFlg, D, J)                                                                   \
  MODULE_ENTRY(DLLOutInputCheck, D, J)                                                                    \
  MODULE_ENTRY(DLLInitInXmlData, D, J)                                                                    \
  MODULE_ENTRY(DLLExitInXmlData, D, J)                                                                    \
  MODULE_ENTRY(DLLChkStructure, D, J)                                                                     \
  MODULE_ENTRY(DLLCreateDir, D, J)                                                                        \
  MODULE_ENTRY(DLLImportStart, D, J)                                                                      \
  MODULE_ENTRY(DLLDeleteData, D, J)
