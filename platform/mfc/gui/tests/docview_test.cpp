// A single-document application: a document read and written through an
// archive, a scroll view and a frame loaded from the test resources. Covers
// opening, command routing, the modified flag and save prompt, view updates,
// scroll positions, printing to PDF and the clipboard.
#include <afxwin.h>
#include <afxext.h>
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <regex>
#include <filesystem>
#include <string>
#include <vector>

#include "docview_resource.h"
#include "win/pathmap.h"

namespace {

std::vector<std::string> g_log;
int g_frameUpdates = 0;  // calls of the frame command's update handler
BOOL g_frameEnabled = TRUE;  // what the frame command's update handler answers

// The menu bar a top-level window with a menu shows across its top.
QMenuBar* MenuBarOf(CWnd* w) {
  auto* qw = static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd()));
  return qw ? qw->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly) : nullptr;
}
int MenuHeight(CWnd* w) {
  QMenuBar* bar = MenuBarOf(w);
  return bar && bar->isVisible() ? bar->height() : 0;
}

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  CString m_text;
  // How a save goes: written, nothing written (a document that keeps its
  // data elsewhere), or a write that fails midway.
  enum Store { kWrite, kNothing, kFail } m_store = kWrite;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      if (m_store == kNothing) return;
      ar << m_text;
      if (m_store == kFail) AfxThrowArchiveException(CArchiveException::generic);
    } else
      ar >> m_text;
  }
  void DeleteContents() override { m_text.Empty(); }

 protected:
  afx_msg void OnDoc() { g_log.push_back("doc"); }
  afx_msg void OnShared() { g_log.push_back("doc-shared"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(ID_CMD_DOC, OnDoc)
  ON_COMMAND(ID_CMD_SHARED, OnShared)
END_MESSAGE_MAP()

class CTestView : public CScrollView {
  DECLARE_DYNCREATE(CTestView)
 public:
  int m_updates = 0;
  LPARAM m_lastHint = -1;
  int m_printedPages = 0;
  int m_beganPrinting = 0, m_endedPrinting = 0;
  UINT m_pageCount = 0;  // pages the view says it has (0: as many as it prints)
  int m_printDpi = 0;
  BOOL m_printing = FALSE;
  CRect m_printRect;
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(2000, 1500));
    CScrollView::OnInitialUpdate();
  }
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    ++m_updates;
    m_lastHint = lHint;
    CScrollView::OnUpdate(pSender, lHint, pHint);
  }
  void OnDraw(CDC* pDC) override {
    auto* doc = static_cast<CTestDoc*>(GetDocument());
    pDC->TextOut(10, 10, doc ? (LPCTSTR)doc->m_text : "");
    pDC->Rectangle(0, 0, 200, 100);
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    ++m_printedPages;
    m_printDpi = pDC->GetDeviceCaps(LOGPIXELSX);
    m_printing = pDC->IsPrinting();
    m_printRect = pInfo->m_rectDraw;
    CScrollView::OnPrint(pDC, pInfo);
  }
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    if (m_pageCount) pInfo->SetMaxPage(m_pageCount);
    return CScrollView::OnPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override {
    ++m_beganPrinting;
    CScrollView::OnBeginPrinting(pDC, pInfo);
  }
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override {
    ++m_endedPrinting;
    CScrollView::OnEndPrinting(pDC, pInfo);
  }

 protected:
  afx_msg void OnView() { g_log.push_back("view"); }
  afx_msg void OnShared() { g_log.push_back("view-shared"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CScrollView)
BEGIN_MESSAGE_MAP(CTestView, CScrollView)
  ON_COMMAND(ID_CMD_VIEW, OnView)
  ON_COMMAND(ID_CMD_SHARED, OnShared)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)
 protected:
  afx_msg void OnFrame() { g_log.push_back("frame"); }
  afx_msg void OnUpdateFrame(CCmdUI* ui) {
    ++g_frameUpdates;
    ui->Enable(g_frameEnabled);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_COMMAND(ID_CMD_FRAME, OnFrame)
  ON_UPDATE_COMMAND_UI(ID_CMD_FRAME, OnUpdateFrame)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("写真ビューア") {}

 protected:
  afx_msg void OnApp() { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_CMD_APP, OnApp)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

CTestApp theApp;

// Each test writes its files (documents, printed PDFs, the preview's PDF)
// into a folder of its own, removed with everything in it when the test
// ends, and the temporary folder it points TMPDIR at is given back.
class TestFolder : public testing::EmptyTestEventListener {
 public:
  static std::string s_dir;

 private:
  void OnTestStart(const testing::TestInfo&) override {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::string tmpl = std::string(run && *run ? run : "/tmp") + "/docview.XXXXXX";
    s_dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
    const char* tmp = std::getenv("TMPDIR");
    m_hadTmp = tmp != nullptr;
    m_tmp = tmp ? tmp : "";
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (m_hadTmp)
      setenv("TMPDIR", m_tmp.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::error_code ec;
    if (!s_dir.empty()) std::filesystem::remove_all(s_dir, ec);
    s_dir.clear();
  }
  bool m_hadTmp = false;
  std::string m_tmp;
};
std::string TestFolder::s_dir;
const bool kTestFolderListed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TestFolder);
  return true;
}();

// A file of the running test, in its own folder.
std::string TempPath(const char* name) {
  if (TestFolder::s_dir.empty()) ADD_FAILURE() << "no folder for the test's files";
  return TestFolder::s_dir + "/" + name;
}

void WriteDocFile(const std::string& path, const char* text) {
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  CArchive ar(&f, CArchive::store);
  ar << CString(text);
  ar.Close();
  f.Close();
}

CString ReadDocFile(const std::string& path) {
  CFile f;
  if (!f.Open(path.c_str(), CFile::modeRead)) return "<missing>";
  CArchive ar(&f, CArchive::load);
  CString s;
  ar >> s;
  return s;
}

class DocView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AfxWinInit();
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                                 RUNTIME_CLASS(CTestView)));
  }
  // Opens a fresh document file in the application's one frame.
  void SetUp() override {
    g_log.clear();
    // A new file each time: opening the file already open only activates it.
    static int n = 0;
    path_ = TempPath(("工事写真" + std::to_string(++n) + ".nxd").c_str());
    WriteDocFile(path_, "工事写真");
    if (CDocument* old = Doc()) old->SetModifiedFlag(FALSE);
    doc_ = static_cast<CTestDoc*>(theApp.OpenDocumentFile(path_.c_str()));
    ASSERT_NE(doc_, nullptr);
    frame_ = dynamic_cast<CTestFrame*>(theApp.m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<CTestView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    view_->m_printedPages = view_->m_beganPrinting = view_->m_endedPrinting = 0;
    frame_->MoveWindow(0, 0, 400, 300);
  }
  static CDocument* Doc() {
    POSITION pos = theApp.GetFirstDocTemplatePosition();
    CDocTemplate* t = pos ? theApp.GetNextDocTemplate(pos) : nullptr;
    POSITION dp = t ? t->GetFirstDocPosition() : nullptr;
    return dp ? t->GetNextDoc(dp) : nullptr;
  }
  std::string path_;
  CTestDoc* doc_ = nullptr;
  CTestFrame* frame_ = nullptr;
  CTestView* view_ = nullptr;
};

TEST_F(DocView, OpensDocumentIntoFrameAndView) {
  EXPECT_EQ(doc_->m_text, "工事写真");
  EXPECT_EQ(doc_->GetPathName(), path_.c_str());
  EXPECT_EQ(doc_->GetTitle(), path_.substr(path_.rfind('/') + 1).c_str());
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(view_->GetDocument(), doc_);
  EXPECT_EQ(frame_->GetActiveDocument(), doc_);
  EXPECT_EQ(view_->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  CString title;
  frame_->GetWindowText(title);
  EXPECT_EQ(title, doc_->GetTitle() + " - 写真ビューア");
  CString ext;
  EXPECT_TRUE(doc_->GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt));
  EXPECT_EQ(ext, ".nxd");

  // The view pane fills the frame's client area below the menu bar.
  CRect client, pane;
  frame_->GetClientRect(&client);
  client.top += MenuHeight(frame_);
  EXPECT_GT(MenuHeight(frame_), 0);
  view_->GetWindowRect(&pane);
  frame_->ScreenToClient(&pane);
  EXPECT_EQ(pane, client);

  // Opening the open file again only brings it forward (nothing is reloaded).
  doc_->m_text = "未保存";
  EXPECT_EQ(theApp.OpenDocumentFile(path_.c_str()), doc_);
  EXPECT_EQ(doc_->m_text, "未保存");

  // The single-document template reuses the document for the next file.
  doc_->SetModifiedFlag(FALSE);
  std::string other = TempPath("other.nxd");
  WriteDocFile(other, "別");
  EXPECT_EQ(theApp.OpenDocumentFile(other.c_str()), doc_);
  EXPECT_EQ(doc_->m_text, "別");
  EXPECT_EQ(theApp.m_pMainWnd, frame_);
}

TEST_F(DocView, FailedOpenIsReportedAndKeepsDocument) {
  AfxTestHook hook;
  EXPECT_EQ(theApp.OpenDocumentFile(TempPath("missing.nxd").c_str()), nullptr);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_NE(hook.Last()->text.find("missing.nxd"), std::string::npos);
  EXPECT_EQ(doc_->m_text, "工事写真");
  EXPECT_EQ(doc_->GetPathName(), path_.c_str());
}

TEST_F(DocView, CommandsRouteViewDocumentFrameApp) {
  struct Case {
    UINT id;
    const char* handler;
  } cases[] = {{ID_CMD_VIEW, "view"},           {ID_CMD_DOC, "doc"}, {ID_CMD_FRAME, "frame"},
               {ID_CMD_APP, "app"},             {ID_CMD_SHARED, "view-shared"}};
  for (const Case& c : cases) {
    g_log.clear();
    frame_->SendMessage(WM_COMMAND, c.id, 0);
    ASSERT_EQ(g_log.size(), 1u) << c.handler;
    EXPECT_EQ(g_log[0], c.handler);
  }
  // The frame's accelerator table (F5) turns a key into the command.
  g_log.clear();
  MSG key = {};
  key.hwnd = view_->m_hWnd;
  key.message = WM_KEYDOWN;
  key.wParam = VK_F5;
  EXPECT_TRUE(static_cast<CWnd*>(frame_)->PreTranslateMessage(&key));
  EXPECT_EQ(g_log, std::vector<std::string>{"view"});

  // An accelerator whose command its update handler greys does nothing; the
  // same command sent by the program still runs.
  auto pressF6 = [&] {
    MSG f6 = {};
    f6.hwnd = view_->m_hWnd;
    f6.message = WM_KEYDOWN;
    f6.wParam = VK_F6;
    return static_cast<CWnd*>(frame_)->PreTranslateMessage(&f6);
  };
  for (BOOL enabled : {TRUE, FALSE}) {
    g_log.clear();
    g_frameEnabled = enabled;
    EXPECT_TRUE(pressF6());
    EXPECT_EQ(g_log, enabled ? std::vector<std::string>{"frame"} : std::vector<std::string>{}) << enabled;
  }
  g_log.clear();
  frame_->SendMessage(WM_COMMAND, ID_CMD_FRAME, 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
  g_frameEnabled = TRUE;

  // A command without a handler reaches nobody, and its menu item is greyed
  // as its drop-down opens. An idle pass asks no menu item's handler: the
  // items are brought up to date only as they come into view.
  g_log.clear();
  frame_->SendMessage(WM_COMMAND, ID_CMD_NONE, 0);
  EXPECT_TRUE(g_log.empty());
  CMenu* menu = frame_->GetMenu();
  ASSERT_NE(menu, nullptr);
  CMenu* drop = nullptr;
  for (int i = 0; !drop && i < menu->GetMenuItemCount(); ++i)
    if (CMenu* sub = menu->GetSubMenu(i))
      if (sub->GetMenuState(ID_CMD_NONE, MF_BYCOMMAND) != (UINT)-1) drop = sub;
  ASSERT_NE(drop, nullptr);
  g_frameUpdates = 0;
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(g_frameUpdates, 0);
  EXPECT_FALSE(menu->GetMenuState(ID_CMD_NONE, MF_BYCOMMAND) & MF_GRAYED);
  frame_->SendMessage(WM_INITMENUPOPUP, (WPARAM)drop->m_hMenu, 1);
  EXPECT_EQ(g_frameUpdates, 1);
  EXPECT_TRUE(menu->GetMenuState(ID_CMD_NONE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(menu->GetMenuState(ID_CMD_DOC, MF_BYCOMMAND) & MF_GRAYED);
}

// The frame's menu is a bar across its top: each drop-down is brought up to
// date by the command handlers when it opens, and the item picked runs its
// command; a new menu replaces the bar's items.
TEST_F(DocView, MenuBarShowsTheFramesMenuAndRunsItsCommands) {
  QMenuBar* bar = MenuBarOf(frame_);
  ASSERT_NE(bar, nullptr);
  QList<QAction*> tops = bar->actions();
  ASSERT_EQ(tops.size(), 2);
  EXPECT_EQ(tops[0]->text(), QString::fromUtf8(u8"ファイル(&F)"));
  EXPECT_EQ(bar->width(), static_cast<QWidget*>(AfxGetQWidget(frame_->m_hWnd))->width());
  QMenu* drop = tops[1]->menu();
  ASSERT_NE(drop, nullptr);
  emit drop->aboutToShow();
  QAction *none = nullptr, *frame = nullptr;
  for (QAction* a : drop->actions()) {
    if (a->text() == QString::fromUtf8(u8"処理なし")) none = a;
    if (a->text() == QString::fromUtf8(u8"フレーム")) frame = a;
  }
  ASSERT_TRUE(none && frame);
  EXPECT_FALSE(none->isEnabled());
  EXPECT_TRUE(frame->isEnabled());

  // The status bar shows the prompt of the item under the mouse, and the
  // idle text once the menu closes.
  CStatusBar status;
  static const UINT panes[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.Create(frame_));
  status.SetIndicators(panes, 1);
  emit drop->hovered(frame);
  EXPECT_STREQ((LPCTSTR)status.GetPaneText(0), "フレームの処理を実行します");
  emit drop->hovered(none);
  EXPECT_STREQ((LPCTSTR)status.GetPaneText(0), "");
  emit drop->aboutToHide();
  EXPECT_STREQ((LPCTSTR)status.GetPaneText(0), "レディ");
  status.DestroyWindow();
  g_log.clear();
  frame->trigger();
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  EXPECT_EQ(g_log, std::vector<std::string>{"frame"});

  CMenu other;
  other.CreateMenu();
  other.AppendMenu(MF_STRING, ID_CMD_VIEW, "表示(&V)");
  CMenu* old = frame_->GetMenu();
  HMENU keep = old ? old->m_hMenu : nullptr;
  frame_->SetMenu(&other);
  ASSERT_NE(MenuBarOf(frame_), nullptr);
  ASSERT_EQ(MenuBarOf(frame_)->actions().size(), 1);
  EXPECT_EQ(MenuBarOf(frame_)->actions()[0]->text(), QString::fromUtf8(u8"表示(&V)"));
  ::SetMenu(frame_->m_hWnd, keep);
  EXPECT_EQ(MenuBarOf(frame_)->actions().size(), 2);
  other.DestroyMenu();
}

TEST_F(DocView, BarsTakeTheirEdgesAndFollowCommandUi) {
  CToolBar tool;
  CStatusBar status;
  ASSERT_TRUE(tool.Create(frame_));
  const UINT buttons[] = {ID_CMD_VIEW, ID_SEPARATOR, ID_CMD_NONE, ID_CMD_FRAME};
  ASSERT_TRUE(tool.SetButtons(buttons, 4));
  ASSERT_TRUE(status.Create(frame_));
  const UINT panes[] = {ID_SEPARATOR};
  status.SetIndicators(panes, 1);
  frame_->RecalcLayout();

  auto rectIn = [&](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    frame_->ScreenToClient(&r);
    return r;
  };
  CRect client, t = rectIn(&tool), st = rectIn(&status), v = rectIn(view_);
  frame_->GetClientRect(&client);
  client.top += MenuHeight(frame_);
  EXPECT_EQ(t.top, client.top);
  EXPECT_EQ(st.bottom, client.bottom);
  EXPECT_EQ(v.top, t.bottom);
  EXPECT_EQ(v.bottom, st.top);
  EXPECT_EQ(v.Width(), client.Width());

  // An idle pass, sent as the program's idle time sends it (the frame, then
  // every window in it): buttons without a handler are disabled, and each
  // button's handler is asked once.
  g_frameUpdates = 0;
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  frame_->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_FALSE(tool.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(tool.GetButtonStyle(2) & TBBS_DISABLED);
  EXPECT_FALSE(tool.GetButtonStyle(3) & TBBS_DISABLED);
  EXPECT_EQ(g_frameUpdates, 1);

  // A hidden bar gives its strip back to the view.
  frame_->ShowControlBar(&status, FALSE, FALSE);
  EXPECT_EQ(rectIn(view_).bottom, client.bottom);
  tool.DestroyWindow();
  status.DestroyWindow();
  frame_->RecalcLayout();
  EXPECT_EQ(rectIn(view_), client);
}

// Bars docked after the frame's own bars take their strips in docking order,
// whatever their ids, and a bar shown or hidden moves the view at once.
TEST_F(DocView, DockedBarsTakeTheirStripsInDockingOrder) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame_));
  const UINT panes[] = {ID_SEPARATOR};
  status.SetIndicators(panes, 1);
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  CToolBar top, bottom;
  const UINT buttons[] = {ID_CMD_VIEW};
  ASSERT_TRUE(top.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP, 128));
  ASSERT_TRUE(bottom.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP, 129));
  top.SetButtons(buttons, 1);
  bottom.SetButtons(buttons, 1);
  frame_->DockControlBar(&top);
  frame_->DockControlBar(&bottom, AFX_IDW_DOCKBAR_BOTTOM);

  auto rectIn = [&](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    frame_->ScreenToClient(&r);
    return r;
  };
  CRect client, t = rectIn(&top), b = rectIn(&bottom), st = rectIn(&status), v = rectIn(view_);
  frame_->GetClientRect(&client);
  client.top += MenuHeight(frame_);
  EXPECT_EQ(st.bottom, client.bottom);  // the frame's own bar first: the whole bottom edge
  EXPECT_EQ(b.bottom, st.top);          // then the docked bars
  EXPECT_EQ(t.top, client.top);
  EXPECT_GT(t.Height(), 0);
  EXPECT_EQ(v, CRect(0, t.bottom, client.right, b.top));

  top.ShowWindow(SW_HIDE);
  EXPECT_EQ(rectIn(view_).top, client.top);
  top.ShowWindow(SW_SHOW);
  EXPECT_EQ(rectIn(view_).top, t.bottom);
  frame_->ShowControlBar(&status, FALSE, FALSE);
  EXPECT_EQ(rectIn(&bottom).bottom, client.bottom);
  EXPECT_EQ(rectIn(view_).bottom, rectIn(&bottom).top);

  top.DestroyWindow();
  bottom.DestroyWindow();
  status.DestroyWindow();
  frame_->RecalcLayout();
  EXPECT_EQ(rectIn(view_), client);
}

TEST_F(DocView, ModifiedDocumentAsksBeforeClosing) {
  doc_->m_text = "変更後";
  doc_->SetModifiedFlag();
  std::string prompt = path_.substr(path_.rfind('/') + 1) + " への変更を保存しますか?";
  {
    // Cancel keeps the frame and the changes.
    AfxTestHook hook;
    hook.AnswerMessageBox(IDCANCEL);
    frame_->SendMessage(WM_CLOSE);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->kind, AfxShownRecord::MessageBox);
    EXPECT_EQ(hook.Last()->text, prompt);
    EXPECT_EQ(hook.Last()->type & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
    EXPECT_EQ(theApp.m_pMainWnd, frame_);
    EXPECT_TRUE(::IsWindow(frame_->m_hWnd));
    EXPECT_TRUE(doc_->IsModified());
  }
  {
    // "No" leaves the file as it was.
    AfxTestHook hook;
    hook.AnswerMessageBox(IDNO);
    EXPECT_TRUE(doc_->SaveModified());
    EXPECT_EQ(ReadDocFile(path_), "工事写真");
  }
  {
    // "Yes" writes the document and clears the flag.
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    EXPECT_TRUE(doc_->SaveModified());
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(ReadDocFile(path_), "変更後");
  }
  // An unmodified document closes without asking.
  AfxTestHook hook;
  EXPECT_TRUE(doc_->SaveModified());
  EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(DocView, SaveCommandsWriteTheFile) {
  doc_->m_text = "上書き";
  doc_->SetModifiedFlag();
  frame_->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(ReadDocFile(path_), "上書き");

  // Save As takes the name from the file dialog and renames the document.
  std::string copy = TempPath("copy.nxd");
  AfxTestHook hook;
  AfxFileAnswer answer;
  answer.paths.push_back(copy);
  hook.AnswerFileDialog(answer);
  frame_->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  EXPECT_EQ(ReadDocFile(copy), "上書き");
  EXPECT_EQ(doc_->GetPathName(), copy.c_str());
  EXPECT_EQ(doc_->GetTitle(), copy.substr(copy.rfind('/') + 1).c_str());
}

// A save that writes nothing or fails midway leaves the file as it was,
// says so and keeps the document modified; no temporary is left beside it.
TEST_F(DocView, SaveThatWritesNothingOrFailsKeepsTheFile) {
  for (CTestDoc::Store store : {CTestDoc::kNothing, CTestDoc::kFail}) {
    AfxTestHook hook;
    doc_->m_text = "新しい内容";
    doc_->m_store = store;
    doc_->SetModifiedFlag();
    frame_->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    doc_->m_store = CTestDoc::kWrite;
    EXPECT_EQ(ReadDocFile(path_), "工事写真") << store;
    EXPECT_TRUE(doc_->IsModified()) << store;
    ASSERT_NE(hook.Last(), nullptr) << store;
    EXPECT_NE(hook.Last()->text.find("保存できませんでした"), std::string::npos) << hook.Last()->text;
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(TestFolder::s_dir)) {
      ++entries;
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
    EXPECT_EQ(entries, 1) << store;
  }
}

TEST_F(DocView, FileOpenCommandAsksForTheFile) {
  std::string other = TempPath("開く.nxd");
  WriteDocFile(other, "開いた");
  AfxTestHook hook;
  AfxFileAnswer answer;
  answer.paths.push_back(other);
  hook.AnswerFileDialog(answer);
  frame_->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->kind, AfxShownRecord::FileDialog);
  EXPECT_NE(hook.Last()->filter.find("写真ファイル (*.nxd)|*.nxd|"), std::string::npos);
  EXPECT_EQ(doc_->GetPathName(), other.c_str());
  EXPECT_EQ(doc_->m_text, "開いた");
}

TEST_F(DocView, UpdateAllViewsSkipsTheSender) {
  int before = view_->m_updates;
  doc_->UpdateAllViews(nullptr, 7);
  EXPECT_EQ(view_->m_updates, before + 1);
  EXPECT_EQ(view_->m_lastHint, 7);
  doc_->UpdateAllViews(view_, 8);
  EXPECT_EQ(view_->m_updates, before + 1);
}

TEST_F(DocView, ScrollPositionsInTextAndMetricMapModes) {
  CRect rc;
  view_->GetClientRect(&rc);
  ASSERT_GT(rc.Width(), 0);
  ASSERT_LT(rc.Width(), 900);

  view_->SetScrollSizes(MM_TEXT, CSize(2000, 1500));
  view_->ScrollToPosition(CPoint(100, 200));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(100, 200));
  EXPECT_EQ(view_->GetDeviceScrollPosition(), CPoint(100, 200));
  {
    // The prepared DC maps the scroll position to the window's corner.
    CClientDC dc(view_);
    view_->OnPrepareDC(&dc);
    CPoint pt(100, 200);
    dc.LPtoDP(&pt);
    EXPECT_EQ(pt, CPoint(0, 0));
  }
  // Scroll bar codes and the wheel move by a line (1/100) or a page (1/10).
  struct Step {
    UINT msg;
    WPARAM wp;
    CPoint expect;
  } steps[] = {{WM_VSCROLL, SB_LINEDOWN, {100, 215}},   {WM_VSCROLL, SB_PAGEDOWN, {100, 365}},
               {WM_HSCROLL, SB_LINEUP, {80, 365}},      {WM_VSCROLL, SB_TOP, {80, 0}},
               {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), {80, 45}}};
  for (const Step& st : steps) {
    view_->SendMessage(st.msg, st.wp, 0);
    EXPECT_EQ(view_->GetScrollPosition(), st.expect) << st.msg << " " << st.wp;
  }
  EXPECT_EQ(view_->GetScrollPos(SB_VERT), 45);
  // Positions past the end stop where the last page shows.
  view_->ScrollToPosition(CPoint(5000, 5000));
  EXPECT_EQ(view_->GetDeviceScrollPosition(), CPoint(2000 - rc.Width(), 1500 - rc.Height()));

  // 0.1 mm units, y upwards: 25.4 mm = 96 pixels.
  view_->SetScrollSizes(MM_LOMETRIC, CSize(2540, 2540));
  EXPECT_EQ(view_->GetTotalSize(), CSize(2540, 2540));
  view_->ScrollToPosition(CPoint(254, -508));
  EXPECT_EQ(view_->GetDeviceScrollPosition(), CPoint(96, 192));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(254, -508));
  {
    CClientDC dc(view_);
    view_->OnPrepareDC(&dc);
    CPoint pt(254, -508);
    dc.LPtoDP(&pt);
    EXPECT_EQ(pt, CPoint(0, 0));
  }
}

// Pages of a PDF written by a printer DC.
long PdfPages(const std::string& pdf) {
  CFile f;
  if (!f.Open(pdf.c_str(), CFile::modeRead)) return -1;
  std::string bytes((size_t)f.GetLength(), '\0');
  f.Read(&bytes[0], (UINT)bytes.size());
  if (bytes.compare(0, 5, "%PDF-") != 0) return -1;
  std::regex page("/Type\\s*/Page[^s]");
  return (long)std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator());
}

TEST_F(DocView, PrintsOnePageToPdf) {
  setenv("NX_PRINTER", "PDF", 1);
  std::string pdf = TempPath("印刷.pdf");
  ::DeleteFile(pdf.c_str());
  AfxTestHook hook;
  AfxFileAnswer answer;
  answer.paths.push_back(pdf);
  hook.AnswerFileDialog(answer);
  CPrintInfo info;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(view_->PrintDocument(&info));
  EXPECT_EQ(view_->m_printedPages, 1);
  EXPECT_TRUE(view_->m_printing);
  EXPECT_EQ(view_->m_printDpi, 300);
  // A4 at 300 dpi, in the view's MM_TEXT units.
  EXPECT_NEAR(view_->m_printRect.Width(), 2480, 2);
  EXPECT_NEAR(view_->m_printRect.Height(), 3508, 2);

  // (File names here are code page 932; CFile maps them to the system's.)
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(DocView, PrinterDcDrawsPagesThroughCdc) {
  std::string pdf = TempPath("二頁.pdf");
  CDC dc;
  ASSERT_TRUE(dc.Attach(AfxCreatePrinterDC("PDF", pdf.c_str())));
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(PHYSICALWIDTH));
  EXPECT_EQ(dc.EndPage(), SP_ERROR);  // no document yet
  ASSERT_GT(dc.StartDoc("二頁"), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(300, 300, "工事写真");
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  HDC h = dc.Detach();
  ::DeleteDC(h);
  EXPECT_EQ(PdfPages(pdf), 2);
  // A DC made after the printer DC is gone is a screen DC again.
  HDC mem = ::CreateCompatibleDC(nullptr);
  EXPECT_EQ(::GetDeviceCaps(mem, LOGPIXELSX), 96);
  ::DeleteDC(mem);
  EXPECT_EQ(AfxCreatePrinterDC("no-such-printer"), nullptr);
}

// A printer DC reset to a device mode takes its paper and orientation for
// the pages drawn after it, and its PDF has that page size; a DC in a
// document is not reset.
TEST_F(DocView, PrinterDcResetToADeviceModeTakesItsPaper) {
  std::string pdf = TempPath("reset.pdf");
  CDC dc;
  ASSERT_TRUE(dc.Attach(AfxCreatePrinterDC("PDF", pdf.c_str())));
  int width = dc.GetDeviceCaps(HORZRES), height = dc.GetDeviceCaps(VERTRES);
  ASSERT_LT(width, height);
  DEVMODE dm{};
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  dm.dmPaperSize = DMPAPER_A3;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_TRUE(AfxResetPrinterDC(dc.GetSafeHdc(), &dm));
  // A3 across: the A4 page's height is A3's short side.
  EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), height, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), height * 1.414, 8);
  ASSERT_GT(dc.StartDoc("reset"), 0);
  EXPECT_FALSE(AfxResetPrinterDC(dc.GetSafeHdc(), &dm));
  ASSERT_GT(dc.StartPage(), 0);
  dc.Rectangle(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  ::DeleteDC(dc.Detach());
  FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  std::string info(buf, fread(buf, 1, sizeof buf, p));
  pclose(p);
  if (info.empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  double w = 0, h = 0;
  size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
  EXPECT_NEAR(w, 1190.55, 1.5);
  EXPECT_NEAR(h, 841.89, 1.5);
}

// A 24-bit picture on a printer's page lands as on any other DC: bottom-up
// and top-down rows, part of the picture, enlarged and reduced, clipped.
TEST_F(DocView, PicturesOnAPrinterPageMatchTheOtherDcs) {
  // 5 x 4 pixels, every one its own colour; rows padded to 16 bytes.
  const int w = 5, h = 4, stride = 16;
  std::vector<BYTE> pixels(stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[y * stride + x * 3];
      p[0] = (BYTE)(40 * x);
      p[1] = (BYTE)(60 * y);
      p[2] = (BYTE)(200 - 10 * (x + y));
    }
  struct Case {
    const char* name;
    bool topDown;
    int dx, dy, dw, dh, sx, sy, sw, sh;
    bool clip;
  } cases[] = {
      {"whole, bottom-up", false, 10, 10, 5, 4, 0, 0, 5, 4, false},
      {"whole, top-down", true, 10, 10, 5, 4, 0, 0, 5, 4, false},
      {"part, bottom-up, enlarged", false, 3, 7, 9, 6, 1, 1, 3, 2, false},
      {"part, top-down, enlarged", true, 3, 7, 9, 6, 1, 1, 3, 2, false},
      {"clipped", false, 0, 0, 10, 8, 0, 0, 5, 4, true},
  };
  for (const Case& c : cases) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = c.topDown ? -h : h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    CDC printer, screen;
    ASSERT_TRUE(printer.Attach(AfxCreatePrinterDC("PDF", TempPath("picture.pdf").c_str())));
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CBitmap bm;
    ASSERT_TRUE(bm.CreateCompatibleBitmap(&printer, 40, 40));
    CBitmap* old = screen.SelectObject(&bm);
    screen.PatBlt(0, 0, 40, 40, WHITENESS);
    for (CDC* dc : {&printer, &screen}) {
      dc->SetStretchBltMode(COLORONCOLOR);
      if (c.clip) dc->IntersectClipRect(2, 2, 6, 5);
      EXPECT_EQ(dc->StretchDIBits(c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, pixels.data(), &bmi, DIB_RGB_COLORS,
                                  SRCCOPY),
                h)
          << c.name;
    }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(printer.GetPixel(x, y), screen.GetPixel(x, y)) << c.name << " at " << x << "," << y;
    screen.SelectObject(old);
    HDC hp = printer.Detach();
    AfxDeletePrinterDC(hp);
    ::DeleteDC(hp);
  }
}

// The text pdftotext reads from one page of a PDF (UTF-8), or "<failed>".
std::string PdfText(const std::string& pdf, int page) {
  std::string cmd = "/usr/bin/pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                    pdf + "' - 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "<failed>";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0 ? out : "<failed>";
}

// Text drawn on a printer DC stays text in the PDF, page by page, whichever
// call drew it; what a clip hides is not there.
TEST_F(DocView, PrintedTextIsTextInThePdf) {
  if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::string pdf = TempPath("text.pdf");
  CDC dc;
  ASSERT_TRUE(dc.Attach(AfxCreatePrinterDC("PDF", pdf.c_str())));
  CFont font;
  font.CreatePointFont(120, "ＭＳ ゴシック", &dc);
  CFont* old = dc.SelectObject(&font);
  ASSERT_GT(dc.StartDoc("text"), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.TextOut(300, 300, "工事写真帳 No.12");
  CRect cell(300, 600, 1500, 700);
  dc.DrawText("撮影箇所 左岸", -1, &cell, DT_SINGLELINE | DT_LEFT);
  CRect clip(300, 900, 400, 1000);
  dc.ExtTextOut(1200, 920, ETO_CLIPPED, &clip, "隠れた文字", nullptr);
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.SetTextCharacterExtra(4);
  dc.TextOut(300, 300, "二頁目");
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  dc.SelectObject(old);
  ::DeleteDC(dc.Detach());

  std::string first = PdfText(pdf, 1), second = PdfText(pdf, 2);
  EXPECT_NE(first.find(u8"工事写真帳 No.12"), std::string::npos) << first;
  EXPECT_NE(first.find(u8"撮影箇所 左岸"), std::string::npos) << first;
  EXPECT_EQ(first.find(u8"隠れた"), std::string::npos) << first;
  EXPECT_EQ(first.find(u8"二頁目"), std::string::npos) << first;
  EXPECT_NE(second.find(u8"二頁目"), std::string::npos) << second;
  EXPECT_EQ(second.find(u8"工事"), std::string::npos) << second;
}

TEST_F(DocView, PreviewPrintsToATemporaryPdf) {
  setenv("NX_PRINTER", "PDF", 1);
  setenv("TMPDIR", TempPath("").c_str(), 1);
  AfxTestHook hook;  // no viewer is started under the hook
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_EQ(view_->m_printedPages, 1);
  EXPECT_EQ(PdfPages(TempPath("") + (LPCTSTR)doc_->GetTitle() + "-preview.pdf"), 1);
  EXPECT_TRUE(hook.Shown().empty());
}

// The preview window: each page is drawn once, nothing is written, and the
// printing ends only when the window closes (or a new preview replaces it).
TEST_F(DocView, PreviewWindowShowsThePagesUntilItCloses) {
  setenv("NX_PRINTER", "PDF", 1);
  setenv("TMPDIR", TempPath("").c_str(), 1);
  AfxTestHook hook;
  ASSERT_TRUE(view_->DoPrintPreview());
  CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(view_);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetPageCount(), 1);
  EXPECT_EQ(view_->m_printedPages, 1);
  EXPECT_FALSE(preview->IsPageBlank(1));
  EXPECT_TRUE(preview->GetPrintInfo()->m_bPreview);
  EXPECT_EQ(view_->m_beganPrinting, 1);
  EXPECT_EQ(view_->m_endedPrinting, 0);
  EXPECT_FALSE(std::filesystem::exists(TempPath("") + (LPCTSTR)doc_->GetTitle() + "-preview.pdf"));

  ASSERT_TRUE(view_->DoPrintPreview());
  EXPECT_EQ(view_->m_endedPrinting, 1) << "the first preview ended";
  preview = CPrintPreviewWnd::Of(view_);
  ASSERT_NE(preview, nullptr);
  preview->Close();
  EXPECT_EQ(CPrintPreviewWnd::Of(view_), nullptr);
  EXPECT_EQ(view_->m_beganPrinting, 2);
  EXPECT_EQ(view_->m_endedPrinting, 2);

  // Pages the view counts beforehand are drawn as they are shown, once.
  view_->m_pageCount = 3;
  view_->m_printedPages = 0;
  ASSERT_TRUE(view_->DoPrintPreview());
  preview = CPrintPreviewWnd::Of(view_);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetPageCount(), 3);
  EXPECT_EQ(view_->m_printedPages, 1);
  preview->ShowPage(3);
  preview->ShowPage(1);
  preview->ShowPage(3);
  EXPECT_EQ(view_->m_printedPages, 2);
  EXPECT_EQ(preview->GetCurPage(), 3);
  preview->Close();
  view_->m_pageCount = 0;
  EXPECT_EQ(view_->m_endedPrinting, 3);
  EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(DocView, PrintingWithoutAFileIsCancelled) {
  setenv("NX_PRINTER", "PDF", 1);
  AfxTestHook hook;
  AfxFileAnswer cancel;
  cancel.bOK = FALSE;
  hook.AnswerFileDialog(cancel);
  CPrintInfo info;
  info.m_bDirect = TRUE;
  EXPECT_FALSE(view_->PrintDocument(&info));
  EXPECT_EQ(view_->m_printedPages, 0);
  // An unknown printer is reported, not printed to.
  setenv("NX_PRINTER", "no-such-printer", 1);
  CPrintInfo info2;
  info2.m_bDirect = TRUE;
  EXPECT_FALSE(view_->PrintDocument(&info2));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->kind, AfxShownRecord::MessageBox);
  setenv("NX_PRINTER", "PDF", 1);
}

// ---- Clipboard

HGLOBAL Block(const void* data, size_t n) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
  std::memcpy(::GlobalLock(h), data, n);
  ::GlobalUnlock(h);
  return h;
}
std::string BlockBytes(HANDLE h) {
  const char* p = static_cast<const char*>(::GlobalLock(h));
  std::string s(p, ::GlobalSize(h));
  ::GlobalUnlock(h);
  return s;
}

TEST_F(DocView, ClipboardTextTravelsAsUtf8) {
  const char text[] = "写真\r\n台帳";
  ASSERT_TRUE(::OpenClipboard(frame_->m_hWnd));
  EXPECT_FALSE(::OpenClipboard(frame_->m_hWnd));  // already open
  ASSERT_TRUE(::EmptyClipboard());
  EXPECT_NE(::SetClipboardData(CF_TEXT, Block(text, sizeof text)), nullptr);
  ASSERT_TRUE(::CloseClipboard());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"写真\n台帳"));

  // Text put there by others comes back as code page 932 with CR LF.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(u8"測点\nNo.1"));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<const char*>(::GlobalLock(h)), "測点\r\nNo.1");
  ::GlobalUnlock(h);
  ::CloseClipboard();
  // Without opening, nothing is set.
  EXPECT_EQ(::SetClipboardData(CF_TEXT, Block(text, sizeof text)), nullptr);
}

TEST_F(DocView, ClipboardPackedDibRoundTrip) {
  // 3 x 2 pixels, 24 bits, bottom-up rows padded to 4 bytes.
  std::vector<unsigned char> dib(sizeof(BITMAPINFOHEADER) + 2 * 12, 0);
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = 3;
  bih->biHeight = 2;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = BI_RGB;
  unsigned char* bits = dib.data() + sizeof(BITMAPINFOHEADER);
  for (int i = 0; i < 9; ++i) bits[i] = (unsigned char)(10 * i + 5);       // bottom row (B,G,R)
  for (int i = 0; i < 9; ++i) bits[12 + i] = (unsigned char)(200 - 7 * i);  // top row

  ASSERT_TRUE(::OpenClipboard(frame_->m_hWnd));
  ::EmptyClipboard();
  ASSERT_NE(::SetClipboardData(CF_DIB, Block(dib.data(), dib.size())), nullptr);
  ::CloseClipboard();
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP));

  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_DIB);
  ASSERT_NE(h, nullptr);
  std::string back = BlockBytes(h);
  ASSERT_GE(back.size(), dib.size());
  auto* bh = reinterpret_cast<const BITMAPINFOHEADER*>(back.data());
  EXPECT_EQ(bh->biWidth, 3);
  EXPECT_EQ(bh->biHeight, 2);
  EXPECT_EQ(bh->biBitCount, 24);
  EXPECT_EQ(0, std::memcmp(back.data() + bh->biSize, bits, 24));
  HBITMAP bmp = (HBITMAP)::GetClipboardData(CF_BITMAP);
  ASSERT_NE(bmp, nullptr);
  BITMAP bm = {};
  ASSERT_TRUE(::GetObject(bmp, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  ::CloseClipboard();

  // A malformed block is refused.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  EXPECT_EQ(::SetClipboardData(CF_DIB, Block(dib.data(), 20)), nullptr);
  ::CloseClipboard();
}

// The names of a drop block through DragQueryFile.
std::vector<std::string> DroppedNames(HDROP drop) {
  std::vector<std::string> names;
  UINT n = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    std::string name(::DragQueryFile(drop, i, nullptr, 0), '\0');
    ::DragQueryFile(drop, i, &name[0], (UINT)name.size() + 1);
    names.push_back(name);
  }
  return names;
}

// Copied files travel as file URLs, as file managers copy them: a block of
// names this program puts there is seen by others as URLs, and files others
// copied come back as a block of names (other URLs left out).
TEST_F(DocView, ClipboardFileListTravelsAsFileUrls) {
  std::string a = u8"/tmp/写真 1.jpg", b = "/tmp/b.jpg";  // file names in UTF-8
  std::vector<std::string> names = {win::ToWindowsPath(a), win::ToWindowsPath(b)};
  std::string block(sizeof(DROPFILES), '\0');
  reinterpret_cast<DROPFILES*>(&block[0])->pFiles = sizeof(DROPFILES);
  for (const auto& n : names) block += n + '\0';
  block += '\0';
  ASSERT_TRUE(::OpenClipboard(frame_->m_hWnd));
  ::EmptyClipboard();
  ASSERT_NE(::SetClipboardData(CF_HDROP, Block(block.data(), block.size())), nullptr);
  ::CloseClipboard();
  QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(urls.size(), 2);
  EXPECT_EQ(urls[0].toLocalFile(), QString::fromUtf8(a.c_str()));
  EXPECT_EQ(urls[1].toLocalFile(), QString::fromUtf8(b.c_str()));

  auto* md = new QMimeData;
  md->setUrls({QUrl::fromLocalFile(QString::fromUtf8(b.c_str())), QUrl("https://example.org/c.jpg"),
               QUrl::fromLocalFile(QString::fromUtf8(a.c_str()))});
  QGuiApplication::clipboard()->setMimeData(md);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_HDROP));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_HDROP);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DroppedNames((HDROP)h), (std::vector<std::string>{names[1], names[0]}));
  ::CloseClipboard();

  // Only web addresses: no file list; a block without names is refused.
  auto* web = new QMimeData;
  web->setUrls({QUrl("https://example.org/c.jpg")});
  QGuiApplication::clipboard()->setMimeData(web);
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_HDROP));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_EQ(::GetClipboardData(CF_HDROP), nullptr);
  ::EmptyClipboard();
  std::string empty(sizeof(DROPFILES) + 2, '\0');
  reinterpret_cast<DROPFILES*>(&empty[0])->pFiles = sizeof(DROPFILES);
  EXPECT_EQ(::SetClipboardData(CF_HDROP, Block(empty.data(), empty.size())), nullptr);
  ::CloseClipboard();
}

TEST_F(DocView, ClipboardRegisteredFormatKeepsBytes) {
  UINT fmt = ::RegisterClipboardFormat("HolloDB DragDrop Picture");
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(::RegisterClipboardFormat("hollodb dragdrop picture"), fmt);
  EXPECT_NE(::RegisterClipboardFormat("別の形式"), fmt);
  char name[64];
  EXPECT_GT(::GetClipboardFormatName(fmt, name, sizeof name), 0);
  EXPECT_STREQ(name, "HolloDB DragDrop Picture");

  const unsigned char data[] = {0, 1, 2, 0xFF, 0x82, 0xA0, 0};
  const char text[] = "写真";
  ASSERT_TRUE(::OpenClipboard(frame_->m_hWnd));
  ::EmptyClipboard();
  ASSERT_NE(::SetClipboardData(fmt, Block(data, sizeof data)), nullptr);
  ASSERT_NE(::SetClipboardData(CF_TEXT, Block(text, sizeof text)), nullptr);
  ::CloseClipboard();

  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->data(QStringLiteral("application/x-nx-HolloDB DragDrop Picture")),
            QByteArray(reinterpret_cast<const char*>(data), sizeof data));

  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_EQ(::CountClipboardFormats(), 3);  // the private format, CF_TEXT, CF_OEMTEXT
  std::vector<UINT> formats;
  for (UINT f = ::EnumClipboardFormats(0); f; f = ::EnumClipboardFormats(f)) formats.push_back(f);
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0], fmt);
  EXPECT_EQ(formats[1], (UINT)CF_TEXT);
  HANDLE h = ::GetClipboardData(fmt);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(BlockBytes(h), std::string(reinterpret_cast<const char*>(data), sizeof data));
  EXPECT_EQ(::GetClipboardData(::RegisterClipboardFormat("別の形式")), nullptr);
  ::CloseClipboard();
}

}  // namespace

namespace {

// A left press and release in the middle of a window, as the mouse gives them.
void ClickMiddle(CWnd* w) {
  auto* qw = static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd()));
  ASSERT_NE(qw, nullptr);
  QPointF at(qw->width() / 2.0, qw->height() / 2.0);
  QPointF global = qw->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qw, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qw, &release);
}

}  // namespace

// A click in a view of a document's own frame makes it that frame's active
// view (the main window keeps the view it started with), and the idle pass
// brings every frame's title up to date with its active document, not only
// the main window's bars.
TEST_F(DocView, AClickActivatesAViewAndIdleTitlesEveryFrame) {
  CDocTemplate* tmpl = doc_->GetDocTemplate();
  CFrameWnd* other = tmpl->CreateNewFrame(doc_, nullptr);
  ASSERT_NE(other, nullptr);
  tmpl->InitialUpdateFrame(other, doc_, TRUE);
  auto* first = other->GetActiveView();
  ASSERT_NE(first, nullptr);
  auto* second = new CTestView;
  CCreateContext ctx;
  ctx.m_pCurrentDoc = doc_;
  ASSERT_TRUE(second->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), other, AFX_IDW_PANE_FIRST + 1,
                             &ctx));
  ClickMiddle(second);
  EXPECT_EQ(other->GetActiveView(), second);
  ClickMiddle(first);
  EXPECT_EQ(other->GetActiveView(), first);
  second->DestroyWindow();

  other->SetWindowText("古い題");
  frame_->SetWindowText("古い題");
  theApp.OnIdle(0);
  CString title;
  other->GetWindowText(title);
  EXPECT_EQ(title, doc_->GetTitle() + " - 写真ビューア") << "a frame other than the main window";
  frame_->GetWindowText(title);
  EXPECT_EQ(title, doc_->GetTitle() + " - 写真ビューア") << "the main window";
  other->DestroyWindow();
}

namespace {

// A frame whose first pane is a splitter holding another splitter in its
// first pane; the views sit in the inner one and beside it. With
// bFirstIsView false, the inner first pane is a plain window.
class CNestedFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CNestedFrame)
 public:
  static bool s_bFirstIsView;
  CSplitterWnd m_outer, m_inner;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_inner.CreateStatic(&m_outer, 2, 1, WS_CHILD | WS_VISIBLE, m_outer.IdFromRowCol(0, 0))) return FALSE;
    if (s_bFirstIsView) {
      if (!m_inner.CreateView(0, 0, RUNTIME_CLASS(CTestView), CSize(100, 100), pContext)) return FALSE;
    } else {
      auto* plain = new CWnd;
      if (!plain->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &m_inner,
                         m_inner.IdFromRowCol(0, 0)))
        return FALSE;
    }
    return m_inner.CreateView(1, 0, RUNTIME_CLASS(CTestView), CSize(100, 100), pContext) &&
           m_outer.CreateView(0, 1, RUNTIME_CLASS(CTestView), CSize(100, 100), pContext);
  }
};
IMPLEMENT_DYNCREATE(CNestedFrame, CFrameWnd)
bool CNestedFrame::s_bFirstIsView = true;

}  // namespace

// A frame shown for the first time makes the view of its first pane active,
// found down through the splitters nested in that pane, so its title names
// the document before anything is clicked. A first pane that is no view
// leaves the frame without one, the other views notwithstanding.
TEST_F(DocView, FirstShowActivatesTheViewOfTheNestedFirstPane) {
  for (bool firstIsView : {true, false}) {
    SCOPED_TRACE(firstIsView ? "a view in the first pane" : "a plain window in the first pane");
    CNestedFrame::s_bFirstIsView = firstIsView;
    CCreateContext ctx;
    ctx.m_pCurrentDoc = doc_;
    ctx.m_pNewDocTemplate = doc_->GetDocTemplate();
    auto* frame = new CNestedFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx));
    frame->InitialUpdateFrame(doc_, TRUE);
    CWnd* first = frame->m_inner.GetPane(0, 0);
    ASSERT_NE(first, nullptr);
    if (firstIsView) {
      EXPECT_EQ(frame->GetActiveView(), first);
    } else {
      EXPECT_EQ(frame->GetActiveView(), nullptr);
    }
    frame->SetWindowText("古い題");
    theApp.OnIdle(0);
    CString title;
    frame->GetWindowText(title);
    if (firstIsView) {
      EXPECT_EQ(title, doc_->GetTitle() + " - 写真ビューア");
    } else {
      EXPECT_EQ(title.Find(doc_->GetTitle()), -1) << static_cast<LPCTSTR>(title);
    }
    frame->DestroyWindow();
  }
}
