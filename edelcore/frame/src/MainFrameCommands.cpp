// The document window's commands: what each menu, tool bar and accelerator
// command does and when it is enabled, and the operations the module frames
// replace.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "BaseDoc.h"
#include "ChangeViewWnd.h"
#include "DataExportDlg.h"
#include "DataImportDlg.h"
#include "DataNewDlg.h"
#include "DataListViewBase.h"
#include "DlvFilePropDlg.h"
#include "DrawFallOnChk.h"
#include "FileDialogs.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "widgets/PathDelim.h"
#include "NewFileDataDlg.h"
#include "NoInpChk.h"
#include "NoInpChkPage.h"
#include "NodeOb.h"
#include "PathFunc.h"
#include "ShellErrors.h"
#include "UtilityView.h"
#include "ViewFrameLink.h"
#include "shell/shell.h"
#include "win/pathmap.h"

// CFrameWnd offers a command to the active view before it reaches this map, so a view that handles
// the same number takes it first. A command without an update entry, such as 32777 or 32901, is
// enabled by MFC because a handler for it exists. Number 32787 has just an enabling rule here. The
// three modified messages from edits, combos and dates share OnDocModified. Whatever the map
// doesn't list falls through to CFrameWnd.
BEGIN_MESSAGE_MAP(CMainFrameBase, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SETTINGCHANGE()
  ON_WM_SIZING()
  ON_WM_WINDOWPOSCHANGING()
  ON_MESSAGE(CMainFrameBase::WM_OPEN_ASSIST_DLG, OnOpenAssistDlg)
  ON_MESSAGE(CMainFrameBase::WM_START_INPUTCHECK, OnStartInputCheck)
  ON_MESSAGE(CMainFrameBase::WM_EDIT_MODIFIED, OnDocModified)
  ON_MESSAGE(CMainFrameBase::WM_COMBO_MODIFIED, OnDocModified)
  ON_MESSAGE(CMainFrameBase::WM_DATE_MODIFIED, OnDocModified)
  ON_MESSAGE(CMainFrameBase::WM_ACTIVE_EXPLAIN, OnActiveExplain)
  ON_MESSAGE(CMainFrameBase::WM_SHOW_EXPLAIN, OnShowExplain)
  ON_UPDATE_COMMAND_UI(61446, OnUpdateStandard)
  ON_UPDATE_COMMAND_UI(61447, OnUpdateDataSource)
  ON_COMMAND(32774, OnDelHyodai)
  ON_UPDATE_COMMAND_UI(32774, OnUpdateDelHyodai)
  ON_COMMAND(32775, OnAddFile)
  ON_UPDATE_COMMAND_UI(32775, OnUpdateAddFile)
  ON_COMMAND(32776, OnDelFile)
  ON_UPDATE_COMMAND_UI(32776, OnUpdateDelFile)
  ON_COMMAND(32777, OnOpenExplorer)
  ON_COMMAND(32779, OnDrawFileCheck)
  ON_UPDATE_COMMAND_UI(32779, OnUpdateDrawFileCheck)
  ON_COMMAND(32780, OnNoinputCheck)
  ON_UPDATE_COMMAND_UI(32780, OnUpdateNoinputCheck)
  ON_COMMAND(32782, OnDlvfileProp)
  ON_COMMAND(32783, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32783, OnUpdateOpenFile)
  ON_COMMAND(32784, OnProFile)
  ON_UPDATE_COMMAND_UI(32784, OnUpdateProFile)
  ON_UPDATE_COMMAND_UI(32787, OnUpdateOutputCsv)
  ON_COMMAND(32795, OnSkelmar)
  ON_COMMAND(32805, OnFilelistSet)
  ON_UPDATE_COMMAND_UI(32805, OnUpdateFilelistSet)
  ON_COMMAND(32826, OnDataNew)
  ON_UPDATE_COMMAND_UI(32826, OnUpdateDataNew)
  ON_COMMAND(32844, OnNewFileData)
  ON_UPDATE_COMMAND_UI(32844, OnUpdateNewFileData)
  ON_COMMAND(32845, OnBottomWnd)
  ON_UPDATE_COMMAND_UI(32845, OnUpdateBottomWnd)
  ON_COMMAND(32868, OnUpMoveTop)
  ON_UPDATE_COMMAND_UI(32868, OnUpdateUpMoveTop)
  ON_COMMAND(32869, OnUpMove)
  ON_UPDATE_COMMAND_UI(32869, OnUpdateUpMove)
  ON_COMMAND(32870, OnDownMove)
  ON_UPDATE_COMMAND_UI(32870, OnUpdateDownMove)
  ON_COMMAND(32871, OnDownMoveEnd)
  ON_UPDATE_COMMAND_UI(32871, OnUpdateDownMoveEnd)
  ON_COMMAND(32875, OnToolBarWithText)
  ON_UPDATE_COMMAND_UI(32875, OnUpdateToolBarWithText)
  ON_COMMAND(32879, OnShowHistoryDlg)
  ON_UPDATE_COMMAND_UI(32879, OnUpdateShowHistoryDlg)
  ON_COMMAND(32883, OnManual)
  ON_COMMAND(32893, OnDataExport)
  ON_UPDATE_COMMAND_UI(32893, OnUpdateDataExport)
  ON_COMMAND(32895, OnDataImport)
  ON_UPDATE_COMMAND_UI(32895, OnUpdateDataImport)
  ON_COMMAND(32897, OnSelectAll)
  ON_UPDATE_COMMAND_UI(32897, OnUpdateSelectAll)
  ON_COMMAND(32901, OnHtmlHelp)
  ON_COMMAND(32902, OnCorrectDlv)
  ON_UPDATE_COMMAND_UI(32902, OnUpdateCorrectDlv)
  ON_COMMAND(32903, OnAddFolder)
  ON_UPDATE_COMMAND_UI(32903, OnUpdateAddFolder)
  ON_COMMAND(32904, OnDelFolder)
  ON_UPDATE_COMMAND_UI(32904, OnUpdateDelFolder)
  ON_COMMAND(32906, OnEditFolderInfo)
  ON_UPDATE_COMMAND_UI(32906, OnUpdateEditFolderInfo)
  ON_COMMAND(32911, OnCreatePrgFolder)
  ON_UPDATE_COMMAND_UI(32911, OnUpdateCreatePrgFolder)
  ON_COMMAND(32912, OnCreateChkFolder)
  ON_UPDATE_COMMAND_UI(32912, OnUpdateCreateChkFolder)
  ON_COMMAND(32913, OnCreateHarboFolder)
  ON_UPDATE_COMMAND_UI(32913, OnUpdateCreateHarboFolder)
  ON_COMMAND(32914, OnVantrel)
END_MESSAGE_MAP()

namespace {
// Answers null both for a null view and for a view of another class, so callers can pass
// GetActiveView() straight in and read null as "not a data list".
CDataListViewBase* AsList(CView* pView) { return DYNAMIC_DOWNCAST(CDataListViewBase, pView); }

// The program folder with a trailing separator.
CString ProgramFolder() {
  // Either kind of slash counts as a separator: "C:\app" becomes "C:\app\", while "C:\app/" stays
  // as it is. An empty folder also stays empty, because adding a separator would turn it into the
  // root.
  CString strDir = GetHomeDir();
  if (!strDir.IsEmpty() && strDir.Right(1) != "\\" && strDir.Right(1) != "/") strDir += "\\";
  return strDir;
}

// The path arrives in Windows form and has to be mapped before stat can use it. Only regular files
// count, so a folder answers false just like a missing file, and RunApli and ExecViewer treat it
// as not existing.
bool ExistsFile(const CString& strPath) {
  struct stat st = {};
  std::string path = win::ToLinuxPath(strPath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The answer includes the dot, as in ".pdf", and is empty when the name has no extension. Callers
// must compare with the dot in place.
CString Extension(const CString& strPath) {
  char szExt[_MAX_EXT] = {};
  _splitpath(strPath, nullptr, nullptr, nullptr, szExt);
  return szExt;
}

void NotFound(CWnd* pOwner, const CString& strPath) {
  CString strMsg;
  strMsg.Format("『%s』は\n存在しません。", static_cast<LPCTSTR>(path::DisplayPath(strPath)));
  pOwner->MessageBox(strMsg, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// Shown by RunApli and ExecViewer instead of calling shell::Open, so a file that would run as a
// program is reported and left closed.
void RefuseRunnable(CWnd* pOwner, const CString& strPath) {
  CString strMsg;
  strMsg.Format("『%s』はプログラムとして実行されるファイルなので開きません。",
                static_cast<LPCTSTR>(path::DisplayPath(strPath)));
  pOwner->MessageBox(strMsg, nullptr, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

// Zero also comes back when there is no document. Callers that need a writable document therefore
// have to test GetDoc() as well, as OnUpdateAddFile and OnUpdateDelFile do.
int CMainFrameBase::IsReadOnly() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc && pDoc->IsReadOnlyCon();
}

// Null when there is no active view or when it doesn't implement the link; callers use that to
// fall through to other kinds of view.
COrgFileViewLink* CMainFrameBase::GetActiveOrgFileView() { return dynamic_cast<COrgFileViewLink*>(GetActiveView()); }

// The receiver writes its answer through the pointer in wParam, and the message's own result is
// ignored. A view that doesn't know the message leaves the 0, which disables the command. The call
// has to stay a SendMessage: a posted message would arrive after nAnswer has gone out of scope.
int CMainFrameBase::AskView(CWnd* pView, UINT nMsg) {
  if (!pView || !pView->GetSafeHwnd()) return 0;
  int nAnswer = 0;
  pView->SendMessage(nMsg, reinterpret_cast<WPARAM>(&nAnswer), 0);
  return nAnswer;
}

// ---- Overridable operations ----------------------------------------------------------

int CMainFrameBase::CanDataNew() {
  // The refusals come first: no view, no document, read-only, or "othrs_folder" selected in the
  // tree. After that a data list is accepted outright, and an original-file view only when
  // IsOrgFileView16 answers zero. Any other view gives 0.
  CView* pView = GetActiveView();
  CBaseDoc* pDoc = GetDoc();
  if (!pView || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  if (m_pLeftViewBase && m_pLeftViewBase->GetSelectedItemDataName() == "othrs_folder") return 0;
  if (AsList(pView)) return 1;
  COrgFileViewLink* pOrg = GetActiveOrgFileView();
  return pOrg && !pOrg->IsOrgFileView16() ? 1 : 0;
}

// The qualified name calls this class's own rule even if a derived frame replaces CanDataNew, so
// such a frame must replace this method too when both commands are to follow its new rule.
int CMainFrameBase::CanNewFileData() { return CMainFrameBase::CanDataNew(); }

int CMainFrameBase::CanFilelistSet() {
  // The original-file view is tried before the data list, in the same order as in FilelistSet.
  // Keep the two in step, or the command is enabled by one view and carried out by another. A
  // missing input window answers 0 through AskView.
  if (COrgFileViewLink* pOrg = GetActiveOrgFileView()) return AskView(pOrg->GetInputWnd(), WM_FRAME_CANFILELISTSET);
  if (CDataListViewBase* pList = AsList(GetActiveView())) return pList->UpdateFilelistSet();
  return 0;
}

// This default adds no condition; OnUpdateDrawFileCheck combines it with the test for a document
// that has entries to check.
int CMainFrameBase::EnableDrawFileCheck() { return 1; }

// An empty path makes GetAddPathNameAry leave the dialog's starting folder unset.
CString CMainFrameBase::GetFileAddDlgOpenPath() { return CString(); }

void CMainFrameBase::FilelistSet() {
  if (COrgFileViewLink* pOrg = GetActiveOrgFileView()) {
    if (CWnd* pInput = pOrg->GetInputWnd()) pInput->SendMessage(WM_FRAME_FILELISTSET);
    return;
  }
  if (CDataListViewBase* pList = AsList(GetActiveView())) pList->FileListSet();
}

// The defaults here and in GetServerName leave the caller's buffer or string untouched, so a
// caller must give it a defined value before the call.
void CMainFrameBase::GetCurDsn(char*) {}

long CMainFrameBase::GetServerName(CString&) { return 0; }

CWnd* CMainFrameBase::SwitchView(CString, CNodeOb*) { return nullptr; }

void CMainFrameBase::RunApli(CString strPath) {
  if (strPath.IsEmpty()) return;
  // A regular file is opened unless it would run as a program. What fails this test is reported
  // below only if it has an extension: a missing "C:\a\b.xls" brings the message, while a missing
  // "C:\a\b", or a folder of that name, is passed over in silence.
  if (ExistsFile(strPath)) {
    if (edelview::RunsAsProgram(strPath)) {
      RefuseRunnable(this, strPath);
      return;
    }
    shell::Open(m_hWnd, "open", strPath);
    return;
  }
  if (!Extension(strPath).IsEmpty()) NotFound(this, strPath);
}

void CMainFrameBase::StartProcess() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  // The read-only state is read and handed back to the document with the same value. The null
  // sender in the next call means no view is skipped when the hint goes out, and the document
  // receives the tree pointer only after the views have handled that hint.
  pDoc->ReadOnlyCon(pDoc->IsReadOnlyCon());
  pDoc->UpdateAllViews(nullptr, HINT_START_PROCESS);
  pDoc->SetLeftViewPtr(m_pLeftViewBase);
}

// Makes an empty file by one of two routes: the tree when a data list is active, otherwise a
// message to the shown input view. Both leave the new file's path in strCreated, and a nonzero
// nRun then opens it.
void CMainFrameBase::AddFileNew(CString strFileName, int nRun) {
  if (strFileName.IsEmpty()) return;
  CString strCreated;
  if (AsList(GetActiveView())) {
    // The binder tree makes the record of a data list.
    if (m_pLeftViewBase) strCreated = CreateTreeFile(strFileName, CString());
  } else if (CView* pInput = GetShowInputView()) {
    // The struct starts zeroed and the copy stops one byte short, so szFileName stays terminated
    // even when a long name is cut. The receiver answers by writing the new path into szPathName,
    // and since that write happens elsewhere, its last byte is set to zero before it is read as a
    // string.
    FRAME_NEWFILE_DATA data = {};
    std::strncpy(data.szFileName, strFileName, sizeof data.szFileName - 1);
    pInput->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(&data));
    data.szPathName[sizeof data.szPathName - 1] = '\0';
    strCreated = data.szPathName;
  }
  // A path that names no file means nothing was made (the user cancelled
  // the name check): there is nothing to open and no error to report.
  if (!strCreated.IsEmpty() && nRun && ExistsFile(strCreated)) RunApli(strCreated);
}

// The new-file dialog: a file of the chosen type, from its template when the
// type has one, joins the shown binder.
void CMainFrameBase::AddNewFile() {
  CNewFileDataDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  CWinApp* pApp = AfxGetApp();
  // The setting is reduced to 0 or 1 by the logical or: a stored 0 gives 0, any other number gives
  // 1. A missing setting or a missing application object counts as 1, so the new file is opened.
  int nRun = !pApp || pApp->GetProfileInt("Setting", "NewFileDataDlg_RunApli", 1);
  if (dlg.PathName().IsEmpty())
    AddFileNew(dlg.FileName(), nRun);
  else
    AddFileFromTemplate(dlg.FileName(), dlg.PathName(), nRun);
}

void CMainFrameBase::AddFileFromTemplate(CString strFileName, CString strTemplatePath, int nRun) {
  // Unlike AddFileNew, this needs the tree even when the input view will do the work, and it
  // reports an empty argument with a message instead of returning quietly.
  if (strFileName.IsEmpty() || strTemplatePath.IsEmpty() || !m_pLeftViewBase) {
    MessageBox("void CMainFrameBase::AddFileFromTemplate( CString sFileName, CString sTemplatePathName )\nｴﾗｰ");
    return;
  }
  CString strCreated;
  if (AsList(GetActiveView())) {
    strCreated = CreateTreeFile(strFileName, strTemplatePath);
  } else if (CView* pInput = GetShowInputView()) {
    FRAME_NEWFILE_DATA data = {};
    std::strncpy(data.szFileName, strFileName, sizeof data.szFileName - 1);
    // szPathName works in both directions: it carries the template's path to the receiver and is
    // read back as the new file's path once SendMessage returns.
    std::strncpy(data.szPathName, strTemplatePath, sizeof data.szPathName - 1);
    pInput->SendMessage(WM_FRAME_NEWFROMTEMPLATE, reinterpret_cast<WPARAM>(&data));
    data.szPathName[sizeof data.szPathName - 1] = '\0';
    strCreated = data.szPathName;
  }
  // A path that names no file means nothing was made (the user cancelled
  // the name check): there is nothing to open and no error to report.
  if (!strCreated.IsEmpty() && nRun && ExistsFile(strCreated)) RunApli(strCreated);
}

// The binder tree makes a data list's new record: an empty file, or a copy
// of a template. Answers the new file's path, empty when none was made.
CString CMainFrameBase::CreateTreeFile(CString strFileName, CString strTemplatePath) {
  CString strCreated;
  if (!m_pLeftViewBase || strFileName.IsEmpty()) return strCreated;
  // Both calls are given strCreated to fill in. Their outcome is judged by that path alone, so a
  // tree method that fails should leave it empty.
  if (strTemplatePath.IsEmpty())
    m_pLeftViewBase->CreateDataNew(strFileName, strCreated);
  else
    m_pLeftViewBase->AddDataNew(strFileName, strTemplatePath, strCreated);
  return strCreated;
}

// ---- Files and help ----------------------------------------------------------------------

void CMainFrameBase::ShowFileProp(CString strPath) {
  if (strPath.IsEmpty()) return;
  if (!ExistsFile(strPath)) {
    NotFound(this, strPath);
    return;
  }
  ShowFileProperties(strPath);
}

// Opens the dialog without looking for the file. ShowFileProp is the entry that first rejects an
// empty path and reports a missing file.
void CMainFrameBase::ShowFileProperties(CString strPath) {
  CFilePropertyDlg dlg(this, strPath);
  dlg.DoModal();
}

CString CMainFrameBase::ExecErrorText(INT_PTR nResult, const CString& strPath) {
  CString strExt = Extension(strPath);
  // The comparison ignores case, so "A.PDF" and "a.pdf" both get the PDF wording. The number is
  // the same kind of result code in either case.
  if (strExt.CompareNoCase(".pdf") == 0) return PdfOpenErrorText(nResult);
  return ShellExecuteErrorText(nResult);
}

void CMainFrameBase::ExecViewer(CString strPath) {
  // The numbers follow the ShellExecute convention, where a value above 32 means success. A
  // missing file becomes 2 and a failed open becomes 31, since shell::Open tells only success or
  // failure. For a missing "x.pdf" the value is 2, which is not above 32, so ExecErrorText is
  // asked and picks the PDF text.
  INT_PTR nResult = 33;
  if (!ExistsFile(strPath)) {
    nResult = 2;
  } else if (edelview::RunsAsProgram(strPath)) {
    RefuseRunnable(this, strPath);
    return;
  } else if (!shell::Open(m_hWnd, "open", strPath)) {
    nResult = 31;
  }
  if (nResult <= 32) MessageBox(ExecErrorText(nResult, strPath), nullptr, MB_OK | MB_ICONINFORMATION);
}

void CMainFrameBase::HelpOpen() {
  CString strDir = GetHomeDir();
  // The separator is removed because the format string below puts in its own: "C:\app\" becomes
  // "C:\app" and then "C:\app\docdesk.html".
  if (strDir.Right(1) == "\\" || strDir.Right(1) == "/") strDir = strDir.Left(strDir.GetLength() - 1);
  CString strPath;
  // Help is a page of our own beside the program.
  strPath.Format("%s\\%s", static_cast<LPCTSTR>(strDir), "docdesk.html");
  ExecViewer(strPath);
}

int CMainFrameBase::GetAddPathNameAry(CString strTitle, CString& strFolder, CStringArray* pPaths) {
  CBaseDoc* pDoc = GetDoc();
  // Fills pPaths with the chosen files and returns their number. strFolder goes in as the starting
  // folder and comes out as the folder of the choice. Cancelling empties both and returns 0, but
  // this early return leaves both unchanged.
  if (!pDoc || !pPaths) return 0;
  const char kFilter[] =
      "すべてのファイル|*.*|Microsoft Excel(*.xls)|*.xls|Microsoft Word(*doc)|*.doc|Adobe PDF(*.pdf)|*.pdf|"
      "AutoCAD Drawing(*.dwg)|*.dwg|AutoCAD Interchange File(*.dxf)|*.dxf|テキストファイル(*.txt)|*.txt|";
  CFileDialog dlg(TRUE, nullptr, nullptr,
                  OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, kFilter, this);
  // The dialog's structure keeps bare pointers to the title, the buffer and the starting folder.
  // None of them may change or be freed until DoModal returns, which is why strFolder is cleared
  // only afterwards.
  dlg.m_ofn.lpstrTitle = strTitle;
  // With multiple selection the folder and all the names come back in this one buffer, so its size
  // limits how many files can be chosen at once. It is zeroed because its content is also the name
  // the dialog starts with, and nMaxFile must match the allocation. GetNextPathName reads from it
  // too, so it has to live until the loop ends.
  std::unique_ptr<char[]> buffer(new char[2599741]());
  dlg.m_ofn.lpstrFile = buffer.get();
  dlg.m_ofn.nMaxFile = 2599741;
  if (!strFolder.IsEmpty()) dlg.m_ofn.lpstrInitialDir = strFolder;
  pPaths->RemoveAll();
  if (dlg.DoModal() == IDOK) {
    POSITION pos = dlg.GetStartPosition();
    while (pos) {
      CString strPath = dlg.GetNextPathName(pos);
      if (!strPath.IsEmpty()) pPaths->Add(strPath);
    }
  }
  strFolder.Empty();
  if (pPaths->GetSize() > 0) {
    // Files picked together share a folder, so the first path is enough: "C:\data\a.xls" gives
    // "C:\data\", with the trailing separator.
    char szDrive[_MAX_DRIVE] = {}, szDir[_MAX_DIR] = {};
    _splitpath(pPaths->GetAt(0), szDrive, szDir, nullptr, nullptr);
    strFolder = CString(szDrive) + szDir;
  }
  pDoc->SetFileAddPreViewOption(pDoc->GetFileAddPreViewOption());
  return static_cast<int>(pPaths->GetSize());
}

void CMainFrameBase::SaveAddPath(CString strFolder) {
  CBaseDoc* pDoc = GetDoc();
  // The folder is stored only while GetEnablePath answers zero; otherwise the document's add path
  // is left alone.
  if (pDoc && !pDoc->GetEnablePath()) pDoc->SetAddPath(strFolder);
}

void CMainFrameBase::DelFile() {
  CBaseDoc* pDoc = GetDoc();
  CDataListViewBase* pList = GetShowDataListView();
  // The confirmation is tested last, so the user isn't asked when there is no document or list to
  // delete from. Any answer other than 1 cancels.
  if (!pDoc || !pList || pDoc->ShowDelFileDlg() != 1) return;
  if (pList->IsHyoudai()) {
    if (CView* pInput = GetShowInputView()) pInput->SendMessage(WM_FRAME_DELORGFILE);
  } else {
    pList->DelFileData();
  }
}

void CMainFrameBase::SelectTreeItem(NOINPCHK_DATA* pData) {
  if (!pData || !m_pLeftViewBase) return;
  CNodeOb* pLast = nullptr;
  // The array runs from the outermost node inwards and may end early with a null. The walk stops
  // at the first node that is neither binder nor folder, and the last one passed is selected. For
  // binder, folder, file the folder is selected; if the first node is already something else, the
  // selection doesn't change.
  for (CNodeOb* pNode : pData->pNode) {
    if (!pNode) break;
    CString strType;
    pNode->GetAttValue("item_type", &strType);
    if (strType != "binder" && strType != "folder") break;
    pLast = pNode;
  }
  if (pLast) m_pLeftViewBase->SelectItem(pLast);
}

// ---- Command table ----------------------------------------------------------------------

void CMainFrameBase::OnDelHyodai() {
  if (CDataListViewBase* pList = AsList(GetActiveView())) pList->HyodaiDel();
}
void CMainFrameBase::OnUpdateDelHyodai(CCmdUI* pCmdUI) {
  CDataListViewBase* pList = AsList(GetActiveView());
  pCmdUI->Enable(pList && pList->CanHyodaiDel());
}

void CMainFrameBase::OnAddFile() {
  CString strFolder = GetFileAddDlgOpenPath();
  CStringArray paths;
  // Cancelling ends here, before SaveAddPath, because strFolder has been emptied by then and would
  // replace the remembered folder.
  if (GetAddPathNameAry("ファイルの追加", strFolder, &paths) < 1) return;
  SaveAddPath(strFolder);
  CDataListViewBase* pList = GetShowDataListView();
  if (!pList) return;
  // The progress window opened here is closed at the end of the method, so both branches have to
  // reach that call; a return between the two would leave it on screen.
  StartProgressDlg("ファイル追加中・・・");
  if (pList->IsHyoudai()) {
    // The cell goes out pointing at the path array and may come back pointing at an object the
    // receiver allocated. If it is unchanged, the receiver made nothing, and it still points at a
    // local array that must not be deleted. A changed pointer belongs to this method, which
    // deletes it through CObject's virtual destructor.
    void* pCell = &paths;
    FRAME_ADDFILES_DATA data = {&pCell, &CMainFrameBase::ProgressFunction, this};
    if (CView* pInput = GetShowInputView()) pInput->SendMessage(WM_FRAME_ADDFILES, reinterpret_cast<WPARAM>(&data), 1);
    // The receiver leaves the node list it made in the cell.
    if (pCell != &paths) delete static_cast<CObject*>(pCell);
  } else {
    AddTreeFiles(&paths);
  }
  EndProgressDlg();
}
void CMainFrameBase::OnUpdateAddFile(CCmdUI* pCmdUI) {
  CDataListViewBase* pList = GetShowDataListView();
  BOOL bEnable = pList && !IsReadOnly() && GetDoc();
  // A title list needs exactly one selected row to receive the files. Other lists take them with
  // any selection, or with none.
  if (bEnable && pList->IsHyoudai()) bEnable = pList->GetSelectedItemCnt() == 1;
  pCmdUI->Enable(bEnable);
}

// The binder tree adds the files to the shown file list, with the frame's
// progress bar.
void CMainFrameBase::AddTreeFiles(CStringArray* pPaths) {
  if (!m_pLeftViewBase || !pPaths || pPaths->IsEmpty()) return;
  // The frame travels as a plain number so that the static ProgressFunction can find it again.
  // This needs a long that can hold a pointer.
  m_pLeftViewBase->FileAdd(pPaths, &CMainFrameBase::ProgressFunction, reinterpret_cast<long>(this));
}

void CMainFrameBase::OnDelFile() { DelFile(); }
void CMainFrameBase::OnUpdateDelFile(CCmdUI* pCmdUI) {
  CDataListViewBase* pList = GetShowDataListView();
  BOOL bEnable = pList && GetDoc() && !IsReadOnly();
  if (bEnable) {
    // A title list leaves the decision to the original-file view, and AskView turns a missing view
    // into 0. The other lists need at least one selected row. The list is touched only after
    // bEnable has shown that it isn't null.
    if (pList->IsHyoudai())
      bEnable = AskView(GetShowOrgFileView(), WM_FRAME_CANDELORGFILE) == 1;
    else
      bEnable = pList->GetSelectedItemCnt() > 0;
  }
  pCmdUI->Enable(bEnable);
}

// The file manager, opened on the user's home folder.
void CMainFrameBase::OnOpenExplorer() { shell::Open(m_hWnd, "open", win::ToWindowsPath(getenv("HOME") ? getenv("HOME") : "/").c_str()); }

void CMainFrameBase::OnDrawFileCheck() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  // Remembers whether this run opened the hidden side pane, so that a check that finds nothing
  // closes it again but leaves alone a pane the user had open.
  m_bShownByCheck = 0;
  if (m_pBaseWnd && m_pBaseWnd->IsSideHidden(1)) {
    m_pBaseWnd->ToggleSide(1);
    m_bShownByCheck = 1;
  }
  // The page shows the lists until the next check; the frame keeps them.
  CUtilityView* pView = GetUtilityView();
  // The page holds pointers to the frame's lists, so it must let go of them before the loop
  // deletes them; the other order would leave it with freed memory.
  if (pView) pView->DelFallOnList();
  // The loop variable is a reference to the pointer, so each slot of the array receives its new
  // empty list. A copy would leave the slots pointing at deleted ones.
  for (CDrawFallOnList*& pList : m_pFallOnLists) {
    delete pList;
    pList = new CDrawFallOnList;
  }
  CDrawFallOnList** p = m_pFallOnLists;
  pDoc->DrawFileNameFallOnChk(p[0], p[1], p[2], p[3], p[4]);
  if (!pView) return;
  bool bAny = false;
  // One filled list out of the five is enough to show the page, and all five are passed to it,
  // empty ones included.
  for (CDrawFallOnList* pList : m_pFallOnLists) bAny = bAny || pList->GetCount() > 0;
  if (bAny) {
    pView->SelectTab("図面ファイル名の重複チェック");
    pView->ShowFallOnList(p[0], p[1], p[2], p[3], p[4]);
  } else {
    // m_bShownByCheck is set only after m_pBaseWnd has been tested, so the pointer needs no second
    // test here.
    if (m_bShownByCheck) m_pBaseWnd->ToggleSide(1);
    pView->DelFallOnList();
    MessageBox("重複する図面ファイルは存在しませんでした。", nullptr, MB_OK);
  }
}
void CMainFrameBase::OnUpdateDrawFileCheck(CCmdUI* pCmdUI) {
  CBaseDoc* pDoc = GetDoc();
  pCmdUI->Enable(pDoc && EnableDrawFileCheck() && pDoc->GetHyoudaiAllCnt() > 0);
}

void CMainFrameBase::OnNoinputCheck() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  // Works like m_bShownByCheck in OnDrawFileCheck, but as a local value, since it is needed only
  // until this method returns.
  int bShown = 0;
  if (m_pBaseWnd && m_pBaseWnd->IsSideHidden(1)) {
    m_pBaseWnd->ToggleSide(1);
    bShown = 1;
  }
  // The page shows the list until the next check; the frame keeps it.
  CUtilityView* pView = GetUtilityView();
  // The page releases the old list first, because the frame owns it and deletes it on the next
  // line.
  if (pView) pView->DelNoInpList();
  delete m_pNoInpList;
  m_pNoInpList = new CNoInpList;
  pDoc->NoInpChk(m_pNoInpList);
  if (!pView) return;
  if (m_pNoInpList->GetSize() > 0) {
    pView->SelectTab("入力チェック");
    pView->ShowNoInpList(m_pNoInpList);
    // The document's flag becomes 1 when entries were found and 2 when none were. It stays as it
    // was if there is no utility view, since the method has returned by then.
    pDoc->SetInpChkFlg(1);
  } else {
    if (bShown) m_pBaseWnd->ToggleSide(1);
    pView->DelNoInpList();
    MessageBox("未入力の項目はありませんでした。", nullptr, MB_OK);
    pDoc->SetInpChkFlg(2);
  }
}
LRESULT CMainFrameBase::OnStartInputCheck(WPARAM, LPARAM) {
  OnNoinputCheck();
  // OnNoinputCheck has finished by now, so its list can be read. The pointer may still be null,
  // because that method returns before making a list when there is no document. The first entry
  // found is then selected.
  if (m_pNoInpList && m_pNoInpList->GetSize() > 0)
    SendMessage(WM_NOINPCHK_SELECT, reinterpret_cast<WPARAM>(m_pNoInpList->GetObjectA(0)), 0);
  return 0;
}

void CMainFrameBase::OnUpdateNoinputCheck(CCmdUI* pCmdUI) {
  CBaseDoc* pDoc = GetDoc();
  pCmdUI->Enable(pDoc && pDoc->GetHyoudaiAllCnt() > 0);
}
// CSV output shares the input check's condition: a document whose GetHyoudaiAllCnt is above zero.
void CMainFrameBase::OnUpdateOutputCsv(CCmdUI* pCmdUI) { OnUpdateNoinputCheck(pCmdUI); }

void CMainFrameBase::OnDlvfileProp() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  CString strName;
  pDoc->GetConName(strName);
  CDlvFilePropDlg dlg(this, pDoc->GetOpenPathName(), strName, pDoc->ShowCriterion());
  dlg.DoModal();
}

void CMainFrameBase::OnOpenFile() {
  CView* pView = GetActiveView();
  if (!GetDoc() || !pView) return;
  // A data list is called directly; any other view gets the message and may ignore it.
  // OnUpdateOpenFile separates the views in the same way.
  if (CDataListViewBase* pList = AsList(pView)) {
    pList->OpenFileData();
    return;
  }
  pView->SendMessage(WM_FRAME_FILEOPEN);
}
void CMainFrameBase::OnUpdateOpenFile(CCmdUI* pCmdUI) {
  CView* pView = GetActiveView();
  if (CDataListViewBase* pList = AsList(pView))
    pCmdUI->Enable(pList->CanFileOpen());
  else
    pCmdUI->Enable(AskView(pView, WM_FRAME_CANFILEOPEN));
}

void CMainFrameBase::OnProFile() {
  CView* pView = GetActiveView();
  if (!GetDoc() || !pView) return;
  if (CDataListViewBase* pList = AsList(pView)) {
    pList->ProFileData();
    return;
  }
  pView->SendMessage(WM_FRAME_FILEPROP);
}
void CMainFrameBase::OnUpdateProFile(CCmdUI* pCmdUI) {
  CView* pView = GetActiveView();
  // The list has one test, CanFileOpen, for both opening a file and showing its properties. Other
  // views are asked with a separate message for each.
  if (CDataListViewBase* pList = AsList(pView))
    pCmdUI->Enable(pList->CanFileOpen());
  else
    pCmdUI->Enable(AskView(pView, WM_FRAME_CANFILEPROP));
}

// The web pages are settings of the installation; only web addresses are
// handed to the shell, so a setting cannot start a program or open a file.
void CMainFrameBase::OpenHomePage(const char* pszEntry, const char* pszDefault) {
  CString strUrl = pszDefault;
  if (CWinApp* pApp = AfxGetApp()) strUrl = pApp->GetProfileString("Setting", pszEntry, pszDefault);
  // The prefixes are compared without regard to case, and an address that has neither is dropped
  // without a message.
  if (strUrl.Left(7).CompareNoCase("http://") != 0 && strUrl.Left(8).CompareNoCase("https://") != 0) return;
  shell::Open(nullptr, nullptr, strUrl);
}
void CMainFrameBase::OnSkelmar() { OpenHomePage("HomePage", ""); }
void CMainFrameBase::OnVantrel() { OpenHomePage("SisterHomePage", ""); }

void CMainFrameBase::OnFilelistSet() { FilelistSet(); }
void CMainFrameBase::OnUpdateFilelistSet(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFilelistSet()); }

int CMainFrameBase::UtilityPaneDataNew() {
  // Lets the new-file commands work from the utility view as well. That view must be active, its
  // side pane visible and its file page the current tab; only then is the page itself asked.
  CUtilityView* pView = DYNAMIC_DOWNCAST(CUtilityView, GetActiveView());
  if (!pView || !m_pBaseWnd || m_pBaseWnd->IsSideHidden(1)) return 0;
  CPropertyPage* pPage = pView->GetFilePage();
  if (!pPage || pView->GetSheet().GetActivePage() != pPage) return 0;
  CFilePageLink* pLink = pView->GetFilePageLink();
  return pLink && pLink->CanDataNew();
}

void CMainFrameBase::OnDataNew() {
  // With the utility view active, its file page makes the file and the forms dialog isn't opened,
  // even when the page link is missing.
  if (auto* pView = DYNAMIC_DOWNCAST(CUtilityView, GetActiveView())) {
    if (CFilePageLink* pLink = pView->GetFilePageLink()) pLink->OnDataNewFilePage();
    return;
  }
  DataNewFromForms();
}
void CMainFrameBase::OnUpdateDataNew(CCmdUI* pCmdUI) { pCmdUI->Enable(CanDataNew() || UtilityPaneDataNew()); }

// The forms dialog: a copy of the chosen form joins the shown binder.
void CMainFrameBase::DataNewFromForms() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  CString strForms;
  strForms.Format("%s\\doc_templates", static_cast<LPCTSTR>(pDoc->GetDataPath()));
  CDataNewDlg dlg(strForms, this);
  if (dlg.DoModal() != IDOK) return;
  CWinApp* pApp = AfxGetApp();
  // Whether the new file is opened depends on a different setting from the one in AddNewFile, so
  // the two commands can be set apart. The default is again to open it.
  AddFileFromTemplate(dlg.FileName(), dlg.PathName(), !pApp || pApp->GetProfileInt("Setting", "DataNew_RunApli", 1));
}

void CMainFrameBase::OnNewFileData() {
  if (auto* pView = DYNAMIC_DOWNCAST(CUtilityView, GetActiveView())) {
    if (CFilePageLink* pLink = pView->GetFilePageLink()) pLink->OnNewFileDataFilePage();
    return;
  }
  // The condition is tested again when the command runs, so a command that arrives without the
  // menu's enabling test makes no file. The utility view's branch above relies on its own page
  // instead.
  if (CanNewFileData()) AddNewFile();
}
void CMainFrameBase::OnUpdateNewFileData(CCmdUI* pCmdUI) { pCmdUI->Enable(CanNewFileData() || UtilityPaneDataNew()); }

void CMainFrameBase::OnBottomWnd() {
  if (!m_pBaseWnd) return;
  // The tab is selected whether the pane has just been shown or hidden, so it is already in front
  // the next time the pane appears. The focus then goes to the tree.
  m_pBaseWnd->ToggleSide(1);
  if (CUtilityView* pView = GetUtilityView()) pView->SelectTab("日常管理フォルダ");
  if (m_pLeftViewBase) m_pLeftViewBase->SetFocus();
}
void CMainFrameBase::OnUpdateBottomWnd(CCmdUI* pCmdUI) {
  // The check mark shows the pane's real state rather than a stored flag, so it stays right when
  // the input check or the drawing check opens the pane.
  pCmdUI->SetCheck(m_pBaseWnd && m_pBaseWnd->GetSafeHwnd() && !m_pBaseWnd->IsSideHidden(1));
}

namespace {
// The move commands: a list or an original-file view moves directly, any
// other view answers the messages.
enum MoveKind { kTop, kUp, kDown, kBottom };
}  // namespace

// Each use makes a pair of methods: Name UpMoveTop gives OnUpMoveTop and OnUpdateUpMoveTop, and
// also the method called on the list or link. Both halves pick the view in the same order, list,
// original-file view, then messages, so the view that enabled the command is the one that carries
// it out.
#define FRAME_MOVE_COMMAND(Name, Kind, Query, Action, CanFn)                                 \
  void CMainFrameBase::On##Name() {                                                          \
    CView* pView = GetActiveView();                                                          \
    if (CDataListViewBase* pList = AsList(pView))                                            \
      pList->Name();                                                                         \
    else if (COrgFileViewLink* pOrg = GetActiveOrgFileView())                                \
      pOrg->Name();                                                                          \
    else if (pView)                                                                          \
      pView->SendMessage(Action);                                                            \
  }                                                                                          \
  void CMainFrameBase::OnUpdate##Name(CCmdUI* pCmdUI) {                                      \
    CView* pView = GetActiveView();                                                          \
    if (CDataListViewBase* pList = AsList(pView))                                            \
      pCmdUI->Enable(pList->CanFn());                                                        \
    else if (COrgFileViewLink* pOrg = GetActiveOrgFileView())                                \
      pCmdUI->Enable(pOrg->CanFn());                                                         \
    else                                                                                     \
      pCmdUI->Enable(AskView(pView, Query));                                                 \
  }

// A list or an original-file view uses one test for both upward moves and one for both downward
// moves. Other views are asked separately for each command.
FRAME_MOVE_COMMAND(UpMoveTop, kTop, WM_FRAME_CANUPMOVETOP, WM_FRAME_UPMOVETOP, CanUpMove)
FRAME_MOVE_COMMAND(UpMove, kUp, WM_FRAME_CANUPMOVE, WM_FRAME_UPMOVE, CanUpMove)
FRAME_MOVE_COMMAND(DownMove, kDown, WM_FRAME_CANDOWNMOVE, WM_FRAME_DOWNMOVE, CanDownMove)
FRAME_MOVE_COMMAND(DownMoveEnd, kBottom, WM_FRAME_CANDOWNMOVEEND, WM_FRAME_DOWNMOVEEND, CanDownMove)
#undef FRAME_MOVE_COMMAND

void CMainFrameBase::OnToolBarWithText() {
  m_bToolBarWithText = !m_bToolBarWithText;
  ChangeToolBar(m_bToolBarWithText);
}
void CMainFrameBase::OnUpdateToolBarWithText(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bToolBarWithText ? 1 : 0); }

namespace {
// The control is recognised by its window class, so an edit registered under another class name
// gives null. The object behind the handle need not really be a CEdit, so callers should keep to
// what CWnd offers, as the two below do with SendMessage.
CEdit* FocusedEdit() {
  CWnd* pFocus = CWnd::GetFocus();
  if (!pFocus) return nullptr;
  char szClass[32] = {};
  ::GetClassName(pFocus->GetSafeHwnd(), szClass, sizeof szClass);
  return strcasecmp(szClass, "Edit") == 0 ? static_cast<CEdit*>(pFocus) : nullptr;
}
}  // namespace

void CMainFrameBase::OnShowHistoryDlg() {
  if (CEdit* pEdit = FocusedEdit()) pEdit->SendMessage(WM_FRAME_SHOWHISTORYDLG);
}
void CMainFrameBase::OnUpdateShowHistoryDlg(CCmdUI* pCmdUI) {
  CEdit* pEdit = FocusedEdit();
  // The edit is asked last, once there is a writable document. Its answer is the message's result,
  // not a value written through a pointer as in AskView, and an edit that doesn't know the message
  // gives 0.
  pCmdUI->Enable(pEdit && GetDoc() && !IsReadOnly() && pEdit->SendMessage(WM_FRAME_CANSHOWHISTORYDLG) != 0);
}

// ExecViewer reports a missing manual itself, with the PDF wording, so nothing is checked here.
void CMainFrameBase::OnManual() { ExecViewer(ProgramFolder() + "manual\\Nxmanual.pdf"); }

void CMainFrameBase::OnDataExport() {
  if (!m_pLeftViewBase) return;
  CDataExportDlg dlg(m_pLeftViewBase, nullptr);
  dlg.DoModal();
}
void CMainFrameBase::OnUpdateDataExport(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pLeftViewBase && m_pLeftViewBase->GetChildDataCnt() > 0);
}

void CMainFrameBase::OnDataImport() {
  // The update handler already disables the command for a read-only document; this second test
  // tells the user why if the command arrives anyway.
  if (IsReadOnly()) {
    MessageBox("工事が読み取り専用なのでデータを取り込むことが出来ません。", nullptr, MB_OK);
    return;
  }
  DataImport();
}
// The import dialog runs on the selected binder.
void CMainFrameBase::DataImport() {
  if (!m_pLeftViewBase) return;
  CDataImportDlg dlg(m_pLeftViewBase->GetSelectedItemData(), this);
  dlg.DoModal();
}
void CMainFrameBase::OnUpdateDataImport(CCmdUI* pCmdUI) {
  BOOL bEnable = GetDoc() && !IsReadOnly() && m_pLeftViewBase;
  if (bEnable) {
    // The tree is asked only after bEnable has shown that it exists. The selection must be of type
    // "binder" and have none of the three names below: a "folder" is refused, and so is the binder
    // "techinfo".
    CString strName = m_pLeftViewBase->GetSelectedItemDataName();
    bEnable = m_pLeftViewBase->GetSelectedItemType() == "binder" && strName != "techinfo" && strName != "k_book" &&
              strName != "k_draw";
  }
  pCmdUI->Enable(bEnable);
}

void CMainFrameBase::OnSelectAll() {
  // Works on the shown list, not the active view, so the command also reaches a list that doesn't
  // have the focus.
  if (CDataListViewBase* pList = GetShowDataListView()) pList->SelectAll();
}
void CMainFrameBase::OnUpdateSelectAll(CCmdUI* pCmdUI) {
  CDataListViewBase* pList = GetShowDataListView();
  pCmdUI->Enable(pList && pList->GetListCtrl() && pList->GetListCtrl()->GetItemCount() > 0);
}

void CMainFrameBase::OnHtmlHelp() { HelpOpen(); }

void CMainFrameBase::OnCorrectDlv() {
  if (CBaseDoc* pDoc = GetDoc()) pDoc->CorrectDlv();
}
// As Enable isn't called here, MFC applies its own rule and enables the command because
// OnCorrectDlv handles it.
void CMainFrameBase::OnUpdateCorrectDlv(CCmdUI*) {}

void CMainFrameBase::OnAddFolder() {
  CLeftViewBase* pTree = m_pLeftViewBase;
  if (!pTree) return;
  // The first kind of folder the tree accepts wins, so the order matters where more than one is
  // possible. OnUpdateAddFolder tests the same three answers, and a new kind has to be added in
  // both places.
  if (pTree->CanFolderAdd())
    pTree->FolderAdd();
  else if (pTree->CanAddOthrsFolder())
    pTree->AddOthrsFolder();
  else if (pTree->CanAddOrgFolder())
    pTree->AddOrgFolder();
}
void CMainFrameBase::OnUpdateAddFolder(CCmdUI* pCmdUI) {
  CLeftViewBase* pTree = m_pLeftViewBase;
  pCmdUI->Enable(!IsReadOnly() && pTree &&
                 (pTree->CanFolderAdd() || pTree->CanAddOthrsFolder() || pTree->CanAddOrgFolder()));
}

void CMainFrameBase::OnDelFolder() {
  if (!m_pLeftViewBase) return;
  // The folder is deleted only after OK; cancelling or closing the box leaves the tree as it was.
  if (MessageBox("選択されたフォルダを削除します。よろしいですか？", nullptr, MB_OKCANCEL) == IDOK)
    m_pLeftViewBase->FolderDel();
}
void CMainFrameBase::OnUpdateDelFolder(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && m_pLeftViewBase && m_pLeftViewBase->CanFolderDel());
}

void CMainFrameBase::OnEditFolderInfo() {
  if (m_pLeftViewBase) m_pLeftViewBase->FolderEdit();
}
void CMainFrameBase::OnUpdateEditFolderInfo(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && m_pLeftViewBase && m_pLeftViewBase->CanFolderEdit());
}

void CMainFrameBase::OnCreatePrgFolder() {
  // This command and the two after it just pass the call to the tree. Their conditions, a document
  // that isn't read-only and the tree's matching Can method, are held in the update handlers.
  if (m_pLeftViewBase) m_pLeftViewBase->CreatePrgFolder();
}
void CMainFrameBase::OnUpdateCreatePrgFolder(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && m_pLeftViewBase && m_pLeftViewBase->CanCreatePrgFolder());
}
void CMainFrameBase::OnCreateChkFolder() {
  if (m_pLeftViewBase) m_pLeftViewBase->CreateChkFolder();
}
void CMainFrameBase::OnUpdateCreateChkFolder(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && m_pLeftViewBase && m_pLeftViewBase->CanCreateChkFolder());
}
void CMainFrameBase::OnCreateHarboFolder() {
  if (m_pLeftViewBase) m_pLeftViewBase->CreateHarboFolder();
}
void CMainFrameBase::OnUpdateCreateHarboFolder(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsReadOnly() && m_pLeftViewBase && m_pLeftViewBase->CanCreateHarboFolder());
}
