// The binder data CSV output.
#include "OutCsv.h"

#include <afxwin.h>

#include <string>

#include "BaseDoc.h"
#include "DeliveryUtil.h"
#include "DocUtil.h"
#include "NamingFiles.h"
#include "NodeOb.h"
#include "WriteXml.h"

using dlv::ChildText;
using dlv::FileNum;

namespace {
const char kOrgFileInfo[] = "オリジナルファイル情報";
// These titles are compared exactly with the name attribute of a column, so the half-width
// katakana must stay half-width.
const char kSubmit[] = "提出ﾌｧｲﾙ名";
const char kName[] = "ﾌｧｲﾙ名";
const char kSize[] = "ﾌｧｲﾙｻｲｽﾞ";

// A column with one of these titles stands for a run of fields, one per original file. The match
// is on the whole title: ﾌｧｲﾙ名(図面) is not one of them and is handled as a single field in
// CheckItem.
bool IsExpanding(const CString& s) { return s == kSubmit || s == kName || s == kSize; }

// The argument is a copy because QuoteCsvField edits the string in place; the caller's text stays
// unquoted and can be used again.
CString Quoted(CString s) {
  QuoteCsvField(s);
  return s;
}

CString DataName(CNodeOb* pBinder) {
  CString s;
  if (pBinder) pBinder->GetAttValue(CString("data_name"), &s);
  return s;
}

// The extension for submit names: upper case, with its dot, at most four
// characters.
CString SubmitExt(const CString& strPath) { return dlv::UpperExt(strPath).Left(4); }
}  // namespace

COutCsv::COutCsv() {}
COutCsv::~COutCsv() {}

CString COutCsv::MEET_ORG_FILENAME() { return "打合せ簿オリジナルファイル名"; }
CString COutCsv::PLAN_ORG_FILENAME() { return "施工計画書オリジナルファイル名"; }
CString COutCsv::OTHRS_ORG_FILENAME() { return "その他資料オリジナルファイル名"; }

int COutCsv::CreateFileNameNum(char* pszOut, int n) { return CNamingFiles::CreateFileNum(pszOut, n); }

// The document is set in OutPut. Until then the folder is empty, so the file size columns need
// OutPut as their way in.
CString COutCsv::DataFolder() { return m_pDoc ? m_pDoc->GetDataPath() : CString(); }

CNodeOb* COutCsv::GetDataNode(CNodeOb* pTree, CString strKind) {
  CNodeOb* pList = pTree ? pTree->GetChild("完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i) {
    CNodeOb* c = pList->GetChild(i);
    // An empty kind matches nothing; without that test it would pick a binder that has no
    // data_name.
    if (DataName(c) == strKind && !strKind.IsEmpty()) return c;
  }
  return nullptr;
}

// Gives the element name of the children that make a CSV line. Both drawing binders share 図面情報. An
// empty result means two things to its callers: CreateDataCSVs writes no lines, while
// StoreSubmitNames takes it as no filter and numbers all children.
CString COutCsv::GetLineDataName(CNodeOb* pBinder) {
  if (!pBinder) return CString();
  static const char* const kMap[][2] = {{"発注図面", "図面情報"},         {"打合せ簿", "打合せ簿情報"},
                                        {"施工計画書", "施工計画書情報"}, {"完成図面", "図面情報"},
                                        {"その他資料", "その他資料情報"}, {"設備図書", "設備図書情報"}};
  for (auto& m : kMap)
    if (pBinder->EleName() == m[0]) return m[1];
  return CString();
}

// Gives the name of the child that holds a file's submit name. It has to agree with the name the
// CreateSubmitFileName methods store under, since ExpandFiles reads the text back through it.
CString COutCsv::GetOrgFileXmlPath(CNodeOb* pBinder) {
  CString s = DataName(pBinder);
  if (s == "meet") return MEET_ORG_FILENAME();
  if (s == "plan") return PLAN_ORG_FILENAME();
  return OTHRS_ORG_FILENAME();
}

// Finds how many fields an expanding column needs: items with 1, 4 and 2 original files give 4.
// The result is -1 for a binder of another kind or without children and 0 when no item has a file;
// the loops over it then simply add nothing.
int COutCsv::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  CString s = DataName(pBinder);
  // A null binder has an empty data name and leaves here, before the pointer is used.
  if (s != "meet" && s != "plan" && s != "othrs") return -1;
  if (pBinder->GetChildCnt() == 0) return -1;
  int nMax = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeList files(0);
    int n = pBinder->GetChild(i)->GetChildNodes(kOrgFileInfo, &files);
    if (n > nMax) nMax = n;
  }
  return nMax;
}

// ---- Submit names ---------------------------------------------------------------

void COutCsv::GetMeetFileName(CString& strOut, CString strPath, int nItem, int nFile) {
  // Item 12 gives M0012_, then the file number and the extension. The item number is plain decimal
  // with at least four digits, so it is not bound by the two-character range.
  strOut.Format("M%04d_%s%s", nItem, static_cast<LPCTSTR>(FileNum(nFile)), static_cast<LPCTSTR>(SubmitExt(strPath)));
}

void COutCsv::GetPlanFileName(CString& strOut, CString strPath, int nItem, int nFile) {
  strOut.Format("PLA%s_%s%s", static_cast<LPCTSTR>(FileNum(nItem)), static_cast<LPCTSTR>(FileNum(nFile)),
                static_cast<LPCTSTR>(SubmitExt(strPath)));
}

void COutCsv::GetOthrsFileName(CString& strOut, CString strPath, int nItem, int nFile, CString strKind) {
  // OTH is the prefix for any kind not named below, an empty one included.
  const char* pszPrefix = "OTH";
  if (strKind == "工事履行報告書")
    pszPrefix = "PRG";
  else if (strKind == "段階確認書" || strKind == "業務確認書" || strKind == "検査書")
    pszPrefix = "CHK";
  strOut.Format("%s%s_%s%s", pszPrefix, static_cast<LPCTSTR>(FileNum(nItem)), static_cast<LPCTSTR>(FileNum(nFile)),
                static_cast<LPCTSTR>(SubmitExt(strPath)));
}

namespace {
// Calls make(name, path, item, file) for every original file of every item
// and stores the name in the file's child of that name, when it has one.
// Numbers past the two-character range store nothing.
template <class Make>
int StoreSubmitNames(CNodeOb* pBinder, const CString& strItem, const CString& strNode, bool bTwoCharItem, Make make) {
  if (!pBinder) return 0;
  int nItem = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    // Children of another name are passed over before the count, so they leave no gaps in the item
    // numbers.
    if (!strItem.IsEmpty() && pItem->EleName() != strItem) continue;
    ++nItem;
    int nFile = 0;
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* f = pItem->GetChild(j);
      if (f->EleName() != kOrgFileInfo) continue;
      // The file is counted before the checks below. If the second of three files has no name
      // child, the others still get 1 and 3.
      ++nFile;
      CNodeOb* pName = f->GetChild(strNode);
      // A file skipped here keeps whatever name text it already had.
      if (!pName || nFile > NAMING_MAX_FILE_NUM || (bTwoCharItem && nItem > NAMING_MAX_FILE_NUM)) continue;
      CString s;
      make(s, ChildText(f, "file_path"), nItem, nFile, pItem);
      // The old text goes first, so that a second output replaces the name and does not append to
      // it.
      pName->DelAllChild(1);
      pName->AddChild(s, static_cast<UINT>(CNodeOb::NODE_TEXT));
    }
  }
  return 1;
}
}  // namespace

// The false lets item numbers run past the two-character range, as GetMeetFileName writes them in
// decimal.
int COutCsv::CreateSubmitFileNameMeet(CNodeOb* pBinder) {
  return StoreSubmitNames(pBinder, GetLineDataName(pBinder), MEET_ORG_FILENAME(), false,
                          [this](CString& s, CString p, int i, int j, CNodeOb*) { GetMeetFileName(s, p, i, j); });
}

int COutCsv::CreateSubmitFileNamePlan(CNodeOb* pBinder) {
  return StoreSubmitNames(pBinder, GetLineDataName(pBinder), PLAN_ORG_FILENAME(), true,
                          [this](CString& s, CString p, int i, int j, CNodeOb*) { GetPlanFileName(s, p, i, j); });
}

// The kind is read from the item, not from the file, so all files of one item share a prefix.
int COutCsv::CreateSubmitFileNameOthrs(CNodeOb* pBinder) {
  return StoreSubmitNames(pBinder, GetLineDataName(pBinder), OTHRS_ORG_FILENAME(), true,
                          [this](CString& s, CString p, int i, int j, CNodeOb* pItem) {
                            GetOthrsFileName(s, p, i, j, ChildText(pItem, "その他資料種類"));
                          });
}

// The result tells only whether the binder has a data_name. A kind without submit names, such as
// the drawings, changes nothing and still gives 1.
int COutCsv::CreateOrgFileName(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CString s;
  if (!pBinder->GetAttValue(CString("data_name"), &s)) return 0;
  if (s == "meet")
    CreateSubmitFileNameMeet(pBinder);
  else if (s == "plan")
    CreateSubmitFileNamePlan(pBinder);
  else if (s == "othrs")
    CreateSubmitFileNameOthrs(pBinder);
  return 1;
}

// Removes the children called submit_filename from the file nodes. The elements StoreSubmitNames
// fills have other names and stay.
int COutCsv::DeleteSubmitFileName(CNodeOb* pBinder) {
  for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    for (int j = 0; j < pItem->GetChildCnt(); ++j)
      if (pItem->GetChild(j)->EleName() == kOrgFileInfo) pItem->GetChild(j)->DelChildren("submit_filename", 1);
  }
  return 0;
}

// ---- Lines ---------------------------------------------------------------------------

void COutCsv::CheckCSVHeader(CString& strTitle, CNodeOb* pBinder) {
  // An expanding title becomes a numbered run: with at most 3 files, ﾌｧｲﾙ名 turns into ﾌｧｲﾙ名1,
  // ﾌｧｲﾙ名2 and ﾌｧｲﾙ名3, quoted one by one. With no files it becomes empty.
  if (strTitle.IsEmpty()) return;
  if (!IsExpanding(strTitle)) {
    strTitle = Quoted(strTitle);
    return;
  }
  int n = GetMaxOrgFileCnt(pBinder);
  CString strOut;
  for (int i = 1; i <= n; ++i) {
    CString s;
    s.Format("%s%d", static_cast<LPCTSTR>(strTitle), i);
    if (i > 1) strOut += ",";
    strOut += Quoted(s);
  }
  strTitle = strOut;
}

int COutCsv::CreateHeader(CStringArray& lines, CNodeOb* pBinder, CNodeList* pItems) {
  CString strLine;
  for (int i = 0; pItems && i < pItems->GetSize(); ++i) {
    CString s;
    pItems->GetObjectA(i)->GetAttValue(CString("name"), &s);
    CheckCSVHeader(s, pBinder);
    // The comma depends on the position, not on the text, so an empty title still holds its place.
    // CreateDataCSV does the same for the fields.
    if (i) strLine += ",";
    strLine += s;
  }
  lines.Add(strLine);
  return 0;
}

// The field count comes from the whole binder and not from this item: an item with 1 file beside
// one with 3 gives its value and two blanks. CheckCSVHeader uses the same count, so pItem must be
// a direct child of the binder the header was made for.
CString COutCsv::ExpandFiles(const CString& strColumn, CNodeOb* pItem) {
  CNodeOb* pBinder = pItem ? pItem->GetParentPtr() : nullptr;
  int n = GetMaxOrgFileCnt(pBinder);
  CNodeList files(0);
  if (pItem) pItem->GetChildNodes(kOrgFileInfo, &files);
  CString strNameNode = GetOrgFileXmlPath(pBinder);
  CString strFolder = DataFolder();
  CString strOut;
  for (int i = 0; i < n; ++i) {
    CString s;
    if (i < files.GetSize()) {
      CNodeOb* f = files.GetObjectA(i);
      CString strPath = ChildText(f, "file_path");
      // The stored path is relative to the data folder, which is put in front to reach the file on
      // disk.
      if (strColumn == kSize)
        s = GetFileSizeText(strFolder + "\\" + strPath);
      else if (strColumn == kName)
        s = dlv::FileNamePart(strPath);
      else
        s = ChildText(f, strNameNode);
    }
    if (i) strOut += ",";
    strOut += Quoted(s);
  }
  return strOut;
}

// pNode is the node the text was read from, and its parent is taken as the item when the column
// expands.
void COutCsv::CheckItem(CString strColumn, CString& strText, CNodeOb* pNode) {
  if (strColumn.IsEmpty()) return;
  if (IsExpanding(strColumn)) {
    strText = ExpandFiles(strColumn, pNode ? pNode->GetParentPtr() : nullptr);
    return;
  }
  // An empty text is left unquoted, so nothing stands between its commas.
  if (strText.IsEmpty()) return;
  if (strColumn == "ﾌｧｲﾙ名(図面)")
    strText = Quoted(dlv::FileNamePart(strText));
  else if (strColumn == "ﾌｧｲﾙｻｲｽﾞ(図面)")
    strText = Quoted(GetFileSizeText(DataFolder() + "\\" + strText));
  else
    strText = Quoted(strText);
}

int COutCsv::CreateDataCSV(CNodeOb* pItem, CNodeList* pItems, CString& strLine) {
  if (!pItem || !pItems) return 0;
  strLine.Empty();
  for (int i = 0; i < pItems->GetSize(); ++i) {
    CNodeOb* pCol = pItems->GetObjectA(i);
    CString strName, strPath, strField;
    pCol->GetAttValue(CString("name"), &strName);
    pCol->GetAttValue(CString("data_path"), &strPath);
    // A column without a data path, or whose path finds nothing in this item, leaves an empty
    // field.
    CNodeOb* pFound = strPath.IsEmpty() ? nullptr : pItem->GetChildByPath(strPath);
    if (IsExpanding(strName)) {
      // The file columns always give as many fields as the header has, so
      // that the columns of every line stay under their titles.
      strField = ExpandFiles(strName, pItem);
    } else if (pFound) {
      pFound->GetChildText(&strField);
      CheckItem(strName, strField, pFound);
    }
    if (i) strLine += ",";
    strLine += strField;
  }
  return 1;
}

int COutCsv::CreateDataCSVs(CNodeOb* pBinder, CNodeList* pItems, CStringArray& lines) {
  if (!pBinder) return 0;
  CString strItem = GetLineDataName(pBinder);
  // A binder of unknown name counts as done, which leaves a CSV with the header line alone.
  if (strItem.IsEmpty()) return 1;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (pItem->EleName() != strItem) continue;
    CString strLine;
    if (CreateDataCSV(pItem, pItems, strLine)) lines.Add(strLine);
  }
  return 1;
}

int COutCsv::OutPutCSVFile(CString strFile, CStringArray& lines) {
  // The whole file is written beside the old one and renamed over it, so a
  // failed write never leaves a truncated file.
  std::string text;
  // Each line gets its line end, the last one too.
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    text += static_cast<LPCTSTR>(lines[i]);
    text += "\r\n";
  }
  // WriteFileImage reports a CFileException cause. Anything but none is shown to the user here, so
  // callers need only the 0.
  int nCause = CWriteXml::WriteFileImage(strFile, text.data(), text.size());
  if (nCause == CFileException::none) return 1;
  CString strMsg;
  strMsg.Format("CSV ファイル %s を作成できませんでした。\n%s", static_cast<LPCTSTR>(strFile),
                static_cast<LPCTSTR>(CWriteXml::FileErrorMessage(nCause)));
  AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

// The submit names are stored first because ExpandFiles reads them back from the tree. They go
// into the binder itself, not into a copy, and stay there after the output.
int COutCsv::OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  if (!pBinder || !pItems) return 0;
  CreateOrgFileName(pBinder);
  CStringArray lines;
  CreateHeader(lines, pBinder, pItems);
  CreateDataCSVs(pBinder, pItems, lines);
  return OutPutCSVFile(strFile, lines);
}

// The document must be set before the lines are made, as file sizes are looked up in its data
// folder. A kind that is not in the tree gives a null binder, and OutPutData then returns 0
// without writing a file.
int COutCsv::OutPut(CBaseDoc* pDoc, CString strFile, CString strKind, CNodeList* pItems) {
  if (!pDoc || !pItems || strKind.IsEmpty()) return 0;
  m_pDoc = pDoc;
  return OutPutData(strFile, GetDataNode(pDoc->GetTreeData(), strKind), pItems);
}
