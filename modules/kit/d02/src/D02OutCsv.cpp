// The CSV list of a DTD 02 module with facility documents.
#include "D02OutCsv.h"

#include <memory>

#include "FacilityDocs.h"
#include "NodeOb.h"

namespace {

CString DataName(CNodeOb* pBinder) {
  CString s;
  if (pBinder) pBinder->GetAttValue(CString("data_name"), &s);
  return s;
}

int CountRecords(CNodeOb* pItem) {
  int n = 0;
  for (int i = 0; i < pItem->GetChildCnt(); ++i) n += pItem->GetChild(i)->EleName() == facility::kOrgFile ? 1 : 0;
  return n;
}

}  // namespace

int COutCsvD02::OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  if (!pBinder || !pItems) return 0;
  std::unique_ptr<CNodeOb> pCopy(pBinder->CreateClon());
  if (!pCopy) return 0;
  return COutCsv::OutPutData(strFile, pCopy.get(), pItems);
}

CString COutCsvD02::GetOrgFileXmlPath(CNodeOb* pBinder) {
  CString s = DataName(pBinder);
  if (s == "meet") return "打合せ簿オリジナルファイル名";
  if (s == "plan") return "施工計画書オリジナルファイル名";
  if (s == "facility") return facility::kNameEle;
  return "その他資料オリジナルファイル名";
}

int COutCsvD02::CreateOrgFileName(CNodeOb* pBinder) {
  CString s = DataName(pBinder);
  if (s == "meet")
    CreateSubmitFileNameMeet(pBinder);
  else if (s == "plan")
    CreateSubmitFileNamePlan(pBinder);
  else if (s == "othrs")
    CreateSubmitFileNameOthrs(pBinder);
  else if (s == "facility")
    CreateSubmitFileNameFacility(pBinder);
  return 0;
}

int COutCsvD02::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  CString s = DataName(pBinder);
  if (s != "meet" && s != "plan" && s != "othrs" && s != "facility") return -1;
  int nMax = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    int n = CountRecords(pBinder->GetChild(i));
    if (n > nMax) nMax = n;
  }
  return nMax;
}

int COutCsvD02::CreateSubmitFileNameFacility(CNodeOb* pBinder) {
  // The delivery's own naming, on the copy being listed.
  return pBinder ? facility::NameBinder(pBinder) : 0;
}
