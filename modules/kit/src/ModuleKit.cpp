// The entries every standard module exports, over the module's description.
#include "ModuleKit.h"
#include "ModuleHost.h"

#include <afxwin.h>

#include <rc/resources.h>
#include <win/module.h>
#include <win/pathmap.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "ApiFuncs.h"
#include "BaseDoc.h"  // LoadFile
#include "ConLock.h"
#include "EdelVerUtils.h"
#include "InXml.h"
#include "KeyPath.h"
#include "MainFrameBase.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "NxSingleDocTemplate.h"
#include "PathFunc.h"

namespace modkit {

namespace {

const UINT kTemplateId = 25004;  // menu, accelerators and document string
const UINT kMenuImages = 25074;  // the image strip of the owner-drawn menu

HINSTANCE ModuleInstance(const ModuleDesc& d) { return win::ModuleFromAddress(d.anchor); }

// The main window of the calling thread: the frame of the construction that
// thread serves, or null on a thread without one.
CWnd* CallerMainWnd() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pWnd = pThread ? pThread->m_pMainWnd : nullptr;
  return pWnd && pWnd->GetSafeHwnd() ? pWnd : nullptr;
}

CMainFrameBase* CallerFrame() { return dynamic_cast<CMainFrameBase*>(CallerMainWnd()); }

bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes a folder with everything in it; true when it is gone. Links
// inside are removed, never followed.
bool RemoveFolder(const CString& strPath) {
  std::string linux;
  if (!win::ToLinuxPath(strPath, linux) || linux.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(linux, ec))) return true;
  std::filesystem::remove_all(linux, ec);
  return !ec && !std::filesystem::exists(std::filesystem::symlink_status(linux, ec));
}

}  // namespace

// ---- Document template and codes ---------------------------------------------------

CNxSingleDocTemplate* DocTemplate(const ModuleDesc& d) {
  // While the template is made the module's own resources come first.
  HINSTANCE hSelf = ModuleInstance(d);
  HINSTANCE hOld = AfxGetResourceHandle();
  if (hSelf) AfxSetResourceHandle(hSelf);
  CNxSingleDocTemplate* pTemplate = nullptr;
  try {
    pTemplate = new CNxSingleDocTemplate(hSelf, kTemplateId, d.docClass ? d.docClass() : nullptr,
                                         d.frameClass ? d.frameClass() : nullptr,
                                         d.viewClass ? d.viewClass() : nullptr, d.criterion);
  } catch (const std::bad_alloc&) {
    pTemplate = nullptr;
  }
  AfxSetResourceHandle(hOld);
  return pTemplate;
}

CString Criterion(const ModuleDesc& d) { return d.criterion; }

CString XmlChkFName(const ModuleDesc& d) { return CString(d.filePrefix) + "_xmlchk.cfg"; }

// ---- Window entries: the frame of the calling thread --------------------------------

void CloseFrame() {
  if (CWnd* pWnd = CallerMainWnd()) pWnd->SendMessage(WM_CLOSE);
}

int RestoreWindow() {
  CMainFrameBase* pFrame = CallerFrame();
  return pFrame ? pFrame->RestoreWindow() : SW_SHOW;
}

void SetBCMenu() {
  CMainFrameBase* pFrame = CallerFrame();
  if (!pFrame) return;
  HMENU hOld = ::GetMenu(pFrame->GetSafeHwnd());
  HMENU hNew = pFrame->NewMenu(kMenuImages, kTemplateId);
  if (!hNew) return;
  ::SetMenu(pFrame->GetSafeHwnd(), hNew);
  if (hOld && hOld != hNew) ::DestroyMenu(hOld);
}

void StartProcess() {
  if (CMainFrameBase* pFrame = CallerFrame()) pFrame->StartProcess();
}

// ---- Empty data tree --------------------------------------------------------------------

CString ModuleVersion(const ModuleDesc& d) {
  char buf[128] = {0};
  verutils::GetResourceVersionInfo(d.moduleFile, buf, "FileVersion");
  return buf;
}

CNodeOb* EmptyDlvTree(const ModuleDesc& d) {
  CNodeOb* pRoot = new CNodeOb(CString("dlvdata"), nullptr);
  CNodeOb* pManage = pRoot->AddChild("manage_info");
  pManage->AddChild("check_flg", "0");
  pManage->AddChild(CString("criterion"), CString(d.criterion));
  pManage->AddChild(CString("dll_version"), ModuleVersion(d));
  pManage->AddChild(CString("dlv_version"), CString(d.dlvVersion));
  CNodeOb* pList = pRoot->AddChild("完成図書データ");
  for (int i = 0; i < d.binderCount; ++i) {
    const BinderDef& b = d.binders[i];
    CNodeOb* pParent = pList;
    if (b.parent) {
      pParent = nullptr;
      for (int k = 0; k < pList->GetChildCnt() && !pParent; ++k)
        if (pList->GetChild(k)->EleName() == b.parent) pParent = pList->GetChild(k);
      if (!pParent) continue;  // a nested binder without its first-level binder
    }
    CNodeOb* pBinder = pParent->AddChild(b.element);
    pBinder->AddAtt(CString("data_name"), CString(b.dataName));
    pBinder->AddAtt(CString("item_type"), CString("binder"));
  }
  return pRoot;
}

// ---- Output job ----------------------------------------------------------------------------

namespace {

// A delivery opens one short output job per kind and per file it writes, and
// each would load and prepare the whole data tree again. The prepared tree of
// the last job is kept while everything its preparation read is unchanged:
// the data tree file, the check configuration, the option file and the
// ledger files (their kind decides their delivery names).
struct FileStamp {
  CString path;
  bool exists = false;
  DWORD sizeHigh = 0, sizeLow = 0;
  FILETIME written = {0, 0};
};

FileStamp StampOf(const CString& strPath) {
  FileStamp s;
  s.path = strPath;
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (GetFileAttributesEx(strPath, GetFileExInfoStandard, &a)) {
    s.exists = true;
    s.sizeHigh = a.nFileSizeHigh;
    s.sizeLow = a.nFileSizeLow;
    s.written = a.ftLastWriteTime;
  }
  return s;
}

bool Unchanged(const FileStamp& s) {
  FileStamp now = StampOf(s.path);
  return now.exists == s.exists && now.sizeHigh == s.sizeHigh && now.sizeLow == s.sizeLow &&
         now.written.dwLowDateTime == s.written.dwLowDateTime &&
         now.written.dwHighDateTime == s.written.dwHighDateTime;
}

void AddFilePaths(const CNodeOb* pNode, const CString& strFolder, std::vector<FileStamp>& out) {
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    const CNodeOb* pChild = pNode->GetChild(i);
    if (pChild->EleName() == "file_path") {
      CString strText;
      if (pChild->GetChildText(&strText) && !strText.IsEmpty()) out.push_back(StampOf(strFolder + "\\" + strText));
      continue;
    }
    AddFilePaths(pChild, strFolder, out);
  }
}

// The files of the ledger binders: the ledger library reads them while the
// delivery names are given. The other stored files are only listed, at the
// time they are asked for.
void AddLedgerFiles(const CNodeOb* pNode, const CString& strFolder, std::vector<FileStamp>& out) {
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    const CNodeOb* pChild = pNode->GetChild(i);
    CString strKind;
    if (pChild->GetAttValue(CString("data_name"), &strKind) && strKind == "d_ldr")
      AddFilePaths(pChild, strFolder, out);
    else
      AddLedgerFiles(pChild, strFolder, out);
  }
}

struct KeptOutJob {
  const ModuleDesc* pDesc = nullptr;
  const ModuleJobs* pJobs = nullptr;
  CString strFolder;
  long lConNum = 0;
  std::vector<FileStamp> stamps;
  CNodeOb* pTree = nullptr;
  CNodeOb* pChkTree = nullptr;
  OutJobWriter* pWriter = nullptr;

  ~KeptOutJob() { Free(); }
  void Free() {
    delete pWriter;
    pWriter = nullptr;
    delete pTree;
    pTree = nullptr;
    delete pChkTree;
    pChkTree = nullptr;
    stamps.clear();
    pDesc = nullptr;
    pJobs = nullptr;
  }
  bool Fits(const ModuleDesc& d, const ModuleJobs& j, const CString& folder, long con) const {
    if (!pWriter || pDesc != &d || pJobs != &j || lConNum != con || strFolder != folder) return false;
    for (const FileStamp& s : stamps)
      if (!Unchanged(s)) return false;
    return true;
  }
};

std::mutex g_keptMutex;
KeptOutJob g_kept;

CString OptionFileOf(const ModuleDesc& d, const CString& strFolder) {
  return strFolder + "\\dlvsetting\\" + d.filePrefix + "_option.xml";
}

CString CheckFileOf(const ModuleDesc& d) {
  CString strHome = GetHomeDir();
  while (!strHome.IsEmpty() && (strHome.Right(1) == "\\" || strHome.Right(1) == "/")) strHome.Delete(strHome.GetLength() - 1);
  return strHome + "\\MastSet\\" + d.filePrefix + "_xmlchk.cfg";
}

void FreeJob(ModuleJobs& j) {
  delete j.pWriter;
  j.pWriter = nullptr;
  delete j.pOutTree;
  j.pOutTree = nullptr;
  delete j.pOutChkTree;
  j.pOutChkTree = nullptr;
}

}  // namespace

void ExitOutXmlData(ModuleJobs& j) {
  std::lock_guard<std::mutex> lock(g_keptMutex);
  if (g_kept.pJobs == &j && g_kept.pWriter && j.pWriter == g_kept.pWriter) {
    // The kept job owns the prepared tree; the job only lent it.
    j.pWriter = nullptr;
    j.pOutTree = nullptr;
    j.pOutChkTree = nullptr;
    return;
  }
  FreeJob(j);
}

int InitOutXmlData(const ModuleDesc& d, ModuleJobs& j, long lConNum) {
  // A job left open is closed, not leaked.
  ExitOutXmlData(j);
  if (lConNum <= 0 || !d.newWriter || !d.loadCheckTree) return 0;
  CString strFolder = DataFolder();
  if (strFolder.IsEmpty()) return 0;
  std::lock_guard<std::mutex> lock(g_keptMutex);
  CString strDlv;
  strDlv.Format("%s\\documents\\Dlv%05ld\\Dlv%05ld.dlv", static_cast<LPCTSTR>(strFolder), lConNum, lConNum);
  j.strOutDlv = strDlv;
  if (g_kept.Fits(d, j, strFolder, lConNum)) {
    j.pOutTree = g_kept.pTree;
    j.pOutChkTree = g_kept.pChkTree;
    j.pWriter = g_kept.pWriter;
    return 1;
  }
  if (g_kept.pJobs == &j) g_kept.Free();
  j.pOutChkTree = d.loadCheckTree(strFolder);
  if (j.pOutChkTree && IsFile(strDlv)) j.pOutTree = LoadFile(strDlv);
  if (!j.pOutTree) {
    FreeJob(j);
    return 0;
  }
  j.pWriter = d.newWriter(j.pOutTree, strFolder, lConNum, j.pOutChkTree);
  if (!j.pWriter) {
    FreeJob(j);
    return 0;
  }
  // Stamped after the preparation: it may have written the converted tree
  // and the option file back.
  if (!g_kept.pWriter && d.filePrefix && *d.filePrefix) {
    g_kept.pDesc = &d;
    g_kept.pJobs = &j;
    g_kept.strFolder = strFolder;
    g_kept.lConNum = lConNum;
    g_kept.stamps = {StampOf(strDlv), StampOf(CheckFileOf(d)), StampOf(OptionFileOf(d, strFolder))};
    AddLedgerFiles(j.pOutTree, strFolder, g_kept.stamps);
    g_kept.pTree = j.pOutTree;
    g_kept.pChkTree = j.pOutChkTree;
    g_kept.pWriter = j.pWriter;
  }
  return 1;
}

int GetNameAry(ModuleJobs& j, CStringArray* p, const char* kind) {
  return j.pWriter && p ? j.pWriter->GetNameAry(p, kind) : 0;
}
int GetPathAry(ModuleJobs& j, CStringArray* p, const char* kind) {
  return j.pWriter && p ? j.pWriter->GetPathAry(p, kind) : 0;
}
int GetSizeAry(ModuleJobs& j, CDWordArray* p, const char* kind) {
  return j.pWriter && p ? j.pWriter->GetSizeAry(p, kind) : 0;
}
int CreateXML(ModuleJobs& j, CFile* f, const char* kind) {
  return j.pWriter && f ? j.pWriter->CreateXml(f, kind) : 0;
}
int CreateDTD(ModuleJobs& j, CFile* f, const char* kind) {
  return j.pWriter && f ? j.pWriter->CreateDtd(f, kind) : 0;
}
// Without an output job nothing was checked: -1, which the delivery
// library takes as a failed check, never 0 ("nothing missing").
int GetUnInpChkFlg(ModuleJobs& j) { return j.pWriter ? j.pWriter->GetUnInpChkFlg() : -1; }

// ---- The check before a delivery ------------------------------------------------------

namespace {

CString AttOf(const CNodeOb* pNode, const char* pszName) {
  CString strValue;
  if (pNode) pNode->GetAttValue(CString(pszName), &strValue);
  return strValue;
}

// The binder or folder as the binder tree shows it: a folder by the text
// of its Japanese name, anything else by its element name.
CString TreeName(CNodeOb* pKind) {
  static const char* const kFolderNames[][2] = {
      {"sub_folder", "その他サブフォルダ日本語名"}, {"org_folder", "org_jpname"}, {"othrs_folder", "othrs_jpname"}};
  if (!pKind) return CString();
  CString strName = pKind->EleName();
  CString strKind = AttOf(pKind, "data_name");
  for (const auto& f : kFolderNames)
    if (strKind == f[0]) pKind->GetChildText(CString(f[1]), &strName);
  return strName;
}

// The record's place among the records of its kind in its binder, as the
// binder's list numbers them (1-based).
int RecordNumber(CNodeOb* pRecord) {
  CNodeOb* pParent = pRecord ? pRecord->GetParentPtr() : nullptr;
  if (!pParent) return 0;
  int n = 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* pChild = pParent->GetChild(i);
    if (pChild->EleName() == pRecord->EleName()) ++n;
    if (pChild == pRecord) return n;
  }
  return 0;
}

}  // namespace

CString OutCheckRow(const CString& strBinder, int nNumber, const CString& strTitle, const CString& strItem,
                    const CString& strMessage, const CString& strDataName) {
  CString strRow;
  strRow.Format("%s\t%d\t%s\t%s\t%s\t%s", static_cast<LPCTSTR>(strBinder), nNumber, static_cast<LPCTSTR>(strTitle),
                static_cast<LPCTSTR>(strItem), static_cast<LPCTSTR>(strMessage), static_cast<LPCTSTR>(strDataName));
  return strRow;
}

int OutInputCheck(const ModuleDesc& d, ModuleJobs& j, CStringArray* pRows) {
  if (!j.pWriter || !j.pOutChkTree || !pRows) return -1;
  std::unique_ptr<CNodeOb> pStored(IsFile(j.strOutDlv) ? LoadFile(j.strOutDlv) : nullptr);
  if (!pStored) return -1;
  // The node the document window's check starts from.
  CNodeOb* pData = pStored->GetChild("完成図書データ") ? pStored.get() : pStored->GetChild("dlvdata");
  if (!pData) return -1;
  CNoInpList findings;
  if (d.inputCheck)
    d.inputCheck(pData, j.pOutChkTree, &findings);
  else
    CNoInpChk(pData, j.pOutChkTree).Start(&findings);
  for (int i = 0; i < findings.GetSize(); ++i) {
    const NOINPCHK_DATA* pRec = findings.GetObjectA(i);
    if (!pRec) continue;
    // The record is the highest node of the finding below its binder.
    CNodeOb* pRecord = nullptr;
    for (CNodeOb* p : pRec->pNode)
      if (p) pRecord = p;
    CNodeOb* pItem = pRec->pNode[0];
    const bool bOnBinder = !pRecord || pRecord == pRec->pDataNode;
    pRows->Add(OutCheckRow(TreeName(pRec->pDataNode), bOnBinder ? 0 : RecordNumber(pRecord), CString(pRec->szDataName),
                           pItem && !bOnBinder ? pItem->EleName() : CString(), CString(pRec->szMessage),
                           AttOf(pRec->pDataNode, "data_name")));
  }
  return findings.GetSize();
}
int SubFolderName(ModuleJobs& j, CStringArray* pNames, CStringArray* pJpNames) {
  return j.pWriter ? j.pWriter->GetSubFolderName(pNames, pJpNames) : 0;
}

// ---- Construction lock ----------------------------------------------------------------------

CString LockOwnerText() {
  char buf[512] = {0};
  if (!::GetLgcUserName(buf, sizeof buf)) buf[0] = 0;
  return CString(buf);
}

JobLock::JobLock(const CString& strDlvPath) : m_strLock(conlock::LockPathOf(strDlvPath)) {
  CString holder;
  switch (conlock::TakeLock(strDlvPath, LockOwnerText(), &m_pHeld, &holder)) {
    case conlock::LockResult::Created:
    case conlock::LockResult::Adopted:
      break;
    case conlock::LockResult::OtherOwner:
    case conlock::LockResult::Unreadable: {
      m_bOther = true;
      int end = holder.FindOneOf("\r\n");
      m_strHolder = end >= 0 ? holder.Left(end) : holder;
      break;
    }
    case conlock::LockResult::Failed:
      break;
  }
}

JobLock::~JobLock() {
  if (!m_pHeld) return;
  delete m_pHeld;
  ::DeleteFile(m_strLock);
}

// ---- Input job ----------------------------------------------------------------------------

namespace {

CString ConFolderOf(const CString& strData, long lConNum) {
  CString s;
  s.Format("%s\\documents\\Dlv%05ld", static_cast<LPCTSTR>(strData), lConNum);
  return s;
}

bool MakeFolders(const CString& strPath) {
  std::string linux;
  if (!win::ToLinuxPath(strPath, linux) || linux.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(linux, ec);
  return std::filesystem::is_directory(linux, ec);
}

// Puts the imported construction folder in the place of the old one. The
// held lock goes with it (a second name for the same file first), so that
// the construction is never without its lock. False, and the old folder
// back in place, when a step fails.
bool SwapIn(ModuleJobs& j, long lConNum) {
  CString strData = j.strInStage.Left(j.strInStage.ReverseFind('\\'));
  strData = strData.Left(strData.ReverseFind('\\'));  // below "documents"
  CString strCon = ConFolderOf(strData, lConNum);
  CString strNew = ConFolderOf(j.strInStage, lConNum);
  CString strLockName;
  strLockName.Format("Dlv%05ld.lck", lConNum);
  std::string con, fresh, stage;
  if (!win::ToLinuxPath(strCon, con) || !win::ToLinuxPath(strNew, fresh) || !win::ToLinuxPath(j.strInStage, stage))
    return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(fresh, ec))) return false;
  const std::string lock = "/" + std::string(static_cast<LPCTSTR>(strLockName));
  if (::link((con + lock).c_str(), (fresh + lock).c_str()) != 0) return false;
  const std::string old = stage + "/old";
  if (::rename(con.c_str(), old.c_str()) != 0) {
    ::unlink((fresh + lock).c_str());
    return false;
  }
  if (::rename(fresh.c_str(), con.c_str()) != 0) {
    ::rename(old.c_str(), con.c_str());
    ::unlink((fresh + lock).c_str());
    return false;
  }
  std::filesystem::remove_all(old, ec);
  return true;
}

}  // namespace

void ExitInXmlData(ModuleJobs& j) {
  delete j.pImporter;
  j.pImporter = nullptr;
  if (!j.strInStage.IsEmpty()) RemoveFolder(j.strInStage);
  j.strInStage.Empty();
  if (j.pInLock) {
    delete j.pInLock;
    j.pInLock = nullptr;
    ::DeleteFile(conlock::LockPathOf(j.strInDlv));
  }
  j.strInDlv.Empty();
}

int InitInXmlData(const ModuleDesc& d, ModuleJobs& j, long lConNum) {
  ExitInXmlData(j);
  if (lConNum < 1 || !d.newImporter) return 0;
  CString strFolder = DataFolder();
  if (strFolder.IsEmpty()) return 0;
  CString strCon = ConFolderOf(strFolder, lConNum);
  // The lock lies in the construction's folder: an empty construction gets
  // its folder first.
  if (!MakeFolders(strCon)) return 0;
  CString strDlv;
  strDlv.Format("%s\\Dlv%05ld.dlv", static_cast<LPCTSTR>(strCon), lConNum);
  JobLock lock(strDlv);
  if (!lock.Held()) {
    CString msg;
    if (lock.HeldByOther())
      msg.Format("選択された工事は 『 %s 』さんが使用中のため取り込めません。", static_cast<LPCTSTR>(lock.Holder()));
    else
      msg = "工事のロックファイルを作成できません。取り込めません。";
    AfxMessageBox(msg, MB_OK);
    return 0;
  }
  j.strInDlv = strDlv;
  j.pInLock = lock.Release();
  // A folder left by a job that never ended is ours now that we hold the lock.
  j.strInStage.Format("%s\\documents\\Dlv%05ld.import", static_cast<LPCTSTR>(strFolder), lConNum);
  if (!RemoveFolder(j.strInStage) || !MakeFolders(j.strInStage)) {
    ExitInXmlData(j);
    return 0;
  }
  j.pImporter = d.newImporter(lConNum, j.strInStage);
  return j.pImporter ? j.pImporter->Init() : 0;
}

int ChkStructure(ModuleJobs& j, CString strFolder) {
  return j.pImporter ? j.pImporter->ChkStructure(strFolder) : 0;
}
int CreateDir(ModuleJobs& j) { return j.pImporter ? j.pImporter->CreateDir() : 0; }
int ImportStart(ModuleJobs& j, CString strFolder, ImportProgress pProc, long lUser) {
  if (!j.pImporter) return 0;
  // The delivered files' contents are copied by a few threads while the
  // import goes on; all of them are in before the import counts as done.
  j.pImporter->CopyInRuns(true);
  int r = j.pImporter->ImportStart(strFolder, pProc, lUser);
  CString strFailed;
  bool bWhole = j.pImporter->FinishCopies(&strFailed);
  j.pImporter->CopyInRuns(false);
  if (r != 1) return r;
  if (!bWhole) {
    CString msg;
    msg.Format("次のファイルを読み込めないか、書き込めませんでした。取り込みを中止します。\n%s",
               static_cast<LPCTSTR>(strFailed));
    AfxMessageBox(msg, MB_OK);
    return 0;
  }
  // A binder file that was there but could not be read would come in as
  // an empty binder: nothing is taken in, and the user is told which.
  if (j.pImporter->Unreadable().GetSize() > 0) {
    AfxMessageBox("次の完成図書のファイルを読み込めませんでした。完成図書は何も取り込んでいません。\n\n" +
                      ListOf(j.pImporter->Unreadable()),
                  MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (!SwapIn(j, j.pImporter->m_nConNum)) {
    AfxMessageBox("取り込んだデータを工事のフォルダへ移せませんでした。元のデータはそのままです。", MB_OK);
    return 0;
  }
  // The rest came in; what was left out is named.
  const CStringArray* pLeftOut = j.pImporter->LeftOutList();
  if (pLeftOut && pLeftOut->GetSize() > 0)
    AfxMessageBox("次のファイルは取り込めなかったため、完成図書に入っていません。\n\n" + ListOf(*pLeftOut),
                  MB_OK | MB_ICONWARNING);
  return 1;
}

CString ListOf(const CStringArray& lines) {
  // A box stays on the screen: past a screenful the rest are counted.
  const INT_PTR kShown = 30;
  CString strList;
  for (INT_PTR i = 0; i < lines.GetSize() && i < kShown; ++i) strList += lines[i] + "\n";
  if (lines.GetSize() > kShown) {
    CString strMore;
    strMore.Format("ほか %d 件\n", static_cast<int>(lines.GetSize() - kShown));
    strList += strMore;
  }
  return strList;
}
// Takes back only what the import made: the new folder. The construction's
// documents are never touched here.
int DeleteData(ModuleJobs& j) {
  if (!j.pImporter) return 0;
  int r = j.pImporter->DeleteData();
  CString strNew = ConFolderOf(j.strInStage, j.pImporter->m_nConNum);
  RemoveFolder(strNew);
  return r;
}

// ---- The module's own resources ----------------------------------------------------------

bool SettingFile(const ModuleDesc& d, UINT id, CString& strText) {
  strText.Empty();
  HINSTANCE hSelf = ModuleInstance(d);
  HRSRC hRes = hSelf ? ::FindResource(hSelf, MAKEINTRESOURCE(id), "SETTING_FILE") : nullptr;
  if (!hRes) return false;
  HGLOBAL hData = ::LoadResource(hSelf, hRes);
  DWORD n = ::SizeofResource(hSelf, hRes);
  const char* p = hData ? static_cast<const char*>(::LockResource(hData)) : nullptr;
  if (!p) return false;
  strText = CString(p, static_cast<int>(n));
  return true;
}

}  // namespace modkit
