// The exported functions of the ledger library. Each call builds the ledger
// objects it needs and destroys them before it returns; nothing but the
// application object and the string checker's binding outlives a call, so
// the functions may be called from several threads.
#include "AssetLedgerApi.h"

#include <afxwin.h>
#include <win/pathmap.h>
#include <xml/dtdsearch.h>

#include <memory>
#include <sys/stat.h>

#include "AssetLedgerApp.h"
#include "DLCallScope.h"
#include "DLData.h"
#include "DLEditDlg.h"
#include "DLOut.h"
#include "NodeOb.h"
#include "ReadXml.h"

namespace {
CAssetLedgerApp theApp;


// The wait cursor only where windows live.
struct WaitCursor {
  std::unique_ptr<CWaitCursor> cursor;
  WaitCursor() {
    if (AfxIsGuiThread()) cursor.reset(new CWaitCursor);
  }
};

std::unique_ptr<CDLData> NewData(int nKind, int nCriterion) {
  if (nKind == DL_KIND_FACILITY) return std::unique_ptr<CDLData>(new CDLIData(nCriterion));
  if (nKind == DL_KIND_EQUIPMENT) return std::unique_ptr<CDLData>(new CDLAData(nCriterion));
  return nullptr;
}

// Kind detection: the root element against the facility list, then the
// equipment list.
int ReadDLInformation(const char* pszPath, int nCriterion, int* pnKind, CString* pstrDtd) {
  WaitCursor wait;
  CDLIData facility(nCriterion);
  CDLAData equipment(nCriterion);
  // The known roots are looked in where they were read: no list is made.
  DLRelatedView facilityList, equipmentList;
  facility.ReadRelatedInfo(facilityList);
  equipment.ReadRelatedInfo(equipmentList);
  if (!pszPath || !CDLCallScope::FileExists(pszPath)) return 0;
  CReadXml reader;
  // The ledger's DTD supplies its fixed version attribute: it is looked for
  // among this standard's ledger DTDs, not another's of the same name.
  pfxml::DtdSearchScope dtds(LedgerDtdFolders(nCriterion));
  if (!CDLCallScope::Read(reader, pszPath, true)) return 0;
  CString strRoot = reader.GetObTree()->EleName();
  if (const DL_RELATEDINFO* pFound = facilityList.Find(strRoot)) {
    *pnKind = DL_KIND_FACILITY;
    *pstrDtd = facility.GetDtdName(pFound->nId);
    return 1;
  }
  if (const DL_RELATEDINFO* pFound = equipmentList.Find(strRoot)) {
    *pnKind = DL_KIND_EQUIPMENT;
    *pstrDtd = equipment.GetDtdName(pFound->nId);
    return 1;
  }
  return 0;
}

int RunEditor(int nKind, long lConstNo, const char* pszPath, int nCriterion) {
  BOOL bValid = ValidateDLXML(pszPath, nullptr, nCriterion);
  std::unique_ptr<CDLData> pData = NewData(nKind, nCriterion);
  if (!pData) return -1;
  if (!bValid) pData->m_nConstInfo = 1;
  pData->m_nConstNo = static_cast<int>(lConstNo);
  pData->m_strPath = pszPath ? pszPath : "";
  std::unique_ptr<CDLEditDlg> pDlg;
  if (nKind == DL_KIND_FACILITY) pDlg.reset(new CDLIEditDlg);
  else pDlg.reset(new CDLAEditDlg);
  pDlg->m_pData = pData.get();
  // The dialog reads the ledger as it opens and writes it on a save; it ends
  // with OK only after one.
  return pDlg->DoModal() == IDOK ? 1 : 0;
}
}  // namespace

CAssetLedgerApp& AssetLedgerApp() { return theApp; }

void CAssetLedgerApp::SetRegistryKeyOnce(const char* pszKey) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bRegistryKeySet) return;
  m_strRegistryKey = pszKey ? pszKey : "";
  m_bRegistryKeySet = TRUE;
}

BOOL CAssetLedgerApp::IsRegistryKeySet() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bRegistryKeySet;
}

CString CAssetLedgerApp::GetRegistryKey() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strRegistryKey;
}

int GetDLInformation(const char* pszPath, DL_INFO* pInfo, int nCriterion) {
  CDLCallScope scope;
  int nKind = DL_KIND_NONE;
  CString strDtd;
  int nResult = ReadDLInformation(pszPath, nCriterion, &nKind, &strDtd);
  if (!nResult) {
    nKind = DL_KIND_NONE;
    strDtd.Empty();
  }
  if (pInfo) {
    pInfo->nKind = nKind;
    CopyTextBounded(pInfo->szDtdName, DL_DTDNAME_SIZE, strDtd);
  }
  return nResult;
}

int DLEdit(long lConstNo, const char* pszPath, int nKind, int nCriterion) {
  if (nKind != DL_KIND_FACILITY && nKind != DL_KIND_EQUIPMENT) {
    DL_INFO info{};
    GetDLInformation(pszPath, &info, nCriterion);
    nKind = info.nKind;
  }
  if (nKind == DL_KIND_FACILITY) return DLIEdit(lConstNo, pszPath, nCriterion);
  if (nKind == DL_KIND_EQUIPMENT) return DLAEdit(lConstNo, pszPath, nCriterion);
  return -1;
}

int DLIEdit(long lConstNo, const char* pszPath, int nCriterion) {
  return RunEditor(DL_KIND_FACILITY, lConstNo, pszPath, nCriterion);
}

int DLAEdit(long lConstNo, const char* pszPath, int nCriterion) {
  return RunEditor(DL_KIND_EQUIPMENT, lConstNo, pszPath, nCriterion);
}

int ImportDLXML(const char* pszPath, const char* pszOutput, int nCriterion) {
  CDLCallScope scope;
  DL_INFO info{};
  GetDLInformation(pszPath, &info, nCriterion);
  std::unique_ptr<CDLData> pData = NewData(info.nKind, nCriterion);
  if (!pData || !pszOutput) return 0;
  pData->m_nQuiet = 1;
  int nRead = pData->ReadLedgerFile(pszPath);
  pData->m_nQuiet = 0;
  if (nRead == 1) return 0;
  pData->SetSoftTagValues();
  CDLOutXml out;
  out.m_pData = pData.get();
  out.m_strOutPath = pszOutput;
  CDLOutProc proc(&out);
  return proc.Run() ? 1 : 0;
}

int ValidateDLXML(const char* pszPath, char* pszMessage, int nCriterion) {
  CDLCallScope scope;
  DL_INFO info{};
  GetDLInformation(pszPath, &info, nCriterion);
  std::unique_ptr<CDLData> pData = NewData(info.nKind, nCriterion);
  if (!pData) {
    if (pszMessage)
      CopyTextBounded(pszMessage, DL_MESSAGE_SIZE, LedgerString(CDLCallScope::FileExists(pszPath) ? 1010 : 1014));
    return 0;
  }
  pData->m_nQuiet = 1;
  pData->m_strFirstMessage.Empty();
  // Quiet through the checks as well: validation reports in its buffer only.
  int nRead = pData->ReadLedgerFile(pszPath);
  if (nRead != 0) {
    if (pszMessage) {
      CString strMessage = pData->m_strFirstMessage;
      if (strMessage.IsEmpty()) strMessage = LedgerString(nRead == 1 ? 1011 : 1012);
      CopyTextBounded(pszMessage, DL_MESSAGE_SIZE, strMessage);
    }
    return 0;
  }
  pData->m_strFirstMessage.Empty();
  pData->SetSoftTagValues();
  char szCheck[kDLCheckMessageSize] = {0};
  if (pData->CheckItems(pData->m_pManage, szCheck) && pData->CheckItems(pData->m_pRelated, szCheck)) return 1;
  if (pszMessage) CopyTextBounded(pszMessage, DL_MESSAGE_SIZE, szCheck);
  return 0;
}
