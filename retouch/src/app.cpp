/*
 * Starts the editor as a single instance, hands it a command line and returns the saved result as
 * the process code. InitInstance takes the mutex, builds the document, view and frame through the
 * template, reads the options and then tells the frame that the view is ready. The document's
 * constructor fetches the command line from here, so SetEditorArguments has to run before
 * InitInstance.
 */
#include "app.h"

#include <afxdocview_.h>

#include "doc.h"
#include "mainfrm.h"
#include "resource.h"
#include "view.h"

namespace {
CString g_editorCmdLine;
// Tells an empty argument list from one that was not set: with argc 1 the line is empty, yet
// m_lpCmdLine is not used.
bool g_haveEditorCmdLine = false;
}  // namespace

BEGIN_MESSAGE_MAP(CImageEditApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CImageEditApp* EditApp() { return static_cast<CImageEditApp*>(AfxGetApp()); }

CImageEditApp::CImageEditApp() : CWinApp(nullptr) {}

void CImageEditApp::SetEditorArguments(int argc, char** argv) {
  // Callers pass the image path as the first argument of a list; it stands
  // for the quoted path of the editor's command line.
  CString line;
  for (int i = 1; i < argc; ++i) {
    CString a = argv[i];
    // A path C:\a b.jpg followed by -D becomes "C:\a b.jpg" -D, while a leading -D stays unquoted
    // and so is read as a switch.
    if (i == 1 && !a.IsEmpty() && a[0] != '-') a = "\"" + a + "\"";
    if (i > 1) line += ' ';
    line += a;
  }
  g_editorCmdLine = line;
  g_haveEditorCmdLine = true;
}

CString CImageEditApp::EditorCommandLine() const {
  if (g_haveEditorCmdLine) return g_editorCmdLine;
  return m_lpCmdLine ? CString(m_lpCmdLine) : CString();
}

BOOL CImageEditApp::InitInstance() {
  // Must precede ProcessShellCommand, whose new document stores the original path in m_exit.
  m_exit = CExitCodeTracker();
  if (!m_instance.Acquire("retouch")) return FALSE;
  SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  LoadStdProfileSettings(5);

  CSingleDocTemplate* tmpl = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQVVIEWDoc), RUNTIME_CLASS(CRetouchFrame),
                                                    RUNTIME_CLASS(CQVVIEWView));
  AddDocTemplate(tmpl);

  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  if (!m_pMainWnd) return FALSE;
  m_pMainWnd->DragAcceptFiles(TRUE);
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();

  // Loading takes its size index from m_options, so they are read before the ready command.
  ReadOptions();
  m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_READY, 0);
  return TRUE;
}

int CImageEditApp::ExitInstance() {
  m_instance.Release();
  CWinApp::ExitInstance();
  return m_exit.Code();
}

BOOL CImageEditApp::OnIdle(LONG lCount) {
  CRetouchFrame* frame = dynamic_cast<CRetouchFrame*>(m_pMainWnd);
  if (frame) {
    HWND keepBehind = frame->m_hPhotoDialog ? frame->m_hPhotoDialog : frame->m_hPhotoMain;
    if (keepBehind && ::GetForegroundWindow() == keepBehind) frame->SetForegroundWindow();
  }
  return CWinApp::OnIdle(lCount);
}

void CImageEditApp::SetFrameTitle(LPCTSTR) {
  if (m_pMainWnd) m_pMainWnd->SetWindowText("画像編集 ");
}

void CImageEditApp::ReadOptions() { ReadEditorOptions(m_options); }
