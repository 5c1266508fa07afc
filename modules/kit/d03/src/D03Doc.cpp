// The family's document: set-up trees, options, open and close.
#include "D03Doc.h"
#include "ModuleHost.h"
#include "D03Nodes.h"

#include <afxwin.h>

#include <ApiCursors.h>

#include "D03Convert.h"
#include "D03Option.h"
#include "KitDoc.h"
#include "NodeOb.h"
#include "WriteXml.h"

// Builds the per-module document state and takes a construction file from opening to closing. The
// constructor reads the host's values, loads the set-up trees and options from the paths they
// give, and the destructor writes the history list, candidate list and options back. Opening goes
// through a fixed chain: the base class reads the data tree, ConvertProc brings it up to date, and
// a file marked as new then gets its starting folders. The setting path must be known before the
// list trees are loaded, since LoadList stops early without it.
IMPLEMENT_DYNAMIC(CD03Doc, CBaseDoc)

BEGIN_MESSAGE_MAP(CD03Doc, CBaseDoc)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()

namespace d03 {

// The count is kept by the constructor, which adds 1, and the destructor, which takes 1 away, so
// the two calls must stay paired.
int OpenDocuments(const D03Module& module) { return modkit::OpenDocuments(&module); }

}  // namespace d03

namespace {

using d03::Att;
using d03::Elements;

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CD03Doc::CD03Doc(const d03::D03Module& module) : m_module(module) {
  modkit::CountOpenDocument(&m_module, 1);
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  // Must come before LoadHistoryData and LoadCandidateData: with an empty setting path LoadList
  // leaves both trees as their init functions made them.
  m_strSettingPath = host.settingPath;
  LoadListData();
  LoadCtrlData();
  LoadExplainData();
  LoadHistoryData();
  LoadCandidateData();
  LoadOutputCSVData();
  LoadXmlChkData();
  Option().LoadOption(GetSettingFilePath(d03::OptionFile(m_module)));
  m_strDataPath = host.dataPath;
  LoadComOption();
  InitMeetTypeList();
}

CD03Doc::~CD03Doc() {
  // Saving happens in the destructor body because the trees and the setting path are still alive
  // here. With no setting path SaveTree returns 0 and nothing is written.
  SaveHistoryFile();
  SaveCandidateFile();
  if (!m_strSettingPath.IsEmpty()) Option().SaveOption(GetSettingFilePath(d03::OptionFile(m_module)));
  modkit::CountOpenDocument(&m_module, -1);
}

// Hands out a reference to options looked up by module, not a copy, so the setters below change
// them in place and the destructor saves those changes.
CD03Option& CD03Doc::Option() const { return d03::Options(m_module); }

// Only stores the values. Trees and options already loaded are not read again, but later saves of
// the lists and options go to the new setting path.
void CD03Doc::SetHostValues(const modkit::HostValues& v) {
  m_strDataPath = v.dataPath;
  m_strSettingPath = v.settingPath;
  m_strShowCriterion = v.enterName;
  m_nConNum = static_cast<int>(v.conNumber);
  m_pSysImageList = v.sysImages;
  m_nReadOnly = v.lockedByOther ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Identity

CString CD03Doc::Criterion() { return m_module.criterion; }

// Returns 1 when a name was found and 0 otherwise. A failed OpenCon and an empty name look the
// same to the caller, and CloseCon is called only after a successful OpenCon.
int CD03Doc::GetConName(CString& strName) {
  strName.Empty();
  if (OpenCon(m_nConNum)) {
    char buf[512] = {0};
    GetValueConName(buf, sizeof buf);
    strName = buf;
    CloseCon();
  }
  return strName.IsEmpty() ? 0 : 1;
}

BOOL CD03Doc::IsModified() { return CDocument::IsModified(); }
void CD03Doc::SetModifiedFlag(BOOL bModified) { CDocument::SetModifiedFlag(bModified); }

// ---------------------------------------------------------------------------
// Set-up trees

CString CD03Doc::GetSettingFilePath(CString strFileName) {
  return modkit::SettingFilePath(m_strSettingPath, strFileName);
}

// Runs the base class's init first, so when no tree can be loaded pTree keeps what init left
// there. pTree is a reference to the document's own pointer, which is replaced only by a non-null
// root.
void CD03Doc::LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, bool bTestFirst) {
  (this->*init)();
  CString strPath = GetConfigPathName(strFile);
  // The message does not end the load: LoadSetupTree is still tried, and its null result leaves
  // the initial tree in place.
  if (bTestFirst && !modkit::IsFile(strPath)) AfxMessageBox(modkit::kNoSetupMessage, MB_OK);
  if (CNodeOb* pRoot = modkit::LoadSetupTree(strPath, m_module.criterion)) pTree = pRoot;
}

void CD03Doc::LoadListData() { LoadCfg(m_pListData, &CBaseDoc::InitListData, d03::ListFile(m_module), false); }
void CD03Doc::LoadCtrlData() { LoadCfg(m_pCtrlData, &CBaseDoc::InitCtrlData, d03::CtrlFile(m_module), false); }
void CD03Doc::LoadExplainData() {
  LoadCfg(m_pExplainData, &CBaseDoc::InitExplainData, d03::ExplainFile(m_module), m_module.explainTestedFirst);
}
void CD03Doc::LoadOutputCSVData() {
  LoadCfg(m_pOutputCSVData, &CBaseDoc::InitOutputCSVData, d03::OutputCsvFile(m_module), false);
}
void CD03Doc::LoadXmlChkData() {
  LoadCfg(m_pXmlChkData, &CBaseDoc::InitXmlChkData, d03::XmlChkFile(m_module), false);
}

// Counterpart of LoadCfg for the lists the user changes: the file lies under the setting path, a
// default can be written from the resource nResource, and a tree of version 0 is upgraded after
// loading.
void CD03Doc::LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource,
                       void (*upgrade)(CNodeOb*)) {
  (this->*init)();
  if (m_strSettingPath.IsEmpty()) return;
  CString strPath = GetSettingFilePath(strFile);
  // Passed on as a callback, so LoadListTree decides whether the default file is written. It
  // captures by reference and must not outlive this call.
  auto writeDefault = [&] { WriteSettingFile(strPath, nResource); };
  CNodeOb* pRoot = modkit::LoadListTree(strPath, m_module.criterion, writeDefault);
  if (!pRoot) return;
  pTree = pRoot;
  // Both upgrade functions set cfg_version to 1, so a tree that has been upgraded and saved is not
  // given the same entries a second time.
  if (GetCfgVersion(pTree) == 0) upgrade(pTree);
}

// Adds an empty history entry named othrs_subjpname to the first history_data whose data_name is
// othrs. The version is set even when there is no such element, so the search is not repeated on
// the next load.
void CD03Doc::ConvertHistoryData(CNodeOb* pRoot) {
  if (!pRoot) return;
  for (CNodeOb* pData : Elements(pRoot, "history_data")) {
    if (Att(pData, "data_name") != "othrs") continue;
    pData->AddChild("history")->AddAtt(CString("name"), CString("othrs_subjpname"));
    break;
  }
  d03::SetAtt(pRoot, "cfg_version", "1");
}

// Like ConvertHistoryData, but the new candidate comes with two ready choices: text no 1 holds
// 工事履行報告書 and text no 2 holds 段階確認書.
void CD03Doc::ConvertCandidateData(CNodeOb* pRoot) {
  if (!pRoot) return;
  for (CNodeOb* pData : Elements(pRoot, "candidate_data")) {
    if (Att(pData, "data_name") != "othrs") continue;
    CNodeOb* pCand = pData->AddChild("candidate");
    pCand->AddAtt(CString("name"), CString("othrs_subjpname"));
    const char* const kTexts[] = {"工事履行報告書", "段階確認書"};
    for (int i = 0; i < 2; ++i) {
      CNodeOb* pText = pCand->AddChild("text");
      pText->AddAtt(CString("no"), CString(i == 0 ? "1" : "2"));
      // The NODE_TEXT type makes the string the content of the text element; without it the string
      // would become the name of a child element.
      pText->AddChild(CString(kTexts[i]), static_cast<UINT>(CNodeOb::NODE_TEXT));
    }
    break;
  }
  d03::SetAtt(pRoot, "cfg_version", "1");
}

void CD03Doc::LoadHistoryData() {
  LoadList(m_pHistoryData, &CBaseDoc::InitHistoryData, d03::HistoryFile(m_module), m_module.historyResource,
           &CD03Doc::ConvertHistoryData);
}
void CD03Doc::LoadCandidateData() {
  LoadList(m_pCandidateData, &CBaseDoc::InitCandidateData, d03::CandidateFile(m_module),
           m_module.candidateResource, &CD03Doc::ConvertCandidateData);
}

// Writes the module's default list file; 1 written, 0 no module or a failed
// write, -1 no such resource (nothing is written then).
int CD03Doc::WriteSettingFile(CString strPath, UINT nId) {
  return modkit::WriteSettingResource(m_module.moduleFile, strPath, nId);
}

int CD03Doc::SaveTree(CNodeOb* pTree, const CString& strFile) {
  if (m_strSettingPath.IsEmpty()) return 0;
  return modkit::SaveListTree(pTree, GetSettingFilePath(strFile));
}

int CD03Doc::SaveHistoryFile() { return SaveTree(m_pHistoryData, d03::HistoryFile(m_module)); }
int CD03Doc::SaveCandidateFile() { return SaveTree(m_pCandidateData, d03::CandidateFile(m_module)); }

// ---------------------------------------------------------------------------
// Options through the document

CString CD03Doc::GetFilePagePathOption() { return Option().m_strFilePagePath; }
int CD03Doc::GetFileAddPreViewOption() { return Option().m_bFileAddPreview ? 1 : 0; }
// Any non-zero n is stored as TRUE, so the getter gives back 1 and not n: setting 5 reads as 1.
// The other int switches here work the same way.
void CD03Doc::SetFileAddPreViewOption(int n) { Option().m_bFileAddPreview = n ? TRUE : FALSE; }
int CD03Doc::GetMeetOpEnable() { return Option().m_bEnableMeet ? 1 : 0; }
CString CD03Doc::GetMeetMaker() { return Option().m_strMeetMaker; }
CString CD03Doc::GetMeetSubmit() { return Option().m_strMeetSubmit; }
CString CD03Doc::GetMeetType() { return Option().m_strMeetType; }
CString CD03Doc::GetOthrsType() { return Option().m_strOthrsType; }
CString CD03Doc::GetDrawsDrawer() { return Option().m_strDrawsDrawer; }
CString CD03Doc::GetDrawsScale() { return Option().m_strDrawsScale; }
CString CD03Doc::GetDrawfDrawer() { return Option().m_strDrawfDrawer; }
CString CD03Doc::GetDrawfScale() { return Option().m_strDrawfScale; }
void CD03Doc::SetMeetOpEnable(int n) { Option().m_bEnableMeet = n ? TRUE : FALSE; }
void CD03Doc::SetMeetMaker(CString s) { Option().m_strMeetMaker = s; }
void CD03Doc::SetMeetSubmit(CString s) { Option().m_strMeetSubmit = s; }
void CD03Doc::SetMeetType(CString s) { Option().m_strMeetType = s; }
void CD03Doc::SetOthrsType(CString s) { Option().m_strOthrsType = s; }
void CD03Doc::SetDrawsDrawer(CString s) { Option().m_strDrawsDrawer = s; }
void CD03Doc::SetDrawsScale(CString s) { Option().m_strDrawsScale = s; }
void CD03Doc::SetDrawfDrawer(CString s) { Option().m_strDrawfDrawer = s; }
void CD03Doc::SetDrawfScale(CString s) { Option().m_strDrawfScale = s; }
int CD03Doc::GetEnablePath() { return Option().m_bEnablePath ? 1 : 0; }
void CD03Doc::SetAddPath(CString s) { Option().m_strAddPath = s; }
void CD03Doc::SetDrawsConKindNum(CString s) { Option().m_strDrawsConKindNum = s; }
void CD03Doc::SetDrarsConKind(CString s) { Option().m_strDrawsConKind = s; }
void CD03Doc::SetDrawfConKindNum(CString s) { Option().m_strDrawfConKindNum = s; }
void CD03Doc::SetDrawfConKind(CString s) { Option().m_strDrawfConKind = s; }
CString CD03Doc::GetDrawsConKindNum() { return Option().m_strDrawsConKindNum; }
CString CD03Doc::GetDrawsConKind() { return Option().m_strDrawsConKind; }
CString CD03Doc::GetDrawfConKindNum() { return Option().m_strDrawfConKindNum; }
CString CD03Doc::GetDrawfConKind() { return Option().m_strDrawfConKind; }
// Points into the live options. The caller must not delete the array, and changes made through it
// count as option changes.
CStringArray* CD03Doc::GetOthrsTypeAry() { return &Option().m_aryOthrsFileType; }

// ---------------------------------------------------------------------------
// New, open and close


BOOL CD03Doc::OnNewDocument() {
  // When the host names a delivery file, a new document is really an open, and the result of
  // OnOpenDocument is returned as it is. Only without such a file is an empty document made and
  // the message shown.
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  if (!host.dlvFilePath.IsEmpty()) return OnOpenDocument(host.dlvFilePath);
  if (!CBaseDoc::OnNewDocument()) return FALSE;
  AfxMessageBox(d03::ClassName(m_module, "C", "Doc") + "::OnNewDocument()\n新規工事作成", MB_OK);
  return TRUE;
}

BOOL CD03Doc::OnOpenDocument(LPCTSTR lpszPathName) {
  modkit::HostValues host;
  // If the host values cannot be read, the members keep their earlier values. The data path is not
  // refreshed here; it stays as the constructor or SetHostValues set it.
  if (modkit::ReadHostValues(host)) {
    m_pSysImageList = host.sysImages;
    m_nReadOnly = host.lockedByOther ? 1 : 0;
    m_nConNum = static_cast<int>(host.conNumber);
    m_strShowCriterion = host.enterName;
  }
  // Done before the base class opens the file, and skipped when templates are already there, so
  // existing ones are not copied over.
  if (!m_strDataPath.IsEmpty() && !ExistDocTemplate(m_strDataPath)) CopyDocTemplate(m_strDataPath, nullptr, 0);
  if (!CBaseDoc::OnOpenDocument(lpszPathName)) return FALSE;
  // Needs the tree that CBaseDoc::OnOpenDocument has just read, and must finish before the folders
  // are added below, so that they go into the converted tree.
  modkit::RunWhilePumping([this] { ConvertProc(); });
  if (m_pTreeData) {
    CString strNew;
    // new_file is a one-time mark. Its presence is noted first and the attribute then removed, so
    // that a saved tree does not get the starting folders again at the next opening.
    bool bNew = m_pTreeData->GetAttValue(CString("new_file"), &strNew) != 0;
    m_pTreeData->DelAtt(CString("new_file"), 1);
    if (bNew) AddNewConstructionFolders();
  }
  return TRUE;
}

// Modules without harborSubFolders use the base class's default sub-folder; the others get three
// fixed folders under その他資料.
void CD03Doc::AddNewConstructionFolders() {
  if (!m_pTreeData) return;
  if (!m_module.harborSubFolders) {
    AddDefaultSubFolder();
    return;
  }
  CNodeOb* pBinder = m_pTreeData->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  if (!pBinder) return;
  static const char* const kFolders[][3] = {
      {"業務確認書", "00000", "CHK"}, {"検査書", "00001", "CHK"}, {"履行報告書", "00002", "PRG"}};
  for (const auto& f : kFolders) {
    // Folders are matched by their Japanese name, so one that exists is left alone and only the
    // absent ones are added. For example, a missing 検査書 gets folder_name 00001 and othrs_fname
    // CHK.
    if (FindSubJpFolder(pBinder, f[0], nullptr)) continue;
    CNodeOb* pSub = pBinder->AddChild("サブフォルダ情報");
    pSub->AddAtt(CString("data_name"), CString("sub_folder"));
    pSub->AddAtt(CString("item_type"), CString("folder"));
    pSub->AddAtt(CString("folder_name"), CString(f[1]));
    pSub->AddAtt(CString("othrs_fname"), CString(f[2]));
    pSub->AddChild("その他サブフォルダ日本語名", f[0]);
  }
}

// Returns 0 without a tree, otherwise the result of the first conversion, also when the second one
// had to be run.
int CD03Doc::ConvertProc() {
  if (!m_pTreeData) return 0;
  // A construction another program holds is converted in memory only, and
  // without the step that moves its files: its files belong to the holder.
  bool bHeld = !IsReadOnlyCon();
  CFileConvertD03 conv(m_module, m_pTreeData, m_strDataPath, m_nConNum, bHeld);
  // Here bHeld is true when this document may write the construction. Only then does Run get the
  // path of the open file; otherwise the path is empty and the converter was built with false.
  int nResult = conv.Run(bHeld ? GetOpenPathName() : CString());
  // The tree could not be written back: the files stayed where the file on
  // disk names them, and the tree is shown as a held construction's is.
  if (nResult < 0) CFileConvertD03(m_module, m_pTreeData, m_strDataPath, m_nConNum, false).Run(CString());
  return nResult;
}

// The order matters: data is saved while the tree still exists, the views are told next, and the
// base class closes last. An MFC document normally deletes itself during that last call, so no
// member may be used after it.
void CD03Doc::OnCloseDocument() {
  OnFileSave();
  UpdateAllViews(nullptr, 1326);
  CBaseDoc::OnCloseDocument();
}
