// The mechanical-works CSV list.
#include "MechOutCsv.h"
#include "MechNodes.h"

#include "MechOutXml.h"
#include "NodeOb.h"

namespace {

using mech::Att;

const char kOrgFile[] = "オリジナルファイル情報";
const char kOrgName[] = "オリジナルファイル名";

// Submit-name prefixes of the book and draw binders; the ledger binder has
// none here (its files keep their delivery names).
const char* PrefixOf(const CString& strKind) {
  // Kinds without a row give null, d_drawf as well as the ledger; CreateOrgFileName then leaves
  // their names as they are.
  static const char* const kRows[][2] = {{"b_spc", "BS"},    {"b_check", "BC"}, {"b_inst", "BI"},
                                         {"b_device", "BD"}, {"b_exam", "BE"},  {"b_manual", "BM"},
                                         {"d_spc", "DS"},    {"d_check", "DC"}, {"d_device", "DD"},
                                         {"d_exam", "DE"},   {"d_manual", "DM"}};
  for (const auto& r : kRows)
    if (strKind == r[0]) return r[1];
  return nullptr;
}

}  // namespace

// The kinds share one child name for the file name, the same that CreateSubmitFileNameBinder
// replaces.
CString COutCsvMech::GetOrgFileXmlPath(CNodeOb*) { return kOrgName; }
CString COutCsvMech::MEET_ORG_FILENAME() { return kOrgName; }
CString COutCsvMech::PLAN_ORG_FILENAME() { return kOrgName; }
CString COutCsvMech::OTHRS_ORG_FILENAME() { return kOrgName; }

CNodeOb* COutCsvMech::GetDataNode(CNodeOb* pTree, CString strKind) { return mech::FindKindNode(pTree, strKind); }

// Picks the naming method by the binder's data_name attribute. Returns 0 for a missing binder or
// attribute; 1 does not mean that a name was changed, as kinds without a prefix also end there.
int COutCsvMech::CreateOrgFileName(CNodeOb* pBinder) {
  CString strKind;
  if (!pBinder || !pBinder->GetAttValue(CString("data_name"), &strKind)) return 0;
  if (strKind == "meet")
    CreateSubmitFileNameMeet(pBinder);
  else if (strKind == "plan")
    CreateSubmitFileNamePlan(pBinder);
  else if (strKind == "othrs")
    CreateSubmitFileNameOthrs(pBinder);
  else if (const char* pszPrefix = PrefixOf(strKind))
    CreateSubmitFileNameBinder(pBinder, pszPrefix);
  return 1;
}

// Builds the submit name from prefix, item number, file number and extension. With "BS", 3, 2 and
// "C:\a\plan.docx" the extension becomes ".DOCX", is cut to ".DOC", and the result is
// "BS003_2.DOC". The folder part is removed first, so a dot in a folder name is not taken for an
// extension. Items above 999 simply get more digits.
CString COutCsvMech::GetBinderFileName(CString strPrefix, int nItem, int nFile, CString strPath) {
  int nSep = strPath.ReverseFind('\\');
  CString strName = nSep < 0 ? strPath : strPath.Mid(nSep + 1);
  int nDot = strName.ReverseFind('.');
  CString strExt = nDot < 0 ? CString() : strName.Mid(nDot);
  strExt.MakeUpper();
  strExt = strExt.Left(4);
  CString s;
  s.Format("%s%03d_%d%s", static_cast<LPCTSTR>(strPrefix), nItem, nFile, static_cast<LPCTSTR>(strExt));
  return s;
}

// Numbers the items from 1 across the binder and the files from 1 again within each item.
int COutCsvMech::CreateSubmitFileNameBinder(CNodeOb* pBinder, CString strPrefix) {
  if (!pBinder) return 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    int j = 0;
    for (int k = 0; k < pItem->GetChildCnt(); ++k) {
      CNodeOb* pOrg = pItem->GetChild(k);
      if (pOrg->EleName() != kOrgFile) continue;
      // Counted before the name is looked for, so a file record without a name element still uses
      // up its number.
      ++j;
      CNodeOb* pName = pOrg->GetChild(kOrgName);
      if (!pName) continue;
      CString strPath;
      pOrg->GetChildText(CString("file_path"), &strPath);
      // The name becomes the element's only content, in its place.
      int nAt = 0;
      while (nAt < pOrg->GetChildCnt() && pOrg->GetChild(nAt) != pName) ++nAt;
      // The position is found before the deletion, while the old element can still be compared.
      // Inserting at the same index keeps the order of the siblings; pName must not be used after
      // this.
      pOrg->DelChild(pName, 1);
      pOrg->InsertChild(CString(kOrgName), GetBinderFileName(strPrefix, i + 1, j, strPath), nAt);
    }
  }
  return 1;
}

// Gives the largest number of file records in one item: items with 1, 3 and 0 files give 3. A
// missing or empty binder gives -1, which keeps it apart from 0 for items without files.
int COutCsvMech::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  if (!pBinder || pBinder->GetChildCnt() == 0) return -1;
  int nMax = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    int n = 0;
    for (int k = 0; k < pItem->GetChildCnt(); ++k) n += pItem->GetChild(k)->EleName() == kOrgFile ? 1 : 0;
    if (n > nMax) nMax = n;
  }
  return nMax;
}

// Translates the binder's element name into the element name of its entries. B施工図面 and D施工図面
// differ here: the first gives 施工図面情報, the second 図面情報 like the order drawings. An unknown name or
// a missing binder gives an empty string.
CString COutCsvMech::GetLineDataName(CNodeOb* pBinder) {
  if (!pBinder) return CString();
  static const char* const kRows[][2] = {
      {"発注図面", "図面情報"},       {"打合せ簿", "打合せ簿情報"},           {"施工計画書", "施工計画書情報"},
      {"B実施仕様書", "実施仕様書情報"}, {"D実施仕様書", "実施仕様書情報"},       {"B計算書", "計算書情報"},
      {"D計算書", "計算書情報"},       {"B施工図面", "施工図面情報"},         {"D施工図面", "図面情報"},
      {"B機器図", "機器図情報"},       {"D機器図", "機器図情報"},             {"B施工管理記録書", "施工管理記録書情報"},
      {"D施工管理記録書", "施工管理記録書情報"}, {"B取扱説明書", "取扱説明書情報"}, {"D取扱説明書", "取扱説明書情報"},
      {"D台帳", "台帳情報"},           {"その他資料", "その他資料情報"}};
  CString strName = pBinder->EleName();
  for (const auto& r : kRows)
    if (strName == r[0]) return r[1];
  return CString();
}
