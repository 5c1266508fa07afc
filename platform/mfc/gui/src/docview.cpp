// Documents, views, scroll views, document templates and the application's
// document manager.
#include <afxwin.h>
#include <afxdlgs.h>
#include <win/savefile.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char kUntitled[] = "無題";

// The part of a "Title\nDocName\n..." string at index, or empty.
CString DocStringPart(const CString& all, int index) {
  // Skips one newline for each step of index, then takes the text up to the next one. With
  // "A\nB\nC" and index 1 the search starts at 2 and returns "B".
  int start = 0;
  for (int i = 0; i < index; ++i) {
    int nl = all.Find('\n', start);
    // Fewer parts than index asks for gives an empty string, which GetDocString turns into FALSE.
    if (nl < 0) return CString();
    start = nl + 1;
  }
  int end = all.Find('\n', start);
  // The last part has no closing newline, so it runs to the end of the string.
  return end < 0 ? all.Mid(start) : all.Mid(start, end - start);
}

// File name without folder (both separators, as paths may come from either side).
CString FileTitleOf(const CString& path) {
  // ReverseFind gives -1 for a separator that is absent, so the larger result is the last
  // separator of either kind. In "dir/sub\a.txt" they are at 3 and 7, and the title starts at 8.
  int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  return cut >= 0 ? path.Mid(cut + 1) : path;
}

}  // namespace

// ---------------------------------------------------------------------------
// CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() : m_bAutoDelete(TRUE), m_bEmbedded(FALSE), m_pDocTemplate(nullptr), m_bModified(FALSE) {}

// Empties the list directly instead of calling RemoveView, because RemoveView on the last view can
// lead through OnChangedViewList to a second delete of this object.
CDocument::~CDocument() {
  // Views still attached lose their document (they are destroyed by their frames).
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v->m_pDocument == this) v->m_pDocument = nullptr;
  }
  m_viewList.RemoveAll();
  // The template drops its link too, so that its document walk does not come across a deleted
  // object.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// The frame captions show the title, so they are refreshed as soon as it changes.
void CDocument::SetTitle(LPCTSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

// Replaces the title with the bare file name, so a default title set earlier is lost once a
// document has a path.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName;
  SetTitle(FileTitleOf(m_strPathName));
  if (bAddToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

// Null and views already in the list are ignored, which keeps each view listed once.
// CView::OnCreate calls this for a view made with a document in its creation context.
void CDocument::AddView(CView* pView) {
  if (!pView || m_viewList.Find(pView)) return;
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// Can delete the document: when the last view goes and m_bAutoDelete is set, OnChangedViewList
// closes it. Callers must not touch the document afterwards unless they cleared that flag first.
// The view's back pointer is cleared before that can happen.
void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
// Moves rPosition on before returning, so a caller may get rid of the returned view and still
// continue with the position it holds.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

// The sender is skipped because it is expected to show its own change already; a null sender
// reaches every attached view. The hints are passed through untouched.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::OnChangedViewList() {
  // The last view closed: the document goes with it.
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    // OnCloseDocument ends in "delete this" here, so the return below is required:
    // UpdateFrameCounts would run on a freed object.
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

// Nothing is counted here. Each view's frame is asked to rebuild its caption, but only if this
// document is the one active in it, so a frame showing another document keeps its title.
void CDocument::UpdateFrameCounts() {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (CFrameWnd* f = v->GetParentFrame())
      if (f->GetActiveDocument() == this) f->OnUpdateFrameTitle(TRUE);
  }
}

// Hook for derived documents to drop their data. An override has to cope with a document that is
// already empty, since a failed load calls it once before reading and again after the error.
void CDocument::DeleteContents() {}

// The title is left alone, as the templates set the default one just before this call. The emptied
// path is what later sends DoFileSave to the file name dialog.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The caller owns the returned file and gives it back through ReleaseFile. On failure nothing is
// left allocated and the cause is in pError.
CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  CFile* f = new CFile;
  if (!f->Open(lpszFileName, nOpenFlags, pError)) {
    delete f;
    return nullptr;
  }
  return f;
}

// Closes and also deletes the file, so the caller's pointer is dead afterwards. The error paths
// pass TRUE for bAbort, as Abort closes without throwing a further exception.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort)
    pFile->Abort();
  else
    pFile->Close();
  delete pFile;
}

// The file is opened before the old contents are dropped, so a missing or locked file leaves the
// document and its modified flag as they were. Once DeleteContents has run there is no way back to
// the old data.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!pFile) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  // A failed load returns with this flag still set. CSingleDocTemplate::OpenDocumentFile relies on
  // that to tell a load that broke off from a file that never opened.
  SetModifiedFlag(TRUE);  // dirty while loading
  try {
    // The archive lives inside the try block, so it is destroyed before ReleaseFile closes the
    // file under it. bNoFlushOnDelete keeps its destructor from flushing while an exception
    // unwinds.
    CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    // The file is closed before the message box appears, so it is not held open while the user
    // reads. The exception is deleted last because the report still looks at its cause.
    ReleaseFile(pFile, TRUE);
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  ReleaseFile(pFile, FALSE);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
  // The archive is written to a new file beside the document, which replaces
  // it only once it is whole and synced: a failed or killed save leaves the
  // old file as it was.
  win::SaveFile save(lpszPathName);
  // GetLastError is read first thing in the failure branch below, before another call can
  // overwrite it.
  if (!save.Begin()) {
    CFileException fe;
    fe.m_cause = CFileException::OsErrorToException(static_cast<LONG>(::GetLastError()));
    // Keeps a failure from carrying the cause "none" when the system error says nothing. Such a
    // cause has no text of its own in ReportSaveLoadException, so the invalid file name message is
    // shown.
    if (fe.m_cause == CFileException::none) fe.m_cause = CFileException::genericException;
    fe.m_strFileName = lpszPathName;
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  CFileException fe;
  // Serialize writes to the temporary path, not to lpszPathName, so the document's present file is
  // untouched until Commit.
  CFile* pFile = GetFile(save.TempPath(), CFile::modeCreate | CFile::modeReadWrite, &fe);
  if (!pFile) {
    save.Abandon();
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  ULONGLONG nWritten = 0;
  try {
    CArchive ar(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
    // Measured after the archive is closed, when its buffer has reached the file, and before the
    // file itself is released.
    nWritten = pFile->GetLength();
  } catch (CException* e) {
    // The temporary file is closed first and abandoned second. The modified flag is not touched,
    // so the document still counts as unsaved.
    ReleaseFile(pFile, TRUE);
    save.Abandon();
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  // The file has to be closed before Commit puts it in place of the target.
  ReleaseFile(pFile, FALSE);
  // A document whose Serialize writes nothing keeps its data elsewhere: its
  // file is not replaced by an empty one.
  struct stat st;
  // With 0 bytes written and a 500 byte target the save is refused; a target that is missing or
  // has 0 bytes goes on to Commit. The size in st is read only after stat has succeeded.
  if (nWritten == 0 && ::stat(save.TargetLinuxPath().c_str(), &st) == 0 && st.st_size > 0) {
    save.Abandon();
    ReportSaveLoadException(lpszPathName, nullptr, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  if (!save.Commit()) {
    CFileException failed;
    failed.m_cause = CFileException::OsErrorToException(static_cast<LONG>(::GetLastError()));
    failed.m_strFileName = lpszPathName;
    ReportSaveLoadException(lpszPathName, &failed, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // Cleared only after Commit succeeded. Every earlier return leaves a changed document marked, so
  // closing it asks again.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroy the frames showing this document (each takes its views with it).
  BOOL bAutoDelete = m_bAutoDelete;
  // With the flag set, losing the last view would enter this method again through
  // OnChangedViewList and delete the document in the middle of the loop.
  m_bAutoDelete = FALSE;  // not while the frames go
  // A frame can take several views with it, so the head is read afresh on each round; a saved
  // position could point at an entry that is gone. The views leave the list through their own
  // destructor.
  while (!m_viewList.IsEmpty()) {
    CView* v = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->m_hWnd) {
      PreCloseFrame(f);
      f->DestroyWindow();
    } else {
      // Without a live frame there is no window to destroy, so the view is only detached. It is
      // not deleted here.
      RemoveView(v);
    }
    // A view that outlived its window is unhooked so the loop ends.
    if (!m_viewList.IsEmpty() && static_cast<CView*>(m_viewList.GetHead()) == v) RemoveView(v);
  }
  m_bAutoDelete = bAutoDelete;
  // Called before the delete because the destructor does not call it, and an override could no
  // longer be reached from there.
  DeleteContents();
  // A document whose m_bAutoDelete is FALSE survives the close, empty and without views, and its
  // owner must delete it.
  if (m_bAutoDelete) delete this;
}

// Picks the most specific message it can and falls back on nIDPDefault. The exception may be null
// and remains the caller's to delete.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  CString prompt;
  if (e && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;  // already reported
  if (e && e->IsKindOf(RUNTIME_CLASS(CFileException))) {
    auto* fe = static_cast<CFileException*>(e);
    switch (fe->m_cause) {
      case CFileException::fileNotFound:
      case CFileException::badPath:
        prompt.Format("%s\nファイルが見つかりません。", lpszPathName);
        break;
      case CFileException::accessDenied:
      case CFileException::sharingViolation:
      case CFileException::lockViolation:
        prompt.Format(bSaving ? "%s\nファイルに書き込めません。使用中か読み取り専用です。"
                              : "%s\nファイルを開けません。使用中か、アクセスが拒否されました。",
                      lpszPathName);
        break;
      case CFileException::diskFull:
        prompt.Format("%s\nディスクがいっぱいです。", lpszPathName);
        break;
      default:
        break;
    }
  } else if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
    prompt.Format(bSaving ? "%s\nドキュメントを保存できませんでした。" : "%s\nファイルの形式が正しくありません。",
                  lpszPathName);
  }
  // Still empty for a null exception, for exception types not handled above, and for file causes
  // that the switch leaves out.
  if (prompt.IsEmpty()) {
    switch (nIDPDefault) {
      case AFX_IDP_FAILED_TO_OPEN_DOC: prompt = "ドキュメントを開けませんでした。"; break;
      case AFX_IDP_INVALID_FILENAME: prompt.Format("%s\nファイル名が正しくありません。", lpszPathName); break;
      default: prompt = "ドキュメントを保存できませんでした。"; break;
    }
  }
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}

// Only other frames count. With two views in one split frame this still asks to save, while the
// same two views in separate frames let the first frame close without a question.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
  // Another frame still shows the document: closing this one loses nothing.
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    CFrameWnd* f = v->GetParentFrame();
    if (f && f != pFrame) return TRUE;
  }
  return SaveModified();
}

// TRUE means the caller may go on and discard or replace the contents, FALSE means it must stop.
// Answering No returns TRUE and leaves the modified flag set.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // The file's name (without its folder), else the title.
  CString name = FileTitleOf(m_strPathName);
  if (name.IsEmpty()) name = m_strTitle;
  if (name.IsEmpty()) name = kUntitled;
  CString prompt;
  prompt.Format("%s への変更を保存しますか?", (LPCTSTR)name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      // The result of the save decides, so a cancelled file name dialog or a failed write also
      // stops the close.
      return DoFileSave();
    case IDNO:
      return TRUE;
    // Any other answer, such as 0 when the box could not be shown, is treated like Cancel so that
    // no changes are lost.
    default:
      return FALSE;
  }
}

BOOL CDocument::DoFileSave() {
  // Read-only files (or no file yet) go through "save as".
  if (m_strPathName.IsEmpty()) return DoSave(nullptr, TRUE);
  DWORD attr = ::GetFileAttributes(m_strPathName);
  // INVALID_FILE_ATTRIBUTES has all bits set and would look read-only, so it is ruled out first. A
  // path whose file has vanished is therefore saved directly under the same name.
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) return DoSave(nullptr, TRUE);
  return DoSave(m_strPathName, TRUE);
}

// A null or empty path asks the user for a name. bReplace says whether the document moves to the
// new name or just leaves a copy there and keeps its own path and title.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName ? lpszPathName : "";
  if (newName.IsEmpty()) {
    // The current path is the proposal in the dialog. The title is used instead only for a
    // document without a path, and not when saving a copy.
    newName = m_strPathName;
    if (bReplace && newName.IsEmpty()) {
      newName = m_strTitle;
      // A title is not a file name: leave out characters files cannot have.
      int bad = newName.FindOneOf(" #%;/\\");
      // Everything from the first such character on is cut, not just that character: "Report 1/2"
      // becomes "Report".
      if (bad >= 0) newName = newName.Left(bad);
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        // Reduces the template's filter to its first plain extension: "*.txt;*.log" becomes
        // "*.txt", then ".txt", and the proposal reads "Report.txt".
        int semi = ext.Find(';');
        if (semi >= 0) ext = ext.Left(semi);
        if (ext.Left(1) == "*") ext = ext.Mid(1);
        newName += ext;
      }
    }
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
      return FALSE;
  }
  CWaitCursor wait;
  // OnSaveDocument has already told the user about a failure, so no further message is shown here.
  if (!OnSaveDocument(newName)) return FALSE;
  // Done after the save, so a failed save under a new name leaves the document tied to its old
  // file.
  if (bReplace) SetPathName(newName);
  return TRUE;
}

void CDocument::Serialize(CArchive&) {}

// Middle step of the command route: CView::OnCmdMsg passes on what the view did not handle, and
// what the document does not handle goes to its template.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  // May delete this object, so it has to stay the last statement.
  OnCloseDocument();
}
void CDocument::OnFileSave() { DoFileSave(); }
// The null path forces the dialog even for a document that has a file; DoSave then proposes that
// file's path.
void CDocument::OnFileSaveAs() { DoSave(nullptr, TRUE); }

// ---------------------------------------------------------------------------
// CView

IMPLEMENT_DYNAMIC(CView, CWnd)
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}
// OnDestroy has normally closed the preview already; this covers a view deleted without that
// message. Detaching may delete the document if this was its last view.
CView::~CView() {
  if (CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(this)) preview->Close();
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// The clipping styles keep the view's drawing out of its child windows and its overlapping
// siblings.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

// The creation parameter is cast without a check, so a view must be created with a CCreateContext
// or null there. CDocTemplate::CreateNewFrame fills the context in, and this is where the view and
// the document become linked.
int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // A preview open on the view ends with it.
  if (CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(this)) preview->Close();
  // The view deletes itself once its window is gone, so the frame must not keep it as its active
  // view.
  if (CFrameWnd* f = GetParentFrame())
    if (f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// The view owns itself: it must be allocated with new and not be used after its window is
// destroyed. The destructor run from here removes it from the document.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  // Must come before OnDraw, since CScrollView sets the map mode and the scroll origin in its
  // override.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// A click in the view makes it the frame's active view, whatever the base class answers about
// activating the window.
int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int r = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (CFrameWnd* f = GetParentFrame())
    if (f->GetActiveView() != this) f->SetActiveView(this);
  return r;
}

// For the screen pInfo is null and nothing is done. With the page limit at 0xFFFF, page 1 sets
// m_bContinuePrinting to TRUE and page 2 to FALSE, so one page is printed.
void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // Printing one page at a time unless the view says how many there are.
  if (pInfo && pInfo->GetMaxPage() == 0xFFFF) pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
  (void)pDC;
}

// The null sender and zero hint stand for "everything may have changed".
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
// The default ignores the hints and repaints the whole client area. An override can use them to
// invalidate less.
void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  (void)pSender;
  Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this && m_hWnd) {
    CWnd* focus = GetFocus();
    // A child control that already has the focus keeps it.
    if (focus != this && !IsChild(focus)) SetFocus();
  }
}

// The view's own handlers come first, so they win over handlers of the same command in the
// document.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------
// CScrollView

const SIZE CScrollView::sizeDefault = {0, 0};

// CScrollView keeps its scroll state in device units: m_ptScroll is the offset of the window's top
// left corner within a document of size m_totalDev. Logical units are converted on the way in and
// out. Moves go through ScrollToDevicePosition, which clamps them, and UpdateBars clamps again
// when sizes change.
IMPLEMENT_DYNAMIC(CScrollView, CView)
BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScrollView::CScrollView()
    : m_nMapMode(MM_NONE), m_bCenter(FALSE), m_bInsideUpdate(FALSE), m_ptScroll(0, 0) {}
CScrollView::~CScrollView() {}

// Device units of a logical size in the view's map mode (screen: 96 dpi).
CSize CScrollView::LogToDev(SIZE s) const {
  CSize d(s);
  switch (m_nMapMode) {
    // 254 tenths of a millimetre make one inch of 96 pixels, so 2100 units give 793.7, which
    // MulDiv rounds to 794. The other cases differ only in their units per inch.
    case MM_LOMETRIC: d = CSize(MulDiv(s.cx, 96, 254), MulDiv(s.cy, 96, 254)); break;
    case MM_HIMETRIC: d = CSize(MulDiv(s.cx, 96, 2540), MulDiv(s.cy, 96, 2540)); break;
    case MM_LOENGLISH: d = CSize(MulDiv(s.cx, 96, 100), MulDiv(s.cy, 96, 100)); break;
    case MM_HIENGLISH: d = CSize(MulDiv(s.cx, 96, 1000), MulDiv(s.cy, 96, 1000)); break;
    case MM_TWIPS: d = CSize(MulDiv(s.cx, 96, 1440), MulDiv(s.cy, 96, 1440)); break;
    // MM_TEXT and the unset mode take the numbers as pixels.
    default: break;
  }
  // Heights may be given as negative values in modes where y grows upwards; sizes are kept
  // positive.
  d.cx = std::abs(d.cx);
  d.cy = std::abs(d.cy);
  return d;
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  int oldMapMode = m_nMapMode;
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = LogToDev(sizeTotal);
  m_pageDev = LogToDev(sizePage);
  m_lineDev = LogToDev(sizeLine);
  // Zero sizes, as in sizeDefault, get defaults here. The page must be settled before the line,
  // which derives from it: a total of 2000 gives a page of 200 and a line of 20. The line is at
  // least 1, so an arrow click always asks for some movement.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(1, m_pageDev.cx / 10);
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(1, m_pageDev.cy / 10);
  // Only a new mapping repaints (views set their sizes while they draw).
  if (m_hWnd) {
    // Also pulls the scroll position back if the new total is smaller.
    UpdateBars();
    if (oldMapMode != m_nMapMode) Invalidate(TRUE);
  }
}

// The document is stretched over the client area by OnPrepareDC, so there is nothing to scroll:
// the position goes to 0 and the bars are hidden. m_totalDev just repeats the logical numbers in
// this mode.
void CScrollView::SetScaleToFitSize(SIZE sizeTotal) {
  m_nMapMode = MM_SCALETOFIT;
  m_totalLog = sizeTotal;
  m_totalDev = sizeTotal;
  m_ptScroll = CPoint(0, 0);
  if (m_hWnd) {
    ShowScrollBar(SB_BOTH, FALSE);
    Invalidate(TRUE);
  }
}

// The sizes are in device units whatever the map mode, with the page and line defaults already
// filled in.
void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::UpdateBars() {
  if (m_bInsideUpdate || !m_hWnd || m_nMapMode == MM_SCALETOFIT) return;
  // Showing or hiding a bar changes the client area, which sends WM_SIZE and comes back here
  // through OnSize. The flag stops that recursion and has to be cleared on the way out.
  m_bInsideUpdate = TRUE;
  CRect rc;
  GetClientRect(&rc);
  // Keep the position inside the scrollable range for the new client size.
  CPoint maxPos(std::max<LONG>(0, m_totalDev.cx - rc.Width()), std::max<LONG>(0, m_totalDev.cy - rc.Height()));
  // With a document 1000 wide and a client of 500 the limit is 500, so a position of 650 left from
  // a narrower window becomes 500.
  m_ptScroll.x = std::min(m_ptScroll.x, maxPos.x);
  m_ptScroll.y = std::min(m_ptScroll.y, maxPos.y);
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive, hence the -1. For 1000 pixels and a page of 300 the thumb can reach
    // 999 - 300 + 1 = 700, the same limit as maxPos.
    si.nMax = (bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy) - 1;
    si.nPage = (UINT)(bar == SB_HORZ ? rc.Width() : rc.Height());
    si.nPos = bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y;
    SetScrollInfo(bar, &si, TRUE);
    BOOL need = (bar == SB_HORZ ? maxPos.x : maxPos.y) > 0;
    ShowScrollBar(bar, need);
  }
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (m_nMapMode == MM_SCALETOFIT) {
    // MM_ANISOTROPIC lets both axes scale independently, so the logical total fills the client
    // area without keeping its proportions.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_totalLog);
    CRect rc;
    GetClientRect(&rc);
    pDC->SetViewportExt(rc.Size());
  } else if (m_nMapMode != MM_NONE) {
    pDC->SetMapMode(m_nMapMode);
  }
  // The scroll origin belongs to the window only; a printed page must not shift with the position
  // on screen.
  if (!pDC->IsPrinting() && m_nMapMode != MM_SCALETOFIT) {
    // Negative because the document moves against the scroll direction: at position 120, document
    // pixel 120 falls on client pixel 0.
    CPoint org(-m_ptScroll.x, -m_ptScroll.y);
    // Centre a document smaller than the window when asked to.
    if (m_bCenter && m_hWnd) {
      CRect rc;
      GetClientRect(&rc);
      // A 500 pixel document in an 800 pixel client starts at 150. This replaces the scroll offset
      // on that axis, which is 0 anyway when the document fits.
      if (m_totalDev.cx < rc.Width()) org.x = (rc.Width() - m_totalDev.cx) / 2;
      if (m_totalDev.cy < rc.Height()) org.y = (rc.Height() - m_totalDev.cy) / 2;
    }
    pDC->SetViewportOrg(org);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

CPoint CScrollView::GetDeviceScrollPosition() const { return m_ptScroll; }

// The y value is negated because the metric and English modes count upwards: 96 pixels down in
// MM_LOENGLISH is logical y -100. ScrollToPosition applies the reverse, so the two must be changed
// together.
CPoint CScrollView::GetScrollPosition() const {
  if (m_nMapMode == MM_SCALETOFIT) return CPoint(0, 0);
  CPoint pt = m_ptScroll;
  // Device to logical: the mapping of a DC set up as OnPrepareDC does,
  // without the scroll origin.
  switch (m_nMapMode) {
    case MM_LOMETRIC: pt = CPoint(MulDiv(pt.x, 254, 96), -MulDiv(pt.y, 254, 96)); break;
    case MM_HIMETRIC: pt = CPoint(MulDiv(pt.x, 2540, 96), -MulDiv(pt.y, 2540, 96)); break;
    case MM_LOENGLISH: pt = CPoint(MulDiv(pt.x, 100, 96), -MulDiv(pt.y, 100, 96)); break;
    case MM_HIENGLISH: pt = CPoint(MulDiv(pt.x, 1000, 96), -MulDiv(pt.y, 1000, 96)); break;
    case MM_TWIPS: pt = CPoint(MulDiv(pt.x, 1440, 96), -MulDiv(pt.y, 1440, 96)); break;
    default: break;
  }
  return pt;
}

// Takes logical units, with y negative for positions further down: (0, -100) in MM_LOENGLISH
// becomes device (0, 96). Clamping is left to ScrollToDevicePosition.
void CScrollView::ScrollToPosition(POINT pt) {
  CPoint dev(pt);
  switch (m_nMapMode) {
    case MM_LOMETRIC: dev = CPoint(MulDiv(pt.x, 96, 254), -MulDiv(pt.y, 96, 254)); break;
    case MM_HIMETRIC: dev = CPoint(MulDiv(pt.x, 96, 2540), -MulDiv(pt.y, 96, 2540)); break;
    case MM_LOENGLISH: dev = CPoint(MulDiv(pt.x, 96, 100), -MulDiv(pt.y, 96, 100)); break;
    case MM_HIENGLISH: dev = CPoint(MulDiv(pt.x, 96, 1000), -MulDiv(pt.y, 96, 1000)); break;
    case MM_TWIPS: dev = CPoint(MulDiv(pt.x, 96, 1440), -MulDiv(pt.y, 96, 1440)); break;
    default: break;
  }
  ScrollToDevicePosition(dev);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  CRect rc(0, 0, 0, 0);
  // Before the window exists the client counts as 0 by 0, so a position may be set early;
  // UpdateBars brings it into range for the real size.
  if (m_hWnd) GetClientRect(&rc);
  CPoint maxPos(std::max<LONG>(0, m_totalDev.cx - rc.Width()), std::max<LONG>(0, m_totalDev.cy - rc.Height()));
  // The outer maximum with 0 also turns negative requests into the start of the document.
  CPoint p(std::max<LONG>(0, std::min<LONG>(ptDev.x, maxPos.x)), std::max<LONG>(0, std::min<LONG>(ptDev.y, maxPos.y)));
  if (p == m_ptScroll) return;
  CPoint old = m_ptScroll;
  // Stored before the window is scrolled, so that a repaint already uses the new origin.
  m_ptScroll = p;
  if (m_hWnd) {
    SetScrollPos(SB_HORZ, p.x);
    SetScrollPos(SB_VERT, p.y);
    // The picture moves opposite to the position: going from 0 to 40 shifts it by -40.
    ScrollWindow(old.x - p.x, old.y - p.y);
    // Repaints the whole client without erasing, so the scrolled picture stays visible until
    // OnDraw covers it.
    Invalidate(FALSE);
  }
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  // nScrollCode: low byte = horizontal code, high byte = vertical code (0xFF = none).
  CRect rc;
  GetClientRect(&rc);
  CPoint pt = m_ptScroll;
  // Works out the wanted position for one axis. The result may lie outside the range, and a code
  // of 0xFF matches no case and leaves the axis alone. The SB_LEFT family has the same values as
  // the SB_TOP family, so one switch serves both bars.
  auto step = [&](BYTE code, LONG& v, LONG line, LONG page, LONG maxv) {
    switch (code) {
      case SB_TOP: v = 0; break;
      case SB_BOTTOM: v = maxv; break;
      case SB_LINEUP: v -= line; break;
      case SB_LINEDOWN: v += line; break;
      case SB_PAGEUP: v -= page; break;
      case SB_PAGEDOWN: v += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: v = (LONG)nPos; break;
      default: break;
    }
  };
  step(LOBYTE(nScrollCode), pt.x, m_lineDev.cx, m_pageDev.cx, std::max<LONG>(0, m_totalDev.cx - rc.Width()));
  step(HIBYTE(nScrollCode), pt.y, m_lineDev.cy, m_pageDev.cy, std::max<LONG>(0, m_totalDev.cy - rc.Height()));
  // Passes on the difference, not the target. With a range of 700, paging by 100 from 650 asks for
  // 100 more and ends at 700 after clamping.
  return OnScrollBy(CSize(pt.x - m_ptScroll.x, pt.y - m_ptScroll.y), bDoScroll);
}

// Without bDoScroll this tells only whether a movement was asked for. With it the result is TRUE
// if the position really changed, so a request at the end of the range gives FALSE.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CPoint before = m_ptScroll;
  if (!bDoScroll) return sizeScroll != CSize(0, 0);
  ScrollToDevicePosition(CPoint(m_ptScroll.x + sizeScroll.cx, m_ptScroll.y + sizeScroll.cy));
  return before != m_ptScroll;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  // The bars are computed from the client size, so the base class handles the new size first.
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

// MAKEWORD takes the low byte first: the horizontal code goes there and 0xFF marks the vertical
// axis as idle. The vertical handler is the mirror image.
void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(MAKEWORD(nSBCode, 0xFF), nPos); }
void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(MAKEWORD(0xFF, nSBCode), nPos); }

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint) {
  if (m_nMapMode == MM_SCALETOFIT) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  // The wheel moves vertically if the document is taller than the window, else horizontally if it
  // is wider. If it fits both ways the message is left unhandled.
  bool vert = m_totalDev.cy > rc.Height();
  if (!vert && m_totalDev.cx <= rc.Width()) return FALSE;
  // Three lines per notch; Ctrl pages.
  LONG line = vert ? m_lineDev.cy : m_lineDev.cx;
  LONG page = vert ? m_pageDev.cy : m_pageDev.cx;
  // The delta is negated because turning the wheel away from the user means up. One notch of 120
  // with a line of 20 gives -60. In the line case the division comes last, so a partial delta of
  // 40 still gives -20.
  LONG amount = (nFlags & MK_CONTROL) ? page * (-zDelta / WHEEL_DELTA) : line * 3 * (-zDelta) / WHEEL_DELTA;
  return OnScrollBy(vert ? CSize(0, amount) : CSize(amount, 0), TRUE);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  CRect rc;
  GetClientRect(&rc);
  // The right strip takes the full height and the bottom strip stops at the document's width, so
  // the corner is painted once. For 500 by 400 in a client of 800 by 600, the strips are x 500 to
  // 800, and y 400 to 600 below the first 500 pixels.
  if (rc.right > m_totalDev.cx) pDC->FillRect(CRect(m_totalDev.cx, rc.top, rc.right, rc.bottom), pBrush);
  if (rc.bottom > m_totalDev.cy) pDC->FillRect(CRect(rc.left, m_totalDev.cy, std::min<LONG>(m_totalDev.cx, rc.right), rc.bottom), pBrush);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* f = GetParentFrame();
  if (!f) return;
  CRect client, frame;
  GetClientRect(&client);
  f->GetWindowRect(&frame);
  CSize want = m_totalDev;
  // Capping the wish at the present client size means the frame can get smaller but not larger.
  if (bShrinkOnly) {
    want.cx = std::min<LONG>(want.cx, client.Width());
    want.cy = std::min<LONG>(want.cy, client.Height());
  }
  // Frame minus client is the room taken by borders and bars, which must be kept: a frame of 820
  // with a client of 800 and a wish of 500 becomes 520.
  f->SetWindowPos(nullptr, 0, 0, frame.Width() + want.cx - client.Width(), frame.Height() + want.cy - client.Height(),
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Document templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  LoadTemplate();
}
CDocTemplate::~CDocTemplate() {}

// Runs from the constructor and again from AddDocTemplate. Strings already loaded are kept, so the
// second call matters only if the first found nothing.
void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty() && m_nIDResource) m_strDocStrings.LoadString(m_nIDResource);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  // The check keeps a template from cutting a document's link to a different template.
  if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

// A part that is missing and a part that is present but empty both give FALSE.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString = DocStringPart(m_strDocStrings, (int)index);
  return !rString.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  // The class is chosen at run time, so an object of the wrong kind is deleted again. A null
  // object passes through here harmlessly, as both the cast and delete accept null.
  auto* doc = dynamic_cast<CDocument*>(obj);
  if (!doc) {
    delete obj;
    return nullptr;
  }
  // Virtual, so the derived template also records the document. The template does not own it: a
  // document with m_bAutoDelete set deletes itself on closing.
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  if (!m_pFrameClass) return nullptr;
  // Carries the document and view class through LoadFrame to the new windows, where
  // CView::OnCreate picks the document up. It lives on the stack, so nobody may keep a pointer to
  // it after this method returns.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* obj = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A frame that never got a window is still ours to delete.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document whose prompt is cancelled or whose save fails. Documents saved
// before that stay saved.
BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    if (!doc->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    // The position moves on before the document is closed, because closing can delete it and take
    // its entry out of the list.
    CDocument* doc = GetNextDoc(pos);
    doc->OnCloseDocument();
  }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* doc = GetNextDoc(pos);
    // The whole path is compared without regard to case, so a second spelling through another
    // folder path counts as a different file.
    if (doc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    CString path(lpszPathName);
    // Only the last extension counts. For "a.LOG" and the filter "*.txt;*.log", the first round
    // compares ".LOG" with ".txt", the second with ".log", which matches regardless of case.
    int dot = path.ReverseFind('.');
    // "*.ext;*.ext2" or ".ext": any of them matches.
    while (dot >= 0 && !ext.IsEmpty()) {
      int semi = ext.Find(';');
      CString one = semi >= 0 ? ext.Left(semi) : ext;
      ext = semi >= 0 ? ext.Mid(semi + 1) : CString();
      if (one.Left(1) == "*") one = one.Mid(1);
      if (path.Mid(dot).CompareNoCase(one) == 0) return yesAttemptNative;
    }
  }
  // An unknown extension is still accepted, just ranked lower, so a file can be opened even when
  // no template claims it.
  return yesAttemptForeign;
}

BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Single document: the one document and its frame are reused.
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr) {}
CSingleDocTemplate::~CSingleDocTemplate() {
  // The document can outlive the template, and its destructor would otherwise call into a deleted
  // object.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}
void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // Without this the next OpenDocumentFile would try to reuse a document that is gone.
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}
// The value 1 is a marker for "one document to come", not an address. It is meaningful only to
// GetNextDoc, which sets it to null and so ends the walk after one step.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? (POSITION)1 : nullptr; }
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* d = rPos == (POSITION)1 ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return d;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = kUntitled;
  pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = nullptr;
  CFrameWnd* pFrame = nullptr;
  BOOL bCreated = FALSE;
  BOOL bWasModified = FALSE;
  if (m_pOnlyDoc) {
    // Reuse the document: its changes are saved or dropped first.
    pDocument = m_pOnlyDoc;
    // Nothing has changed yet at this point, so a cancelled prompt leaves the old document on
    // screen.
    if (!pDocument->SaveModified()) return nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    // A document that has lost all its views has no frame to reuse and gets a new one below.
    if (pos) pFrame = pDocument->GetNextView(pos)->GetParentFrame();
  } else {
    pDocument = CreateNewDocument();
    if (!pDocument) {
      AfxMessageBox("ドキュメントを作成できませんでした。", MB_ICONEXCLAMATION);
      return nullptr;
    }
    bCreated = TRUE;
  }
  if (!pFrame) {
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;  // a failed frame must not take the document
    pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
      AfxMessageBox("ドキュメントを作成できませんでした。", MB_ICONEXCLAMATION);
      if (bCreated) {
        // Clears the link to the template first, so the document's destructor does not call
        // RemoveDocument again.
        RemoveDocument(pDocument);
        delete pDocument;
      }
      return nullptr;
    }
  }
  if (!lpszPathName) {
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      // Destroying the frame deletes its view, and the document goes with its last view, so it is
      // not deleted here. A reused document and its frame are kept.
      if (bCreated) pFrame->DestroyWindow();
      return nullptr;
    }
  } else {
    CWaitCursor wait;
    bWasModified = pDocument->IsModified();
    // Cleared so that the flag shows afterwards how far a failed open got: still FALSE means the
    // old contents are intact and the old flag is put back, TRUE means loading had begun and they
    // are lost.
    pDocument->SetModifiedFlag(FALSE);
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (bCreated) {
        pFrame->DestroyWindow();
      } else if (!pDocument->IsModified()) {
        pDocument->SetModifiedFlag(bWasModified);
      } else {
        // The old contents are gone: start a fresh untitled document.
        SetDefaultTitle(pDocument);
        pDocument->OnNewDocument();
      }
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }
  // The first frame becomes the main window before it is shown and updated.
  if (CWinApp* app = AfxGetApp())
    if (bCreated && !app->m_pMainWnd) app->m_pMainWnd = pFrame;
  // Comes last, so that the first update of the views finds the document filled and titled.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// Multiple documents: a new document and frame for each.
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass),
      m_hMenuShared(nullptr), m_hAccelTable(nullptr), m_nUntitledCount(0) {
  // The menu loaded here belongs to the template, and the destructor destroys it.
  if (nIDResource) {
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), MAKEINTRESOURCE(4));
    m_hMenuShared = ::LoadMenu(h, MAKEINTRESOURCE(nIDResource));
    m_hAccelTable = ::LoadAccelerators(h, MAKEINTRESOURCE(nIDResource));
  }
}
CMultiDocTemplate::~CMultiDocTemplate() {
  // Open documents are only unlinked, not deleted, so that they do not reach for this template
  // when they go.
  POSITION pos = m_docList.GetHeadPosition();
  while (pos) static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
  if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}
void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // A document that is not in the list is ignored.
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}
POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = kUntitled;
  CString n;
  // The number only goes up and is not reused after a document closes: "Doc1", "Doc2", then "Doc3"
  // even if the first is gone.
  n.Format("%d", ++m_nUntitledCount);
  pDocument->SetTitle(title + n);
}

// Makes a new document and frame on every call, even for a file that is already open. Catching
// that case is the job of CDocManager::OpenDocumentFile, which looks for a match first.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) {
    AfxMessageBox("ドキュメントを作成できませんでした。", MB_ICONEXCLAMATION);
    return nullptr;
  }
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  // If frame creation fails, a view that was already attached goes away again. With the flag set
  // it would take the document along, and the delete below would be a second one.
  pDocument->m_bAutoDelete = FALSE;
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (!pFrame) {
    AfxMessageBox("ドキュメントを作成できませんでした。", MB_ICONEXCLAMATION);
    RemoveDocument(pDocument);
    delete pDocument;
    return nullptr;
  }
  if (!lpszPathName) {
    SetDefaultTitle(pDocument);
    if (!pDocument->OnNewDocument()) {
      // The document follows its last view, so only the frame is destroyed here.
      pFrame->DestroyWindow();
      return nullptr;
    }
  } else {
    CWaitCursor wait;
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---------------------------------------------------------------------------
// CDocManager

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::CDocManager() {}
// The manager owns its templates: they must come from new and must not be deleted elsewhere.
CDocManager::~CDocManager() {
  POSITION pos = m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
  m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  // A template listed twice would be deleted twice by the destructor.
  if (!pTemplate || m_templateList.Find(pTemplate)) return;
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}
POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

BOOL CDocManager::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    POSITION dp = t->GetFirstDocPosition();
    while (dp) {
      // Called just to advance dp; the document it returns is not needed.
      t->GetNextDoc(dp);
      ++n;
    }
  }
  return n;
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (!lpszFileName || !*lpszFileName) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, match);
    // Strictly greater, so among equal matches the template added first wins. A native match beats
    // a foreign one whatever the order.
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
      if (c == CDocTemplate::yesAlreadyOpen) open = match;
    }
    if (c == CDocTemplate::yesAlreadyOpen) break;
  }
  // The document is returned as it stands, with its unsaved changes, and is not read again from
  // disk.
  if (open) {
    // Already open: bring its frame forward.
    POSITION vp = open->GetFirstViewPosition();
    if (vp)
      if (CFrameWnd* f = open->GetNextView(vp)->GetParentFrame()) f->ActivateFrame();
    return open;
  }
  // With the standard MatchDocType, which accepts every file at least as foreign, this happens
  // only when no template has been added.
  if (!best) {
    AfxMessageBox("ドキュメントを開けませんでした。", MB_ICONEXCLAMATION);
    return nullptr;
  }
  return best->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
  // Filter from the templates' "filter name" and "extension" strings.
  CString filter, defExt;
  auto addTemplate = [&](CDocTemplate* t) {
    CString name, ext;
    // A template lacking either string adds no entry to the dialog.
    if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt)) {
      // Accepts both filter styles: ".txt" becomes "*.txt", while a string such as "*.txt" is used
      // as it is. With the name "Text" the entry reads "Text|*.txt|".
      CString pattern = ext.Left(1) == "." ? "*" + ext : ext;
      filter += name + "|" + pattern + "|";
      if (defExt.IsEmpty()) defExt = ext.Left(1) == "." ? ext.Mid(1) : ext;
    }
  };
  if (pTemplate) {
    addTemplate(pTemplate);
  } else {
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) addTemplate(GetNextDocTemplate(pos));
  }
  // The double bar ends the filter list, so this entry has to be added last.
  filter += "すべてのファイル (*.*)|*.*||";
  CFileDialog dlg(bOpenFileDialog, defExt.IsEmpty() ? nullptr : (LPCTSTR)defExt, fileName,
                  lFlags | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
  CString title;
  if (nIDSTitle == AFX_IDS_OPENFILE) title = "開く";
  else if (nIDSTitle == AFX_IDS_SAVEFILE) title = "名前を付けて保存";
  else if (nIDSTitle == AFX_IDS_SAVEFILECOPY) title = "コピーを保存";
  // The dialog keeps a pointer to the text, so title must live until DoModal returns. For other
  // ids the dialog uses its own caption.
  if (!title.IsEmpty()) dlg.m_ofn.lpstrTitle = title;
  if (dlg.DoModal() != IDOK) return FALSE;
  // Assigned only after OK, so a cancelled dialog leaves the caller's name unchanged.
  fileName = dlg.GetPathName();
  return !fileName.IsEmpty();
}

void CDocManager::OnFileNew() {
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return;
  // The first template; choosing among several is not offered.
  GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  // Goes through the application object when there is one, so that an application overriding
  // OpenDocumentFile sees files chosen here too.
  if (CWinApp* app = AfxGetApp())
    app->OpenDocumentFile(name);
  else
    OpenDocumentFile(name);
}

BOOL CDocManager::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }

// ---------------------------------------------------------------------------
// CWinApp's document members

namespace {
// Creates the manager on first need. Only adding a template and prompting for a name use this; the
// other members below test the pointer and do without a manager.
CDocManager* Manager(CWinApp* app) {
  if (!app->m_pDocManager) app->m_pDocManager = new CDocManager;
  return app->m_pDocManager;
}
}  // namespace

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { Manager(this)->AddDocTemplate(pTemplate); }
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  return Manager(this)->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}
// Without a manager there are no documents to save, so TRUE lets the caller carry on.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }
void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}
int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }
void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}
void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}
