// The 2004-2005 family's CSV writer.
#include "D03OutCsv.h"
#include "D03Nodes.h"

#include <map>
#include <string>
#include <vector>

#include "D03Convert.h"
#include "D03Option.h"
#include "DocUtil.h"
#include "NamingFiles.h"
#include "NodeOb.h"
#include "OutXml.h"

namespace {

using d03::Att;
using d03::ChildText;
using d03::Elements;

const char kOrgFile[] = "オリジナルファイル情報";
const char kSub[] = "サブフォルダ情報";
const char kDoc[] = "その他資料情報";
const char kSubName[] = "その他サブフォルダ名";
const char kSubJpName[] = "その他サブフォルダ日本語名";
const char kOrgName[] = "オリジナルファイル名";

// Takes its argument by value because QuoteCsvField changes the string in place; the caller's text
// stays as it was.
CString Quoted(CString s) {
  QuoteCsvField(s);
  return s;
}

// Cuts behind whichever separator stands last, so mixed paths work: "a\b/c.txt" gives "c.txt".
// With no separator both searches give -1, Mid starts at 0 and the whole string comes back.
CString FileNameOf(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  if (strPath.ReverseFind('/') > i) i = strPath.ReverseFind('/');
  return strPath.Mid(i + 1);
}

// The extension of a stored file as written, with its dot.
CString ExtensionOf(const CString& strPath) {
  // The folder part goes first, so that a dot in a folder name is not taken for an extension:
  // "v1.2\readme" gives an empty string, "v1.2\a.tar.gz" gives ".gz".
  CString strName = FileNameOf(strPath);
  int nDot = strName.ReverseFind('.');
  return nDot < 0 ? CString() : strName.Mid(nDot);
}


}  // namespace

CString COutCsvD03::GetOrgFileXmlPath(CNodeOb* pBinder) {
  CString s = Att(pBinder, "data_name");
  if (s == "meet") return "打合せ簿オリジナルファイル名";
  if (s == "plan") return "施工計画書オリジナルファイル名";
  if (s == "facility" && m_module.facility) return "設備図書オリジナルファイル名";
  return kOrgName;
}

// Returns -1 when the kind is not one of the module's title kinds or the binder is empty. A result
// of 0 means something else: there are children, but none directly holds a file record.
int COutCsvD03::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  CString s = Att(pBinder, "data_name");
  bool bKnown = s == "meet" || s == "plan" || s == "othrs" || (s == "facility" && m_module.facility);
  if (!bKnown || pBinder->GetChildCnt() == 0) return -1;
  int nMax = 0;
  for (CNodeOb* pItem : Elements(pBinder)) {
    int n = static_cast<int>(Elements(pItem, kOrgFile).size());
    if (n > nMax) nMax = n;
  }
  return nMax;
}

// Returns 0 whichever branch ran, and also for a kind without a branch, so the result does not
// tell whether names were made.
int COutCsvD03::CreateOrgFileName(CNodeOb* pBinder) {
  CString s = Att(pBinder, "data_name");
  if (s == "meet")
    CreateSubmitFileNameMeet(pBinder);
  else if (s == "plan")
    CreateSubmitFileNamePlan(pBinder);
  else if (s == "othrs")
    CreateSubmitFileNameOthrs(pBinder);
  else if (s == "facility" && m_module.facility)
    CreateSubmitFileNameFacility(pBinder);
  return 0;
}

int COutCsvD03::CreateSubmitFileNameFacility(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  // The names the delivery writes: the same naming, item by item.
  CNamingFilesD03 naming(m_module, nullptr);
  int nItem = 0;
  for (CNodeOb* pItem : Elements(pBinder, "設備図書情報")) {
    // The list just groups one item's records for the naming call. The records still belong to the
    // binder's tree, so the list is emptied before it goes out of scope.
    CNodeList records(0);
    for (CNodeOb* pRecord : Elements(pItem, kOrgFile)) records.AddTail(pRecord);
    // The number rises for an item without records too, so a file's number follows the position of
    // its item: files of the third item get 3 even if the second has none.
    naming.NamingFacilityFile(++nItem, &records);
    records.RemoveAll(0);
  }
  return 1;
}

int COutCsvD03::CreateSubmitFileNameOthrs(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  const CD03Option& option = d03::Options(m_module);
  // Documents are numbered within their kind (the sub-folder's Japanese
  // name), across sub-folders of the same kind.
  std::map<std::string, int> counts;
  for (CNodeOb* pSub : Elements(pBinder, kSub)) {
    CString strKind = ChildText(pSub, kSubJpName);
    // The two option arrays are read in parallel: the index of the matching type picks the prefix.
    // "OTH" stays when no type matches, when the name array is shorter, or when its entry is
    // blank. The first matching type ends the search.
    CString strPrefix = "OTH";
    for (INT_PTR i = 0; i < option.m_aryOthrsFileType.GetSize(); ++i) {
      if (option.m_aryOthrsFileType[i] != strKind) continue;
      if (i < option.m_aryOthrsFileName.GetSize() && !option.m_aryOthrsFileName[i].IsEmpty())
        strPrefix = option.m_aryOthrsFileName[i];
      break;
    }
    // A reference into the map, so the count goes on when a later sub-folder has the same kind. A
    // kind met for the first time starts at 0.
    int& k = counts[std::string(static_cast<LPCTSTR>(strKind))];
    for (CNodeOb* pDoc : Elements(pSub, kDoc)) {
      ++k;
      int j = 0;
      for (CNodeOb* pRecord : Elements(pDoc, kOrgFile)) {
        CString strName;
        // With prefix "OTH", the second file of the third document, stored as a .pdf, becomes
        // "OTH03_02.pdf". The inner number starts again at 1 for each document.
        strName.Format("%s%02d_%02d%s", static_cast<LPCTSTR>(strPrefix), k, ++j,
                       static_cast<LPCTSTR>(ExtensionOf(ChildText(pRecord, "file_path"))));
        // The old name is deleted before the new one is added, so a repeated run does not pile up
        // name elements in the record.
        pRecord->DelChildren(CString(kOrgName), 1);
        pRecord->InsertChild(CString(kOrgName), strName, pRecord->GetChildCnt());
      }
    }
  }
  return 1;
}

int COutCsvD03::OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  if (!pBinder || !pItems) return 0;
  if (Att(pBinder, "data_name") != "othrs") return COutCsv::OutPutData(strFile, pBinder, pItems);
  return OutPutOthrs(strFile, pBinder, pItems);
}

int COutCsvD03::OutPutOthrs(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  // The names the delivery gives the sub-folders and their files.
  COutXml::NamingOthrsOrg(pBinder);
  COutXml::SetSubFolderName(pBinder);
  // Serves as a set that has() looks up. The order of the user's choice has no effect: the columns
  // come in the order of the two tables below.
  std::vector<CString> chosen;
  for (int i = 0; i < pItems->GetSize(); ++i) {
    CString s = Att(pItems->GetObjectA(i), "name");
    bool bSeen = false;
    for (const CString& c : chosen) bSeen = bSeen || c == s;
    if (!bSeen) chosen.push_back(s);
  }
  auto has = [&](const char* name) {
    for (const CString& c : chosen)
      if (c == name) return true;
    return false;
  };
  int nFiles = 0;
  for (CNodeOb* pSub : Elements(pBinder, kSub))
    for (CNodeOb* pDoc : Elements(pSub, kDoc)) {
      // The document with the most files sets how many numbered columns each chosen file column
      // gets.
      int n = static_cast<int>(Elements(pDoc, kOrgFile).size());
      if (n > nFiles) nFiles = n;
    }
  static const char* const kNames[] = {kSubName, kSubJpName, "資料名"};
  static const char* const kFileCols[] = {"ﾌｧｲﾙ名", "ﾌｧｲﾙｻｲｽﾞ", "提出ﾌｧｲﾙ名"};
  std::vector<CString> header;
  for (const char* name : kNames)
    if (has(name)) header.push_back(name);
  // Columns are grouped by kind and then numbered. With two files the header runs ﾌｧｲﾙ名1, ﾌｧｲﾙ名2,
  // ﾌｧｲﾙｻｲｽﾞ1, ﾌｧｲﾙｻｲｽﾞ2 and so on; the row loop below must nest the same way.
  for (const char* col : kFileCols)
    if (has(col))
      for (int n = 1; n <= nFiles; ++n) {
        CString s;
        s.Format("%s%d", col, n);
        header.push_back(s);
      }
  // Adds commas and nothing else, so data fields have to be quoted before they get here.
  auto join = [](const std::vector<CString>& fields) {
    CString line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line;
  };
  CStringArray lines;
  lines.Add(join(header));
  CString strFolder = DataFolder();
  for (CNodeOb* pSub : Elements(pBinder, kSub)) {
    for (CNodeOb* pDoc : Elements(pSub, kDoc)) {
      std::vector<CString> fields;
      // These tests must keep the order of kNames, or the values would stand under the wrong
      // headings.
      if (has(kSubName)) fields.push_back(Quoted(ChildText(pSub, kSubName)));
      if (has(kSubJpName)) fields.push_back(Quoted(ChildText(pSub, kSubJpName)));
      if (has("資料名")) fields.push_back(Quoted(ChildText(pDoc, "資料名")));
      std::vector<CNodeOb*> records = Elements(pDoc, kOrgFile);
      for (int col = 0; col < 3; ++col) {
        if (!has(kFileCols[col])) continue;
        for (int n = 0; n < nFiles; ++n) {
          // Documents with fewer files are padded with empty fields, which keeps the columns after
          // them in line with the header.
          if (n >= static_cast<int>(records.size())) {
            fields.push_back(CString());
            continue;
          }
          CString strPath = ChildText(records[static_cast<size_t>(n)], "file_path");
          CString s = col == 0   ? FileNameOf(strPath)
                      : col == 1 ? GetFileSizeText(strFolder + "\\" + strPath)
                                 : ChildText(records[static_cast<size_t>(n)], kOrgName);
          fields.push_back(Quoted(s));
        }
      }
      lines.Add(join(fields));
    }
  }
  return OutPutCSVFile(strFile, lines);
}
