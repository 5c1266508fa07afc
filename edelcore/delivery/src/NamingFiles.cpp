// Names of the delivered files, stored into the data tree.
#include "NamingFiles.h"

#include <afxwin.h>

#include "DeliveryUtil.h"
#include "NoSortNode.h"
#include "NodeOb.h"

using dlv::ChildText;
using dlv::FileNum;
using dlv::ReplaceChild;
using dlv::UpperExt;

namespace {

const char kOrgFileInfo[] = "オリジナルファイル情報";

// The element of a binder's headings by its data name; null for others.
const char* HeadingElement(CNodeOb* pBinder) {
  CString s;
  if (!pBinder || !pBinder->GetAttValue(CString("data_name"), &s)) return nullptr;
  if (s == "meet") return "打合せ簿情報";
  if (s == "plan") return "施工計画書情報";
  if (s == "othrs") return "その他資料情報";
  return nullptr;
}

int CountChildren(CNodeOb* pNode, const char* pszName) {
  int n = 0;
  for (int i = 0; pNode && i < pNode->GetChildCnt(); ++i)
    if (pNode->GetChild(i)->EleName() == pszName) ++n;
  return n;
}

// Whether every heading's files can be numbered.
bool FilesFit(CNodeOb* pBinder, const char* pszHeading) {
  // File numbers restart at 1 under each heading, so the limit applies to one heading at a time
  // and not to the binder's total.
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* h = pBinder->GetChild(i);
    if (h->EleName() == pszHeading && CountChildren(h, kOrgFileInfo) > NAMING_MAX_FILE_NUM) return false;
  }
  return true;
}

// Whether every ORG folder under the node can number its drawings.
bool OrgFits(CNodeOb* pNode) {
  // ORG folders can nest. The whole depth is checked here before NameOrgFolders renames anything,
  // so a folder that is too full deep down also stops the renaming above it.
  for (int i = 0; pNode && i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pOrg = pNode->GetChild(i);
    if (pOrg->EleName() != "ORG") continue;
    if (CountChildren(pOrg, "図面情報") > NAMING_MAX_FILE_NUM || !OrgFits(pOrg)) return false;
  }
  return true;
}

}  // namespace

// The tree is borrowed: the destructor leaves it alone. Only the overloads without a binder
// argument and StartNameing look binders up in it; those that are handed a binder work on that one
// and do not read m_pTree.
CNamingFiles::CNamingFiles(CNodeOb* pTree) : m_pTree(pTree) {}
CNamingFiles::~CNamingFiles() {}

int CNamingFiles::CreateFileNum(char* pszOut, int n) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (!pszOut || n < 0 || n > NAMING_MAX_FILE_NUM) return 0;
  // The first character counts tens in base 36 and the second is a plain decimal digit: 42 gives
  // "42", 100 gives "A0", 105 gives "A5" and 359 gives "Z9". The buffer needs room for three
  // bytes.
  pszOut[0] = kDigits[(n / 10) % 36];
  pszOut[1] = kDigits[n % 10];
  pszOut[2] = 0;
  return 1;
}

void CNamingFiles::ReportTooManyFiles(CNodeOb* pBinder) {
  CString strMsg;
  strMsg.Format("「%s」のファイルが多すぎるため、提出ファイル名を付けられません。\n"
                "1 つの一覧のファイルは %d 個までです。",
                pBinder ? static_cast<LPCTSTR>(pBinder->EleName()) : "", NAMING_MAX_FILE_NUM);
  AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Serial numbers ------------------------------------------------------------

int CNamingFiles::SetSerialNum(CNodeOb* pBinder) {
  const char* pszHeading = HeadingElement(pBinder);
  if (!pszHeading) return 0;
  // Sorting comes first because the serial numbers follow the order of the children. Each matching
  // heading then gets 1, 2, 3 and so on, stored both in its "no" attribute and in its serial
  // number element, which ForEachHeading reads back later.
  CNoSortNode().SortNode(pBinder);
  int n = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* h = pBinder->GetChild(i);
    if (h->EleName() != pszHeading) continue;
    CString s;
    s.Format("%d", ++n);
    h->DelAtt("no", 1);
    h->AddAtt("no", s);
    // The links between meeting records ride on the element as its
    // attributes: only its text is renumbered.
    if (CNodeOb* pSerial = h->GetChild("シリアル番号")) {
      pSerial->DelAllChild(1);
      pSerial->AddChild(s, static_cast<UINT>(CNodeOb::NODE_TEXT));
    } else {
      ReplaceChild(h, "シリアル番号", s);
    }
  }
  return 1;
}

// ---- Meeting records and plans ------------------------------------------------------

int CNamingFiles::NamingMeetFile(int nSerial, CNodeList* pFiles, CString strNameNode) {
  if (!pFiles) return 0;
  for (int i = 0; i < pFiles->GetSize(); ++i) {
    CNodeOb* f = pFiles->GetObjectA(i);
    CString s;
    // The serial is four decimal digits and the file number two characters: the 12th file of
    // heading 3 with the path "x\memo.pdf" becomes "M0003_12.PDF". The extension comes from
    // file_path, so a file without one gets a name without one.
    s.Format("M%04d_%s%s", nSerial, static_cast<LPCTSTR>(FileNum(i + 1)),
             static_cast<LPCTSTR>(UpperExt(ChildText(f, "file_path"))));
    ReplaceChild(f, strNameNode, s);
  }
  return 1;
}

int CNamingFiles::NamingPlanFile(int nSerial, CNodeList* pFiles, CString strNameNode) {
  if (!pFiles) return 0;
  for (int i = 0; i < pFiles->GetSize(); ++i) {
    CNodeOb* f = pFiles->GetObjectA(i);
    CString s;
    // Both numbers use the two-character form, so the first file of heading 100 with a .doc path
    // becomes "PLAA0_01.DOC". FileNum gives an empty text past 359, which is why NamingPlan checks
    // both counts beforehand.
    s.Format("PLA%s_%s%s", static_cast<LPCTSTR>(FileNum(nSerial)), static_cast<LPCTSTR>(FileNum(i + 1)),
             static_cast<LPCTSTR>(UpperExt(ChildText(f, "file_path"))));
    ReplaceChild(f, strNameNode, s);
  }
  return 1;
}

namespace {

// Each heading of the binder in order, its files sorted by their numbers:
// the heading's serial number and its original-file nodes.
template <class F>
void ForEachHeading(CNodeOb* pBinder, const char* pszHeading, F name) {
  // The serial is read from the heading's text, so SetSerialNum must have run before. The callback
  // may replace children of the file nodes, since that leaves the binder's own child list, and
  // with it the index, unchanged.
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* h = pBinder->GetChild(i);
    if (h->EleName() != pszHeading) continue;
    CNoSortNode().SortNode(h);
    CNodeList files(0);
    h->GetChildNodes(kOrgFileInfo, &files);
    name(atoi(ChildText(h, "シリアル番号")), &files);
  }
}

}  // namespace

int CNamingFiles::NamingMeet(CNodeOb* pBinder, CString strNameNode) {
  if (!pBinder || strNameNode.IsEmpty()) return 0;
  const char* pszHeading = HeadingElement(pBinder);
  if (!pszHeading) return 0;
  // This check stands before SetSerialNum so that a refused binder keeps its old order, serials
  // and names. Only the files are limited here, because a heading's serial is written in decimal
  // and not in two characters.
  if (!FilesFit(pBinder, pszHeading)) {
    ReportTooManyFiles(pBinder);
    return 0;
  }
  if (!SetSerialNum(pBinder)) return 0;
  ForEachHeading(pBinder, pszHeading, [&](int nSerial, CNodeList* pFiles) {
    NamingMeetFile(nSerial, pFiles, strNameNode);
  });
  return 1;
}

int CNamingFiles::NamingPlan(CNodeOb* pBinder, CString strNameNode) {
  if (!pBinder || strNameNode.IsEmpty()) return 0;
  const char* pszHeading = HeadingElement(pBinder);
  if (!pszHeading) return 0;
  // Plans number both their headings and their files with two characters.
  if (!FilesFit(pBinder, pszHeading) || CountChildren(pBinder, pszHeading) > NAMING_MAX_FILE_NUM) {
    ReportTooManyFiles(pBinder);
    return 0;
  }
  if (!SetSerialNum(pBinder)) return 0;
  ForEachHeading(pBinder, pszHeading, [&](int nSerial, CNodeList* pFiles) {
    NamingPlanFile(nSerial, pFiles, strNameNode);
  });
  return 1;
}

// Gives null without a tree. The overloads that take a binder answer a null one with 0, so the
// callers pass the result on unchecked.
#define TREE_BINDER(path) (m_pTree ? m_pTree->GetChildByPath(path) : nullptr)
int CNamingFiles::NamingMeet(CString strNameNode) {
  if (!m_pTree) return 0;
  return NamingMeet(TREE_BINDER("dlvdata\\完成図書データ\\打合せ簿"), strNameNode);
}
int CNamingFiles::NamingPlan(CString strNameNode) {
  if (!m_pTree) return 0;
  return NamingPlan(TREE_BINDER("dlvdata\\完成図書データ\\施工計画書"), strNameNode);
}
int CNamingFiles::NamingOthrs(CString strNameNode) {
  if (!m_pTree) return 0;
  return NamingOthrs(TREE_BINDER("dlvdata\\完成図書データ\\その他資料"), strNameNode);
}

// ---- Other documents, older layout ------------------------------------------------------

void CNamingFiles::GetOthrsOrgFileSetting(CStringArray&, CStringArray&) {}

void CNamingFiles::InitOthrsOrgFile() {
  m_aryCount.RemoveAll();
  m_aryKind.RemoveAll();
  m_aryPrefix.RemoveAll();
  GetOthrsOrgFileSetting(m_aryKind, m_aryPrefix);
  // A module without a kind table still names its documents, all under
  // the general prefix.
  if (m_aryKind.GetSize() == 0) {
    m_aryKind.Add("");
    m_aryPrefix.Add("OTH");
  }
  for (INT_PTR i = 0; i < m_aryKind.GetSize(); ++i) m_aryCount.Add(0);
}

void CNamingFiles::GetOthrsOrgFileName(CString strKind, int& nNumber, CString& strPrefix) {
  // A kind that is not in the table falls to the first entry. InitOthrsOrgFile must have run,
  // since it guarantees that this entry and its counter exist.
  INT_PTR idx = 0;
  for (INT_PTR i = 0; i < m_aryKind.GetSize(); ++i)
    if (m_aryKind[i] == strKind) {
      idx = i;
      break;
    }
  strPrefix = idx < m_aryPrefix.GetSize() ? m_aryPrefix[idx] : CString("OTH");
  nNumber = static_cast<int>(m_aryCount[idx]) + 1;
  // Kinds that share a prefix, ignoring case, must share one count, or two headings would get the
  // same names. With kinds A and B both under "OTH", a heading of kind A takes 1 and a following
  // one of kind B takes 2. Each call therefore uses up a number.
  for (INT_PTR i = 0; i < m_aryCount.GetSize(); ++i) {
    CString p = i < m_aryPrefix.GetSize() ? m_aryPrefix[i] : CString("OTH");
    if (p.CompareNoCase(strPrefix) == 0) m_aryCount[i] = static_cast<DWORD>(nNumber);
  }
}

int CNamingFiles::NamingOthrsFile(int nNumber, CString strPrefix, CNodeList* pFiles, CString strNameNode) {
  if (!pFiles) return 0;
  for (int i = 0; i < pFiles->GetSize(); ++i) {
    CNodeOb* f = pFiles->GetObjectA(i);
    CString s;
    // The heading's number within its prefix comes first, then the file's place in the heading:
    // prefix "OTH", number 3 and the 12th file, a .pdf, give "OTH03_12.PDF".
    s.Format("%s%s_%s%s", static_cast<LPCTSTR>(strPrefix), static_cast<LPCTSTR>(FileNum(nNumber)),
             static_cast<LPCTSTR>(FileNum(i + 1)), static_cast<LPCTSTR>(UpperExt(ChildText(f, "file_path"))));
    ReplaceChild(f, strNameNode, s);
  }
  return 1;
}

int CNamingFiles::NamingOthrs(CNodeOb* pBinder, CString strNameNode) {
  if (!pBinder || strNameNode.IsEmpty()) return 0;
  const char* pszHeading = HeadingElement(pBinder);
  if (!pszHeading) return 0;
  // Count first, on a dry run of the counters: nothing is renamed when a
  // prefix would need a number past the last one.
  InitOthrsOrgFile();
  bool bFits = FilesFit(pBinder, pszHeading);
  // The dry run goes through the headings before SetSerialNum sorts them. That does not affect the
  // outcome, because the highest number of a prefix depends on how many headings use it and not on
  // their order.
  for (int i = 0; bFits && i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* h = pBinder->GetChild(i);
    if (h->EleName() != pszHeading) continue;
    int n = 0;
    CString p;
    GetOthrsOrgFileName(ChildText(h, "その他資料種類"), n, p);
    bFits = n <= NAMING_MAX_FILE_NUM;
  }
  if (!bFits) {
    ReportTooManyFiles(pBinder);
    return 0;
  }
  if (!SetSerialNum(pBinder)) return 0;
  // The dry run has used up numbers, so the counters go back to zero; otherwise the first real
  // heading would continue after the last one counted.
  InitOthrsOrgFile();
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* h = pBinder->GetChild(i);
    if (h->EleName() != pszHeading) continue;
    CNoSortNode().SortNode(h);
    int nNumber = 0;
    CString strPrefix;
    GetOthrsOrgFileName(ChildText(h, "その他資料種類"), nNumber, strPrefix);
    CNodeList files(0);
    h->GetChildNodes(kOrgFileInfo, &files);
    NamingOthrsFile(nNumber, strPrefix, &files, strNameNode);
  }
  return 0;
}

// ---- 仕様書 files, drawings among the other documents, ORG folders ---------------------

int CNamingFiles::NamingSpec(CNodeOb* pSpecBinder) {
  if (!pSpecBinder) return 0;
  // Names take the position among all children, and a child that is not an element still uses up
  // its number. The limit is therefore tested on the full child count.
  if (pSpecBinder->GetChildCnt() > NAMING_MAX_FILE_NUM) {
    ReportTooManyFiles(pSpecBinder);
    return 0;
  }
  for (int i = 0; i < pSpecBinder->GetChildCnt(); ++i) {
    CNodeOb* f = pSpecBinder->GetChild(i);
    if (f->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    ReplaceChild(f, "図面ファイル名", "SPEC" + FileNum(i + 1) + UpperExt(ChildText(f, "file_path")));
  }
  return 1;
}

int CNamingFiles::NamingSpec() {
  if (!m_pTree) return 1;
  return NamingSpec(TREE_BINDER("dlvdata\\完成図書データ\\特記仕様書"));
}
#undef TREE_BINDER

int CNamingFiles::NamingDrawingfOthrs(CNodeOb* pDrawingfBinder) {
  CNodeOb* pOthrs = pDrawingfBinder ? pDrawingfBinder->GetChild("OTHRS") : nullptr;
  if (!pOthrs) return 0;
  if (CountChildren(pOthrs, "図面情報") > NAMING_MAX_FILE_NUM) {
    ReportTooManyFiles(pDrawingfBinder);
    return 0;
  }
  int n = 0;
  for (int i = 0; i < pOthrs->GetChildCnt(); ++i) {
    CNodeOb* d = pOthrs->GetChild(i);
    if (d->EleName() != "図面情報") continue;
    // Only drawing elements advance the number, so other children in between leave no gap: the 7th
    // drawing, with a .p21 path, becomes "OTH07.P21".
    ReplaceChild(d, "図面ファイル名", "OTH" + FileNum(++n) + UpperExt(ChildText(d, "file_path")));
  }
  return 0;
}

namespace {
void NameOrgFolders(CNodeOb* pNode) {
  // Folder numbers restart at each level and drawing numbers in each folder, so a nested first
  // folder is "ORG001" again and its first drawing starts with "ORG01". The caller must have ruled
  // out a null node and passed OrgFits.
  int nFolder = 0;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pOrg = pNode->GetChild(i);
    if (pOrg->EleName() != "ORG") continue;
    CString s;
    s.Format("ORG%03d", ++nFolder);
    ReplaceChild(pOrg, "org_name", s);
    int nDraw = 0;
    for (int j = 0; j < pOrg->GetChildCnt(); ++j) {
      CNodeOb* d = pOrg->GetChild(j);
      if (d->EleName() != "図面情報") continue;
      ReplaceChild(d, "図面ファイル名", "ORG" + FileNum(++nDraw) + UpperExt(ChildText(d, "file_path")));
    }
    NameOrgFolders(pOrg);
  }
}
}  // namespace

int CNamingFiles::SetOrgName(CNodeOb* pNode) {
  if (!pNode) return 0;
  if (!OrgFits(pNode)) {
    ReportTooManyFiles(pNode);
    return 0;
  }
  NameOrgFolders(pNode);
  return 1;
}

int CNamingFiles::StartNameing() {
  // The results are not looked at: a binder that is missing or refused for too many files does not
  // keep the following ones from being named.
  NamingMeet(CString("打合せ簿オリジナルファイル名"));
  NamingPlan(CString("施工計画書オリジナルファイル名"));
  NamingOthrs(CString("その他資料オリジナルファイル名"));
  NamingSpec();
  return 1;
}
