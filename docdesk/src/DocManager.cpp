// The program's document manager and the construction threads.
//
// A construction thread is an object on the GUI thread: its InitInstance
// runs when it is started, and it ends when its frame has gone. A hidden
// child of the frame notices the frame's end and asks the main thread to
// end the object once the frame's destruction is over; the object's
// ExitInstance then tells the main thread that it has ended, as a thread
// does before it finishes, and the main thread removes it from the list and
// deletes it.
#include "DocManager.h"

#include <DLLwrapper.h>
#include <NxSingleDocTemplate.h>

#include "DocDeskApp.h"

namespace {

// Lives as a child of a construction's frame; its destruction (with the
// frame's) ends the construction thread.
class CFrameWatch : public CWnd {
 public:
  explicit CFrameWatch(CDocTempThread* pThread) : m_pThread(pThread) {}
  void PostNcDestroy() override { delete this; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY && m_pThread) {
      // The frame deletes itself once destroyed: the thread forgets it.
      m_pThread->m_pWatch = nullptr;
      m_pThread->m_pMainWnd = nullptr;
      if (CWinApp* pApp = AfxGetApp())
        pApp->PostThreadMessage(WM_DOCTHREAD_QUIT, reinterpret_cast<WPARAM>(m_pThread), 0);
      m_pThread = nullptr;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  CDocTempThread* m_pThread;
};

// The window a construction opens with is always seen: a module's answer
// that would hide or minimise it shows it normally.
int VisibleShowCommand(int nCmdShow) {
  switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
      return nCmdShow;
    default:
      return SW_SHOWNORMAL;
  }
}

CNxDocManager* ProgramManager() {
  CWinApp* pApp = AfxGetApp();
  return pApp ? dynamic_cast<CNxDocManager*>(pApp->m_pDocManager) : nullptr;
}

}  // namespace

// ---- CNxDocManager ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNxDocManager, CDocManager)

CNxDocManager::CNxDocManager() : m_nNextNewNumber(1) {}

CNxDocManager::~CNxDocManager() = default;

CDocument* CNxDocManager::OpenDocumentFile(LPCTSTR lpszFileName) {
  const bool bNamed = lpszFileName && *lpszFileName;
  // The reuse case: the file replaces an unmodified document of the
  // calling construction window.
  if (bNamed) {
    if (CDocTempThread* pThread = CDocTempThread::GetCurrent()) {
      CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pThread->m_pMainWnd);
      CDocument* pDoc = pFrame ? pFrame->GetActiveDocument() : nullptr;
      if (pDoc && !pDoc->IsModified() && pThread->m_pThreadDocManager)
        return pThread->m_pThreadDocManager->OpenDocumentFile(lpszFileName);
    }
  }

  auto* pThread = static_cast<CDocTempThread*>(RUNTIME_CLASS(CDocTempThread)->CreateObject());
  if (!pThread) return nullptr;
  if (bNamed)
    pThread->m_strFileName = lpszFileName;
  else
    pThread->m_nNewNumber = m_nNextNewNumber++;
  {
    CSingleLock lock(&m_csList, TRUE);
    // Only the first window on the construction edits: a further one shows
    // the same data tree file read-only, so two documents never save over
    // each other.
    if (!bNamed && !m_ThreadList.IsEmpty()) pThread->m_bReadOnly = TRUE;
    // On this system the thread's InitInstance runs here; a thread that
    // fails to start has ended itself and is not listed.
    if (pThread->CreateThread(0, 0, nullptr) && !pThread->m_bEnded) m_ThreadList.AddTail(pThread);
  }
  PostToThreads(WM_DOCTHREAD_CHANGED, 1, 0);
  return nullptr;
}

void CNxDocManager::OnFileNew() { OpenDocumentFile(nullptr); }

BOOL CNxDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                     CDocTemplate* pTemplate) {
  CDocTempThread* pThread = CDocTempThread::GetCurrent();
  if (pThread && pThread->m_pThreadDocManager)
    return pThread->m_pThreadDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
  return CDocManager::DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CNxDocManager::RemoveThread(CDocTempThread* pThread) {
  if (!pThread) return;
  {
    CSingleLock lock(&m_csList, TRUE);
    if (POSITION pos = m_ThreadList.Find(pThread)) m_ThreadList.RemoveAt(pos);
    if (m_ThreadList.IsEmpty()) ::PostQuitMessage(0);
    // The thread waits for this; it has nothing left to do but go.
    pThread->m_Release.Unlock();
    delete pThread;
  }
  PostToThreads(WM_DOCTHREAD_CHANGED, 2, 0);
}

void CNxDocManager::PostToThreads(UINT message, WPARAM wParam, LPARAM lParam) {
  CSingleLock lock(&m_csList, TRUE);
  for (POSITION pos = m_ThreadList.GetHeadPosition(); pos;)
    static_cast<CDocTempThread*>(m_ThreadList.GetNext(pos))->PostThreadMessage(message, wParam, lParam);
}

CDocTempThread* CNxDocManager::GetThreadAt(int n) {
  CSingleLock lock(&m_csList, TRUE);
  POSITION pos = n >= 0 ? m_ThreadList.FindIndex(n) : nullptr;
  return pos ? static_cast<CDocTempThread*>(m_ThreadList.GetAt(pos)) : nullptr;
}

int CNxDocManager::GetThreadCount() {
  CSingleLock lock(&m_csList, TRUE);
  return static_cast<int>(m_ThreadList.GetCount());
}

// ---- CDocTempThread ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDocTempThread, CWinThread)

BEGIN_MESSAGE_MAP(CDocTempThread, CWinThread)
  ON_COMMAND_RANGE(ID_WINDOW_LIST_FIRST, ID_WINDOW_LIST_LAST, OnWindowList)
END_MESSAGE_MAP()

CDocTempThread::CDocTempThread()
    : m_nNewNumber(0), m_pThreadDocManager(nullptr), m_pDLLwrapper(nullptr), m_pWatch(nullptr), m_bEnded(FALSE), m_bReadOnly(FALSE) {
  // The main thread deletes the object once it has left the list.
  m_bAutoDelete = FALSE;
  m_Release.Lock();
}

CDocTempThread::~CDocTempThread() {
  delete m_pDLLwrapper;
  delete m_pThreadDocManager;
}

CDocTempThread* CDocTempThread::GetCurrent() { return dynamic_cast<CDocTempThread*>(AfxGetThread()); }

BOOL CDocTempThread::InitInstance() {
  m_pThreadDocManager = new CDocManager;

  auto* pApp = dynamic_cast<CDocDeskApp*>(AfxGetApp());
  if (pApp) {
    delete m_pDLLwrapper;
    m_pDLLwrapper = new DLLwrapper;
    // The main thread holds the module already: this is a reference more.
    if (m_pDLLwrapper->LoadDLL(pApp->m_strDLLPath) && m_pDLLwrapper->DLLDocTemplate) {
      if (CNxSingleDocTemplate* pTemplate = m_pDLLwrapper->DLLDocTemplate())
        m_pThreadDocManager->AddDocTemplate(pTemplate);
    } else {
      delete m_pDLLwrapper;
      m_pDLLwrapper = nullptr;
    }
  }

  CWaitCursor wait;
  if (!m_strFileName.IsEmpty()) {
    m_pThreadDocManager->OpenDocumentFile(m_strFileName);
  } else {
    m_pThreadDocManager->OnFileNew();
  }
  // The template makes its first frame the main window of the application
  // when that has none: here the frame is this thread's, and the main
  // thread keeps no window.
  if (pApp && pApp->m_pMainWnd && pApp->m_pMainWnd->GetSafeHwnd()) {
    if (!m_pMainWnd) m_pMainWnd = pApp->m_pMainWnd;
    if (pApp->m_pMainWnd == m_pMainWnd) pApp->m_pMainWnd = nullptr;
  }
  auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pMainWnd);
  if (!pFrame || !pFrame->GetSafeHwnd()) {
    m_pMainWnd = nullptr;
    return FALSE;
  }
  // The frame the template has just shown stays shown while it moves to its
  // restored placement below. Hiding it here and showing it again at once
  // would race the X window manager: a window mapped again before the
  // manager has taken in its withdrawal is left unmapped, and the
  // construction's window never appeared.

  // The frame's end is this thread's end.
  auto* pWatch = new CFrameWatch(this);
  if (pWatch->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), pFrame, 0))
    m_pWatch = pWatch;
  else
    delete pWatch;

  if (m_pDLLwrapper) {
    // Every module kept at start-up exports these two.
    m_pDLLwrapper->DLLSetBC_MENU();
    pFrame->ShowWindow(VisibleShowCommand(m_pDLLwrapper->DLLRestoreWindow()));
  } else {
    pFrame->ShowWindow(SW_SHOW);
  }
  // The frame is on the screen, in front and active before the module's
  // start-up work: the dialogs that work may open (the option settings of a
  // new construction) come up over it, not behind the program that started
  // this one.
  pFrame->UpdateWindow();
  pFrame->BringWindowToTop();
  pFrame->SetForegroundWindow();
  if (m_pDLLwrapper && m_pDLLwrapper->DLLStartProcess) m_pDLLwrapper->DLLStartProcess();
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->BringWindowToTop();
  return TRUE;
}

int CDocTempThread::ExitInstance() {
  if (m_bEnded) return 0;
  m_bEnded = TRUE;
  if (m_pWatch && m_pWatch->GetSafeHwnd()) {
    static_cast<CFrameWatch*>(m_pWatch)->m_pThread = nullptr;
  }
  m_pWatch = nullptr;
  delete m_pDLLwrapper;
  m_pDLLwrapper = nullptr;
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->DestroyWindow();
  m_pMainWnd = nullptr;
  if (m_pThreadDocManager) {
    m_pThreadDocManager->CloseAllDocuments(TRUE);
    delete m_pThreadDocManager;
    m_pThreadDocManager = nullptr;
  }
  // The main thread removes this object from its list and deletes it. (A
  // thread of its own would wait for m_Release here; this object shares the
  // GUI thread, so the main thread's handler runs after we return.)
  if (CWinApp* pApp = AfxGetApp()) pApp->PostThreadMessage(WM_DOCTHREAD_ENDED, reinterpret_cast<WPARAM>(this), 0);
  return CWinThread::ExitInstance();
}

void CDocTempThread::OnWindowList(UINT nID) {
  CNxDocManager* pManager = ProgramManager();
  if (!pManager) return;
  CSingleLock lock(&pManager->m_csList, TRUE);
  POSITION pos = pManager->m_ThreadList.FindIndex(static_cast<INT_PTR>(nID - ID_WINDOW_LIST_FIRST));
  if (!pos) return;
  auto* pThread = static_cast<CDocTempThread*>(pManager->m_ThreadList.GetAt(pos));
  CWnd* pWnd = pThread->m_pMainWnd;
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  pWnd->ShowWindow(SW_RESTORE);
  pWnd->SetForegroundWindow();
}
