// The mechanical-works document: set-up trees, options, open and close.
#include "MechDoc.h"
#include "ModuleHost.h"
#include "MechInXml.h"
#include "MechOutXml.h"

#include <afxwin.h>

#include <ApiCursors.h>

#include <algorithm>
#include <cstring>

#include "AssetLedger.h"
#include "KitDoc.h"
#include "MechConvert.h"
#include "MechOption.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"

// Holds one mechanical-works construction while it is open, with its set-up, history and candidate
// trees, and carries codes from ledger files into records. The constructor loads those trees and
// the options before a construction is opened; opening then takes the host's values, reads the
// file and converts its tree to the current layout. Delivery writers and readers are made here
// with the document's own module. Options are not kept in the document but reached by module
// through Option(). Closing saves the construction first, and the destructor writes the lists and
// options back.
IMPLEMENT_DYNAMIC(CMechDoc, CBaseDoc)

BEGIN_MESSAGE_MAP(CMechDoc, CBaseDoc)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()

namespace mech {

// Returns -1 when the library cannot read the file, otherwise the kind it reports. The criterion
// is set before the query because each call starts with a new ledger object.
int LedgerKind(const MechModule& module, const CString& strPath) {
  CAssetLedger ledger;
  ledger.SetDLCriterion(module.ledgerCriterion);
  DL_INFO info;
  std::memset(&info, 0, sizeof info);
  if (ledger.GetDLInformation(strPath, &info) < 0) return -1;
  return info.nKind;
}

int LedgerCreate(const MechModule& module, long lConNum, const CString& strPath, int nKind) {
  CAssetLedger ledger;
  ledger.SetDLCriterion(module.ledgerCriterion);
  return ledger.DLEdit(lConNum, strPath, nKind);
}

namespace {

// Gathers codes at any depth in document order, trimmed and without repeats: A1, B2, A1 gives A1,
// B2. The children of a code element are not searched. A null node ends the loop at once, so a
// missing tree gives no codes.
void CollectCodes(CNodeOb* p, LedgerCodes& codes) {
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    if (!c || c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    std::vector<CString>* pList =
        c->EleName() == "施設コード" ? &codes.facility : c->EleName() == "機器コード" ? &codes.device : nullptr;
    if (pList) {
      CString s;
      c->GetChildText(&s);
      s.TrimLeft();
      s.TrimRight();
      if (!s.IsEmpty() && std::find(pList->begin(), pList->end(), s) == pList->end()) pList->push_back(s);
      continue;
    }
    CollectCodes(c, codes);
  }
}

// The non-empty codes of one name that the record holds, and the index of
// its first element of that name (-1: the record carries none).
std::vector<CString> HeldCodes(CNodeOb* pRecord, const char* pszName, int& nFirst) {
  std::vector<CString> held;
  nFirst = -1;
  // Direct children only. Unlike CollectCodes this keeps repeats and outer blanks, so a record
  // edited in that way no longer equals the ledger's list. An empty element still sets nFirst: a
  // blank code field is a place to fill.
  for (int i = 0; i < pRecord->GetChildCnt(); ++i) {
    CNodeOb* c = pRecord->GetChild(i);
    if (!c || c->GetNodeType() != CNodeOb::NODE_ELEMENT || c->EleName() != pszName) continue;
    if (nFirst < 0) nFirst = i;
    CString s;
    c->GetChildText(&s);
    if (!s.IsEmpty()) held.push_back(s);
  }
  return held;
}

// Puts the ledger's codes in place of the record's and tells whether anything changed. With A1
// before and A1, B2 now, a record holding A1 gets both, while one holding C3 keeps C3. Without
// pBefore only blank fields are filled, and a record with no element of the name is left alone.
bool TakeCodes(CNodeOb* pRecord, const char* pszName, const std::vector<CString>& now,
               const std::vector<CString>* pBefore) {
  int nFirst = -1;
  std::vector<CString> held = HeldCodes(pRecord, pszName, nFirst);
  if (nFirst < 0 || held == now) return false;
  // Codes the user typed or chose (複数) are the user's: they stay.
  if (!held.empty() && (!pBefore || held != *pBefore)) return false;
  // All elements of this name lie at or after nFirst, so removing them does not shift that index.
  pRecord->DelChildren(CString(pszName), 1);
  if (now.empty()) {
    // One empty element takes the place of the removed codes, so the record keeps its field and a
    // later call finds where to insert. The new node is taken out and put back at nFirst; it is
    // used after DelChild, so the 0 there has to leave it alive.
    CNodeOb* p = pRecord->AddChild(pszName);
    pRecord->DelChild(p, 0);
    pRecord->InsertChild(p, nFirst);
    return true;
  }
  // With nFirst 4, two codes land at 4 and 5, in the ledger's order.
  for (size_t k = 0; k < now.size(); ++k) pRecord->InsertChild(CString(pszName), now[k], nFirst + static_cast<int>(k));
  return true;
}

}  // namespace

LedgerCodes ReadLedgerCodes(const CString& strPath) {
  LedgerCodes codes;
  CReadXml reader;
  // An empty path or an unreadable file gives empty lists, just as a ledger without codes does.
  if (!strPath.IsEmpty() && reader.ReadFileSax(strPath, false)) CollectCodes(reader.GetObTree(), codes);
  return codes;
}

bool FillLedgerCodes(CNodeOb* pRecord, const LedgerCodes& now, const LedgerCodes* pBefore) {
  if (!pRecord) return false;
  // Both calls run before their results are joined. Joining the calls themselves with || would
  // skip the device codes whenever a facility code changed.
  bool bFacility = TakeCodes(pRecord, "施設コード", now.facility, pBefore ? &pBefore->facility : nullptr);
  bool bDevice = TakeCodes(pRecord, "機器コード", now.device, pBefore ? &pBefore->device : nullptr);
  return bFacility || bDevice;
}

int OpenDocuments(const MechModule& module) { return modkit::OpenDocuments(&module); }

}  // namespace mech

// ---------------------------------------------------------------------------
// Construction and destruction

CMechDoc::CMechDoc(const mech::MechModule& module) : m_module(module) {
  modkit::CountOpenDocument(&m_module, 1);
  MechHostValues host;
  mech::ReadHostValues(host);
  // Needed before the loads below: the history and candidate lists come from this folder and are
  // not read while the path is empty.
  m_strSettingPath = host.settingPath;
  {
    // The program folder's set-up files are parsed side by side; each is
    // taken in its turn below, and what cannot be read is told as before.
    modkit::SetupReads reads;
    for (const CString& strFile : {mech::ListFile(m_module), mech::CtrlFile(m_module), mech::ExplainFile(m_module),
                                   mech::OutputCsvFile(m_module), mech::XmlChkFile(m_module)})
      reads.Start(GetConfigPathName(strFile));
    // LoadCfg takes the parsed trees through this pointer. It is cleared before reads goes out of
    // scope, so a later reload parses its file itself.
    m_pSetupReads = &reads;
    LoadListData();
    LoadCtrlData();
    LoadExplainData();
    LoadHistoryData();
    LoadCandidateData();
    LoadOutputCSVData();
    LoadXmlChkData();
    m_pSetupReads = nullptr;
  }
  Option().LoadOption(GetSettingFilePath(mech::OptionFile(m_module)));
  m_strDataPath = host.dataPath;
  LoadComOption();
  InitMeetTypeList();
}

CMechDoc::~CMechDoc() {
  SaveHistoryFile();
  SaveCandidateFile();
  if (!m_strSettingPath.IsEmpty()) Option().SaveOption(GetSettingFilePath(mech::OptionFile(m_module)));
  // The count drops only after the options are saved, so a naming run that then finds no open
  // document loads the values just written.
  modkit::CountOpenDocument(&m_module, -1);
}

CMechOption& CMechDoc::Option() const { return mech::Options(m_module); }

void CMechDoc::SetHostValues(const MechHostValues& v) {
  m_strDataPath = v.dataPath;
  m_strSettingPath = v.settingPath;
  m_strShowCriterion = v.enterName;
  m_nConNum = static_cast<int>(v.conNumber);
  m_pSysImageList = v.sysImages;
  m_nReadOnly = v.lockedByOther ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Delivery classes: the module's own document supplies them.

COutXml* CMechDoc::NewWriter(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree) {
  return new COutXmlMech(m_module, pTree, strDataFolder, nConNum, pChkTree);
}

COutXml* CMechDoc::NewExportWriter(CString strDataName, CNodeOb* pTree, CNodeOb* pChkTree) {
  // The caller owns the writer. Unlike the one from NewWriter, it has its binder named and fitted
  // here already.
  auto* pWriter = new COutXmlExportMech(m_module, strDataName, pTree, pChkTree);
  pWriter->PrepareData();
  return pWriter;
}

CInXml* CMechDoc::NewReader(int nConNum, CString strDataFolder, CNodeOb* pChkTree) {
  return new CInXmlTreeMech(m_module, nConNum, strDataFolder, pChkTree);
}

int CMechDoc::RepairItems(CInXml* pReader, CNodeOb* pTree, CString strDataName, CString strItemEle) {
  // The cast gives null for a null reader as well as for one of another class, so both end in 0.
  auto* pMech = dynamic_cast<CInXmlTreeMech*>(pReader);
  return pMech ? pMech->RepairBookItems(pTree, strDataName, strItemEle) : 0;
}

int CMechDoc::ImportPartData(CInXml* pReader, CString strDataName, CString strPath, CNodeOb* pTree,
                             CNodeList* pItems, DLVPROGRESSPROC pProc, long lParam) {
  return pReader ? pReader->ImportPartData(strDataName, strPath, pTree, pItems, pProc, lParam) : 0;
}

// ---------------------------------------------------------------------------
// Identity

CString CMechDoc::Criterion() { return m_module.criterion; }

int CMechDoc::GetConName(CString& strName) {
  strName.Empty();
  // CloseCon is paired with a successful OpenCon only. A construction that opens but has an empty
  // name also gives 0.
  if (OpenCon(m_nConNum)) {
    char buf[512] = {0};
    GetValueConName(buf, sizeof buf);
    strName = buf;
    CloseCon();
  }
  return strName.IsEmpty() ? 0 : 1;
}

// This and the setter below go straight to CDocument, passing over any handling in CBaseDoc.
BOOL CMechDoc::IsModified() { return CDocument::IsModified(); }
void CMechDoc::SetModifiedFlag(BOOL bModified) { CDocument::SetModifiedFlag(bModified); }

// ---------------------------------------------------------------------------
// Set-up trees

CString CMechDoc::GetSettingFilePath(CString strFileName) {
  return modkit::SettingFilePath(m_strSettingPath, strFileName);
}

void CMechDoc::LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile) {
  (this->*init)();
  // Take looks the parsed tree up by this path, so it must be formed just as for reads.Start in
  // the constructor. If nothing can be read, the tree stays as init left it.
  const CString strPath = GetConfigPathName(strFile);
  CNodeOb* pRoot = m_pSetupReads ? m_pSetupReads->Take(strPath, m_module.criterion)
                                 : modkit::LoadSetupTree(strPath, m_module.criterion);
  if (pRoot) pTree = pRoot;
}

void CMechDoc::LoadListData() { LoadCfg(m_pListData, &CBaseDoc::InitListData, mech::ListFile(m_module)); }
void CMechDoc::LoadCtrlData() { LoadCfg(m_pCtrlData, &CBaseDoc::InitCtrlData, mech::CtrlFile(m_module)); }
void CMechDoc::LoadExplainData() { LoadCfg(m_pExplainData, &CBaseDoc::InitExplainData, mech::ExplainFile(m_module)); }
void CMechDoc::LoadOutputCSVData() {
  LoadCfg(m_pOutputCSVData, &CBaseDoc::InitOutputCSVData, mech::OutputCsvFile(m_module));
}
void CMechDoc::LoadXmlChkData() { LoadCfg(m_pXmlChkData, &CBaseDoc::InitXmlChkData, mech::XmlChkFile(m_module)); }

void CMechDoc::LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource) {
  (this->*init)();
  if (m_strSettingPath.IsEmpty()) return;
  CString strPath = GetSettingFilePath(strFile);
  // Passed as a function, so the module's default list is written only if LoadListTree calls for
  // it.
  auto writeDefault = [&] { WriteSettingFile(strPath, nResource); };
  if (CNodeOb* pRoot = modkit::LoadListTree(strPath, m_module.criterion, writeDefault)) pTree = pRoot;
}

void CMechDoc::LoadHistoryData() {
  LoadList(m_pHistoryData, &CBaseDoc::InitHistoryData, mech::HistoryFile(m_module), mech::kHistoryResource);
}
void CMechDoc::LoadCandidateData() {
  LoadList(m_pCandidateData, &CBaseDoc::InitCandidateData, mech::CandidateFile(m_module), mech::kCandidateResource);
}

// Writes the module's default list file; 1 written, 0 no module, -1 no
// such resource (nothing is written then).
int CMechDoc::WriteSettingFile(CString strPath, UINT nId) {
  return modkit::WriteSettingResource(m_module.moduleFile, strPath, nId);
}

int CMechDoc::SaveTree(CNodeOb* pTree, const CString& strFile) {
  // Without a setting folder nothing is written and the result is 0.
  if (m_strSettingPath.IsEmpty()) return 0;
  return modkit::SaveListTree(pTree, GetSettingFilePath(strFile));
}

int CMechDoc::SaveHistoryFile() { return SaveTree(m_pHistoryData, mech::HistoryFile(m_module)); }
int CMechDoc::SaveCandidateFile() { return SaveTree(m_pCandidateData, mech::CandidateFile(m_module)); }

// ---------------------------------------------------------------------------
// Options through the document

int CMechDoc::GetMeetOpEnable() { return Option().m_bEnableMeet ? 1 : 0; }
CString CMechDoc::GetMeetMaker() { return Option().m_strMeetMaker; }
CString CMechDoc::GetMeetSubmit() { return Option().m_strMeetSubmit; }
CString CMechDoc::GetMeetType() { return Option().m_strMeetType; }
CString CMechDoc::GetOthrsType() { return Option().m_strOthrsType; }
CString CMechDoc::GetDrawsDrawer() { return Option().m_strDrawsDrawer; }
CString CMechDoc::GetDrawsScale() { return Option().m_strDrawsScale; }
CString CMechDoc::GetDrawfDrawer() { return Option().m_strDrawfDrawer; }
CString CMechDoc::GetDrawfScale() { return Option().m_strDrawfScale; }
// Any nonzero n is stored as TRUE and read back as 1. Like the other setters this changes the
// options in memory; the destructor writes them to the file.
void CMechDoc::SetMeetOpEnable(int n) { Option().m_bEnableMeet = n ? TRUE : FALSE; }
void CMechDoc::SetMeetMaker(CString s) { Option().m_strMeetMaker = s; }
void CMechDoc::SetMeetSubmit(CString s) { Option().m_strMeetSubmit = s; }
void CMechDoc::SetMeetType(CString s) { Option().m_strMeetType = s; }
void CMechDoc::SetOthrsType(CString s) { Option().m_strOthrsType = s; }
void CMechDoc::SetDrawsDrawer(CString s) { Option().m_strDrawsDrawer = s; }
void CMechDoc::SetDrawsScale(CString s) { Option().m_strDrawsScale = s; }
void CMechDoc::SetDrawfDrawer(CString s) { Option().m_strDrawfDrawer = s; }
void CMechDoc::SetDrawfScale(CString s) { Option().m_strDrawfScale = s; }

// ---------------------------------------------------------------------------
// New, open and close


BOOL CMechDoc::OnNewDocument() {
  MechHostValues host;
  mech::ReadHostValues(host);
  // When the host names a construction file, the new document opens that file instead, and the
  // message below is not shown.
  if (!host.dlvFilePath.IsEmpty()) return OnOpenDocument(host.dlvFilePath);
  if (!CBaseDoc::OnNewDocument()) return FALSE;
  AfxMessageBox(CString(m_module.docClass) + "::OnNewDocument()\n新規工事作成", MB_OK);
  return TRUE;
}

BOOL CMechDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  MechHostValues host;
  // Taken before the file is opened, because the conversion further down uses the construction
  // number.
  if (mech::ReadHostValues(host)) {
    m_pSysImageList = host.sysImages;
    m_nReadOnly = host.lockedByOther ? 1 : 0;
    m_nConNum = static_cast<int>(host.conNumber);
    m_strShowCriterion = host.enterName;
  }
  if (!m_strDataPath.IsEmpty() && !ExistDocTemplate(m_strDataPath)) CopyDocTemplate(m_strDataPath, nullptr, 0);
  if (!CBaseDoc::OnOpenDocument(lpszPathName)) return FALSE;
  modkit::RunWhilePumping([this] { ConvertProc(); });
  if (m_pTreeData) {
    // The mark is removed after the conversion, so it is still on the tree while ConvertProc runs.
    m_pTreeData->DelAtt(CString("new_file"), 1);
  }
  return TRUE;
}


int CMechDoc::ConvertProc() {
  if (!m_pTreeData) return 0;
  // A construction another user holds is converted in memory only: its file
  // belongs to the lock's holder.
  CString strOut = IsReadOnlyCon() ? CString() : GetOpenPathName();
  CFileConvertMech conv(m_module, m_pTreeData, m_strDataPath, m_nConNum, strOut);
  return conv.Convert();
}

void CMechDoc::OnCloseDocument() {
  // Saving and the notice to the views come first, while both still exist. The base call normally
  // destroys the views and, for an auto-delete document, the document too, so no member may be
  // used after it.
  OnFileSave();
  UpdateAllViews(nullptr, 1326);
  CBaseDoc::OnCloseDocument();
}
