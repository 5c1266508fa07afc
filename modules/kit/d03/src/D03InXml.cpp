// The 2004-2005 family's delivered-XML reader.
#include "D03InXml.h"
#include "FacilityDocs.h"
#include "D03Nodes.h"

#include <afxwin.h>
#include <sys/stat.h>

#include <KeyPath.h>
#include <PathFunc.h>
#include <VerUtils.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BaseDoc.h"
#include "ExactTree.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "StrChk.h"
#include "WriteXml.h"

// Reads a delivered folder into a document tree, whole or one binder at a time. For a whole
// import, Init loads the check tree and work types, ChkStructure remembers the input folder, and
// CreateDir makes the destination folders. ImportStart then copies files while reading the
// binders, drops records without a file, fits the tree to the check tree, repairs it and writes
// the .dlv file. ImportPartData fills one binder of an existing tree and restores it if the
// importer stops early. m_leftOut collects what was left out, and m_nCancel carries a stop request
// from the readers to ImportStart.
CString GetKijyunNameFromCriterion(const char* criterion);

namespace {

using d03::Att;
using d03::ChildText;
using d03::Elements;
using d03::SetAtt;

const char kBinderList[] = "完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";
const char kDrawInfo[] = "図面情報";
const char kDrawName[] = "図面ファイル名";
const char kFacilityItem[] = "設備図書情報";
const char kFacilityName[] = "設備図書オリジナルファイル名";
const char kTargetNum[] = "対象工種-数値";
const char kTargetName[] = "対象工種-概要";
const char kNewDlvVersion[] = "6";

CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  // Empty text gives an element with no text node; otherwise the element is inserted at the
  // current child count, which is the end.
  if (strText.IsEmpty()) return pParent->AddChild(pszName);
  return pParent->InsertChild(CString(pszName), strText, pParent->GetChildCnt());
}

CNodeOb* NewBinder(const CString& strElement, const CString& strKind) {
  // The binder has no parent yet, so the caller must either add it to a tree or delete it, as the
  // readers do on cancel.
  CNodeOb* p = new CNodeOb(strElement, nullptr);
  p->AddAtt(CString("data_name"), strKind);
  p->AddAtt(CString("item_type"), CString("binder"));
  return p;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

CString NamePart(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  return i < 0 ? strPath : strPath.Mid(i + 1);
}

// Strips trailing separators so that callers can append a single backslash: "C:\in\\" becomes
// "C:\in", and a string of separators alone becomes empty.
CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  // A missing path and a folder both give false.
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

// A plain file (never a link) of a checked folder.
bool IsPlainFileIn(const std::string& dir, const CString& strName) {
  // An empty dir means the source folder was not accepted, so nothing in it counts as a file.
  if (dir.empty()) return false;
  struct stat st;
  std::string path = dir + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName));
  // lstat looks at the entry itself where stat would follow a link, so a link to a regular file
  // fails the S_ISREG test.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Tell(DLVPROGRESSPROC pProc, long lParam, const CString& strTitle, const CString& strText, int nDone, int nTotal,
         int nFlag) {
  // Without a callback the answer is 0, which means go on; callers that allow cancelling treat a
  // negative answer as a request to stop.
  return pProc ? pProc(lParam, strTitle, strText, nDone, nTotal, nFlag) : 0;
}

// A number written in decimal digits only; -1 otherwise.
int WorkNumber(const CString& strText) {
  // Six digits at most keeps atoi well within range. "012" gives 12, while "1a", "-1" and an empty
  // text give -1.
  if (strText.IsEmpty() || strText.GetLength() > 6) return -1;
  for (int i = 0; i < strText.GetLength(); ++i)
    if (strText[i] < '0' || strText[i] > '9') return -1;
  return std::atoi(strText);
}

CNodeOb* ReadTree(const CString& strPath) {
  CReadXml reader(0);
  if (!reader.ReadFileSax(strPath, false)) {
    // A tree left over from a failed read is deleted here. After a successful read the tree
    // outlives the reader and belongs to the caller.
    delete reader.GetObTree();
    return nullptr;
  }
  return reader.GetObTree();
}

}  // namespace

CInXmlTreeD03::CInXmlTreeD03(const d03::D03Module& module, int nConNum, CString strDataPath)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {}

CInXmlTreeD03::CInXmlTreeD03(const d03::D03Module& module, int nConNum, CString strDataPath, CNodeOb* pChkTree)
    : CInXml(nConNum, module.criterion, strDataPath), m_module(module) {
  m_pChkTree = pChkTree;
  // The check tree belongs to the caller, and Init keeps it because it loads one only when
  // m_pChkTree is null.
  m_nOwnChkTree = 0;
  m_nCancel = 0;
}

CInXmlTreeD03::~CInXmlTreeD03() { delete m_pConType; }

CNodeOb* CInXmlTreeD03::ReadBinderXml(const CString& strPath) {
  CReadXml reader(0);
  return ReadDelivered(reader, strPath) ? reader.GetObTree() : nullptr;
}

void CInXmlTreeD03::LeaveOut(const CString& strTitle, const CString& strName, const CString& strReason) {
  // One line per entry, in the form binder\file: reason.
  m_leftOut.Add(strTitle + "\\" + strName + ": " + strReason);
}

// ---- Input job ------------------------------------------------------------------------------

int CInXmlTreeD03::Init() {
  if (m_nConNum <= 0 || m_strDataPath.IsEmpty()) return 0;
  CString strMast = NoTrailingDelimiter(GetHomeDir()) + "\\MastSet\\";
  // Deleted and cleared first, so Init can run again and a missing settings file leaves null and
  // not a stale pointer.
  delete m_pConType;
  m_pConType = nullptr;
  // A missing work-type file only brings up a message; WorkTypeGroup then returns null and the
  // import can still run.
  if (!IsFile(strMast + d03::kConTypeFile))
    AfxMessageBox("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", MB_OK);
  else
    m_pConType = ReadTree(strMast + d03::kConTypeFile);
  if (!m_pChkTree) {
    CString strPath = strMast + d03::XmlChkFile(m_module);
    if (!IsFile(strPath)) {
      AfxMessageBox("XMLﾂﾘｰ構成ﾁｪｯｸ用ﾌｧｲﾙが存在しません。\nｱﾌﾟﾘｹｰｼｮﾝの再ｲﾝｽﾄｰﾙを行ってください。", MB_OK);
    } else {
      m_pChkTree = LoadXmlFile(strPath);
      m_nOwnChkTree = 1;
    }
  }
  // Only the check tree decides the result, since the later fitting depends on it.
  return m_pChkTree ? 1 : 0;
}

int CInXmlTreeD03::ChkStructure(CString strFolder) {
  strFolder = NoTrailingDelimiter(strFolder);
  // Stored whatever the check below finds. ImportStart refuses to run while this is empty, so this
  // method has to be called first.
  m_strInFolder = strFolder;
  return IsFile(strFolder + "\\" + m_module.indexXml) && IsFile(strFolder + "\\" + m_module.indexDtd) ? 1 : 0;
}

int CInXmlTreeD03::CreateDir() {
  // The folder is the importer's own (the input job gives it a fresh one):
  // nothing is deleted here.
  CString strCon = ConstructionFolder();
  // Only the construction folder itself decides the result. The readers call MakeFolder again for
  // their destination before they copy.
  if (!MakeFolder(strCon)) return 0;
  for (const char* sub : {"DRAWINGS", "SPEC", "MEET", "PLAN", "DRAWINGF", "OTHRS"}) MakeFolder(strCon + "\\" + sub);
  if (m_module.facility) MakeFolder(strCon + "\\FACILITY");
  MakeFolder(strCon + "\\日常管理フォルダ");
  return 1;
}

CNodeOb* CInXmlTreeD03::GetManageInfo() {
  CNodeOb* pManage = new CNodeOb(CString("manage_info"), nullptr);
  AddText(pManage, "check_flg", "0");
  AddText(pManage, "criterion", m_module.criterion);
  char buf[128] = {0};
  verutils::GetResourceVersionInfo(m_module.moduleFile, buf, "FileVersion");
  // The buffer starts zeroed and its last byte is forced to zero, so the text is terminated
  // whatever the version lookup wrote.
  buf[sizeof buf - 1] = 0;
  AddText(pManage, "dll_version", buf);
  AddText(pManage, "dlv_version", kNewDlvVersion);
  return pManage;
}

CNodeOb* CInXmlTreeD03::GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pList = new CNodeOb(CString(kBinderList), nullptr);
  // Each reader yields null only when the callback asked to stop.
  CNodeOb* p = GetDrawingsData("drawings", pProc, lParam);
  // On a stop request the list is returned as far as it got, not null, so ImportStart can hang it
  // in the new tree, which then owns it, before looking at m_nCancel.
  if (!p) return pList;
  pList->AddChild(p);
  if (!(p = GetSpecData("spec", pProc, lParam))) return pList;
  pList->AddChild(p);
  if (!(p = GetMeetData("meet", "打合せ簿オリジナルファイル名", pProc, lParam))) return pList;
  pList->AddChild(p);
  if (!(p = GetPlanData("plan", "施工計画書オリジナルファイル名", pProc, lParam))) return pList;
  pList->AddChild(p);
  if (!(p = GetDrawingfData("drawingf", pProc, lParam))) return pList;
  pList->AddChild(p);
  if (!(p = ReadOthrs("othrs", pProc, lParam))) return pList;
  pList->AddChild(p);
  if (m_module.facility && (p = GetFacilityData("facility", kFacilityName, pProc, lParam))) pList->AddChild(p);
  return pList;
}

void CInXmlTreeD03::DropUnstored(CNodeOb* pNode, const CString& strTitle) {
  if (!pNode) return;
  // Runs backwards because deleting a child shifts those after it.
  for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = pNode->GetChild(i);
    if (c->EleName() != kOrgFile) {
      // The title used in the messages is the binder's element name: it is set at the first level
      // below the list and passed on unchanged from there. A caller that starts at a binder passes
      // the name itself.
      DropUnstored(c, strTitle.IsEmpty() && c->EleName() != kBinderList ? c->EleName() : strTitle);
      continue;
    }
    // A file_path is written only after a successful copy, so an empty one marks a record whose
    // file did not come along.
    if (!ChildText(c, "file_path").IsEmpty()) continue;
    // The record's name is in whichever name element its kind uses.
    CString strName;
    for (CNodeOb* e : Elements(c))
      if (e->EleName().Find("オリジナルファイル名") >= 0) e->GetChildText(&strName);
    LeaveOut(strTitle, strName,
             IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です");
    pNode->DelChild(c, 1);
  }
}

int CInXmlTreeD03::ImportStart(CString, DLVPROGRESSPROC pProc, long lParam) {
  if (m_strInFolder.IsEmpty()) return 0;
  m_leftOut.RemoveAll();
  // The tree of an earlier import is destroyed here, so pointers into it must not be kept across
  // calls.
  delete m_pNewTree;
  m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
  m_pNewTree->AddChild(GetManageInfo());
  m_pNewTree->AddChild(GetDeliveryData(pProc, lParam));
  // Returns -1 for a cancel, 0 when the import could not start or the file could not be written,
  // and 1 on success. On cancel nothing has been fitted or written to the .dlv file.
  if (m_nCancel) return -1;
  // Records whose file did not come along are named and left out.
  DropUnstored(m_pNewTree->GetChild(kBinderList), CString());
  CExactTree fit(m_pNewTree, m_pChkTree);
  // The tree is fitted before the repairs, so they number and link only what remains in it.
  fit.Eliminate();
  fit.FillUp();
  CNodeOb* t = m_pNewTree;
  RepairDrawings(t, "drawings", kDrawInfo);
  RepairSpec(t, "spec", kDrawInfo);
  RepairMeet(t, "meet", "打合せ簿情報");
  RepairPlan(t, "plan", "施工計画書情報");
  RepairDrawingf(t, "drawingf", kDrawInfo);
  RepairOthrs16(t, "othrs", "その他資料情報");
  if (m_module.facility) RepairFacility(t, "facility", kFacilityItem);
  CString strDlv;
  // The number is padded to five digits: construction 12 gives Dlv00012.dlv.
  strDlv.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
  if (!CWriteXml(m_pNewTree, CString()).WriteFile(strDlv, 0)) return 0;
  RememberFile(strDlv);
  return 1;
}

// ---- Drawings -------------------------------------------------------------------------------

CNodeOb* CInXmlTreeD03::GetDrawingsData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) {
  return ReadDrawings("発注図面", "DRAWINGS.XML", strDataName, pProc, lParam);
}

CNodeOb* CInXmlTreeD03::GetDrawingfData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) {
  return ReadDrawings("完成図面", "DRAWINGF.XML", strDataName, pProc, lParam);
}

CNodeOb* CInXmlTreeD03::ReadDrawings(const char* pszBinder, const char* pszXml, CString strDataName,
                                     DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = NewBinder(pszBinder, strDataName);
  CString strUpper = Upper(strDataName);
  CString strSrc = m_strInFolder + "\\" + strUpper;
  // A kind whose name is not a plain entry name leaves dir empty, so no XML is read and the binder
  // comes back empty.
  std::string dir = IsPlainEntryName(strUpper) ? SourceDir(m_strInFolder, strSrc) : std::string();
  std::unique_ptr<CNodeOb> pRoot(IsPlainFileIn(dir, pszXml) ? ReadBinderXml(strSrc + "\\" + pszXml) : nullptr);
  // The first call has zero counts and reports whether the binder's XML could be read. It is also
  // the first chance to cancel.
  if (Tell(pProc, lParam, pszBinder, CString(), 0, 0, pRoot ? 1 : 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  // A delivery without this XML is not an error; the binder is simply empty.
  if (!pRoot) return pBinder;
  std::vector<CNodeOb*> items = Elements(pRoot.get(), kDrawInfo);
  int n = static_cast<int>(items.size());
  CString strDestFolder = ConstructionFolder() + "\\" + strUpper;
  for (int i = 0; i < n; ++i) {
    // A clone is used because pRoot owns the originals and deletes them when this method returns.
    std::unique_ptr<CNodeOb> pItem(items[static_cast<size_t>(i)]->CreateClon());
    SetAtt(pItem.get(), "item_type", "file");
    SetDrawFileAttribute(pItem.get());
    RepairDrawingTargetType(pItem.get(), pRoot.get());
    // Any path that came with the delivered XML is discarded; file_path is set below only from the
    // copy made here.
    pItem->DelChildren(CString("file_path"), 1);
    CString strName = ChildText(pItem.get(), kDrawName);
    BOOL bCopied = FALSE;
    // The name is checked before it becomes part of a path, and a name that fails is never copied.
    if (IsPlainEntryName(strName) && MakeFolder(strDestFolder))
      bCopied = CopyDelivered(m_strInFolder, strSrc, dir, strName, strDestFolder + "\\" + strName);
    if (Tell(pProc, lParam, pszBinder, strName, i + 1, n, bCopied ? 1 : 0) < 0) {
      m_nCancel = 1;
      delete pBinder;
      return nullptr;
    }
    if (!bCopied) {
      LeaveOut(pszBinder, strName, IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です");
      continue;
    }
    CString strRel;
    // The path is relative to the data folder layout and not absolute: construction 12 with
    // drawing A.P21 in DRAWINGS gives documents\Dlv00012\DRAWINGS\A.P21.
    strRel.Format("documents\\Dlv%05d\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strUpper),
                  static_cast<LPCTSTR>(strName));
    AddText(pItem.get(), "file_path", strRel);
    pBinder->AddChild(pItem.release());
  }
  if (strDataName == "drawingf") ImportDrawingfOthrs(pBinder, strSrc, pProc, lParam);
  return pBinder;
}

CNodeOb* CInXmlTreeD03::WorkTypeGroup() {
  if (!m_pConType) return nullptr;
  // The group of the standard's name as the standards list shows it; its
  // code names it as well.
  CString strName = GetKijyunNameFromCriterion(m_module.criterion);
  // The first group that matches by displayed name or by internal code wins. The test for an empty
  // name keeps a failed lookup from matching groups that have no criterion attribute.
  for (CNodeOb* pGroup : Elements(m_pConType)) {
    if (!strName.IsEmpty() && Att(pGroup, "criterion") == strName) return pGroup;
    if (Att(pGroup, "internalname") == m_module.criterion) return pGroup;
  }
  return nullptr;
}

void CInXmlTreeD03::RepairDrawingTargetType(CNodeOb* pDrawing, CNodeOb* pDeliveredRoot) {
  if (!pDrawing) return;
  CString strNum = ChildText(pDrawing, kTargetNum);
  int n = WorkNumber(strNum);
  // An added work type takes its name from the common section of the delivered XML, a standard one
  // from the settings file. A number that is neither, including the -1 for unreadable text, gets
  // no name.
  if (d03::IsAddedWorkType(m_module, n)) {
    CString strSummary;
    CNodeOb* pCom = pDeliveredRoot ? pDeliveredRoot->GetChild("共通情報") : nullptr;
    // Compared as numbers, so "041" and "41" match here, while the standard branch compares the
    // text as written.
    for (CNodeOb* pAdded : Elements(pCom, "追加工種"))
      if (WorkNumber(ChildText(pAdded, "追加対象工種-数値")) == n) {
        strSummary = ChildText(pAdded, "追加対象工種-概要");
        break;
      }
    // Without a matching entry the summary is empty, and the element is still added, without text.
    AddText(pDrawing, kTargetName, strSummary);
  } else if (d03::IsStandardWorkType(m_module, n)) {
    for (CNodeOb* pEntry : Elements(WorkTypeGroup()))
      if (Att(pEntry, "入力数値") == strNum) AddText(pDrawing, kTargetName, Att(pEntry, "対象工種"));
  }
}

int CInXmlTreeD03::RepairDrawingData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  CString s;
  // The index counts from 0 and the stored number from 1.
  s.Format("%d", nIndex + 1);
  SetAtt(pItem, "no", s);
  // Every drawing of an import passes here: its children are walked in
  // place, without a list of them made for each level.
  CNodeOb* pOther = pItem->GetChild("その他");
  // Layers and reserve entries are counted separately: the sequence layer, reserve, layer is
  // numbered 1, 1, 2.
  int nLayer = 0, nSpare = 0;
  for (int i = 0; pOther && i < pOther->GetChildCnt(); ++i) {
    CNodeOb* c = pOther->GetChild(i);
    if (!d03::IsElement(c)) continue;
    if (c->EleName() == "新規レイヤ") {
      s.Format("%d", ++nLayer);
      SetAtt(c, "no", s);
      // The children of a layer carry the number of their layer, not one of their own.
      for (int j = 0; j < c->GetChildCnt(); ++j)
        if (d03::IsElement(c->GetChild(j))) SetAtt(c->GetChild(j), "no", s);
    } else if (c->EleName() == "予備") {
      s.Format("%d", ++nSpare);
      SetAtt(c, "no", s);
    }
  }
  CNodeOb* pBase = pItem->GetChild("基準点情報");
  CNodeOb* pDatum = pBase ? pBase->GetChild("測地系") : nullptr;
  if (pDatum && ChildText(pBase, "測地系").IsEmpty()) {
    // Whatever is left in the empty element is cleared first, so the default becomes its only
    // child.
    pDatum->DelAllChild(1);
    pDatum->AddChild(CString("01"), static_cast<UINT>(CNodeOb::NODE_TEXT));
  }
  return 1;
}

// ---- Meeting records and other documents ----------------------------------------------------

int CInXmlTreeD03::RepairMeet(CNodeOb* pTree, CString strDataName, CString strEleName) {
  CNodeOb* pBinder = _GetDataNode(pTree, strDataName);
  if (!pBinder) return 0;
  // The list is collected once and used for both passes: first each record is repaired, then the
  // links between records are resolved.
  std::vector<CNodeOb*> items = Elements(pBinder, strEleName);
  for (size_t i = 0; i < items.size(); ++i) RepairMeetData(items[i], static_cast<int>(i));
  static const char* const kLinks[] = {"上位打合せ簿シリアル番号", "下位打合せ簿シリアル番号"};
  for (CNodeOb* pItem : items) {
    CNodeOb* pSerial = pItem->GetChild("シリアル番号");
    if (!pSerial) continue;
    for (const char* pszLink : kLinks) {
      CString strNo = Att(pSerial, pszLink);
      // The old value is read and then removed, so a link that matches no record disappears. A
      // link of "3" is replaced by the folder_name of the record whose no is "3".
      pSerial->DelAtt(CString(pszLink), 1);
      if (strNo.IsEmpty()) continue;
      for (CNodeOb* pOther : Elements(pBinder))
        if (Att(pOther, "no") == strNo) {
          pSerial->AddAtt(CString(pszLink), Att(pOther, "folder_name"));
          break;
        }
    }
  }
  return 1;
}

CNodeOb* CInXmlTreeD03::ReadOthrs(CString strDataName, DLVPROGRESSPROC pProc, long lParam) {
  const CString strTitle = "その他資料";
  CNodeOb* pBinder = NewBinder(strTitle, strDataName);
  CString strSrc = m_strInFolder + "\\OTHRS";
  std::string dir = SourceDir(m_strInFolder, strSrc);
  std::unique_ptr<CNodeOb> pRoot(IsPlainFileIn(dir, "OTHRS.XML") ? ReadBinderXml(strSrc + "\\OTHRS.XML") : nullptr);
  // The binder still belongs to this method here, so a cancel has to delete it before returning
  // null.
  if (Tell(pProc, lParam, strTitle, CString(), 0, 0, pRoot ? 1 : 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  if (pRoot && !GetOthrsData16(pBinder, pRoot.get(), m_strInFolder, strDataName, "オリジナルファイル名", pProc, lParam))
    return nullptr;  // cancelled: the framework deleted the binder
  return pBinder;
}

// ---- Facility documents ---------------------------------------------------------------------

CNodeOb* CInXmlTreeD03::GetFacilityData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = NewBinder("設備図書", strDataName);
  CString strSrc = m_strInFolder + "\\FACILITY";
  std::string dir = SourceDir(m_strInFolder, strSrc);
  std::unique_ptr<CNodeOb> pRoot(IsPlainFileIn(dir, "FACILITY.XML") ? ReadBinderXml(strSrc + "\\FACILITY.XML") : nullptr);
  // The list only borrows nodes owned by pRoot, so it is emptied without deleting them before
  // pRoot goes out of scope.
  CNodeList items(0);
  for (CNodeOb* p : Elements(pRoot.get(), kFacilityItem)) items.AddTail(p);
  // A file that stops the reader is named there; what came in before stays.
  if (items.GetCount() > 0) ImportFacility(pBinder, &items, strSrc, strTag, strDataName, pProc, lParam);
  items.RemoveAll(0);
  return pBinder;
}

// Returns 1 when every item came in and 0 when it stopped early, with the finished items left in
// the binder. GetFacilityData accepts that partial result, while ImportPartData undoes it.
int CInXmlTreeD03::ImportFacility(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag,
                                  CString strTitle, DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty() || strTag.IsEmpty()) return 0;
  CString strOrg = strFolder + "\\ORG";
  std::string dir = SourceDir(strFolder, strOrg);
  int nCounter = -1;
  int n = pItems->GetCount();
  for (int i = 0; i < n; ++i) {
    // Checked before each item because every finished item raises the count.
    if (!CBaseDoc::ChkAddFileCnt(pBinder, 359, CString(), 1)) return 0;
    std::unique_ptr<CNodeOb> pCopy(pItems->GetObjectA(i)->CreateClon());
    SetAtt(pCopy.get(), "item_type", "hyoudai");
    // Stays at -1 until a folder number is known and then moves on by one for each item.
    if (nCounter >= 0) ++nCounter;
    CBaseDoc::SetFolderName(pBinder, pCopy.get(), nCounter);
    CString strItemFolder = Att(pCopy.get(), "folder_name");
    CString strDestFolder = ConstructionFolder() + "\\FACILITY\\" + strItemFolder;
    // Holds the copies of the current item only, so a failure removes those files and leaves the
    // files of earlier items alone.
    std::vector<CString> copied;
    for (CNodeOb* pOrg : Elements(pCopy.get(), kOrgFile)) {
      pOrg->DelChildren(CString("file_path"), 1);
      CString strName = ChildText(pOrg, strTag);
      if (strName.IsEmpty()) {
        // Deleting during the loop is possible because Elements returned a separate vector of
        // pointers. A record without a file name is dropped without a message.
        pCopy->DelChild(pOrg, 1);
        continue;
      }
      CString strDest = strDestFolder + "\\" + strName;
      BOOL bCopied = FALSE;
      // Both the file name and the folder name must be plain entry names before they are used to
      // build the destination.
      if (IsPlainEntryName(strName) && IsPlainEntryName(strItemFolder) && MakeFolder(strDestFolder)) {
        CStrChk::ChkSameFileName(strDest, 0);
        ChkOutFolder(strDest);
        bCopied = CopyDelivered(strFolder, strOrg, dir, strName, strDest);
      }
      CString strText;
      strText.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strOrg + "\\" + strName));
      Tell(pProc, lParam, strTitle, bCopied ? strText : strName + "\n", i + 1, n, bCopied ? 1 : 0);
      if (!bCopied) {
        // Named; the item in hand goes with the copies made for it, the
        // items before it stay.
        LeaveOut("設備図書", strName, IsPlainEntryName(strName) ? "ファイルを取り込めません" : "ファイル名が不正です");
        for (const CString& strPath : copied) ::DeleteFile(strPath);
        AfxMessageBox("error : CInXmlApart::ImportMeet", MB_OK);
        return 0;
      }
      copied.push_back(strDest);
      CString strRel;
      // The name is taken from strDest, the path actually written, and not from the delivered
      // name, so file_path points at the real copy.
      strRel.Format("documents\\Dlv%05d\\FACILITY\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strItemFolder),
                    static_cast<LPCTSTR>(NamePart(strDest)));
      AddText(pOrg, "file_path", strRel);
    }
    // The item joins the binder only once all its files are copied; until then pCopy deletes it on
    // every early return.
    pBinder->AddChild(pCopy.release());
  }
  return 1;
}

int CInXmlTreeD03::RepairFacility(CNodeOb* pTree, CString strDataName, CString strEleName) {
  CNodeOb* pBinder = _GetDataNode(pTree, strDataName);
  if (!pBinder) return 0;
  // Works on the whole binder, including items that were there before a partial import.
  facility::RepairItems(pBinder, strEleName);
  RepairOrgData(pBinder);
  return 1;
}

// ---- Partial import ------------------------------------------------------------------------------

int CInXmlTreeD03::ImportPartData(CString strKind, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                                  DLVPROGRESSPROC pProc, long lParam) {
  if (strKind.IsEmpty() || strFolder.IsEmpty() || !pTree) return 0;
  // The last branches below treat any kind not named before them as facility, so unknown kinds
  // have to be turned away here.
  if (!d03::FindBinder(m_module, strKind)) return 0;
  CNodeOb* pNode = _GetDataNode(pTree, strKind);
  if (!pNode) return 0;
  // What the binder held before: an importer that stops early leaves it so.
  std::unique_ptr<CNodeOb> pBefore(pNode->CreateClon());
  m_leftOut.RemoveAll();
  int r = 0;
  CString strItem;
  if (strKind == "drawings" || strKind == "drawingf") {
    strItem = kDrawInfo;
    r = ImportDrawing(pNode, pItems, strFolder, CString(), strKind, pProc, lParam);
  } else if (strKind == "spec") {
    strItem = kDrawInfo;
    r = ImportSpec(pNode, pItems, strFolder, CString(), strKind, pProc, lParam);
  } else if (strKind == "meet") {
    strItem = "打合せ簿情報";
    r = ImportMeet(pNode, pItems, strFolder, "打合せ簿オリジナルファイル名", strKind, pProc, lParam);
  } else if (strKind == "plan") {
    strItem = "施工計画書情報";
    r = ImportPlan(pNode, pItems, strFolder, "施工計画書オリジナルファイル名", strKind, pProc, lParam);
  } else if (strKind == "othrs") {
    strItem = "その他資料情報";
    r = ImportOthrs16(pNode, pItems, strFolder, "オリジナルファイル名", strKind, pProc, lParam);
  } else {
    strItem = kFacilityItem;
    r = ImportFacility(pNode, pItems, strFolder, kFacilityName, strKind, pProc, lParam);
  }
  if (r != 1) {
    // Back as it was: the items added so far and the files copied for them go.
    DeleteData();
    // The binder node itself stays and only its children are replaced. They are cloned again
    // because pBefore keeps and deletes its own, so pointers to the former children are no longer
    // valid.
    pNode->DelAllChild(1);
    for (int i = 0; i < pBefore->GetChildCnt(); ++i) pNode->AddChild(pBefore->GetChild(i)->CreateClon());
    return 0;
  }
  // Starts at the binder, so the title is given here and not found on the way down.
  DropUnstored(pNode, pNode->EleName());
  // Only this binder is fitted to the check tree; the other binders of pTree are left as they are.
  // As in ImportStart, the repairs come afterwards.
  CExactTree(m_pChkTree).Eliminate(strKind, pNode);
  CExactTree(m_pChkTree).FillUp(strKind, pNode);
  if (strKind == "drawings")
    RepairDrawings(pTree, strKind, strItem);
  else if (strKind == "spec")
    RepairSpec(pTree, strKind, strItem);
  else if (strKind == "meet")
    RepairMeet(pTree, strKind, strItem);
  else if (strKind == "plan")
    RepairPlan(pTree, strKind, strItem);
  else if (strKind == "drawingf")
    RepairDrawingf(pTree, strKind, strItem);
  else if (strKind == "othrs")
    RepairOthrs16(pTree, strKind, strItem);
  else
    RepairFacility(pTree, strKind, strItem);
  return 1;
}
