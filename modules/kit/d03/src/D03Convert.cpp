// Version conversion, unentered-item check and original-file naming of the
// 2004-2005 family.
#include "D03Convert.h"
#include "FacilityDocs.h"
#include "D03Nodes.h"

#include <afxwin.h>

#include <sys/stat.h>
#include <unistd.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "D03Doc.h"
#include "D03Option.h"
#include "ModuleHost.h"
#include "ModuleKit.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

using d03::Att;
using d03::ChildText;
using d03::Elements;
using d03::IsElement;
using d03::SetAtt;

// These are node paths with a backslash between levels. The binders of every kind hang under the
// first path, and the second is looked up only for modules whose 1 to 2 step requires it.
const char kBinderList[] = "dlvdata\\完成図書データ";
const char kManageInfo[] = "dlvdata\\manage_info";
const char kOrgFile[] = "オリジナルファイル情報";

CNodeOb* OthrsBinder(CNodeOb* pRoot) {
  return pRoot ? pRoot->GetChildByPath("dlvdata\\完成図書データ\\その他資料") : nullptr;
}

// Items can hang directly under the other-documents binder or one level down in its sub-folders.
// One item in either place is enough; sub-folders without items do not count.
bool OthrsHasItems(CNodeOb* pRoot) {
  CNodeOb* pBinder = OthrsBinder(pRoot);
  if (!Elements(pBinder, "その他資料情報").empty()) return true;
  for (CNodeOb* pSub : Elements(pBinder, "サブフォルダ情報"))
    if (!Elements(pSub, "その他資料情報").empty()) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Version conversion

CFileConvertD03::CFileConvertD03(const d03::D03Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                                 bool bMayMoveFiles)
    : CFileConvert(pRoot, module.moduleFile, strDataPath, nConNum, CString()),
      m_module(module),
      m_bMayMoveFiles(bMayMoveFiles) {}

void CFileConvertD03::Convert0to1() {
  Mark();
  CFileConvert::Convert0to1();
}

// Marks the binders as tree items and renames the kind element of the other documents. Both early
// returns come before the version stamp, so a tree without its binder list, or without manage_info
// where the module demands it, is not recorded as version 2.
void CFileConvertD03::Convert1to2() {
  Mark();
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  if (m_module.convertNeedsManageInfo && !m_pTree->GetChildByPath(kManageInfo)) return;
  for (CNodeOb* pBinder : Elements(pList)) SetAtt(pBinder, "item_type", "tree");
  // Only the element name changes, from document kind to Japanese sub-folder name; the node stays
  // in place with its content.
  for (CNodeOb* pOthrs : Elements(pList, "その他資料"))
    for (CNodeOb* pItem : Elements(pOthrs))
      for (CNodeOb* pKind : Elements(pItem, "その他資料種類")) pKind->SetEleName("その他サブフォルダ日本語名");
  SetDllDlvVersion(m_strModuleFile, "2");
}

void CFileConvertD03::Convert2to3() {
  Mark();
  CFileConvert::Convert2to3();
}

// Writes item_type on three levels, driven by the module's binder table: "binder" on the binder,
// "file" or "hyoudai" on its items, and "orgfile" on the original-file records below a title.
// Binder elements that are not in the module's table are left untouched.
void CFileConvertD03::Convert3to4() {
  Mark();
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  int n = 0;
  const d03::BinderRow* rows = d03::Binders(m_module, &n);
  for (int i = 0; i < n; ++i) {
    // Drawing items are files themselves and get "file". Items of the other rows are titles, so
    // only those have their original-file records tagged as well.
    bool bFile = std::strcmp(rows[i].item, "図面情報") == 0;
    for (CNodeOb* pBinder : Elements(pList, rows[i].element)) {
      SetAtt(pBinder, "item_type", "binder");
      for (CNodeOb* pItem : Elements(pBinder, rows[i].item)) {
        SetAtt(pItem, "item_type", bFile ? "file" : "hyoudai");
        if (!bFile)
          for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) SetAtt(pOrg, "item_type", "orgfile");
      }
    }
  }
  SetDllDlvVersion(m_strModuleFile, "4");
}

void CFileConvertD03::Convert4to5() {
  Mark();
  CFileConvert::Convert4to5();
}

void CFileConvertD03::Convert5to6() {
  // Regrouping moves the other documents' files: only for a converter that
  // holds the construction.
  if (!m_bMayMoveFiles && OthrsHasItems(m_pTree)) {
    // A refused step leaves before Mark, the regrouping and the version stamp, so the tree keeps
    // its flat layout and its old version. A tree without other documents has no files to move and
    // converts even when moving is not allowed.
    m_bBlocked = true;
    return;
  }
  Mark();
  ConvertOthrs16_5To6();
  SetDllDlvVersion(m_strModuleFile, "6");
}

// Converts the tree and, given a path, writes it there. Returns 0 without a tree, 1 when there was
// nothing to write or the write succeeded, and -1 when the write failed. An empty path means a
// conversion in memory only.
int CFileConvertD03::Run(const CString& strOutPath) {
  if (!m_pTree) return 0;
  // The tree as it was, when a step will run: a write that fails takes the
  // construction back to it.
  int nDll = GetDllVersion();
  // Decides only whether a copy for rolling back is worth making. Version 6 trees stamped with dll
  // version 6504 or 6505 count too, the same two that ConversionMovesFiles treats as still needing
  // the regrouping.
  bool bSteps = GetDlvVersion() != 6 || nDll == 6504 || nDll == 6505;
  std::unique_ptr<CNodeOb> pBefore(strOutPath.IsEmpty() || !bSteps ? nullptr : m_pTree->CreateClon());
  Convert();
  if (!m_bRan || strOutPath.IsEmpty()) return 1;
  // The writer goes through a temporary file and shows why a write failed.
  CWriteXml writer(m_pTree, CString());
  if (writer.WriteFile(strOutPath, 0)) return 1;
  // Without a copy there is nothing to go back to; the converted tree stays in memory and the
  // caller learns of the failed write.
  if (!pBefore) return -1;
  // The tree on disk still has the other documents flat: their files go
  // back where it names them, and the tree in memory goes back with them.
  PutRegroupedFilesBack(pBefore.get());
  // The root node itself is kept, because the caller holds a pointer to it; only its children are
  // swapped. They are cloned since pBefore deletes its own at return. This must follow the moving
  // back of the files, which still reads the regrouped tree.
  m_pTree->DelAllChild(1);
  for (int i = 0; i < pBefore->GetChildCnt(); ++i) m_pTree->AddChild(pBefore->GetChild(i)->CreateClon());
  return -1;
}

// Undoes the folder moves of the regrouping by comparing the two trees: the old one tells which
// item folders were flat, the new one in which sub-folder each now lies. It changes the disk only,
// not the trees.
void CFileConvertD03::PutRegroupedFilesBack(CNodeOb* pBefore) {
  CNodeOb* pOld = OthrsBinder(pBefore);
  CNodeOb* pNew = OthrsBinder(m_pTree);
  if (!pOld || !pNew) return;
  CString strOthrs;
  // The number is padded to five digits: construction 12 gives documents\Dlv00012\OTHRS under the
  // data path.
  strOthrs.Format("%s\\documents\\Dlv%05d\\OTHRS", static_cast<LPCTSTR>(m_strDataPath), m_nConNum);
  std::string root = win::ToLinuxPath(strOthrs);
  if (root.empty()) return;
  // Folder names come from the tree and become part of paths that are renamed or removed.
  // Rejecting empty names, dot names and separators keeps each one a single level below its
  // parent.
  auto plain = [](const CString& s) {
    return !s.IsEmpty() && s != "." && s != ".." && s.FindOneOf("\\/:") < 0;
  };
  auto lin = [&](const CString& s) { return root + "/" + win::ToUtf8(static_cast<LPCTSTR>(s)); };
  // lstat does not follow links, so a symbolic link to a folder does not count as a folder here.
  auto isFolder = [](const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  auto names = [](CNodeOb* pBinder, const char* element) {
    std::set<std::string> set;
    for (CNodeOb* p : Elements(pBinder, element)) set.insert(static_cast<LPCTSTR>(Att(p, "folder_name")));
    return set;
  };
  // Both sets come from the old tree: the items that lay flat, and the sub-folders that already
  // existed and therefore must not be removed below.
  std::set<std::string> flat = names(pOld, "その他資料情報");
  std::set<std::string> subsBefore = names(pOld, "サブフォルダ情報");
  CString strStuck;
  for (CNodeOb* pSub : Elements(pNew, "サブフォルダ情報")) {
    CString strS = Att(pSub, "folder_name");
    if (!plain(strS)) continue;
    for (CNodeOb* pItem : Elements(pSub, "その他資料情報")) {
      CString strF = Att(pItem, "folder_name");
      std::string strMoved = lin(strS) + "/" + win::ToUtf8(static_cast<LPCTSTR>(strF));
      // Only a folder of a flat item that this run moved in: a clash left
      // the flat folder in its place, and a sub-folder's own item stays.
      if (!plain(strF) || !flat.count(static_cast<LPCTSTR>(strF)) || isFolder(lin(strF)) || !isFolder(strMoved))
        continue;
      // A failed rename is noted and the loop goes on, so one stuck folder does not keep the
      // others from returning. The paths are gathered for a single message at the end.
      if (rename(strMoved.c_str(), lin(strF).c_str()) != 0)
        strStuck += "\n" + strOthrs + "\\" + strS + "\\" + strF;
    }
    // A sub-folder this run made goes again once it is empty.
    if (!subsBefore.count(static_cast<LPCTSTR>(strS))) rmdir(lin(strS).c_str());
  }
  if (!strStuck.IsEmpty())
    AfxMessageBox("次のフォルダを元の場所に戻せませんでした。" + strStuck, MB_OK | MB_ICONEXCLAMATION);
}

namespace d03 {

// Tells beforehand whether the conversion would regroup files, without changing the tree. Both
// conditions are needed: a version that still gets the regrouping, and at least one other document
// to move.
bool ConversionMovesFiles(CNodeOb* pRoot) {
  if (!pRoot) return false;
  CString strDlv, strDll;
  pRoot->GetChildByPathText("dlvdata\\manage_info\\dlv_version", strDlv);
  pRoot->GetChildByPathText("dlvdata\\manage_info\\dll_version", strDll);
  int nDlv = std::atoi(strDlv);
  int a = 0, b = 0, c = 0, d = 0;
  std::sscanf(strDll, "%d,%d,%d,%d", &a, &b, &c, &d);
  // Folds the four comma-separated parts into one number: "6,5,0,4" becomes 6000 + 500 + 0 + 4 =
  // 6504. Parts that sscanf does not reach stay 0.
  int nDll = a * 1000 + b * 100 + c * 10 + d;
  bool bRegroup = nDlv < 6 || (nDlv == 6 && (nDll == 6504 || nDll == 6505));
  return bRegroup && OthrsHasItems(pRoot);
}

// Brings a construction's tree to the current layout before a delivery. Returns 1 when the output
// may go on and 0 when it must stop. With the lock held, the result is also saved to the
// construction's own file.
int ConvertForOutput(const D03Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum) {
  if (!pRoot) return 0;
  CString strDlv;
  strDlv.Format("%s\\documents\\Dlv%05d\\Dlv%05d.dlv", static_cast<LPCTSTR>(strDataPath), nConNum, nConNum);
  modkit::JobLock lock(strDlv);
  // The root was checked above, so a negative result, a failed write that Run has handled, is the
  // one case that stops the output here.
  if (lock.Held()) return CFileConvertD03(module, pRoot, strDataPath, nConNum, true).Run(strDlv) >= 0 ? 1 : 0;
  // Without the lock the files stay where they are: moving them under a
  // program that has the construction open would leave its tree naming
  // files that are gone, so such a delivery stops here.
  if (ConversionMovesFiles(pRoot)) {
    CString msg;
    if (lock.HeldByOther())
      msg.Format("選択された工事は 『 %s 』さんが使用中のため、データの変換ができません。出力を中止します。",
                 static_cast<LPCTSTR>(lock.Holder()));
    else
      msg = "工事のロックファイルを作成できないため、データの変換ができません。出力を中止します。";
    AfxMessageBox(msg, MB_OK);
    return 0;
  }
  // Nothing moves: the converted copy serves this delivery only.
  CFileConvertD03(module, pRoot, strDataPath, nConNum, false).Run(CString());
  return 1;
}

}  // namespace d03

// ---------------------------------------------------------------------------
// Unentered-item check

namespace {

const char kFormatMessage[] = "度(3桁以内)分(2桁)秒(2桁)の形式になっていません。";

}  // namespace

// Picks the check by the data kind first, then by element name; null means nothing to report. The
// position check hangs on the drawing's file name element and applies only to the drawing types
// LC, PL and GV.
NOINPCHK_DATA* CNoInpChkD03::ExceptionChk(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  if (!pNode || !pKind) return nullptr;
  const CString& strEle = pNode->EleName();
  CString strKind = Att(pKind, "data_name");
  if (strKind == "drawings" || strKind == "drawingf") {
    if (strEle == "図面ファイル名") {
      CString strDraw = Att(pNode, "図面種類");
      if (strDraw == "LC" || strDraw == "PL" || strDraw == "GV") return ChkDrawingPosition(strName, pKind, pNode);
      return nullptr;
    }
    if (strEle == "新規レイヤ") return ChkNewLayer(strName, pKind, pNode);
    if (strEle == "基準点情報緯度") return ChkLatitude(strName, pKind, pNode);
    if (strEle == "基準点情報経度") return ChkLongitude(strName, pKind, pNode);
    return nullptr;
  }
  if (strKind == "meet" && strEle == "シリアル番号") return ChkMeetRelation(strName, pKind, pNode);
  return nullptr;
}

NOINPCHK_DATA* CNoInpChkD03::ChkDrawingPosition(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  CNodeOb* pItem = pNode ? pNode->GetParentPtr() : nullptr;
  if (!pItem) return nullptr;
  CString lat = d03::TextBelow(pItem, "基準点情報\\緯度経度\\基準点情報緯度");
  CString lon = d03::TextBelow(pItem, "基準点情報\\緯度経度\\基準点情報経度");
  CString sys = d03::TextBelow(pItem, "基準点情報\\平面直角座標\\基準点情報平面直角座標系番号");
  CString x = d03::TextBelow(pItem, "基準点情報\\平面直角座標\\基準点情報平面直角座標X座標");
  CString y = d03::TextBelow(pItem, "基準点情報\\平面直角座標\\基準点情報平面直角座標Y座標");
  // One complete set is enough: latitude with longitude, or zone number with X and Y. A latitude
  // plus X and Y without the zone number completes neither set and is reported.
  if ((!lat.IsEmpty() && !lon.IsEmpty()) || (!sys.IsEmpty() && !x.IsEmpty() && !y.IsEmpty())) return nullptr;
  return SetErrNode(pKind, pNode, strName,
                    "「位置図」「平面図」「一般図」の場合は、必ず「緯度経度」または「平面直角座標」を記入してください");
}

// Checks an angle packed as degrees, minutes and seconds. The datum is read two levels above the
// node. With "00" both length and range are tested, with "01" only the length, and with another
// value nothing. An empty text passes, since this check concerns only what was entered.
NOINPCHK_DATA* CNoInpChkD03::ChkDms(CString strName, CNodeOb* pKind, CNodeOb* pNode, int nLower, int nUpper,
                                    const char* pszRange) {
  CNodeOb* pParent = pNode ? pNode->GetParentPtr() : nullptr;
  CNodeOb* pPoint = pParent ? pParent->GetParentPtr() : nullptr;
  CString strSystem = ChildText(pPoint, "測地系");
  if (strSystem != "00" && strSystem != "01") return nullptr;
  CString strText;
  pNode->GetChildText(&strText);
  if (strText.IsEmpty()) return nullptr;
  // Seven characters are required, so a latitude needs its leading zero: "0354512" passes and
  // "354512" is reported.
  if (strText.GetLength() < 7) return SetErrNode(pKind, pNode, strName, kFormatMessage);
  if (strSystem == "01") return nullptr;
  long n = 0;
  // Reading stops at the first non-digit. The limit on n keeps the result at 999999999 or below,
  // which fits a 32-bit long however long the text is.
  for (int i = 0; i < strText.GetLength() && strText[i] >= '0' && strText[i] <= '9' && n < 100000000; ++i)
    n = n * 10 + (strText[i] - '0');
  // Both bounds are exclusive, so callers pass values one second outside the permitted range. For
  // latitude, 202513 and 453320 admit 202514 to 453319, the limits named in the message.
  if (n > nLower && n < nUpper) return nullptr;
  return SetErrNode(pKind, pNode, strName, pszRange);
}

NOINPCHK_DATA* CNoInpChkD03::ChkLatitude(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  return ChkDms(strName, pKind, pNode, 202513, 453320, "日本の緯度は北緯：20°25′14″～45°33′19″です");
}

NOINPCHK_DATA* CNoInpChkD03::ChkLongitude(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  return ChkDms(strName, pKind, pNode, 1225558, 1535913, "日本の経度は東経：122°55′59″～153°59′12″です");
}

// Abbreviation and summary must be filled in together or both left empty. The error is attached to
// the empty one of the pair, not to the layer node.
NOINPCHK_DATA* CNoInpChkD03::ChkNewLayer(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  CNodeOb* pAbbr = pNode ? pNode->GetChild("新規レイヤ-略語") : nullptr;
  CNodeOb* pSummary = pNode ? pNode->GetChild("新規レイヤ-概要") : nullptr;
  if (!pAbbr || !pSummary) return nullptr;
  CString strAbbr, strSummary;
  pAbbr->GetChildText(&strAbbr);
  pSummary->GetChildText(&strSummary);
  CString msg;
  if (!strSummary.IsEmpty() && strAbbr.IsEmpty()) {
    msg.Format("概要\"%s\"に対する略語が入力されていません。", static_cast<LPCTSTR>(strSummary));
    return SetErrNode(pKind, pAbbr, strName, msg);
  }
  if (!strAbbr.IsEmpty() && strSummary.IsEmpty()) {
    msg.Format("略語\"%s\"に対する概要が入力されていません。", static_cast<LPCTSTR>(strAbbr));
    return SetErrNode(pKind, pSummary, strName, msg);
  }
  return nullptr;
}

NOINPCHK_DATA* CNoInpChkD03::ChkMeetRelation(CString strName, CNodeOb* pKind, CNodeOb* pNode) {
  if (!pNode || !pKind) return nullptr;
  CString strUpper = Att(pNode, "上位打合せ簿シリアル番号");
  CString strLower = Att(pNode, "下位打合せ簿シリアル番号");
  // A reference that was left empty counts as found from the start, so only numbers actually
  // entered are searched for among the records' folder names.
  bool bUpper = strUpper.IsEmpty(), bLower = strLower.IsEmpty();
  for (CNodeOb* pItem : Elements(pKind)) {
    if (bUpper && bLower) break;
    CString strFolder = Att(pItem, "folder_name");
    if (strFolder == strUpper) bUpper = true;
    if (strFolder == strLower) bLower = true;
  }
  if (bUpper && bLower) return nullptr;
  // At least one reference is missing at this point. If the upper one was found and the lower was
  // not, the second text is chosen; the last covers a missing upper one alone.
  const char* msg = !bUpper && !bLower ? "上位・下位の打合せ簿がありません。"
                    : !bLower          ? "下位の打合せ簿がありません。"
                                       : "上位の打合せ簿がありません。";
  return SetErrNode(pKind, pNode, strName, msg);
}

// ---------------------------------------------------------------------------
// Original-file naming

CNamingFilesD03::CNamingFilesD03(const d03::D03Module& module, CNodeOb* pTree, CString strDataPath)
    : CNamingFiles(pTree), m_strDataPath(strDataPath.IsEmpty() ? modkit::DataFolder() : strDataPath),
      m_module(module) {
  // The option object is shared by the whole module, so the file is read only while no document is
  // open; loading it otherwise would replace the values those documents are working with.
  if (d03::OpenDocuments(m_module) == 0) d03::Options(m_module).LoadOption(OptionPath());
}

CNamingFilesD03::~CNamingFilesD03() {
  if (!m_strDataPath.IsEmpty()) d03::Options(m_module).SaveOption(OptionPath());
}

CString CNamingFilesD03::OptionPath() const {
  CString s;
  s.Format("%s\\dlvsetting\\%s", static_cast<LPCTSTR>(m_strDataPath),
           static_cast<LPCTSTR>(d03::OptionFile(m_module)));
  return s;
}

// Fills two parallel lists of equal length. A kind without a matching prefix gets an empty one, so
// callers can use the same index in both.
void CNamingFilesD03::GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) {
  kinds.RemoveAll();
  prefixes.RemoveAll();
  CD03Option& o = d03::Options(m_module);
  for (INT_PTR i = 0; i < o.m_aryOthrsFileType.GetSize(); ++i) {
    kinds.Add(o.m_aryOthrsFileType[i]);
    prefixes.Add(i < o.m_aryOthrsFileName.GetSize() ? o.m_aryOthrsFileName[i] : CString());
  }
}

// Names meeting records, plans, specifications and, where the module has them, facility documents.
// The facility result is not passed on: the return value is 1 regardless.
int CNamingFilesD03::NamingAll() {
  NamingMeet(CString("打合せ簿オリジナルファイル名"));
  NamingPlan(CString("施工計画書オリジナルファイル名"));
  NamingSpec();
  if (m_module.facility) NamingFacility();
  return 1;
}

// The same naming for a single given binder. A kind that matches no branch, including facility in
// a module without it, is left alone and still yields 1.
int CNamingFilesD03::NamingData(CString strKind, CNodeOb* pBinder) {
  if (strKind == "meet")
    NamingMeet(pBinder, "打合せ簿オリジナルファイル名");
  else if (strKind == "plan")
    NamingPlan(pBinder, "施工計画書オリジナルファイル名");
  else if (strKind == "spec")
    NamingSpec(pBinder);
  else if (strKind == "facility" && m_module.facility)
    NamingFacility(pBinder);
  return 1;
}

int CNamingFilesD03::NamingFacility() {
  if (!m_pTree) return 0;
  return NamingFacility(m_pTree->GetChildByPath("dlvdata\\完成図書データ\\設備図書"));
}

int CNamingFilesD03::NamingFacility(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  // Numbering has to come first, because each item's serial number goes into the naming of its
  // files; if it fails, no file is named.
  if (SetFacilitySerialNum(pBinder) != 1) return 0;
  int nResult = 1;
  for (CNodeOb* pItem : Elements(pBinder, "設備図書情報")) {
    CNoSortNode().SortNode(pItem);
    CNodeList records(0);
    for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) records.AddTail(pOrg);
    // A failing item lowers the result to 0 but does not stop the loop, so the remaining items are
    // still named.
    if (!NamingFacilityFile(std::atoi(ChildText(pItem, "シリアル番号")), &records)) nResult = 0;
  }
  SetOrgName(pBinder);
  return nResult;
}

int CNamingFilesD03::SetFacilitySerialNum(CNodeOb* pBinder) {
  return facility::NumberItems(pBinder);
}

int CNamingFilesD03::NamingFacilityFile(int nSerial, CNodeList* pRecords) {
  return facility::NameRecords(nSerial, pRecords);
}

// Builds prefix, folder number, underscore, file number and upper-case extension: prefix P with
// number texts 001 and 002 gives P001_002 plus the extension. A folder number that cannot be
// formed returns 0 before any record is touched.
int CNamingFilesD03::NamingOthrsFile(int nNumber, CString strPrefix, CNodeList* pFiles, CString strNameNode) {
  if (!pFiles) return 0;
  char szFolder[4] = {0};
  if (!CreateFileNum(szFolder, nNumber)) return 0;
  for (int i = 0; i < pFiles->GetCount(); ++i) {
    CNodeOb* pOrg = pFiles->GetObjectA(i);
    char szNo[4] = {0};
    // A record whose number cannot be formed is skipped and keeps the name it had; the function
    // still returns 1.
    if (!CreateFileNum(szNo, std::atoi(Att(pOrg, "no")))) continue;
    CString strName;
    strName.Format("%s%s_%s%s", static_cast<LPCTSTR>(strPrefix), szFolder, szNo,
                   static_cast<LPCTSTR>(d03::UpperExtension(ChildText(pOrg, "file_path"))));
    // The old name node is removed first, so naming the same record again replaces the name
    // instead of adding a second one.
    pOrg->DelChildren(strNameNode, 1);
    pOrg->AddChild(strNameNode, strName);
  }
  return 1;
}
