// Ledgers with every item filled, made from the settings of the program
// folder: what the installed data test and the ledger benchmark write.
#pragma once

#include <afx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AssetLedgerApi.h"
#include "DLData.h"
#include "DLItem.h"
#include "DLOut.h"

namespace fullledger {

// A value its character class and length accept.
inline CString ValueFor(const CDLItem* pItem) {
  const int n = pItem->m_nLength;
  switch (GetCharTypeCode(pItem->m_strType)) {
    case 0:
    case 1: return n >= 4 ? "設備一式" : "設";
    case 2: return CString("A1B2C3D4E5").Left(std::max(1, std::min(n, 10)));
    case 3: return CString("KP01234567890AB").Left(std::max(1, std::min(n, 15)));
    case 4: return CString("1234567").Left(std::max(1, std::min(n, 7)));
    case 5: return n >= 10 ? "2024-04-01" : (n >= 7 ? "2024-04" : "1");
    default: return "1";
  }
}

inline void Fill(CDLItem* pItem, int nRelated) {
  if (!pItem) return;
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) Fill((*pChildren)[i], nRelated);
    return;
  }
  if (pItem->m_strMethod == "individual_no") {
    pItem->m_strValue.Format("%d", nRelated);
    return;
  }
  if (pItem->m_nAddition >= 5) return;  // the software tags fill themselves
  pItem->m_strValue = ValueFor(pItem);
}

inline std::unique_ptr<CDLData> NewData(int nKind, int nCriterion) {
  if (nKind == DL_KIND_FACILITY) return std::unique_ptr<CDLData>(new CDLIData(nCriterion));
  return std::unique_ptr<CDLData>(new CDLAData(nCriterion));
}

// The ids of a kind's settings: 0 (the main ledger) and every related number.
inline std::vector<int> Ids(int nKind, int nCriterion) {
  std::unique_ptr<CDLData> pData = NewData(nKind, nCriterion);
  pData->m_nQuiet = 1;
  pData->LoadRelatedInfo(nullptr);
  std::vector<int> ids;
  for (INT_PTR i = 0; i < pData->m_relatedInfo.GetSize(); ++i) ids.push_back(pData->m_relatedInfo[i].nId);
  return ids;
}

// Writes the ledger of related number nRelated (0: the main ledger only).
inline bool Make(int nKind, int nCriterion, int nRelated, const std::string& windowsPath) {
  std::unique_ptr<CDLData> pData = NewData(nKind, nCriterion);
  pData->m_nQuiet = 1;
  pData->LoadRelatedInfo(nullptr);
  if (!pData->LoadManageSetting()) return false;
  pData->SetRelatedNo(nRelated);
  if (nRelated > 0 && pData->m_nRelatedNo != nRelated) return false;
  Fill(pData->m_pManage, nRelated);
  Fill(pData->m_pRelated, nRelated);
  pData->SetSoftTagValues();
  pData->m_strPath = windowsPath.c_str();
  CDLOutXml out;
  out.m_pData = pData.get();
  out.m_strOutPath = windowsPath.c_str();
  CDLOutProc proc(&out);
  return proc.Run() != FALSE;
}

// The folder of a kind's DTDs under the program folder's DTDFiles.
inline std::string DtdFolder(int nKind, int nCriterion) {
  return std::string(nCriterion == DL_CRITERION_MAFF ? "DTDFiles/AGRINMEKAN17/" : "DTDFiles/MEKAN16/") +
         (nKind == DL_KIND_FACILITY ? "DLI" : "DLA");
}

}  // namespace fullledger
