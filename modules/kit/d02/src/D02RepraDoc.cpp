// The building repair works document: set-up trees, options, binders,
// export and import of chosen items, and the deletion of an item's files.
#include "D02RepraDoc.h"

#include <afxwin.h>

#include <ApiCursors.h>
#include <win/module.h>

#include "D02RepraIO.h"
#include "ExactTree.h"
#include "ItemFiles.h"
#include "KitDoc.h"
#include "LeftViewBase.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "WriteXml.h"

// Keeps one construction's data tree together with the set-up trees, history lists and options
// that the views work from. The constructor loads the settings, opening fills the tree and
// converts it, closing saves the file and has the views hand over their lists, and the destructor
// writes lists and options back. The rest looks up the kind of data by name and passes the work to
// the reader and writer classes, giving them the shared tree, data path and construction number.
// The setting path must be set before anything under it is loaded or saved.
IMPLEMENT_DYNCREATE(CRepraDoc, CBaseDoc)

BEGIN_MESSAGE_MAP(CRepraDoc, CBaseDoc)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()

namespace {

const char kNoSetupMessage[] = "図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。";
// Tree path of the node that holds the binders. A kind's element name is appended after a
// backslash to reach one binder.
const char kBinderList[] = "dlvdata\\完成図書データ";
// The value is not used. ResourceModule passes the address to find the module this code was linked
// into.
const int g_anchor = 0;

// A missing node gives an empty string, so callers can compare the result without testing the node
// first.
CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

HINSTANCE ResourceModule() {
  // GetModuleHandle finds a module only under the file name it was loaded with, so the address of
  // g_anchor is the fallback.
  HINSTANCE h = ::GetModuleHandle(repra::Module().moduleFile);
  return h ? h : win::ModuleFromAddress(&g_anchor);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CRepraDoc::CRepraDoc() {
  const d02::D02Module& m = repra::Module();
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  // Set before the two LoadList calls and the option load below, because all of them are skipped
  // while the setting path is empty.
  m_strSettingPath = host.settingPath;
  LoadCfg(m_pListData, &CBaseDoc::InitListData, d02::SetupFileName(m, "list.cfg"));
  LoadCfg(m_pCtrlData, &CBaseDoc::InitCtrlData, d02::SetupFileName(m, "ctrl.cfg"));
  LoadCfg(m_pExplainData, &CBaseDoc::InitExplainData, d02::SetupFileName(m, "explain.cfg"));
  LoadList(m_pHistoryData, &CBaseDoc::InitHistoryData, d02::HistoryFile(m), m.historyResource);
  LoadList(m_pCandidateData, &CBaseDoc::InitCandidateData, d02::CandidateFile(m), m.candidateResource);
  LoadCfg(m_pOutputCSVData, &CBaseDoc::InitOutputCSVData, d02::SetupFileName(m, "outputcsv.cfg"));
  LoadCfg(m_pXmlChkData, &CBaseDoc::InitXmlChkData, d02::XmlChkFile(m));
  if (!m_strSettingPath.IsEmpty()) Option().LoadOption(GetSettingFilePath(d02::OptionFile(m)));
  m_strDataPath = host.dataPath;
  LoadComOption();
}

CRepraDoc::~CRepraDoc() {
  const d02::D02Module& m = repra::Module();
  // SaveTree makes its own check for an empty setting path; the option file needs the separate
  // test below.
  SaveTree(m_pHistoryData, d02::HistoryFile(m));
  SaveTree(m_pCandidateData, d02::CandidateFile(m));
  if (!m_strSettingPath.IsEmpty()) Option().SaveOption(GetSettingFilePath(d02::OptionFile(m)));
}

void CRepraDoc::SetHostValues(const modkit::HostValues& v) {
  m_strDataPath = v.dataPath;
  m_strSettingPath = v.settingPath;
  m_strShowCriterion = v.enterName;
  m_nConNum = static_cast<int>(v.conNumber);
  m_pSysImageList = v.sysImages;
  m_nReadOnly = v.lockedByOther ? 1 : 0;
}

CString CRepraDoc::GetSettingFilePath(CString strFileName) {
  CString s;
  // With an empty setting path this would give "\name", a file in the root of the current drive,
  // so the load and save callers test the path first.
  s.Format("%s\\%s", static_cast<LPCTSTR>(m_strSettingPath), static_cast<LPCTSTR>(strFileName));
  return s;
}

// Runs the init method first, so a missing or foreign file leaves the tree as init set it. A file
// that cannot be loaded is reported to the user, while one whose criterion differs from the
// module's is dropped silently. On a match the document's pointer takes over the loaded root.
void CRepraDoc::LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile) {
  (this->*init)();
  CNodeOb* pRoot = LoadXmlFile(GetConfigPathName(strFile));
  if (!pRoot) {
    AfxMessageBox(kNoSetupMessage, MB_OK);
    return;
  }
  if (Att(pRoot, "criterion") == repra::Module().criterion)
    pTree = pRoot;
  else
    delete pRoot;
}

// Works like LoadCfg, but on the user's own copy under the setting path. When that copy does not
// exist yet, the default stored in the module's resources is written there first and then read
// back like any other file. A file that does not load is passed over without a message.
void CRepraDoc::LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource) {
  (this->*init)();
  if (m_strSettingPath.IsEmpty()) return;
  CString strPath = GetSettingFilePath(strFile);
  if (GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) {
    HINSTANCE hSelf = ResourceModule();
    HRSRC hRes = hSelf ? ::FindResource(hSelf, MAKEINTRESOURCE(nResource), "SETTING_FILE") : nullptr;
    HGLOBAL hData = hRes ? ::LoadResource(hSelf, hRes) : nullptr;
    const void* p = hData ? ::LockResource(hData) : nullptr;
    // Both the pointer and the size are needed before writing. A resource that is missing or empty
    // creates no file, and the load below then finds nothing.
    DWORD n = hRes ? ::SizeofResource(hSelf, hRes) : 0;
    if (p && n) CWriteXml::WriteFileImage(strPath, p, n);
  }
  CNodeOb* pRoot = LoadXmlFile(strPath);
  if (!pRoot) return;
  if (Att(pRoot, "criterion") == repra::Module().criterion)
    pTree = pRoot;
  else
    delete pRoot;
}

int CRepraDoc::SaveTree(CNodeOb* pTree, const CString& strFile) {
  // Returns 0 when there is no tree or no setting path, so the destructor can call this whatever
  // was loaded.
  if (!pTree || m_strSettingPath.IsEmpty()) return 0;
  return CWriteXml(pTree, CString()).WriteFile(GetSettingFilePath(strFile), 0);
}

// ---------------------------------------------------------------------------
// Identity, open and close

CString CRepraDoc::Criterion() { return repra::Module().criterion; }

// Opens the construction just for this read and closes it again only if the opening worked. The
// zeroed buffer gives an empty name, and so a result of 0, when nothing is written into it.
int CRepraDoc::GetConName(CString& strName) {
  strName.Empty();
  if (OpenCon(m_nConNum)) {
    char buf[512] = {0};
    GetValueConName(buf, sizeof buf);
    strName = buf;
    CloseCon();
  }
  return strName.IsEmpty() ? 0 : 1;
}

// Both calls name CDocument, so they go straight to the MFC flag and bypass any override in
// CBaseDoc.
BOOL CRepraDoc::IsModified() { return CDocument::IsModified(); }
void CRepraDoc::SetModifiedFlag(BOOL bModified) { CDocument::SetModifiedFlag(bModified); }

BOOL CRepraDoc::OnNewDocument() {
  modkit::HostValues host;
  modkit::ReadHostValues(host);
  // When the host names a data file, a request for a new document becomes an open of that file.
  if (!host.dlvFilePath.IsEmpty()) return OnOpenDocument(host.dlvFilePath);
  if (!CBaseDoc::OnNewDocument()) return FALSE;
  AfxMessageBox("CRepraDoc::OnNewDocument()\n新規工事作成", MB_OK);
  return TRUE;
}

BOOL CRepraDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  modkit::HostValues host;
  // The host values are read again because the constructor kept just the two paths. They are set
  // before the base class opens the file, and stay as they were if the read fails.
  if (modkit::ReadHostValues(host)) {
    m_pSysImageList = host.sysImages;
    m_nReadOnly = host.lockedByOther ? 1 : 0;
    m_nConNum = static_cast<int>(host.conNumber);
    m_strShowCriterion = host.enterName;
  }
  if (!m_strDataPath.IsEmpty() && !ExistDocTemplate(m_strDataPath)) CopyDocTemplate(m_strDataPath, nullptr, 0);
  if (!CBaseDoc::OnOpenDocument(lpszPathName)) return FALSE;
  // Conversion works on m_pTreeData, so it has to follow the base class's open. The new_file
  // attribute is removed afterwards and is still in the tree while ConvertProc runs.
  modkit::RunWhilePumping([this] { ConvertProc(); });
  if (m_pTreeData) m_pTreeData->DelAtt(CString("new_file"), 1);
  return TRUE;
}

int CRepraDoc::ConvertProc() {
  if (!m_pTreeData) return 0;
  // A construction another user holds is converted in memory only.
  CString strOut = IsReadOnlyCon() ? CString() : GetOpenPathName();
  CFileConvertRepra conv(m_pTreeData, m_strDataPath, m_nConNum, strOut);
  // A result of 0 covers both "nothing written" and "writing failed"; WriteFailed tells them apart
  // so that the user hears only of the failure.
  if (conv.ConvertAndWrite()) return 1;
  if (conv.WriteFailed())
    AfxMessageBox("変換したデータファイルを保存できませんでした。工事のデータファイルは元のままです。", MB_OK);
  return 0;
}

void CRepraDoc::OnCloseDocument() {
  OnFileSave();
  // 1326 is the hint on which the drawing view saves its history and candidate lists. It must go
  // out before the base class closes the document, while the views exist, and before the
  // destructor writes those trees to disk.
  UpdateAllViews(nullptr, 1326);
  CBaseDoc::OnCloseDocument();
}

// ---------------------------------------------------------------------------
// Options through the document

CString CRepraDoc::GetFilePagePathOption() { return Option().m_strFilePagePath; }
int CRepraDoc::GetFileAddPreViewOption() { return Option().m_bFileAddPreview ? 1 : 0; }
void CRepraDoc::SetFileAddPreViewOption(int n) { Option().m_bFileAddPreview = n ? TRUE : FALSE; }
// The stored scale counts only while the default values are switched on. With the check box off, a
// stored "1/100" stays in the options but is returned as an empty string.
CString CRepraDoc::GetDrawfScale() { return Option().m_bEnableDefDrawf ? Option().m_strDrawfScale : CString(); }
int CRepraDoc::GetEnablePath() { return Option().m_bEnablePath ? 1 : 0; }
void CRepraDoc::SetAddPath(CString s) { Option().m_strAddPath = s; }

// ---------------------------------------------------------------------------
// Binders

char** CRepraDoc::GetDataName() { return repra::Module().dataNames; }
char** CRepraDoc::GetDataNameJp() { return repra::Module().dataNamesJp; }
int CRepraDoc::GetDataCnt() { return 11; }

// Returns -1 for a missing argument. An unknown kind adds nothing and gives the list's present
// count; otherwise the count is that of the whole list after the lister has run.
int CRepraDoc::GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) {
  if (strDataName.IsEmpty() || !pData || !pList) return -1;
  const repra::RepraKind* k = repra::FindKind(strDataName);
  if (!k) return pList->GetCount();
  COutXmlRepra lister(nullptr, m_strDataPath, m_nConNum, nullptr);
  lister.GetFileDataAry(pData, nullptr, nullptr, nullptr, k->drawing, pList);
  return pList->GetCount();
}

CString CRepraDoc::GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) {
  if (strDataName.IsEmpty() || strFolder.IsEmpty() || !pFile) return CString();
  CString strName;
  // Document and drawing files lie directly in the folder, other file elements below its ORG
  // folder. With folder "D:\out\" and name "A.PDF" the trailing backslash goes first, giving
  // "D:\out\A.PDF" or "D:\out\ORG\A.PDF".
  pFile->GetChildText(&strName);
  while (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  CString s;
  if (pFile->EleName() == "資料ファイル名" || pFile->EleName() == "図面ファイル名")
    s.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  else
    s.Format("%s\\ORG\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  return s;
}

int CRepraDoc::RepairBinder(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CString strKind = Att(pBinder, "data_name");
  // The binder is filled up against the check tree first. Renumbering then reaches the items by
  // their path in the document's tree, not through pBinder, so it needs a known kind and a loaded
  // tree.
  if (m_pXmlChkData) CExactTree(m_pXmlChkData).FillUp(strKind, pBinder);
  const repra::RepraKind* k = repra::FindKind(strKind);
  if (!k || !m_pTreeData) return 1;
  CString strPath = CString(kBinderList) + "\\" + k->element;
  CInXmlTreeRepra(-1, CString()).RenumberItems(m_pTreeData, strPath, k->drawing);
  return 1;
}

int CRepraDoc::ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  // A known kind overwrites the caller's file name; for an unknown one the name passed in is used
  // as it stands.
  if (const repra::RepraKind* k = repra::FindKind(strDataName)) strFileName = k->xml;
  return modkit::ExportKindXml(pOut, strFolder, strFileName);
}

int CRepraDoc::ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  if (const repra::RepraKind* k = repra::FindKind(strDataName)) strFileName = k->dtd;
  return modkit::ExportKindDtd(pOut, strFolder, strFileName, strDataName);
}

int CRepraDoc::GetHyoudaiAllCnt() {
  if (!m_pTreeData) return 0;
  int n = 0, nKinds = 0;
  const repra::RepraKind* kinds = repra::Kinds(&nKinds);
  // Adds up the direct children of each kind's binder, and a binder that is absent adds nothing.
  // Two binders with 3 and 5 children give 8.
  for (int i = 0; i < nKinds; ++i)
    if (CNodeOb* p = m_pTreeData->GetChildByPath(CString(kBinderList) + "\\" + kinds[i].element))
      n += p->GetChildCnt();
  return n;
}

// Deletes an item's original files, then its own file, each only inside the
// construction's documents folder (a tree value that leads elsewhere is
// named and its file stays). An original that cannot be deleted keeps its
// element and the item's own file.
int CRepraDoc::DelOrgFilePath(CNodeOb* pItem) {
  DocModified(1);
  if (!pItem) return 0;
  CNodeOb* pBinder = pItem->GetParentPtr();
  // The parent's element name decides which element name the originals have, since drawings and
  // other items use different ones.
  bool bDrawing = pBinder && pBinder->EleName() == "完成図";
  CString strOrg = repra::OrgElement(bDrawing);
  // TRUE means no file is left to worry about: no path stored, already gone, or deleted now.
  // bOutside separates a refused path from a failed deletion, so the failure message below is
  // shown only for the latter.
  auto remove = [&](CNodeOb* pOwner, bool& bOutside) -> BOOL {
    bOutside = false;
    CString strRel;
    pOwner->GetChildText(CString("file_path"), &strRel);
    if (strRel.IsEmpty()) return TRUE;
    CString strFull = items::TreeFilePath(this, strRel, pOwner->GetXmlNodePath() + " file_path=" + strRel);
    if (strFull.IsEmpty()) {
      bOutside = true;
      return FALSE;
    }
    if (GetFileAttributes(strFull) == INVALID_FILE_ATTRIBUTES) return TRUE;
    return items::RemoveFile(strFull);
  };
  bool bStayed = false;
  // Runs from the end because DelChild shifts the children behind the deleted one; the indexes
  // still to be visited stay valid.
  for (int i = pItem->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* pEntry = pItem->GetChild(i);
    if (pEntry->EleName() != strOrg) continue;
    bool bOutside = false;
    if (!remove(pEntry, bOutside)) {
      if (!bOutside) AfxMessageBox("オリジナルファイルの削除に失敗しました。", MB_OK);
      bStayed = true;
      continue;
    }
    pItem->DelChild(pEntry, 1);
  }
  if (bStayed) return 0;
  bool bOutside = false;
  return remove(pItem, bOutside) ? 1 : 0;
}

int CRepraDoc::DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                          long lUser) {
  CNodeOb* pChk = COutXmlRepra(nullptr, m_strDataPath, m_nConNum, nullptr).LoadXmlChkTree();
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  {
    // The inner block ends the writer's life before the two trees it was given are deleted. Both
    // trees belong to this method.
    COutXmlExportRepra writer(strDataName, pCopy, pChk);
    writer.PrepareData();
    DataExportCom(strDataName, strFolder, &writer, pProc, lUser);
  }
  delete pChk;
  delete pCopy;
  return 1;
}

int CRepraDoc::DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                          long lUser) {
  CInXmlTreeRepra reader(m_nConNum, m_strDataPath, m_pXmlChkData);
  int nResult = reader.ImportPartData(strDataName, strFolder, m_pTreeData, pItems, pProc, lUser);
  // Only a positive result leads to the report of what was left out and to the refresh of the left
  // view; any other result goes straight back to the caller.
  if (nResult > 0) modkit::ReportLeftOut(reader, pProc, lUser, strDataName);
  if (nResult > 0 && GetLeftViewPtr()) GetLeftViewPtr()->UpdateChildItem(nullptr);
  return nResult;
}

void CRepraDoc::UpdateIndexData(CString, CNodeList* pItems) {
  if (!pItems) return;
  for (int i = 0; i < pItems->GetCount(); ++i) {
    CNodeOb* p = pItems->GetObjectA(i);
    CString no;
    no.Format("%d", i + 1);
    // The old number is removed before the new one is added. Numbers follow the list order from 1,
    // so the item at index 0 gets "1".
    p->DelAtt(CString("no"), 1);
    p->AddAtt(CString("no"), no);
  }
  CNodeOb* pParent = nullptr;
  // The parent is taken from the last item alone, so the list should hold children of one node. An
  // empty list sorts nothing, and the views are then updated with a null parent.
  if (CNodeOb* pLast = pItems->GetTail()) {
    pParent = pLast->GetParentPtr();
    if (pParent) CNoSortNode().SortNode(pParent);
  }
  UpdateAllViews(nullptr, 1229, pParent);
}
