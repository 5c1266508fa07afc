// The family's CSV list.
#include "D02OutCsv.h"

#include <memory>
#include <vector>

#include "BaseDoc.h"
#include "D02Convert.h"
#include "D02OutXml.h"
#include "DocUtil.h"
#include "NodeOb.h"

namespace {

const char kDrawing[] = "図面情報";
const char kDrawName[] = "図面ファイル名";
// This name and the two below are matched against the column names exactly, half-width kana
// included.
const char kFileName[] = "ﾌｧｲﾙ名";
const char kFileSize[] = "ﾌｧｲﾙｻｲｽﾞ";
const char kSubmit[] = "提出ﾌｧｲﾙ名";

CString Att(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}

CString Text(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetChildText(CString(pszName), &s);
  return s;
}

// The later of the two separators decides, so "a\b/c.dwg" gives "c.dwg". Without a separator the
// index is -1 and Mid(0) returns the whole string.
CString FileNameOf(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  if (strPath.ReverseFind('/') > i) i = strPath.ReverseFind('/');
  return strPath.Mid(i + 1);
}

CString Quoted(CString s) {
  QuoteCsvField(s);
  return s;
}

bool IsFileKind(const CString& s) { return s == "drawings" || s == "spec" || s == "drawingf"; }

}  // namespace

CNodeOb* COutCsvD02::GetDataNode(CNodeOb* pTree, CString strKind) { return d02::FindKindNode(pTree, strKind); }

// The technical binder is known by its element name, the others by data_name in the module's
// table. What neither finds goes to the base class.
CString COutCsvD02::GetLineDataName(CNodeOb* pBinder) {
  if (!pBinder) return CString();
  if (pBinder->EleName() == d02::kTechBinder) return d02::kTechItem;
  if (const d02::Kind* k = d02::FindKind(m_module, Att(pBinder, "data_name"))) return k->item;
  return COutCsv::GetLineDataName(pBinder);
}

CString COutCsvD02::GetOrgFileXmlPath(CNodeOb* pBinder) {
  if (Att(pBinder, "data_name") == d02::kFacilityKind) return "設備図書オリジナルファイル名";
  return COutCsv::GetOrgFileXmlPath(pBinder);
}

// For the facility binder the result is the largest number of original files under one item, 0
// when it has no items.
int COutCsvD02::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  if (!pBinder || Att(pBinder, "data_name") != d02::kFacilityKind) return COutCsv::GetMaxOrgFileCnt(pBinder);
  int nMax = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeList files(0);
    int n = pBinder->GetChild(i)->GetChildNodes("オリジナルファイル情報", &files);
    if (n > nMax) nMax = n;
  }
  return nMax;
}

// The naming object gets no tree, as only the binder passed in is named. That binder is changed,
// so OutPutData passes a copy.
int COutCsvD02::CreateOrgFileName(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CNamingFilesD02 naming(m_module, nullptr, m_pDoc ? m_pDoc->GetDataPath() : CString());
  naming.NamingData(Att(pBinder, "data_name"), pBinder);
  return 1;
}

int COutCsvD02::OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  if (!pBinder || !pItems) return 0;
  // Naming sorts and renumbers what it names: that happens on a copy.
  std::unique_ptr<CNodeOb> pCopy(pBinder->CreateClon());
  if (!pCopy) return 0;
  // Both branches finish the file before the copy is freed on return; neither may keep a pointer
  // into it.
  if (IsFileKind(Att(pCopy.get(), "data_name"))) return OutPutFiles(strFile, pCopy.get(), pItems);
  return COutCsv::OutPutData(strFile, pCopy.get(), pItems);
}

int COutCsvD02::OutPutFiles(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  CString strKind = Att(pBinder, "data_name");
  // Naming runs before any row is built, because the submit column reads the names as naming
  // leaves them.
  CreateOrgFileName(pBinder);
  CStringArray lines;
  CString strHeader;
  for (int i = 0; i < pItems->GetSize(); ++i) {
    if (i) strHeader += ",";
    strHeader += Quoted(Att(pItems->GetObjectA(i), "name"));
  }
  lines.Add(strHeader);
  // The items with the prefix of their place in the delivery.
  std::vector<std::pair<CNodeOb*, CString>> files;
  // The binder's own drawings come first and those under OTHRS after them, which is also the order
  // of the rows.
  for (int i = 0; i < pBinder->GetChildCnt(); ++i)
    if (pBinder->GetChild(i)->EleName() == kDrawing)
      files.emplace_back(pBinder->GetChild(i), strKind == "spec" ? "SPEC\\" : "");
  if (CNodeOb* pOthrs = pBinder->GetChild("OTHRS"))
    for (int i = 0; i < pOthrs->GetChildCnt(); ++i)
      if (pOthrs->GetChild(i)->EleName() == kDrawing) files.emplace_back(pOthrs->GetChild(i), "OTHRS\\");
  CString strFolder = DataFolder();
  for (const auto& f : files) {
    CNodeOb* pItem = f.first;
    CString strPath = Text(pItem, "file_path");
    CString strLine;
    for (int i = 0; i < pItems->GetSize(); ++i) {
      CNodeOb* pCol = pItems->GetObjectA(i);
      CString strName = Att(pCol, "name"), strDataPath = Att(pCol, "data_path"), strField;
      // The three special columns are recognised by name before data_path is looked at. A column
      // with no path, or whose path leads to no node, stays an empty field.
      if (strName == kFileName) {
        strField = Quoted(FileNameOf(strPath));
      } else if (strName == kFileSize) {
        strField = Quoted(GetFileSizeText(strFolder + "\\" + strPath));
      } else if (strName == kSubmit) {
        CString strSubmit = Text(pItem, kDrawName);
        // Only items under OTHRS fall back to the real file name: with file_path "x\a.pdf" and no
        // submit name the field is "OTHRS\a.pdf". Elsewhere a missing name stays empty, without a
        // prefix.
        if (strSubmit.IsEmpty() && f.second == "OTHRS\\") strSubmit = FileNameOf(strPath);
        strField = Quoted(strSubmit.IsEmpty() ? strSubmit : f.second + strSubmit);
      } else if (CNodeOb* pFound = strDataPath.IsEmpty() ? nullptr : pItem->GetChildByPath(strDataPath)) {
        pFound->GetChildText(&strField);
        CheckItem(strName, strField, pFound);
      }
      // The comma is written for empty fields too, which keeps the values under their headers.
      if (i) strLine += ",";
      strLine += strField;
    }
    lines.Add(strLine);
  }
  return OutPutCSVFile(strFile, lines);
}
