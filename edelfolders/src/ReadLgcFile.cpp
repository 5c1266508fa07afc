// Reading a previous version's archive: objects, their tree, and the repairs
// that bring the tree to today's layout.
#include "ReadLgcFile.h"

#include <ApiConnect.h>
#include <ApiKijyun.h>
#include <NodeOb.h>
#include <ReadXml.h>
#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Loading runs from the archive's bytes to an object graph in m_pRoot, from there to a fresh node
// tree in m_pObTree, and then through a fixed chain of repairs that edit the tree in place. The
// first repair looks up the criterion by the number in the file name and stores it in the tree and
// in m_strCriterion, which later repairs consult. The binder repairs share one walker that calls a
// member function for each item. Methods return 1 to go on and 0 to stop, and a 0 from any repair
// discards the new tree.
const char kConvertError[] = "コンバートエラー";
const char kData[] = "dlvdata\\完成図書データ";

// Sets attribute no of each child of that name to 1, 2, ...
void NumberChildren(CNodeOb* pNode, const char* pszName) {
  // Callers pass the result of GetChild directly, so a missing parent element arrives here as null
  // and means there is nothing to number.
  if (pNode == nullptr) return;
  CNodeList list(0);
  pNode->GetChildNodes(pszName, &list);
  for (int i = 0; i < list.GetSize(); ++i) {
    CString no;
    no.Format("%d", i + 1);
    list.GetObjectA(i)->AddAtt("no", no);
  }
}

void SetNo(CNodeOb* pItem, int nIndex) {
  CString no;
  no.Format("%d", nIndex + 1);
  pItem->AddAtt("no", no);
}

// Renames the element at a path below the node, when it exists.
void Rename(CNodeOb* pNode, const char* pszPath, const char* pszName) {
  CString path;
  // GetChildByPath expects the path to begin with the name of the node it is called on, so that
  // name is put in front. A node named 図面情報 with "その他\成果品保存場所" is searched as "図面情報\その他\成果品保存場所".
  path.Format("%s\\%s", (LPCTSTR)pNode->EleName(), pszPath);
  if (CNodeOb* p = pNode->GetChildByPath(path)) p->SetEleName(pszName);
}

// The file name of a path without its folder and extension.
CString BaseName(const CString& strPath) {
  // ReverseFind gives -1 when a separator is absent, so a bare file name yields nSep -1 and Mid(0)
  // keeps all of it. The dot is then sought only in the name, so a dot in a folder is not taken
  // for an extension.
  int nSep = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  CString name = strPath.Mid(nSep + 1);
  int nDot = name.ReverseFind('.');
  return nDot >= 0 ? name.Left(nDot) : name;
}

}  // namespace

// A nonzero nOwnTree makes this object free the tree on destruction and before a reload. With 0
// the tree outlives the reader and its holder must delete it.
CReadLgcFile::CReadLgcFile(int nOwnTree) : m_nOwnTree(nOwnTree) {}

CReadLgcFile::~CReadLgcFile() {
  delete m_pRoot;
  if (m_nOwnTree) InitObTree();
}

// Deletes regardless of m_nOwnTree; the callers decide whether the tree is theirs to free.
void CReadLgcFile::InitObTree() {
  delete m_pObTree;
  m_pObTree = nullptr;
}

int CReadLgcFile::LoadLgcFile(CString strPath) {
  CFile file;
  CFileException fe;
  // A file that cannot be opened returns before anything is released, so the objects and tree of
  // an earlier load stay in place, and no message is shown.
  if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite, &fe)) return 0;
  delete m_pRoot;
  m_pRoot = nullptr;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    m_pRoot = LgcReadArchive(ar);
    ar.Close();
  } catch (CException* e) {
    // A stream that breaks the format: no objects, no tree.
    e->Delete();
    // Abort closes the file without throwing, so the error handling itself cannot raise a second
    // exception.
    file.Abort();
    if (m_nOwnTree) InitObTree();
    // Without ownership the earlier tree is only forgotten here, not deleted, because someone else
    // may still hold it.
    m_pObTree = nullptr;
    AfxMessageBox(kConvertError, MB_OK);
    return 0;
  }
  file.Close();

  if (m_nOwnTree) InitObTree();
  m_pObTree = new CNodeOb;
  m_pRoot->MakeObTree(m_pObTree);
  if (!RepairLgcXmlData(strPath, m_pObTree)) {
    AfxMessageBox(kConvertError, MB_OK);
    // The tree was created just above and has not been handed out yet, so it is freed even when
    // m_nOwnTree is 0.
    InitObTree();
    return 0;
  }
  return 1;
}

// The chain stops at the first step that returns 0, and its order matters. The criterion must be
// set before the steps that test it, MoveSpec must lift 特記仕様書 to the level where RepairSpec looks
// for it, and SortData comes last because it deletes every child of the data node that it does not
// know.
int CReadLgcFile::RepairLgcXmlData(CString strPath, CNodeOb* pRoot) {
  UINT nConNum = LgcFileNameToConNum(strPath);
  return SetConNameAndEntKbn(pRoot, nConNum) && MoveSpec(pRoot) && RepairDrawings(pRoot) && RepairSpec(pRoot) &&
         RepairMeet(pRoot) && RepairPlan(pRoot) && RepairDrawingf(pRoot) && RepairOthrs(pRoot) &&
         LoadAquorFile(pRoot, strPath) && SortData(pRoot);
}

// Reads the digits from the fourth character of the base name up to the first other character.
// "Lgc00012.lgc" gives 12 and "Lgc00012a.lgc" does too; a name without digits there gives 0.
UINT CReadLgcFile::LgcFileNameToConNum(CString strPath) {
  CString name = BaseName(strPath);
  unsigned long long n = 0;
  for (int i = 3; i < name.GetLength() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + (unsigned)(name[i] - '0');
    // Tested after each digit, so the 64-bit n cannot overflow however long the name is.
    // 4294967295 is still accepted, while 4294967296 gives 0.
    if (n > 0xFFFFFFFFull) return 0;  // no construction has such a number
  }
  return (UINT)n;
}

// A database failure is not a load failure: the result is 1 in every case and the criterion is
// then empty, which leaves out the steps tied to a particular criterion. DB3Exit runs only after
// DB3Init has succeeded, also when the query throws.
int CReadLgcFile::EnterKbnNumFromDb(UINT nConNum, CString& strCriterion) {
  strCriterion.Empty();
  try {
    DB3Init();
  } catch (CException* e) {
    e->Delete();
    return 1;
  }
  try {
    strCriterion = GetCriterionName((long)nConNum);
  } catch (CException* e) {
    e->Delete();
    strCriterion.Empty();
  }
  DB3Exit();
  return 1;
}

int CReadLgcFile::SetConNameAndEntKbn(CNodeOb* pRoot, UINT nConNum) {
  if (pRoot == nullptr) return 0;
  CNodeOb* pInfo = pRoot->GetChildByPath("dlvdata\\manage_info");
  if (pInfo == nullptr) return 0;
  EnterKbnNumFromDb(nConNum, m_strCriterion);
  pInfo->AddChild(CString("criterion"), m_strCriterion);
  return 1;
}

// Gives an empty string when the tree or the element is missing, so comparisons with a named
// criterion simply fail.
CString CReadLgcFile::Criterion(CNodeOb* pRoot) {
  CString s;
  if (pRoot) pRoot->GetChildByPathText("dlvdata\\manage_info\\criterion", s);
  return s;
}

int CReadLgcFile::MoveSpec(CNodeOb* pRoot) {
  if (pRoot == nullptr) return 0;
  CNodeOb* pData = pRoot->GetChildByPath(kData);
  if (pData == nullptr) return 0;
  CNodeOb* pDrawings = pData->GetChild("発注図面");
  if (pDrawings == nullptr) return 0;
  CNodeOb* pSpec = pDrawings->GetChild("特記仕様書");
  if (pSpec == nullptr) return 0;
  // The 0 detaches the node without deleting it, which lets the same node be added one level
  // higher on the next line.
  pDrawings->DelChild(pSpec, 0);
  pData->AddChild(pSpec);
  return 1;
}

// A missing binder fails the whole load, but a binder without items passes. pfnRepair receives
// each item with its zero-based position among the items of that name, and its return value is
// ignored.
int CReadLgcFile::RepairItems(CNodeOb* pRoot, const char* pszBinder, const char* pszItem,
                              int (CReadLgcFile::*pfnRepair)(CNodeOb*, int)) {
  if (pRoot == nullptr) return 0;
  CString path;
  path.Format("%s\\%s", kData, pszBinder);
  CNodeOb* pBinder = pRoot->GetChildByPath(path);
  if (pBinder == nullptr) return 0;
  CNodeList list(0);
  pBinder->GetChildNodes(pszItem, &list);
  for (int i = 0; i < list.GetSize(); ++i) (this->*pfnRepair)(list.GetObjectA(i), i);
  return 1;
}

int CReadLgcFile::RepairDrawings(CNodeOb* pRoot) {
  return RepairItems(pRoot, "発注図面", "図面情報", &CReadLgcFile::RepariDrawingData);
}

int CReadLgcFile::RepairDrawingf(CNodeOb* pRoot) {
  return RepairItems(pRoot, "完成図面", "図面情報", &CReadLgcFile::RepariDrawingData);
}

int CReadLgcFile::RepairSpec(CNodeOb* pRoot) {
  if (!RepairItems(pRoot, "特記仕様書", "図面情報", &CReadLgcFile::RepairSpecData)) return 0;
  // The rename must follow the item repairs, which find the binder under its old name. SortData
  // accepts either name.
  if (Criterion(pRoot) == "AGRIN") Rename(pRoot, "完成図書データ\\特記仕様書", "特別仕様書");
  return 1;
}

int CReadLgcFile::RepairMeet(CNodeOb* pRoot) {
  return RepairItems(pRoot, "打合せ簿", "打合せ簿情報", &CReadLgcFile::RepairMeetData);
}

int CReadLgcFile::RepairPlan(CNodeOb* pRoot) {
  return RepairItems(pRoot, "施工計画書", "施工計画書情報", &CReadLgcFile::RepairPlanData);
}

int CReadLgcFile::RepairOthrs(CNodeOb* pRoot) {
  return RepairItems(pRoot, "その他資料", "その他資料情報", &CReadLgcFile::RepairOthrsData);
}

int CReadLgcFile::RepariDrawingData(CNodeOb* pItem, int nIndex) {
  SetNo(pItem, nIndex);
  NumberChildren(pItem->GetChild("その他"), "予備");
  if (m_strCriterion == "AGRIN") Rename(pItem, "その他\\成果品保存場所", "成果物保存場所");
  return 1;
}

// Specification items keep none of these drawing fields; each is deleted by name before the item
// is numbered.
int CReadLgcFile::RepairSpecData(CNodeOb* pItem, int nIndex) {
  static const char* const names[] = {"図面名", "図面ファイル名", "作成者名", "図面ファイル作成ソフトウェア名",
                                      "図面尺度", "図面番号", "場所情報", "基準点情報", "その他",
                                      "出力ファイル名の設定"};
  for (const char* name : names) pItem->DelChild(CString(name), 1);
  SetNo(pItem, nIndex);
  return 1;
}

int CReadLgcFile::RepairMeetData(CNodeOb* pItem, int nIndex) {
  CString folder;
  // The folder number counts from 0 while the "no" attribute counts from 1: the first item gets
  // folder_name "00000" and no "1", the thirteenth "00012" and "13".
  folder.Format("%05d", nIndex);
  pItem->AddAtt("folder_name", folder);
  SetNo(pItem, nIndex);
  NumberChildren(pItem->GetChild("その他"), "予備");
  NumberChildren(pItem, "オリジナルファイル情報");
  return 1;
}

int CReadLgcFile::RepairPlanData(CNodeOb* pItem, int nIndex) { return RepairMeetData(pItem, nIndex); }

int CReadLgcFile::RepairOthrsData(CNodeOb* pItem, int nIndex) { return RepairMeetData(pItem, nIndex); }

// Applies to one criterion only. A side file that is absent or unreadable is no error: the
// function returns 1 and the tree stays without the technical index.
int CReadLgcFile::LoadAquorFile(CNodeOb* pRoot, CString strPath) {
  if (pRoot == nullptr) return 0;
  if (Criterion(pRoot) != "AQUOR") return 1;
  // The technical information file: the archive's name with ".aqr".
  int nSep = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  int nDot = strPath.ReverseFind('.');
  // The last dot counts as an extension only after the last separator. "C:\a.b\Lgc00001" has its
  // dot in the folder, so ".aqr" is appended to the whole path.
  CString aqr = (nDot > nSep ? strPath.Left(nDot) : strPath) + ".aqr";
  CReadXml reader(1);
  if (!reader.ReadFileSax(aqr, false)) return 1;
  CNodeOb* pInfo = reader.GetObTree();
  CNodeOb* pData = pRoot->GetChildByPath(kData);
  if (pInfo == nullptr || pData == nullptr) return 1;
  pInfo->DelChild(CString("基礎情報"), 1);
  // The root is renamed before the two lookups below, whose paths begin with the new name.
  pInfo->SetEleName("技術情報インデックス");
  pInfo->AddAtt("data_name", "techinfo");
  CNodeOb* pKind = pInfo->GetChildByPath("技術情報インデックス\\インデックス情報\\保存種別");
  CNodeOb* pTerm = pInfo->GetChildByPath("技術情報インデックス\\インデックス情報\\保存期間");
  // The two are renamed only as a pair, so an index with just one of them keeps its old name.
  if (pKind && pTerm) {
    pKind->SetEleName("保存期間1");
    pTerm->SetEleName("保存期間2");
  }
  // A copy goes into the tree, since the reader that supplied pInfo ends with this function.
  pData->AddChild(pInfo->CreateClon());
  return 1;
}

int CReadLgcFile::SortData(CNodeOb* pRoot) {
  CNodeOb* pData = pRoot ? pRoot->GetChildByPath(kData) : nullptr;
  CNodeOb* pSpec = pData ? pData->GetChild("特記仕様書") : nullptr;
  if (pData && pSpec == nullptr) pSpec = pData->GetChild("特別仕様書");
  CNodeOb* order[] = {pData ? pData->GetChild("技術情報インデックス") : nullptr,
                      pData ? pData->GetChild("発注図面") : nullptr,
                      pSpec,
                      pData ? pData->GetChild("打合せ簿") : nullptr,
                      pData ? pData->GetChild("施工計画書") : nullptr,
                      pData ? pData->GetChild("完成図面") : nullptr,
                      pData ? pData->GetChild("その他資料") : nullptr};
  // Starts at 1 because the technical index in slot 0 is optional; the other six binders must all
  // exist. The check comes before any child is detached, so a failure leaves the children as they
  // were.
  for (int i = 1; i < 7; ++i)
    if (order[i] == nullptr) {
      AfxMessageBox("BOOL CReadLgcFile::SortData( CNodeOb* pData )", MB_OK);
      return 0;
    }
  // Take every child out, keep the binders in their fixed order and delete
  // the rest.
  for (CNodeOb* p : order)
    if (p) pData->DelChild(p, 0);
  pData->DelAllChild(1);
  for (CNodeOb* p : order)
    if (p) pData->AddChild(p);
  return 1;
}

// Replaces a descendant by its children, which are appended after the existing children of pNode.
// They are cloned because the originals go away with pChild.
int CReadLgcFile::MoveToParent(CNodeOb* pNode, CString strPath) {
  if (pNode == nullptr || strPath.IsEmpty()) return 0;
  CNodeOb* pChild = pNode->GetChildByPath(strPath);
  // A path that names pNode itself is refused: the loop below would append to the very list it is
  // walking and never reach its end.
  if (pChild == nullptr || pChild == pNode) return 0;
  for (int i = 0; i < pChild->GetChildCnt(); ++i) pNode->AddChild(pChild->GetChild(i)->CreateClon());
  if (CNodeOb* pParent = pChild->GetParentPtr()) pParent->DelChild(pChild, 1);
  return 1;
}

// nConNum is written even when the result is 0. Since 0 also stands for an unusable file name, it
// is never stored in the tree.
int CReadLgcFile::SetConNum(CString strPath, CNodeOb* pRoot, UINT& nConNum) {
  nConNum = LgcFileNameToConNum(strPath);
  if (nConNum == 0 || pRoot == nullptr) return 0;
  CNodeOb* pInfo = pRoot->GetChildByPath("dlvdata\\manage_info");
  if (pInfo == nullptr) return 0;
  CString text;
  text.Format("%u", nConNum);
  pInfo->AddChild(CString("con_number"), text);
  return 1;
}

int CReadLgcFile::SetTreeStructure(CNodeOb* pRoot) {
  if (pRoot == nullptr) return 0;
  if (Criterion(pRoot) == "水資源開発公団") {
    CNodeOb* p = pRoot->AddChildByPath("dlvdata\\manage_info\\tree\\技術情報ｲﾝﾃﾞｯｸｽ");
    if (p) p->AddAtt("path", "dlvdata\\完成図書データ\\技術情報ｲﾝﾃﾞｯｸｽ");
  }
  // The first column is the position in the displayed tree, the second the position in the data.
  // They differ for 特記仕様書, which is shown inside 発注図面 but lies beside it once MoveSpec has run.
  static const char* const binders[][2] = {{"発注図面", "発注図面"},
                                           {"発注図面\\特記仕様書", "特記仕様書"},
                                           {"打合せ簿", "打合せ簿"},
                                           {"施工計画書", "施工計画書"},
                                           {"完成図面", "完成図面"},
                                           {"その他資料", "その他資料"}};
  for (const auto& b : binders) {
    CString path, place;
    path.Format("dlvdata\\manage_info\\tree\\%s", b[0]);
    place.Format("dlvdata\\完成図書データ\\%s", b[1]);
    if (CNodeOb* p = pRoot->AddChildByPath(path)) p->AddAtt("path", place);
  }
  return 1;
}

// Returns the registry's error code. ERROR_SUCCESS alone does not promise a name: a value that is
// not REG_SZ leaves strDsn empty.
long CReadLgcFile::GetODBCReg(CString& strDsn) {
  strDsn.Empty();
  HKEY hKey = HKEY_CURRENT_USER;
  CString rest = "Software/Zelk Arden Inc./NorvixV6.0/ＤＢ/ODBC";
  long lResult = ERROR_SUCCESS;
  bool bOpened = false;
  while (!rest.IsEmpty()) {
    int n = rest.Find('/');
    CString part = n < 0 ? rest : rest.Left(n);
    rest = n < 0 ? CString() : rest.Mid(n + 1);
    HKEY hNext = NULL;
    lResult = RegOpenKeyEx(hKey, part, 0, KEY_READ, &hNext);
    // Each parent key is closed once its child has been tried, whether that succeeded or not.
    // bOpened keeps the predefined HKEY_CURRENT_USER, which was not opened here, from being
    // closed.
    if (bOpened) RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS) return lResult;
    hKey = hNext;
    bOpened = true;
  }
  char buf[256] = {0};
  DWORD nSize = sizeof buf - 1, nType = 0;
  lResult = RegQueryValueEx(hKey, "DSN", NULL, &nType, (LPBYTE)buf, &nSize);
  // Registry strings may lack a terminating zero, so the length is bounded by the nSize bytes
  // actually returned. A value too long for the buffer comes back as an error and leaves strDsn
  // empty.
  if (lResult == ERROR_SUCCESS && nType == REG_SZ) strDsn = CString(buf, (int)strnlen(buf, nSize));
  if (bOpened) RegCloseKey(hKey);
  return lResult;
}
