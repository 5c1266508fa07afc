// The DTD 02 family's delivered-XML reader.
#include "D02InXml.h"

#include <afxwin.h>
#include <sys/stat.h>

#include <PathFunc.h>
#include <VerUtils.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <memory>

#include "BaseDoc.h"
#include "ExactTree.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"

namespace {

// Root element that GetDeliveryData fills: the technical index first where the module has one,
// then the binders in the order of the kind table.
const char kBinderList[] = "完成図書データ";
// Element of one original-file record. An empty file_path child marks a record whose file was
// never stored.
const char kOrgFile[] = "オリジナルファイル情報";

// A failed attribute query counts as no file, just like a directory, so Init can warn before it
// tries to load the check tree.
bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

// A null node gives an empty string, so callers can test the result with IsEmpty and need no null
// check of their own.
CString ChildText(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetChildText(CString(pszName), &s);
  return s;
}

// A plain file (never a link) of a checked folder.
bool IsPlainFileIn(const std::string& dir, const CString& strName) {
  // RootDir answers an unusable folder with an empty string. Without this test the path would
  // become "/INDEX_C.XML" and be looked up at the root of the file system.
  if (dir.empty()) return false;
  struct stat st;
  std::string path = dir + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName));
  // lstat looks at the link itself, so a symbolic link fails S_ISREG even when it points to a
  // regular file.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The delivery folder itself (the folder the user chose), when it is one.
std::string RootDir(const CString& strFolder) {
  std::string dir = win::ToLinuxPath(static_cast<LPCTSTR>(strFolder));
  struct stat st;
  // stat follows links here, so a chosen folder that is itself a link to a directory is accepted.
  // Only the files inside are held to the stricter lstat test.
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

// Removes the original-file records that hold no stored file (their copy
// failed or their name was refused); the reader named each one already.
void DropUnstoredRecords(CNodeOb* pNode) {
  if (!pNode) return;
  // Runs from the last child to the first, because deleting a child shifts those after it and a
  // forward loop would skip one.
  for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = pNode->GetChild(i);
    if (c->EleName() == kOrgFile) {
      if (ChildText(c, "file_path").IsEmpty()) pNode->DelChild(c, 1);
    } else {
      DropUnstoredRecords(c);
    }
  }
}

}  // namespace

CInXmlTreeD02::CInXmlTreeD02(const d02::D02Module& module, int nConNum, CString strDataPath)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {}

CInXmlTreeD02::CInXmlTreeD02(const d02::D02Module& module, int nConNum, CString strDataPath, CNodeOb* pChkTree)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {
  m_pChkTree = pChkTree;
  // The caller supplied the check tree, so it is marked as not owned. Init sets this to 1 only
  // when it loads a tree itself.
  m_nOwnChkTree = 0;
  m_nCancel = 0;
}

// Stands between the framework's readers and the user's callback. It is static, so the object
// travels as an address in lParam, which needs a long as wide as a pointer.
int CInXmlTreeD02::Relay(long lParam, CString strTitle, CString strText, int nDone, int nTotal, int nFlag) {
  auto* self = reinterpret_cast<CInXmlTreeD02*>(lParam);
  // The framework's reader names the 特記仕様書 by their usual
  // binder; a module with its own binder name is told by that name.
  if (strTitle == "特記仕様書") strTitle = d02::SpecBinder(self->m_module);
  // Flag 0 with a file name means that the file was not taken. It is kept as binder and name, such
  // as 打合せ簿\A.PDF; an empty text names no file and is not listed.
  if (nFlag == 0 && !strText.IsEmpty()) self->m_leftOut.Add(strTitle + "\\" + strText);
  // Without a user callback the answer is 0, which lets the reading go on; GetTechInfoData takes
  // only a negative answer as a cancel.
  return self->m_pUserProc ? self->m_pUserProc(self->m_lUser, strTitle, strText, nDone, nTotal, nFlag) : 0;
}

// Makes sure there is a check tree, which both import paths need to fit their nodes. A tree given
// to the constructor is kept, and 0 means that the import can't run.
int CInXmlTreeD02::Init() {
  if (m_nConNum <= 0 || m_strDataPath.IsEmpty()) return 0;
  if (!m_pChkTree) {
    CString strHome = GetHomeDir();
    // Strips trailing separators of either kind, so that the path below has exactly one before
    // MastSet.
    while (!strHome.IsEmpty() && (strHome.Right(1) == "\\" || strHome.Right(1) == "/"))
      strHome.Delete(strHome.GetLength() - 1);
    CString strPath = strHome + "\\MastSet\\" + d02::XmlChkFile(m_module);
    if (!IsFile(strPath)) {
      AfxMessageBox("XMLﾂﾘｰ構成ﾁｪｯｸ用ﾌｧｲﾙが存在しません。\nｱﾌﾟﾘｹｰｼｮﾝの再ｲﾝｽﾄｰﾙを行ってください。", MB_OK);
    } else {
      m_pChkTree = LoadXmlFile(strPath);
      m_nOwnChkTree = 1;
    }
  }
  return m_pChkTree ? 1 : 0;
}

// Besides checking, this stores the folder in m_strInFolder, even when the check fails.
// GetTechInfoData reads from there, and ImportStart returns 0 while it is empty.
int CInXmlTreeD02::ChkStructure(CString strFolder) {
  while (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  m_strInFolder = strFolder;
  std::string dir = RootDir(strFolder);
  bool ok = IsPlainFileIn(dir, "INDEX_C.XML") && IsPlainFileIn(dir, m_module.indexDtd);
  // The technical index is required only of a module whose table row names one.
  if (m_module.techIndexFile) ok = ok && IsPlainFileIn(dir, m_module.techIndexFile);
  return ok ? 1 : 0;
}

int CInXmlTreeD02::CreateDir() {
  // The folder is the importer's own (the input job gives it a fresh one):
  // nothing is deleted here.
  CString strCon = ConstructionFolder();
  MakeFolder(strCon);
  int n = 0;
  // The folders come from the kind table, so a binder added there gets its folder without a change
  // here.
  const d02::Kind* kinds = d02::Kinds(m_module, &n);
  for (int i = 0; i < n; ++i) MakeFolder(strCon + "\\" + kinds[i].folder);
  MakeFolder(strCon + "\\日常管理フォルダ");
  return 1;
}

CNodeOb* CInXmlTreeD02::GetManageInfo() {
  CNodeOb* pManage = new CNodeOb(CString("manage_info"), nullptr);
  pManage->AddChild("check_flg", "0");
  pManage->AddChild(CString("criterion"), CString(m_module.criterion));
  char buf[128] = {0};
  verutils::GetResourceVersionInfo(m_module.moduleFile, buf, "FileVersion");
  // The version call fills a plain buffer. Ending it by force keeps the CString below from reading
  // past its 128 bytes.
  buf[sizeof buf - 1] = 0;
  pManage->AddChild(CString("dll_version"), CString(buf));
  pManage->AddChild("dlv_version", d02::kImportDlvVersion);
  return pManage;
}

// Returns null only when the callback cancels. A missing or unreadable index still gives a binder,
// just without an item, so the import continues.
CNodeOb* CInXmlTreeD02::GetTechInfoData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = new CNodeOb(CString(d02::kTechBinder), nullptr);
  pBinder->AddAtt(CString("data_name"), CString(d02::kTechKind));
  pBinder->AddAtt(CString("item_type"), CString("binder"));
  CString strName = m_module.techIndexFile;
  std::string dir = RootDir(m_strInFolder);
  CReadXml reader;
  int nRead = IsPlainFileIn(dir, strName) ? ReadDelivered(reader, m_strInFolder + "\\" + strName) : 0;
  // The read result goes out as the flag, so a failed read arrives as 0. The text is empty, so
  // Relay adds nothing to the left-out list.
  if (pProc && pProc(lParam, CString(d02::kTechBinder), CString(), 0, 0, nRead) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  CNodeOb* pInfo = nRead && reader.GetObTree() ? reader.GetObTree()->GetChild(d02::kTechItem) : nullptr;
  if (pInfo) {
    CNodeOb* pKind = pInfo->GetChild("保存種別");
    CNodeOb* pTerm = pInfo->GetChild("保存期間");
    // Both elements take the names listed in TechElements, 保存期間1 and 保存期間2. If either is missing,
    // neither is renamed.
    if (pKind && pTerm) {
      pKind->SetEleName("保存期間1");
      pTerm->SetEleName("保存期間2");
    }
    // The binder gets a copy, because the reader and its tree last only as long as this function.
    pBinder->AddChild(pInfo->CreateClon());
  }
  return pBinder;
}

// Reads the binders one by one and returns the list in every case. A reader that returns null ends
// the loop early, so ImportStart has to look at m_nCancel before it uses the list.
CNodeOb* CInXmlTreeD02::GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pList = new CNodeOb(CString(kBinderList), nullptr);
  if (m_module.techIndexFile) {
    CNodeOb* pTech = GetTechInfoData(pProc, lParam);
    if (!pTech) return pList;
    pList->AddChild(pTech);
  }
  int n = 0;
  const d02::Kind* kinds = d02::Kinds(m_module, &n);
  for (int i = 0; i < n; ++i) {
    // The data name picks the reader. A kind without a branch of its own, such as "schedule", is
    // read in the way of the other documents.
    const d02::Kind& k = kinds[i];
    CString strKind = k.dataName;
    CNodeOb* p = nullptr;
    if (strKind == "drawings")
      p = GetDrawingsData(strKind, pProc, lParam);
    else if (strKind == "spec")
      p = GetSpecData(strKind, pProc, lParam);  // the framework's binder, renamed below
    else if (strKind == "meet")
      p = GetMeetData(strKind, k.nameEle, pProc, lParam);
    else if (strKind == "plan")
      p = GetPlanData(strKind, k.nameEle, pProc, lParam);
    else if (strKind == "drawingf")
      p = GetDrawingfData(strKind, pProc, lParam);
    else if (strKind == d02::kFacilityKind)
      p = GetFacilityData(strKind, k.nameEle, pProc, lParam);
    else
      p = GetOthrsData(strKind, k.nameEle, pProc, lParam);
    if (!p) return pList;
    // The framework's readers may use their usual element name. The table's name wins, for example
    // 特別仕様書 in place of 特記仕様書.
    if (p->EleName() != k.element) p->SetEleName(k.element);
    pList->AddChild(p);
  }
  return pList;
}

int CInXmlTreeD02::RepairSpecBinder(CNodeOb* pTree) {
  if (m_module.own && m_module.own->binderRepairDropsNames)
    return d02::RepairSpecDroppingNames(pTree, m_module, "図面情報");
  return RepairSpec(pTree, "spec", "図面情報");
}

// Builds the whole tree, fits it to the check tree, repairs each binder and writes the file.
// Returns 1 when saved, 0 on failure and -1 on cancel.
int CInXmlTreeD02::ImportStart(CString, DLVPROGRESSPROC pProc, long lParam) {
  if (m_strInFolder.IsEmpty()) return 0;
  m_leftOut.RemoveAll();
  m_pUserProc = pProc;
  m_lUser = lParam;
  delete m_pNewTree;
  m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
  m_pNewTree->AddChild(GetManageInfo());
  m_pNewTree->AddChild(GetDeliveryData(&CInXmlTreeD02::Relay, reinterpret_cast<long>(this)));
  // Checked before any fitting or writing, so a cancelled import leaves no data file. The partial
  // tree stays in m_pNewTree until the next start deletes it.
  if (m_nCancel) return -1;
  // Records without a file go first, so the fitting and the repairs below work on what is left.
  DropUnstoredRecords(m_pNewTree);
  CExactTree fit(m_pNewTree, m_pChkTree);
  fit.Eliminate();
  fit.FillUp();
  CNodeOb* t = m_pNewTree;
  RepairDrawings(t, "drawings", "図面情報");
  RepairSpecBinder(t);
  RepairMeet(t, "meet", "打合せ簿情報");
  RepairPlan(t, "plan", "施工計画書情報");
  RepairDrawingf(t, "drawingf", "図面情報");
  RepairOthrs(t, "othrs", "その他資料情報");
  if (const d02::Kind* f = d02::FindKind(m_module, d02::kFacilityKind)) RepairFacility(t, f->dataName, f->item);
  CString strDlv;
  // The number is padded to five digits: construction 42 gives Dlv00042.dlv.
  strDlv.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
  if (!CWriteXml(m_pNewTree, CString()).WriteFile(strDlv, 0)) {
    AfxMessageBox("取り込んだデータファイルを保存できませんでした。", MB_OK);
    return 0;
  }
  RememberFile(strDlv);
  return 1;
}

// Imports one binder into a tree that already exists. The binder either gains the new items or,
// when the importer fails, gets back what it held before.
int CInXmlTreeD02::ImportPartData(CString strKind, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                                  DLVPROGRESSPROC pProc, long lParam) {
  const d02::Kind* k = d02::FindKind(m_module, strKind);
  if (!k || strFolder.IsEmpty() || !pTree) return 0;
  CNodeOb* pNode = _GetDataNode(pTree, strKind);
  if (!pNode) return 0;
  // What the binder held before: an importer that stops early leaves it so.
  std::unique_ptr<CNodeOb> pBefore(pNode->CreateClon());
  m_leftOut.RemoveAll();
  m_pUserProc = pProc;
  m_lUser = lParam;
  DLVPROGRESSPROC relay = &CInXmlTreeD02::Relay;
  long self = reinterpret_cast<long>(this);
  int r = 0;
  if (strKind == "drawings" || strKind == "drawingf")
    r = ImportDrawing(pNode, pItems, strFolder, CString(), strKind, relay, self);
  else if (strKind == "spec")
    r = ImportSpec(pNode, pItems, strFolder, CString(), strKind, relay, self);
  else if (strKind == "meet")
    r = ImportMeet(pNode, pItems, strFolder, k->nameEle, strKind, relay, self);
  else if (strKind == "plan")
    r = ImportPlan(pNode, pItems, strFolder, k->nameEle, strKind, relay, self);
  else if (strKind == d02::kFacilityKind)
    r = ImportFacility(pNode, pItems, strFolder, k->nameEle, strKind, relay, self);
  else
    r = ImportOthrs(pNode, pItems, strFolder, k->nameEle, strKind, relay, self);
  if (r != 1) {
    DeleteData();
    pNode->DelAllChild(1);
    // Copies are put back because pBefore is freed on return together with its own nodes.
    for (int i = 0; i < pBefore->GetChildCnt(); ++i) pNode->AddChild(pBefore->GetChild(i)->CreateClon());
    return 0;
  }
  // Records of the new items whose file did not come (a refused name, a
  // missing file) are named, then left out.
  for (int i = pBefore->GetChildCnt(); i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pItem = pNode->GetChild(i);
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* pOrg = pItem->GetChild(j);
      if (pOrg->EleName() != kOrgFile || !ChildText(pOrg, "file_path").IsEmpty()) continue;
      CString strFile = ChildText(pOrg, k->nameEle);
      // Flag 0 makes Relay put the name on the left-out list as well as pass it to the user's
      // callback.
      Relay(self, CString(k->element), strFile, 0, 0, 0);
    }
  }
  DropUnstoredRecords(pNode);
  // Only this binder is fitted; the rest of pTree is not touched by these two steps.
  CExactTree(m_pChkTree).Eliminate(strKind, pNode);
  CExactTree(m_pChkTree).FillUp(strKind, pNode);
  if (strKind == "drawings")
    RepairDrawings(pTree, strKind, k->item);
  else if (strKind == "spec")
    RepairSpecBinder(pTree);
  else if (strKind == "meet")
    RepairMeet(pTree, strKind, k->item);
  else if (strKind == "plan")
    RepairPlan(pTree, strKind, k->item);
  else if (strKind == "drawingf")
    RepairDrawingf(pTree, strKind, k->item);
  else if (strKind == d02::kFacilityKind)
    RepairFacility(pTree, strKind, k->item);
  else
    RepairOthrs(pTree, strKind, k->item);
  return 1;
}
