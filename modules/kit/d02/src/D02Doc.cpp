// The DTD 02 family's document.
#include "D02Doc.h"
#include "ModuleHost.h"

#include <afxwin.h>

#include <ApiCursors.h>


#include "D02Convert.h"
#include "D02InXml.h"
#include "D02Option.h"
#include "D02OutXml.h"
#include "ExactTree.h"
#include "KitDoc.h"
#include "LeftViewBase.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "WriteXml.h"

// Holds one construction's tree and connects it to the set-up files, the options and the code that
// reads, repairs, converts and writes binders. The constructor loads the set-up trees, lists and
// options, and the destructor saves the lists and options back. Opening takes the host's values,
// lets the framework read the file, then converts the tree to the current version. Import, export
// and repair pass the tree or a selection from it to short-lived reader and writer objects, while
// the binder methods keep its top level in the order the module's name tables give.
IMPLEMENT_DYNAMIC(CD02Doc, CBaseDoc)

BEGIN_MESSAGE_MAP(CD02Doc, CBaseDoc)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()

namespace {

const char kBinderList[] = "dlvdata\\完成図書データ";

// A null node gives an empty string, so callers can compare the result without testing the node
// first.
CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CNodeOb* NewBinder(const char* element, const char* dataName) {
  CNodeOb* p = new CNodeOb(CString(element), nullptr);
  p->AddAtt(CString("data_name"), CString(dataName));
  p->AddAtt(CString("item_type"), CString("binder"));
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CD02Doc::CD02Doc(const d02::D02Module& module) : m_module(module) {
  // Counted before the options load: while the count is above zero, CNamingFilesD02 leaves the
  // shared options alone instead of reading them from file.
  d02::CountDocument(m_module, 1);
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  // Must be set before the LoadList calls and LoadOption below, which build their paths from it;
  // when it is empty they read no file.
  m_strSettingPath = host.settingPath;
  LoadCfg(m_pListData, &CBaseDoc::InitListData, d02::SetupFileName(m_module, "list.cfg"));
  LoadCfg(m_pCtrlData, &CBaseDoc::InitCtrlData, d02::SetupFileName(m_module, "ctrl.cfg"));
  LoadCfg(m_pExplainData, &CBaseDoc::InitExplainData, d02::SetupFileName(m_module, "explain.cfg"));
  LoadList(m_pHistoryData, &CBaseDoc::InitHistoryData, d02::HistoryFile(m_module), m_module.historyResource);
  LoadList(m_pCandidateData, &CBaseDoc::InitCandidateData, d02::CandidateFile(m_module), m_module.candidateResource);
  LoadCfg(m_pOutputCSVData, &CBaseDoc::InitOutputCSVData, d02::SetupFileName(m_module, "outputcsv.cfg"));
  LoadCfg(m_pXmlChkData, &CBaseDoc::InitXmlChkData, d02::XmlChkFile(m_module));
  if (!m_strSettingPath.IsEmpty()) Option().LoadOption(GetSettingFilePath(d02::OptionFile(m_module)));
  m_strDataPath = host.dataPath;
  LoadComOption();
  InitMeetTypeList();
}

// Lists and options go back to the setting folder, or nowhere when its path is empty. The count
// drops last, so the document still counts as open while its options are written.
CD02Doc::~CD02Doc() {
  SaveHistoryFile();
  SaveCandidateFile();
  if (!m_strSettingPath.IsEmpty()) Option().SaveOption(GetSettingFilePath(d02::OptionFile(m_module)));
  d02::CountDocument(m_module, -1);
}

// Options are looked up by module, not held by the document, so a value set here is also what
// CNamingFilesD02 reads for the same module.
CD02Option& CD02Doc::Option() const { return d02::Options(m_module); }

// Replaces the members and reads nothing again: the lists and options stay as loaded, and later
// saves go to the setting path given here.
void CD02Doc::SetHostValues(const modkit::HostValues& v) {
  m_strDataPath = v.dataPath;
  m_strSettingPath = v.settingPath;
  m_strShowCriterion = v.enterName;
  m_nConNum = static_cast<int>(v.conNumber);
  m_pSysImageList = v.sysImages;
  m_nReadOnly = v.lockedByOther ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Code tables

const char* CD02Doc::CodeTableFile(CodeTable t) {
  // CodeTable values index this array directly, so its order has to follow the enum.
  static const char* const kFiles[kCodeTableCount] = {"担当部署一覧表.csv", "資料区分コード表.csv", "大分類一覧表.csv",
                                                      "中小分類等コード表.csv", "施設分類コード表.csv",
                                                      "保存種別コード表.csv", "市町村一覧表.csv"};
  return kFiles[t];
}

void CD02Doc::LoadCodeTables() {
  for (int t = 0; t < kCodeTableCount; ++t) {
    // Emptied before the file is opened, so a second load does not double the rows and a table
    // that cannot be opened ends up empty while the others still load.
    m_codes[t].RemoveAll();
    CStdioFile f;
    // Read beside every other program that reads the tables at the time.
    if (!f.Open(GetConfigPathName(CodeTableFile(static_cast<CodeTable>(t))),
                CFile::modeRead | CFile::shareDenyWrite | CFile::typeText))
      continue;
    CString strLine;
    while (f.ReadString(strLine)) {
      // Strips a line end left by ReadString. Blank lines are kept as rows, so a row's index
      // matches its place in the file.
      strLine.TrimRight("\r\n");
      m_codes[t].Add(strLine);
    }
    f.Close();
  }
}

// ---------------------------------------------------------------------------
// Identity

CString CD02Doc::Criterion() { return m_module.criterion; }

// Returns 1 just when a name was read; a construction that cannot be opened and one with an empty
// name both give 0 and an empty strName.
int CD02Doc::GetConName(CString& strName) {
  strName.Empty();
  if (OpenCon(m_nConNum)) {
    char buf[512] = {0};
    GetValueConName(buf, sizeof buf);
    strName = buf;
    CloseCon();
  }
  return strName.IsEmpty() ? 0 : 1;
}

// This and the setter below go straight to MFC's flag, past any handling in CBaseDoc.
BOOL CD02Doc::IsModified() { return CDocument::IsModified(); }
void CD02Doc::SetModifiedFlag(BOOL bModified) { CDocument::SetModifiedFlag(bModified); }

// ---------------------------------------------------------------------------
// Set-up trees

CString CD02Doc::GetSettingFilePath(CString strFileName) {
  return modkit::SettingFilePath(m_strSettingPath, strFileName);
}

// init runs first, so the member has its starting state if the file gives no tree. pTree is a
// reference to that member, which a loaded tree then takes over.
void CD02Doc::LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile) {
  (this->*init)();
  if (CNodeOb* pRoot = modkit::LoadSetupTree(GetConfigPathName(strFile), m_module.criterion)) pTree = pRoot;
}

void CD02Doc::LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource) {
  (this->*init)();
  if (m_strSettingPath.IsEmpty()) return;
  CString strPath = GetSettingFilePath(strFile);
  // Handed to LoadListTree as the way to create the default file from the module's resource. It
  // captures locals by reference, so it must not be kept beyond that call.
  auto writeDefault = [&] { WriteSettingFile(strPath, nResource); };
  if (CNodeOb* pRoot = modkit::LoadListTree(strPath, m_module.criterion, writeDefault)) pTree = pRoot;
}

// Writes the module's default list file; 1 written, 0 no module, -1 no
// such resource (nothing is written then).
int CD02Doc::WriteSettingFile(CString strPath, UINT nId) {
  return modkit::WriteSettingResource(m_module.moduleFile, strPath, nId);
}

// Returns 0 and writes nothing without a setting folder, the same condition under which LoadList
// reads no file.
int CD02Doc::SaveTree(CNodeOb* pTree, const CString& strFile) {
  if (m_strSettingPath.IsEmpty()) return 0;
  return modkit::SaveListTree(pTree, GetSettingFilePath(strFile));
}

int CD02Doc::SaveHistoryFile() { return SaveTree(m_pHistoryData, d02::HistoryFile(m_module)); }
int CD02Doc::SaveCandidateFile() { return SaveTree(m_pCandidateData, d02::CandidateFile(m_module)); }

// ---------------------------------------------------------------------------
// Options through the document

CString CD02Doc::GetFilePagePathOption() { return Option().m_strFilePagePath; }
int CD02Doc::GetFileAddPreViewOption() { return Option().m_bFileAddPreview ? 1 : 0; }
void CD02Doc::SetFileAddPreViewOption(int n) { Option().m_bFileAddPreview = n ? TRUE : FALSE; }
int CD02Doc::GetMeetOpEnable() { return Option().m_bEnableMeet ? 1 : 0; }
CString CD02Doc::GetMeetMaker() { return Option().m_strMeetMaker; }
CString CD02Doc::GetMeetSubmit() { return Option().m_strMeetSubmit; }
CString CD02Doc::GetMeetType() { return Option().m_strMeetType; }
CString CD02Doc::GetOthrsType() { return Option().m_strOthrsType; }
CString CD02Doc::GetDrawsDrawer() { return Option().m_strDrawsDrawer; }
CString CD02Doc::GetDrawsScale() { return Option().m_strDrawsScale; }
CString CD02Doc::GetDrawfDrawer() { return Option().m_strDrawfDrawer; }
CString CD02Doc::GetDrawfScale() { return Option().m_strDrawfScale; }
void CD02Doc::SetMeetOpEnable(int n) { Option().m_bEnableMeet = n ? TRUE : FALSE; }
void CD02Doc::SetMeetMaker(CString s) { Option().m_strMeetMaker = s; }
void CD02Doc::SetMeetSubmit(CString s) { Option().m_strMeetSubmit = s; }
void CD02Doc::SetMeetType(CString s) { Option().m_strMeetType = s; }
void CD02Doc::SetOthrsType(CString s) { Option().m_strOthrsType = s; }
void CD02Doc::SetDrawsDrawer(CString s) { Option().m_strDrawsDrawer = s; }
void CD02Doc::SetDrawsScale(CString s) { Option().m_strDrawsScale = s; }
void CD02Doc::SetDrawfDrawer(CString s) { Option().m_strDrawfDrawer = s; }
void CD02Doc::SetDrawfScale(CString s) { Option().m_strDrawfScale = s; }
int CD02Doc::GetEnablePath() { return Option().m_bEnablePath ? 1 : 0; }
void CD02Doc::SetAddPath(CString s) { Option().m_strAddPath = s; }

// ---------------------------------------------------------------------------
// What differs by module

CString CD02Doc::DrawKeepPlace() {
  const char* p = d02::DrawKeepPlace(m_module);
  return p ? CString(p) : CBaseDoc::DrawKeepPlace();
}

void CD02Doc::InitMeetTypeList() {
  // A module without its own table gets the framework's types. An own table is read up to its null
  // entry; the agricultural one gives six types, from 指示 to 通知.
  if (!m_module.own || !m_module.own->meetTypes) {
    CBaseDoc::InitMeetTypeList();
    return;
  }
  m_MeetTypeList.RemoveAll();
  for (int i = 0; m_module.own->meetTypes[i]; ++i) m_MeetTypeList.AddTail(m_module.own->meetTypes[i]);
}

// Gives 1 when the binder's DTD_version equals the module's version for othrs and it has at least
// one その他資料情報; an empty binder gives 0.
int CD02Doc::ChkOldOthrsData(CNodeOb* pBinder) {
  return pBinder && Att(pBinder, "DTD_version") == d02::OthrsDtdVersion(m_module) &&
                 pBinder->GetChild("その他資料情報")
             ? 1
             : 0;
}

// ---------------------------------------------------------------------------
// New, open and close

BOOL CD02Doc::OnNewDocument() {
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  // When the host names a data file, a "new" document is really an existing construction and takes
  // the open path. The message below appears just for a newly made one.
  if (!host.dlvFilePath.IsEmpty()) return OnOpenDocument(host.dlvFilePath);
  if (!CBaseDoc::OnNewDocument()) return FALSE;
  AfxMessageBox(CString(m_module.docClass) + "::OnNewDocument()\n新規工事作成", MB_OK);
  return TRUE;
}

BOOL CD02Doc::OnOpenDocument(LPCTSTR lpszPathName) {
  modkit::HostValues host;
  // Taken before the file is read because ConvertProc below needs the construction number and must
  // know whether another user holds the lock. If no host values can be read, the members keep what
  // they had.
  if (modkit::ReadHostValues(host)) {
    m_pSysImageList = host.sysImages;
    m_nReadOnly = host.lockedByOther ? 1 : 0;
    m_nConNum = static_cast<int>(host.conNumber);
    m_strShowCriterion = host.enterName;
  }
  if (!m_strDataPath.IsEmpty() && !ExistDocTemplate(m_strDataPath)) CopyDocTemplate(m_strDataPath, nullptr, 0);
  if (!CBaseDoc::OnOpenDocument(lpszPathName)) return FALSE;
  // Conversion needs the tree that the base class has just read. Its result is not used, so a
  // failed write shows a message in ConvertProc and the construction still opens with the
  // converted tree.
  modkit::RunWhilePumping([this] { ConvertProc(); });
  if (m_pTreeData) m_pTreeData->DelAtt(CString("new_file"), 1);
  if (m_module.techIndexFile) LoadCodeTables();
  return TRUE;
}

// Returns 1 also when nothing needed converting. An empty output path makes ConvertAndWrite skip
// the file, which is how a read-only construction stays unchanged on disk.
int CD02Doc::ConvertProc() {
  if (!m_pTreeData) return 0;
  // A construction another user holds is converted in memory only: its file
  // belongs to the lock's holder.
  CString strOut = IsReadOnlyCon() ? CString() : GetOpenPathName();
  CFileConvertD02 conv(m_module, m_pTreeData, m_strDataPath, m_nConNum, strOut);
  if (conv.ConvertAndWrite()) return 1;
  if (conv.WriteFailed())
    AfxMessageBox("変換したデータファイルを保存できませんでした。工事のデータファイルは元のままです。", MB_OK);
  return 0;
}

void CD02Doc::OnCloseDocument() {
  // Saving comes first, while tree and views still exist. MFC's close normally deletes the
  // document, so nothing may use its members after the base call.
  OnFileSave();
  UpdateAllViews(nullptr, 1326);
  CBaseDoc::OnCloseDocument();
}

// ---------------------------------------------------------------------------
// Binders

int CD02Doc::GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) {
  // Returns -1 for unusable arguments, otherwise the length of the whole list, including entries
  // the caller had put in before. The kind spec and unknown kinds add nothing.
  if (strDataName.IsEmpty() || !pData || !pList) return -1;
  const d02::Kind* k = d02::FindKind(m_module, strDataName);
  if (!k || strDataName == "spec") return pList->GetCount();
  COutXmlD02 lister(m_module, nullptr, m_strDataPath, m_nConNum, nullptr);
  if (strDataName == "drawings" || strDataName == "drawingf")
    lister.GetDrawingFileDataAry(pData, nullptr, nullptr, nullptr, k->nameEle, 0, pList);
  else
    lister.GetHyoudaiFileDataAry(pData, nullptr, nullptr, nullptr, k->nameEle, pList, 1);
  return pList->GetCount();
}

CString CD02Doc::GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) {
  if (strDataName.IsEmpty() || strFolder.IsEmpty() || !pFile) return CString();
  CString strName;
  pFile->GetChildText(&strName);
  while (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  CString s;
  if (strDataName == "drawings" || strDataName == "drawingf" || strDataName == "spec") {
    s.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  } else if (strDataName == "othrs") {
    s.Format("%s\\%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(Att(pFile, "foldername")),
             static_cast<LPCTSTR>(strName));
    // foldername is used up here: a second call for the same node would find no subfolder name, so
    // keep the returned path instead of asking again.
    pFile->DelAtt(CString("foldername"), 1);
  } else {
    s.Format("%s\\ORG\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  }
  return s;
}

// The binder is first filled up against the check tree, if there is one, then repaired by its
// kind. The second step gets the whole m_pTreeData, so pBinder should belong to that tree. A kind
// the module does not know is just filled up and still returns 1.
int CD02Doc::RepairBinder(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CString strKind = Att(pBinder, "data_name");
  const d02::Kind* k = d02::FindKind(m_module, strKind);
  if (m_pXmlChkData) CExactTree(m_pXmlChkData).FillUp(strKind, pBinder);
  if (!k) return 1;
  CInXmlTreeD02 repair(m_module, m_nConNum, m_strDataPath, m_pXmlChkData);
  if (strKind == "drawings")
    repair.RepairDrawings(m_pTreeData, strKind, k->item);
  else if (strKind == "spec")
    repair.RepairSpecBinder(m_pTreeData);
  else if (strKind == "meet")
    repair.RepairMeet(m_pTreeData, strKind, k->item);
  else if (strKind == "plan")
    repair.RepairPlan(m_pTreeData, strKind, k->item);
  else if (strKind == "drawingf")
    repair.RepairDrawingf(m_pTreeData, strKind, k->item);
  else if (strKind == d02::kFacilityKind)
    repair.RepairFacility(m_pTreeData, strKind, k->item);
  else
    repair.RepairOthrs(m_pTreeData, strKind, k->item);
  return 1;
}

int CD02Doc::ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  // The module's file name replaces the caller's; with an unknown kind, or one without a name,
  // strFileName goes on as passed in. ExportDtd works the same way.
  if (const d02::Kind* k = d02::FindKind(m_module, strDataName))
    if (k->xml) strFileName = k->xml;
  return modkit::ExportKindXml(pOut, strFolder, strFileName);
}

int CD02Doc::ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  if (const d02::Kind* k = d02::FindKind(m_module, strDataName))
    if (k->dtd) strFileName = k->dtd;
  return modkit::ExportKindDtd(pOut, strFolder, strFileName, strDataName);
}

// The water agency module counts its index binder as one more; the other
// modules count items only, so their checks stay off while the binders are
// empty.
int CD02Doc::GetHyoudaiAllCnt() {
  int nBase = d02::HasTechIndex(m_module) ? 1 : 0;
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return nBase;
  int n = nBase;
  // The spec binder is not among the names and adds nothing. Two drawings and three meeting
  // records give 5, or 6 with the index; a binder that is absent counts as zero.
  for (const char* name : {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"})
    if (CNodeOb* p = pList->GetChild(name)) n += p->GetChildCnt();
  return n;
}

char** CD02Doc::GetDataName() { return m_module.dataNames; }
char** CD02Doc::GetDataNameJp() { return m_module.dataNamesJp; }
int CD02Doc::GetDataCnt() { return m_module.kindCount + 1; }

// With the technical information index, position 0 holds it and the check
// skips it; the other modules' binders start at position 0.
int CD02Doc::ChkBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return 0;
  const int nFirst = d02::HasTechIndex(m_module) ? 1 : 0;
  char** jp = m_module.dataNamesJp;
  for (int i = 0; jp[i] && jp[i][0]; ++i) {
    // With the index, name 0 is compared with child 1, name 1 with child 2 and so on. A missing
    // child compares as an empty name and fails; binders after the last expected one are not
    // looked at.
    CNodeOb* p = i + nFirst < pList->GetChildCnt() ? pList->GetChild(i + nFirst) : nullptr;
    if ((p ? p->EleName() : CString()) != jp[i]) return 0;
  }
  return 1;
}

// Only missing trailing binders come back; the binders that exist keep
// their names and places.
void CD02Doc::CorrectBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  const int nFirst = d02::HasTechIndex(m_module) ? 1 : 0;
  char** jp = m_module.dataNamesJp;
  char** data = m_module.dataNames;
  // The child count grows with each insert, so the gaps fill in order. With the index and four
  // children, names 0 to 2 have their places and name 3 goes in at position 4. A binder with a
  // wrong name is kept, so ChkBinder can still return 0 afterwards.
  for (int i = 0; jp[i] && jp[i][0]; ++i)
    if (pList->GetChildCnt() <= i + nFirst) pList->InsertChild(NewBinder(jp[i], data[i]), i + nFirst);
  // The left tree is rebuilt before the other views get the hint, so the new binders are already
  // in it when they update.
  if (CLeftViewBase* pLeft = GetLeftViewPtr()) {
    pLeft->CreateTree();
    pLeft->SelectRootItem();
  }
  UpdateAllViews(nullptr, HINT_BINDER_CORRECTED);
}

int CD02Doc::DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                        long lUser) {
  CNodeOb* pChk = COutXmlD02(m_module, nullptr, m_strDataPath, m_nConNum, nullptr).LoadXmlChkTree();
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  {
    // The writer holds the selection and the check tree, so this block ends its life before both
    // are deleted below. Both trees belong to this method, and the document's own tree is not
    // handed to the writer.
    COutXmlExportD02 writer(m_module, strDataName, pCopy, pChk);
    writer.PrepareData();
    DataExportCom(strDataName, strFolder, &writer, pProc, lUser);
  }
  delete pChk;
  delete pCopy;
  return 1;
}

int CD02Doc::DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                        long lUser) {
  CInXmlTreeD02 reader(m_module, m_nConNum, m_strDataPath, m_pXmlChkData);
  reader.Init();
  // The reader adds straight into the document's tree. Zero or a negative result goes back
  // unchanged; a positive one becomes 1 once the left view is refreshed, but keeps its value when
  // there is no left view.
  int nResult = reader.ImportPartData(strDataName, strFolder, m_pTreeData, pItems, pProc, lUser);
  if (nResult > 0) modkit::ReportLeftOut(reader, pProc, lUser, strDataName);
  if (nResult > 0 && GetLeftViewPtr()) {
    GetLeftViewPtr()->UpdateChildItem(nullptr);
    return 1;
  }
  return nResult;
}

// Numbers the items from 1 in list order, replacing their old no, and then sorts their parent.
// Three items get 1, 2 and 3 whatever they had before.
void CD02Doc::UpdateIndexData(CString, CNodeList* pItems) {
  if (!pItems) return;
  for (int i = 0; i < pItems->GetCount(); ++i) {
    CNodeOb* p = pItems->GetObjectA(i);
    CString no;
    no.Format("%d", i + 1);
    p->DelAtt(CString("no"), 1);
    p->AddAtt(CString("no"), no);
  }
  CNodeOb* pParent = nullptr;
  // The parent is taken from the last item alone, so the items should all share one. The sort
  // follows the renumbering so that it sees the new numbers; without a parent it is skipped and
  // the views get a null hint object.
  if (CNodeOb* pLast = pItems->GetTail()) {
    pParent = pLast->GetParentPtr();
    if (pParent) CNoSortNode().SortNode(pParent);
  }
  UpdateAllViews(nullptr, 1229, pParent);
}
