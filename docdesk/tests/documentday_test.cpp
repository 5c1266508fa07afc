// A contractor's document day with the document program, offscreen, on an
// account of its own: the program is started on a construction as the photo
// program starts it (its construction number and standard on the command
// line), under the civil works standard of 2004 and under the mechanical
// works standard, and driven as a person drives it: clicks and keys go
// through the event queue to the widgets at their places (found from the
// window tree), commands are reached by the menus' mnemonics, and dialogs
// are answered through their own controls. Each step is judged where the
// person sees it (grabbed pixels: the window mapped and painted, texts that
// fit) and by the files the program wrote (read with xmllint).
//
// Steps that wait for a fix being made beside this test fail at the point
// the fix is missing with a skip that names it, while that fix is listed in
// kPendingFixes; once it is merged, its entry goes and the step must pass.
#include <afxtesthook.h>
#include <commdlg.h>

#include <BaseDoc.h>
#include <DataListViewBase.h>
#include <LeftViewBase.h>
#include <edelres/EdelResId.h>
#include <MainFrameBase.h>
#include <NodeOb.h>
#include <gtest/gtest.h>
#include <win/codepage.h>

#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DocDeskApp.h"
#include "DocManager.h"
#include "apitest.h"
#include "formwalk.h"
#include "testutil.h"

CDocDeskApp theApp;

namespace fs = std::filesystem;

namespace {

// ---- fixes being made beside this test -----------------------------------------------------

// A step that meets one of these missing skips with the fix's name; the
// integrator removes an entry as its fix is merged.
const std::set<std::string> kPendingFixes = {
};

std::string PendingFix(const char* prefix) {
  for (const std::string& f : kPendingFixes)
    if (f.rfind(prefix, 0) == 0) return f;
  return "";
}

// Fails the step unless cond holds; while the named fix is pending, skips
// the rest of the step instead, naming the fix.
#define REQUIRE_OR_PENDING(cond, fix, what)                                              \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::string pending_ = PendingFix(fix);                                            \
      if (!pending_.empty()) GTEST_SKIP() << (what) << " - waits for " << pending_;       \
      FAIL() << (what);                                                                  \
    }                                                                                    \
  } while (0)

// ---- the program's loop --------------------------------------------------------------------

CNxDocManager* Manager() { return dynamic_cast<CNxDocManager*>(theApp.m_pDocManager); }
int Threads() { return Manager() ? Manager()->GetThreadCount() : 0; }
CMainFrameBase* Frame(int n = 0) {
  CDocTempThread* t = Manager() ? Manager()->GetThreadAt(n) : nullptr;
  return t ? dynamic_cast<CMainFrameBase*>(t->m_pMainWnd) : nullptr;
}

// Posted input and messages, then the idle passes of the program and of the
// construction window's thread (command states and captions are brought up
// to date there).
void Pump() {
  for (int round = 0; round < 3; ++round) {
    AfxPumpPendingMessages();
    for (LONG i = 0; i < 4 && theApp.OnIdle(i); i++) {
    }
    for (int n = 0; Manager() && n < Threads(); ++n)
      if (CDocTempThread* t = Manager()->GetThreadAt(n))
        for (LONG i = 0; i < 4 && t->OnIdle(i); i++) {
        }
  }
  AfxPumpPendingMessages();
}

bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// ---- a person's hands ----------------------------------------------------------------------

QWidget* WidgetOf(CWnd* w) { return w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->m_hWnd)) : nullptr; }
QWidget* WidgetOf(HWND h) { return h ? static_cast<QWidget*>(AfxGetQWidget(h)) : nullptr; }

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, key, mods);
  Pump();
}

// Text committed by the input method into the widget with the focus.
void TypeToFocus(const char* utf8) {
  QWidget* q = QApplication::focusWidget();
  ASSERT_NE(q, nullptr) << "nothing has the focus";
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(utf8));
  QCoreApplication::sendEvent(q, &commit);
  Pump();
}

// A left click (or a double click) at a point of a window's client area,
// delivered to the widget under it.
void ClickAt(HWND h, CPoint client, bool twice = false) {
  QWidget* q = WidgetOf(h);
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(q->isVisible()) << "the window is not shown";
  QPoint at(client.x, client.y);
  QWidget* under = q->childAt(at);
  if (!under) under = q;
  QPoint local = under->mapFrom(q, at);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, local);
  if (twice) QTest::mouseDClick(under, Qt::LeftButton, Qt::NoModifier, local);
  Pump();
}

void ClickMiddle(HWND h) {
  ASSERT_NE(h, nullptr);
  CRect r;
  ::GetClientRect(h, &r);
  ASSERT_NO_FATAL_FAILURE(ClickAt(h, r.CenterPoint()));
}

// The shown window with this control id below a window, depth first.
HWND FindShown(HWND parent, int id) {
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h)) continue;
    if (::GetDlgCtrlID(h) == id) return h;
    if (HWND found = FindShown(h, id)) return found;
  }
  return nullptr;
}

// The shown windows of a class (CRuntimeClass name) below a window.
void FindOfClass(HWND parent, const char* cls, std::vector<CWnd*>& out) {
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h)) continue;
    CWnd* w = CWnd::FromHandlePermanent(h);
    for (const CRuntimeClass* rc = w ? w->GetRuntimeClass() : nullptr; rc; rc = rc->m_pBaseClass)
      if (strcmp(rc->m_lpszClassName, cls) == 0) {
        out.push_back(w);
        break;
      }
    FindOfClass(h, cls, out);
  }
}

// The shown windows of a window class ("SysListView32") below a window.
void FindShownOfWindowClass(HWND parent, const char* cls, std::vector<HWND>& out) {
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h)) continue;
    char name[64] = "";
    ::GetClassName(h, name, sizeof name);
    if (strcmp(name, cls) == 0) out.push_back(h);
    FindShownOfWindowClass(h, cls, out);
  }
}

std::string Utf8(const CString& s) { return win::ToUtf8(std::string((LPCTSTR)s)); }

// A window painted: more than one colour in its grabbed pixels.
bool Painted(HWND h) {
  QWidget* q = WidgetOf(h);
  if (!q || !q->isVisible()) return false;
  QImage shot = q->grab().toImage();
  if (shot.isNull() || shot.width() < 2 || shot.height() < 2) return false;
  QRgb first = shot.pixel(0, 0);
  for (int y = 0; y < shot.height(); y += 3)
    for (int x = 0; x < shot.width(); x += 3)
      if (shot.pixel(x, y) != first) return true;
  return false;
}

std::string Shell(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  return out;
}
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Small real files of the kinds a contractor files: a DXF drawing, PDF
// documents and a JPEG photo.
void WriteDxf(const fs::path& p) {
  const char* lines[] = {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC", "0",
                         "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0",
                         "11", "100.0", "21", "50.0", "31", "0.0", "0", "ENDSEC", "0", "EOF"};
  std::ofstream out(p, std::ios::binary);
  for (const char* l : lines) out << l << "\r\n";
}
void WritePdf(const fs::path& p, const std::string& title) {
  std::string stream = "BT /F1 24 Tf 72 720 Td (" + title + ") Tj ET";
  std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                                   "/Resources << /Font << /F1 5 0 R >> >> >>",
                                   "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offs;
  for (size_t i = 0; i < objs.size(); ++i) {
    offs.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offs) {
    char line[32];
    snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  ddtest::WriteText(p.string(), out);
}

// ---- the day -------------------------------------------------------------------------------

// An account of its own for the program's run: no settings, no document
// data yet (the settings store is opened once per process).
class FreshAccount : public testing::Environment {
 public:
  void SetUp() override {
    m_home = ddtest::NewDir("docday_home");
    for (const char* d : {"config", "data", "run"}) fs::create_directories(fs::path(m_home) / d);
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
    chmod((m_home + "/run").c_str(), 0700);
    // A machine of its own: the program's machine-wide signals do not meet
    // another session's document program running beside the tests.
    setenv("NX_GLOBAL_OBJECT_DIR", m_home.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_home, ec);
  }

 private:
  std::string m_home;
};
testing::Environment* const s_account = testing::AddGlobalTestEnvironment(new FreshAccount);

// Construction 21 is under the civil works standard of 2004, construction 22
// under the mechanical works standard, as the photo program stores them.
class DocumentDay : public ApiTest {
 public:
  void WalkShownPages(int con, const char* code, const char* lastBinder, const char* lastWhat);
  // A construction under a standard, as the photo program stores it.
  void AddStandardConstruction(long con, const char* stored) {
    AddConstruction(con, "標準の工事", stored, con * 10, con * 10 + 1);
  }

 protected:
  void SetUp() override {
    m_account = ddtest::NewDir("docday");
    fs::create_directories(fs::path(m_account) / "files");
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (Shell("command -v xmllint").empty()) GTEST_SKIP() << "xmllint (libxml2-utils) is needed";
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '河川事業')");
    AddConstruction(21, "一般土木の工事", "国土交通省(一般土木H16)", 210, 211);
    AddConstruction(22, "機械設備の工事", "国土交通省(機械設備工事H16)", 220, 221);
    // The facility the photo program's construction information gives the
    // mechanical works construction.
    Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称], [施設識別コード]) "
         "VALUES (1, 22, 0, '揚水機場', 'F001')");
    m_files = fs::path(m_account) / "files";
    WriteDxf(m_files / "plan01.dxf");
    WritePdf(m_files / "meet01.pdf", "Meeting record");
    WritePdf(m_files / "plan01.pdf", "Construction plan");
    WritePdf(m_files / "other01.pdf", "Progress report");
    ASSERT_EQ(Shell("convert -size 64x48 xc:skyblue " + Quote((m_files / "photo01.jpg").string()) + " 2>&1"), "");
    m_dayHook = std::make_unique<AfxTestHook>();
  }

  // The program ended as a person ends it: its windows closed, then the
  // process's end.
  static void EndProgram() {
    if (theApp.m_pDocManager) {
      for (int i = Threads() - 1; i >= 0; --i)
        if (CWnd* f = Frame(i)) f->PostMessage(WM_CLOSE);
      PumpUntil([] { return Threads() == 0; }, 5000);
    }
    if (theApp.m_pDocManager || theApp.m_pDLLwrapper || theApp.m_SysImageList.GetSafeHandle()) theApp.ExitInstance();
    if (!theApp.m_bLockedByOther && !theApp.m_strDlvFilePath.IsEmpty()) theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
    theApp.m_LanchChk.LetAnotherInstanceRun();
    theApp.ReleaseRunningSignal();
    AfxPumpPendingMessages();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    theApp.m_bDBInit = 0;
  }

  void TearDown() override {
    EndProgram();
    m_dayHook.reset();
    ApiTest::TearDown();
    std::error_code ec;
    if (!m_account.empty()) fs::remove_all(m_account, ec);
  }

  // The construction's document folder and data tree file.
  fs::path ConFolder(long con) const {
    char buf[64];
    snprintf(buf, sizeof buf, "data/documents/Dlv%05ld", con);
    return m_home / buf;
  }
  fs::path TreeFile(long con) const {
    char buf[64];
    snprintf(buf, sizeof buf, "Dlv%05ld.dlv", con);
    return ConFolder(con) / buf;
  }

  // An XPath over a stored XML file, as xmllint gives it (UTF-8).
  std::string XPath(const fs::path& file, const std::string& expr) {
    std::string out = Shell("xmllint --xpath " + Quote(expr) + " " + Quote(file.string()) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  std::string Shown() const {
    std::string all;
    for (const auto& r : m_dayHook->Shown())
      all += "[" + std::to_string(r.kind) + " " + std::to_string(r.dialogId) + (r.unanswered ? " unanswered" : "") +
             "] " + win::ToUtf8(r.text) + "\n";
    return all;
  }


 public:
  // The program started as the photo program starts it: the construction's
  // number and standard on its command line. The first start's option
  // sheet is closed by its OK button.
  void Start(long con, const char* standard, const char* more = "") {
    std::string cmd = "-c:" + std::to_string(con) + " -k:" + standard + more;
    m_cmd.assign(cmd.begin(), cmd.end());
    m_cmd.push_back('\0');
    theApp.m_lConNumber = 0;
    theApp.m_strCriterion.Empty();
    theApp.m_strDlvFilePath.Empty();
    theApp.m_strDLLPath.Empty();
    theApp.m_nSelDLL = -1;
    theApp.m_bLockedByOther = 0;
    theApp.m_bAskLogin = 1;
    theApp.m_bStartInputCheck = 0;
    theApp.m_lpCmdLine = m_cmd.data();
    m_dayHook->AnswerPropertySheet([](CWnd* sheet) { return AfxTestHook::Click(sheet, IDOK); });
    ASSERT_TRUE(theApp.InitInstance()) << Shown();
    ASSERT_TRUE(PumpUntil([] { return Frame() != nullptr; })) << "no construction window\n" << Shown();
    Pump();
    // The first start's option sheet is the only sheet the start shows.
    m_dayHook->Clear();
  }


 protected:
  // A menu command reached by its mnemonics from the construction window:
  // Alt and the menu's letter, the item's letter and Enter.
  void Menu(Qt::Key menu, Qt::Key item) {
    QWidget* main = WidgetOf(Frame());
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    ASSERT_NO_FATAL_FAILURE(Key(main, menu, Qt::AltModifier));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the menu did not open";
    QTest::keyClick(popup, item);
    if (QApplication::activePopupWidget() == popup) QTest::keyClick(popup, Qt::Key_Return);
    Pump();
  }

 public:
  // The binder tree and the title list of the construction window.
  CTreeCtrl* BinderTree() {
    std::vector<CWnd*> trees;
    FindOfClass(Frame()->GetSafeHwnd(), "CLeftViewBase", trees);
    if (trees.empty()) return nullptr;
    return &static_cast<CLeftViewBase*>(trees[0])->GetTreeCtrl();
  }
 protected:
  CListCtrl* TitleList() {
    std::vector<CWnd*> lists;
    FindOfClass(Frame()->GetSafeHwnd(), "CDataListViewBase", lists);
    if (lists.empty()) return nullptr;
    return static_cast<CDataListViewBase*>(lists[0])->GetListCtrl();
  }

  // The tree item whose caption starts with the binder's name ("打合せ簿 [0]").
  HTREEITEM FindBinder(CTreeCtrl& tree, HTREEITEM item, const std::string& name) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
      std::string text = (LPCTSTR)tree.GetItemText(item);
      if (text == name || text.rfind(name + " [", 0) == 0) return item;
      if (HTREEITEM found = FindBinder(tree, tree.GetChildItem(item), name)) return found;
    }
    return nullptr;
  }
  void ClickBinder(const char* name) {
    CTreeCtrl* tree = BinderTree();
    ASSERT_NE(tree, nullptr) << "no binder tree";
    HTREEITEM item = FindBinder(*tree, tree->GetRootItem(), name);
    ASSERT_NE(item, nullptr) << "no binder " << win::ToUtf8(name);
    tree->EnsureVisible(item);
    Pump();
    CRect r;
    ASSERT_TRUE(tree->GetItemRect(item, &r, TRUE));
    ASSERT_NO_FATAL_FAILURE(ClickAt(tree->GetSafeHwnd(), r.CenterPoint()));
    ASSERT_EQ(tree->GetSelectedItem(), item) << "the click did not pick " << win::ToUtf8(name);
  }
  // The binder's count as its caption shows it.
  int BinderCount(const char* name) {
    CTreeCtrl* tree = BinderTree();
    HTREEITEM item = tree ? FindBinder(*tree, tree->GetRootItem(), name) : nullptr;
    if (!item) return -1;
    std::string text = (LPCTSTR)tree->GetItemText(item);
    size_t at = text.rfind('[');
    return at == std::string::npos ? -1 : atoi(text.c_str() + at + 1);
  }

  // A title added from the Edit menu (標題の追加) with an original file,
  // the file dialog answered with the file.
  void AddTitle(const char* binder, const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(ClickBinder(binder));
    int before = BinderCount(binder);
    AfxFileAnswer answer;
    answer.paths = {ddtest::Win(file.string())};
    m_dayHook->AnswerFileDialog(answer);
    ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_T));
    EXPECT_EQ(m_dayHook->PendingAnswers(), 0u) << "no file was asked for\n" << Shown();
    EXPECT_EQ(BinderCount(binder), before + 1) << Shown();
  }

  // The drawing kind from its dialog (選択 on the drawing's page): the first
  // design kind, then a drawing that needs no reference point (the third,
  // 縦断図), clicked in their lists; the kind shows in the dialog before OK.
  void ChooseDrawingKind(std::string* kind) {
    m_dayHook->AnswerDialog(0, [&](CDialog* d) {
      auto pick = [&](int id, int index) {
        auto* box = static_cast<CListBox*>(d->GetDlgItem(id));
        if (!box || box->GetCount() <= index) return false;
        CRect r;
        box->GetItemRect(index, &r);
        ClickAt(box->GetSafeHwnd(), r.CenterPoint());
        return box->GetCurSel() == index;
      };
      EXPECT_TRUE(pick(1182, 0)) << "no design kind to click";
      EXPECT_TRUE(pick(1100, 2)) << "no third drawing to click";
      *kind = AfxTestHook::GetText(d, 1183);
      return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_NO_FATAL_FAILURE(ClickMiddle(FindShown(Frame()->GetSafeHwnd(), 1098)));
    EXPECT_EQ(m_dayHook->PendingAnswers(), 0u) << "the kind dialog did not open\n" << Shown();
    EXPECT_FALSE(kind->empty()) << "the kind dialog shows no kind";
  }

  // A drop-down list of the shown page, by control id: opened by a click and
  // its first entry chosen by the keys; false when nothing was chosen, with
  // empty set when the list holds nothing.
  bool ChooseFirst(int id, std::string* chosen, bool* empty) { return PickFirst(Frame()->GetSafeHwnd(), id, chosen, empty); }
  static bool PickFirst(HWND root, int id, std::string* chosen, bool* empty) {
    *empty = false;
    HWND h = FindShown(root, id);
    if (!h) {
      ADD_FAILURE() << "no drop-down list " << id << " on the page";
      return false;
    }
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(h));
    if (!combo) combo = WidgetOf(h)->findChild<QComboBox*>();
    if (!combo) {
      ADD_FAILURE() << "control " << id << " is no drop-down list";
      return false;
    }
    if (combo->count() == 0) {
      *empty = true;
      return false;
    }
    // Opened by a click; the first entry chosen in its list.
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
    Pump();
    QAbstractItemView* view = combo->view();
    // The open list takes the keys: its first entry, then Enter.
    if (view && view->isVisible()) {
      QTest::keyClick(view, Qt::Key_Home);
      QTest::keyClick(view, Qt::Key_Return);
    }
    Pump();
    *chosen = combo->currentText().toStdString();
    return combo->currentIndex() >= 0 && !combo->currentText().isEmpty();
  }

  std::string m_account;
  fs::path m_files;
  std::vector<char> m_cmd;
  std::unique_ptr<AfxTestHook> m_dayHook;
};

// The window is mapped and painted, with the construction in its caption and
// the standard's binders in its tree.
TEST_P(DocumentDay, StartsFromTheCommandLineWithItsWindowShown) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  CMainFrameBase* frame = Frame();
  ASSERT_TRUE(frame->IsWindowVisible()) << "the construction window is never shown";
  EXPECT_FALSE(frame->IsIconic());
  QWidget* q = WidgetOf(frame);
  ASSERT_NE(q, nullptr);
  EXPECT_GE(q->width(), 400);
  EXPECT_GE(q->height(), 300);
  EXPECT_TRUE(Painted(frame->GetSafeHwnd())) << "the window paints one colour";
  CString title;
  frame->GetWindowText(title);
  EXPECT_NE(Utf8(title).find(u8"一般土木の工事"), std::string::npos) << Utf8(title);
  ASSERT_NE(BinderTree(), nullptr);
  for (const char* b : {"発注図面", "打合せ簿", "施工計画書", "その他資料"})
    EXPECT_GE(BinderCount(b), 0) << win::ToUtf8(b);
}

// A drawing filed in 発注図面 with its file name built from the lists: the
// life cycle, the serial number and the revision chosen from their lists,
// the drawing kind from the kind dialog; the name shows in the page's
// read-only file name box.
TEST_P(DocumentDay, DrawingFileNameIsBuiltFromTheLists) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(ClickBinder("発注図面"));
  AfxFileAnswer answer;
  answer.paths = {ddtest::Win((m_files / "plan01.dxf").string())};
  m_dayHook->AnswerFileDialog(answer);
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_A));  // ファイルの追加(&A)
  ASSERT_EQ(BinderCount("発注図面"), 1) << Shown();
  EXPECT_TRUE(fs::exists(ConFolder(21) / "DRAWINGS" / "plan01.dxf"));
  // The new drawing is the list's selected row and its page is shown.
  ASSERT_NE(FindShown(Frame()->GetSafeHwnd(), 1206), nullptr) << "the drawing's page is not shown";

  std::string life, serial, revision;
  struct Part {
    int id;
    std::string* chosen;
    const char* what;
  } parts[] = {{1129, &life, u8"the life cycle list (ライフサイクル)"},
               {1242, &serial, u8"the serial number list (整理番号)"},
               {1184, &revision, u8"the revision list (改定履歴)"}};
  for (const Part& p : parts) {
    bool empty = false;
    bool chosen = ChooseFirst(p.id, p.chosen, &empty);
    REQUIRE_OR_PENDING(!empty, "lists", std::string(p.what) + " is empty");
    ASSERT_TRUE(chosen) << p.what << ": its first entry could not be chosen";
  }
  std::string kind;
  ASSERT_NO_FATAL_FAILURE(ChooseDrawingKind(&kind));
  char name[256] = "";
  ::GetWindowText(FindShown(Frame()->GetSafeHwnd(), 1206), name, sizeof name);
  // The name is built from the parts chosen: life cycle, serial number, kind,
  // drawing number and revision, with the drawing's extension.
  std::string built = name;
  EXPECT_FALSE(built.empty()) << "the drawing file name is not built";
  EXPECT_NE(built.find(kind), std::string::npos) << built << " lacks the kind " << kind;
  // The data tree file holds the built name once the window has gone.
  Frame()->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  EXPECT_EQ(XPath(TreeFile(21), u8"string(//図面情報/図面ファイル名)"), win::ToUtf8(built));
  EXPECT_EQ(built.substr(0, 1), life.substr(0, 1)) << built << " does not start with the life cycle " << life;
}

// A meeting record with its original: its required items (打合せ簿種類,
// 管理区分, 作成者, 提出先) chosen from their lists.
TEST_P(DocumentDay, MeetingRecordRequiredItemsAreChosenFromLists) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("打合せ簿", m_files / "meet01.pdf"));
  EXPECT_TRUE(fs::exists(ConFolder(21) / "MEET" / "00000" / "meet01.pdf"));
  std::vector<std::string> chosen;
  for (int id : {12016, 12017, 1072, 1073}) {
    std::string text;
    bool empty = false;
    bool picked = ChooseFirst(id, &text, &empty);
    REQUIRE_OR_PENDING(!empty, "lists", "the meeting record's drop-down list " + std::to_string(id) + " is empty");
    ASSERT_TRUE(picked) << "the first entry of drop-down list " << id << " could not be chosen";
    chosen.push_back(text);
  }
  // The choices are the record's, as the data tree file holds them once the
  // window has gone.
  Frame()->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  const char* items[] = {u8"打合せ簿種類", u8"管理区分", u8"作成者", u8"提出先"};
  for (size_t i = 0; i < chosen.size(); ++i)
    EXPECT_EQ(XPath(TreeFile(21), std::string(u8"string(//打合せ簿情報/") + items[i] + ")"), chosen[i]) << items[i];
}

// A construction plan and an other-document, each with its original file:
// the titles are listed, the originals copied into the construction's
// folders and the data tree file, once written, names them.
TEST_P(DocumentDay, PlanAndOtherDocumentAreFiledWithTheirOriginals) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("施工計画書", m_files / "plan01.pdf"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("工事履行報告書", m_files / "other01.pdf"));
  CListCtrl* list = TitleList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 1);
  // The row shows the title taken from the file's name.
  bool titled = false;
  for (int c = 0; c < 4; ++c) titled = titled || list->GetItemText(0, c) == "other01";
  EXPECT_TRUE(titled) << "the title list does not show other01";
  EXPECT_TRUE(fs::exists(ConFolder(21) / "PLAN" / "00000" / "plan01.pdf"));
  bool copied = false;
  for (const auto& e : fs::recursive_directory_iterator(ConFolder(21) / "OTHRS"))
    copied = copied || e.path().filename() == "other01.pdf";
  EXPECT_TRUE(copied) << "the other-document's original is not in the construction's folder";

  // Written as the program ends its window.
  Frame()->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  ASSERT_EQ(Shell("xmllint --noout " + Quote(TreeFile(21).string()) + " 2>&1"), "");
  EXPECT_EQ(XPath(TreeFile(21), u8"string(//施工計画書情報/施工計画書名称)"), "plan01");
  EXPECT_NE(XPath(TreeFile(21), u8"string(//施工計画書情報//file_path)").find("plan01.pdf"), std::string::npos);
  EXPECT_NE(XPath(TreeFile(21), u8"//その他資料情報").find("other01"), std::string::npos);
}

// Files of the daily management folder dragged into binders: pressed in
// the folder's list and moved out of it. The first drop lands on the plan
// binder's title list, the second on the meeting records binder's item in
// the tree; each binder files the file as a new title, which becomes the
// list's selection with its input page shown and enabled, and the data tree
// file holds both once the window has gone.
TEST_P(DocumentDay, DailyFolderFileIsDraggedIntoABinder) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  fs::path daily = ConFolder(21) / u8"日常管理フォルダ";
  fs::create_directories(daily);
  fs::copy_file(m_files / "photo01.jpg", daily / "photo01.jpg");
  fs::copy_file(m_files / "photo01.jpg", daily / "photo02.jpg");
  ASSERT_NO_FATAL_FAILURE(ClickBinder("施工計画書"));
  // 表示 > 日常管理フォルダ・ウィンドウ
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_V, Qt::Key_U));
  auto dailyRow = [&](const char* name, CListCtrl** files) {
    int row = -1;
    PumpUntil([&] {
      std::vector<HWND> lists;
      FindShownOfWindowClass(Frame()->GetSafeHwnd(), "SysListView32", lists);
      for (HWND h : lists) {
        auto* l = static_cast<CListCtrl*>(CWnd::FromHandle(h));
        for (int i = 0; i < l->GetItemCount(); ++i)
          if (l->GetItemText(i, 0) == name) *files = l, row = i;
      }
      return row >= 0;
    }, 5000);
    return row;
  };
  // The file pressed and moved out of the folder's list; the drop is
  // answered at the given point of the target window.
  auto drag = [&](const char* name, HWND target, CPoint at) {
    CListCtrl* files = nullptr;
    int row = dailyRow(name, &files);
    if (row < 0) return std::string("the daily management folder does not show ") + name;
    if (!Painted(files->GetSafeHwnd())) return std::string("the daily management folder is not painted");
    m_dayHook->AnswerDragDrop(target, at);
    CRect item;
    files->GetItemRect(row, &item, LVIR_LABEL);
    QWidget* q = WidgetOf(files->GetSafeHwnd());
    QWidget* viewport = q->childAt(item.CenterPoint().x, item.CenterPoint().y);
    if (!viewport) viewport = q;
    QPoint from = viewport->mapFrom(q, QPoint(item.CenterPoint().x, item.CenterPoint().y));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 6; ++step) {
      QPoint to = from + QPoint(step * 6, -step * 6);
      QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(viewport, &move);
      Pump();
    }
    bool started = m_dayHook->PendingAnswers() == 0;
    if (!started) QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from);
    Pump();
    return started ? std::string() : std::string("pressing and moving on a daily folder file starts no drag");
  };
  // The dropped file is the list's one selected row and its page is shown
  // with its fields open to typing.
  auto expectDroppedSelected = [&](const char* file) {
    CListCtrl* titles = TitleList();
    ASSERT_NE(titles, nullptr);
    ASSERT_EQ(titles->GetSelectedCount(), 1u) << "the dropped item is not the list's selection";
    int sel = titles->GetNextItem(-1, LVNI_SELECTED);
    std::string row;
    for (int c = 0; c < 4; ++c) row += Utf8(titles->GetItemText(sel, c)) + " ";
    EXPECT_NE(row.find(file), std::string::npos) << "the selected row is " << row;
    std::vector<HWND> edits;
    FindShownOfWindowClass(Frame()->GetSafeHwnd(), "Edit", edits);
    bool open = false;
    for (HWND h : edits) open = open || (::IsWindowEnabled(h) && !(::GetWindowLong(h, GWL_STYLE) & ES_READONLY));
    EXPECT_TRUE(open) << "the dropped item's input page is grey";
  };

  // The drop goes to the middle of the title list of the binder.
  int before = BinderCount("施工計画書");
  CListCtrl* titles = TitleList();
  ASSERT_NE(titles, nullptr);
  CWnd* view = titles->GetParent();
  CRect target;
  titles->GetClientRect(&target);
  titles->MapWindowPoints(view, &target);
  std::string fault = drag("photo01.jpg", view->GetSafeHwnd(), target.CenterPoint());
  REQUIRE_OR_PENDING(fault.empty(), "ledger: list-view drag start", fault);
  EXPECT_EQ(BinderCount("施工計画書"), before + 1) << "the drop filed nothing\n" << Shown();
  ASSERT_NO_FATAL_FAILURE(expectDroppedSelected("photo01"));

  // The second file dropped on the meeting records binder's item in the tree.
  CTreeCtrl* tree = BinderTree();
  ASSERT_NE(tree, nullptr);
  HTREEITEM others = FindBinder(*tree, tree->GetRootItem(), "打合せ簿");
  ASSERT_NE(others, nullptr);
  tree->EnsureVisible(others);
  Pump();
  CRect node;
  ASSERT_TRUE(tree->GetItemRect(others, &node, TRUE));
  tree->MapWindowPoints(tree->GetParent(), &node);
  int othersBefore = BinderCount("打合せ簿");
  fault = drag("photo02.jpg", tree->GetParent()->GetSafeHwnd(), node.CenterPoint());
  ASSERT_TRUE(fault.empty()) << fault;
  ASSERT_EQ(BinderCount("打合せ簿"), othersBefore + 1) << "the drop on the binder's item filed nothing\n" << Shown();
  EXPECT_EQ(tree->GetSelectedItem(), others) << "the binder dropped on is not the selected one";
  ASSERT_NO_FATAL_FAILURE(expectDroppedSelected("photo02"));

  Frame()->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  EXPECT_NE(XPath(TreeFile(21), u8"//施工計画書情報").find("photo01"), std::string::npos);
  EXPECT_NE(XPath(TreeFile(21), u8"//打合せ簿情報").find("photo02"), std::string::npos);
}

// The daily management folder shown from the menu in a small window, and
// the window then made large, lists a long file name whole: its name column
// is as wide as the name and the file's icon.
TEST_P(DocumentDay, DailyFolderShowsALongNameWhole) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  Frame()->MoveWindow(0, 0, 640, 480);
  Pump();
  fs::path daily = ConFolder(21) / u8"日常管理フォルダ";
  fs::create_directories(daily);
  const char* kLong = u8"ポンプ据付協議書_第1回_2026年4月_排水機場整備事業.pdf";
  fs::copy_file(m_files / "meet01.pdf", daily / kLong);
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_V, Qt::Key_U));  // 表示 > 日常管理フォルダ・ウィンドウ
  const std::string name = win::FromUtf8(kLong);
  CListCtrl* files = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<HWND> lists;
    FindShownOfWindowClass(Frame()->GetSafeHwnd(), "SysListView32", lists);
    for (HWND h : lists) {
      auto* l = static_cast<CListCtrl*>(CWnd::FromHandle(h));
      for (int i = 0; i < l->GetItemCount(); ++i)
        if (std::string((LPCTSTR)l->GetItemText(i, 0)) == name) files = l;
    }
    return files != nullptr;
  }, 5000)) << "the daily management folder does not list the file";
  Frame()->MoveWindow(0, 0, 1500, 950);
  Pump();
  ASSERT_TRUE(Painted(files->GetSafeHwnd()));
  EXPECT_GE(files->GetColumnWidth(0), files->GetStringWidth(name.c_str()) + 16)
      << "the 名前 column cuts the name";
}

// The required-items check (ツール > 入力チェック) after a plan, an
// other-document, a meeting record and a drawing were filed: the meeting
// record's kind is left unchosen on purpose, and that one item is what the
// check finds, without an error message (a drawing of a kind that needs no
// reference point is not asked for one).
TEST_P(DocumentDay, RequiredItemsCheckFindsTheOneItemLeftEmpty) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("施工計画書", m_files / "plan01.pdf"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("工事履行報告書", m_files / "other01.pdf"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("打合せ簿", m_files / "meet01.pdf"));
  // A drawing of a kind that needs no reference point, its file name parts
  // from the lists where they offer any.
  ASSERT_NO_FATAL_FAILURE(ClickBinder("発注図面"));
  AfxFileAnswer answer;
  answer.paths = {ddtest::Win((m_files / "plan01.dxf").string())};
  m_dayHook->AnswerFileDialog(answer);
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_A));
  bool listsEmpty = false;
  for (int id : {1129, 1242, 1184}) {
    std::string text;
    bool empty = false;
    if (!ChooseFirst(id, &text, &empty)) listsEmpty = listsEmpty || empty;
  }
  std::string kind;
  ASSERT_NO_FATAL_FAILURE(ChooseDrawingKind(&kind));
  m_dayHook->Clear();
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_T, Qt::Key_N));
  for (const auto& r : m_dayHook->Shown())
    EXPECT_NE(r.kind, AfxShownRecord::MessageBox) << "the check showed a message: " << win::ToUtf8(r.text);
  HWND h = FindShown(Frame()->GetSafeHwnd(), IDC_EDEL_NOINPCHK_LIST);
  ASSERT_NE(h, nullptr) << "the findings list is not shown";
  EXPECT_TRUE(Painted(h));
  auto* found = static_cast<CListCtrl*>(CWnd::FromHandle(h));
  std::string rows;
  for (int i = 0; i < found->GetItemCount(); ++i) {
    for (int c = 0; c < 6; ++c) rows += Utf8(found->GetItemText(i, c)) + " | ";
    rows += "\n";
  }
  // The drawing's file name stays unbuilt while its lists are empty. The
  // items of the construction information the day never filled are named
  // as 工事情報's, apart from the binders' records.
  int expected = 1, unbuilt = 0;
  for (int i = 0; i < found->GetItemCount(); ++i) {
    if (found->GetItemText(i, 4) == "図面ファイル名" && listsEmpty) ++expected, ++unbuilt;
    if (found->GetItemText(i, 3).Left(10) == "工事情報: ") {
      ++expected;
      EXPECT_EQ(found->GetItemText(i, 3).Right(20), "が入力されていません") << rows;
    }
  }
  ASSERT_EQ(found->GetItemCount(), expected) << rows;
  int meeting = found->GetItemText(0, 1) == "打合せ簿" ? 0 : found->GetItemCount() - 1;
  EXPECT_EQ(found->GetItemText(meeting, 1), "打合せ簿") << rows;
  EXPECT_EQ(found->GetItemText(meeting, 2), "meet01") << rows;
  EXPECT_EQ(found->GetItemText(meeting, 4), "打合せ簿種類") << rows;
  REQUIRE_OR_PENDING(unbuilt == 0, "lists", "the drawing's file name could not be built from its empty lists");
}

// The program as the photo program's completion-documents delivery starts
// it when its question about missing items is answered with 完成図書: a
// meeting record filed with its kind (a required item) left unchosen, the
// program ended, then started with the delivery's switch. The window opens
// on the required-items check's findings, which name the record and the
// item, with the record selected in its binder's list.
TEST_P(DocumentDay, DeliveryQuestionOpensTheWindowOnTheMissingItem) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("打合せ簿", m_files / "meet01.pdf"));
  Frame()->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  // Written with the required item empty.
  ASSERT_EQ(XPath(TreeFile(21), u8"string(//打合せ簿情報/打合せ簿名称)"), "meet01");
  ASSERT_EQ(XPath(TreeFile(21), u8"string(//打合せ簿情報/打合せ簿種類)"), "");
  EndProgram();

  m_dayHook->Clear();
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK", " -n"));
  HWND h = nullptr;
  PumpUntil([&] { return (h = FindShown(Frame()->GetSafeHwnd(), IDC_EDEL_NOINPCHK_LIST)) != nullptr; }, 5000);
  ASSERT_NE(h, nullptr) << "the findings list is not shown\n" << Shown();
  Pump();
  EXPECT_TRUE(Painted(h));
  auto* found = static_cast<CListCtrl*>(CWnd::FromHandle(h));
  std::string rows;
  int line = -1;
  for (int i = 0; i < found->GetItemCount(); ++i) {
    for (int c = 0; c < 6; ++c) rows += Utf8(found->GetItemText(i, c)) + " | ";
    rows += "\n";
    if (found->GetItemText(i, 2) == "meet01" && found->GetItemText(i, 4) == "打合せ簿種類") line = i;
  }
  EXPECT_GE(line, 0) << "no finding names meet01 and 打合せ簿種類:\n" << rows;
  // The first finding's record is the selected row of the shown list.
  CTreeCtrl* tree = BinderTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(win::ToUtf8((LPCTSTR)tree->GetItemText(tree->GetSelectedItem())).rfind(u8"打合せ簿", 0), 0u)
      << win::ToUtf8((LPCTSTR)tree->GetItemText(tree->GetSelectedItem()));
  CListCtrl* titles = TitleList();
  ASSERT_NE(titles, nullptr);
  int selected = titles->GetNextItem(-1, LVNI_SELECTED);
  ASSERT_GE(selected, 0) << "no record is selected";
  bool named = false;
  for (int c = 0; c < 4; ++c) named = named || titles->GetItemText(selected, c) == "meet01";
  EXPECT_TRUE(named) << "the selected row is not meet01";
  EXPECT_TRUE(Painted(titles->GetSafeHwnd()));
}

// The plan's file description (shown as the file's name at first) edited as
// a person edits a text: a double-click selects
// the word (no dialog opens over the page) and typing replaces it; Ctrl+A
// selects the whole text and typing replaces that. Then the save command
// (Ctrl+S) writes the data tree file while the window stays open, and the
// status bar, as painted, tells that the data was saved.
TEST_P(DocumentDay, EditedNameIsSavedByCtrlSWithTheStatusBarSayingSo) {
  ASSERT_NO_FATAL_FAILURE(Start(21, "TERRAK"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("施工計画書", m_files / "plan01.pdf"));
  std::vector<HWND> edits;
  FindShownOfWindowClass(Frame()->GetSafeHwnd(), "Edit", edits);
  HWND name = nullptr;
  for (HWND h : edits) {
    char text[64] = "";
    ::GetWindowText(h, text, sizeof text);
    if (strcmp(text, "plan01") == 0 && ::IsWindowEnabled(h)) name = h;
  }
  ASSERT_NE(name, nullptr) << "no edit on the plan's page shows the file's name";
  auto text = [&] {
    char buf[128] = "";
    ::GetWindowText(name, buf, sizeof buf);
    return std::string(buf);
  };
  CRect r;
  ::GetClientRect(name, &r);
  m_dayHook->Clear();
  ASSERT_NO_FATAL_FAILURE(ClickAt(name, CPoint(8, r.Height() / 2), true));
  EXPECT_TRUE(m_dayHook->Shown().empty()) << "the double-click opened a window\n" << Shown();
  TypeToFocus(u8"計画");
  EXPECT_EQ(win::ToUtf8(text()), u8"計画") << "typing after the double-click did not replace the word";
  TypeToFocus(u8"書X");
  ASSERT_NO_FATAL_FAILURE(Key(WidgetOf(name), Qt::Key_A, Qt::ControlModifier));
  TypeToFocus(u8"施工計画書第1回");
  EXPECT_EQ(win::ToUtf8(text()), u8"施工計画書第1回") << "typing after Ctrl+A did not replace the text";

  CWnd* bar = Frame()->GetDlgItem(AFX_IDW_STATUS_BAR);
  ASSERT_NE(bar, nullptr);
  QImage before = WidgetOf(bar)->grab().toImage();
  ASSERT_NO_FATAL_FAILURE(Key(WidgetOf(Frame()), Qt::Key_S, Qt::ControlModifier));
  ASSERT_EQ(Threads(), 1) << "the window went";
  ASSERT_EQ(Shell("xmllint --noout " + Quote(TreeFile(21).string()) + " 2>&1"), "");
  REQUIRE_OR_PENDING(XPath(TreeFile(21), u8"string(//施工計画書情報//オリジナルファイル内容)") == u8"施工計画書第1回", "save",
                     "after Ctrl+S the data tree file on disk lacks the text typed before it: " +
                         XPath(TreeFile(21), u8"string(//施工計画書情報//オリジナルファイル内容)"));
  // The message stays while the program idles.
  PumpUntil([] { return false; }, 600);
  EXPECT_TRUE(Painted(bar->GetSafeHwnd()));
  EXPECT_NE(WidgetOf(bar)->grab().toImage(), before) << "the status bar painted nothing new";
  EXPECT_EQ(Utf8(static_cast<CStatusBar*>(bar)->GetPaneText(0)), u8"データを保存しました。");
}

// An equipment ledger of the mechanical works construction: a new ledger
// file made in the ledger binder (編集 > ファイルの新規作成, 機器台帳), its
// items typed into the editor's cells and its kind number chosen from its
// list, then 保存: the ledger file is written and holds what was typed.
TEST_P(DocumentDay, EquipmentLedgerIsEditedAndSaved) {
  ASSERT_NO_FATAL_FAILURE(Start(22, "MEKAN16"));
  ASSERT_NO_FATAL_FAILURE(ClickBinder("D台帳"));
  CListCtrl* titles = TitleList();
  ASSERT_NE(titles, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickMiddle(titles->GetSafeHwnd()));
  m_dayHook->AnswerDialog(IDD_EDEL_LEDGERSELECT, [](CDialog* d) { return AfxTestHook::Click(d, 25164); });
  bool typed = false, kindChosen = false, saved = false, codeListsEmpty = false, codeBuilt = false;
  std::string editorFaults;
  m_dayHook->AnswerDialog(1002, [&](CDialog* d) {
    QApplication::setActiveWindow(WidgetOf(d));
    EXPECT_TRUE(Painted(d->GetSafeHwnd())) << "the ledger editor paints one colour";
    auto* list = static_cast<CListCtrl*>(d->GetDlgItem(4097));
    if (!list) {
      editorFaults = "no item list";
      return IDCANCEL;
    }
    auto row = [&](const char* name) {
      for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemText(i, 0) == name) return i;
      return -1;
    };
    // A cell: clicked in its row and typed on, as a person types into a
    // grid: the typing opens the cell's editor, which shows what goes in, in
    // the cell's colours (not dark), and Enter stores it in the cell.
    auto typeInto = [&](const char* name, const char* utf8) {
      int r = row(name);
      if (r < 0) return false;
      CRect rc;
      list->GetItemRect(r, &rc, LVIR_BOUNDS);
      ClickAt(list->GetSafeHwnd(), rc.CenterPoint());
      if (QApplication::focusWidget() != WidgetOf(list)) WidgetOf(list)->setFocus();
      TypeToFocus(utf8);
      CWnd* edit = list->GetDlgItem(4660);
      if (!edit) {
        editorFaults += "typing on " + Utf8(name) + " opened no editor; ";
        return false;
      }
      QImage shot = WidgetOf(edit)->grab().toImage();
      int dark = 0, all = 0;
      for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x, ++all)
          if (qGray(shot.pixel(x, y)) < 80) ++dark;
      if (all == 0 || dark * 2 > all) editorFaults += "the editor of " + Utf8(name) + " is painted dark; ";
      Key(WidgetOf(edit), Qt::Key_Return);
      if (Utf8(list->GetItemText(r, 2)) != utf8)
        editorFaults += "typing on " + Utf8(name) + " stored " + Utf8(list->GetItemText(r, 2)) + "; ";
      return true;
    };
    // A cell opened with F2 after a click in its row.
    auto open = [&](const char* name) {
      int r = row(name);
      if (r < 0) return false;
      CRect rc;
      list->GetItemRect(r, &rc, LVIR_BOUNDS);
      ClickAt(list->GetSafeHwnd(), rc.CenterPoint());
      Key(WidgetOf(list), Qt::Key_F2);
      return true;
    };
    // The facility from the construction's facility list: its row clicked, OK.
    m_dayHook->AnswerDialog(1047, [](CDialog* f) {
      auto* rows = static_cast<CListCtrl*>(f->GetDlgItem(1066));
      CRect rc;
      if (!rows || !rows->GetItemRect(0, &rc, LVIR_BOUNDS)) return IDCANCEL;
      ClickAt(rows->GetSafeHwnd(), rc.CenterPoint());
      return AfxTestHook::Click(f, IDOK);
    });
    // The equipment code built in its dialog from the first entry of each
    // list and the numbers typed.
    m_dayHook->AnswerDialog(IDD_EDEL_MACHINECODE_MAKE, [&](CDialog* m) {
      for (int id : {25268, 25269, 25234, 25271, 25273}) {
        std::string text;
        bool empty = false;
        if (!PickFirst(m->GetSafeHwnd(), id, &text, &empty)) {
          codeListsEmpty = codeListsEmpty || empty;
          if (!empty) ADD_FAILURE() << "the first entry of code list " << id << " could not be chosen";
        }
      }
      for (int id : {25270, 25272, 25274}) {
        if (CWnd* e = m->GetDlgItem(id)) {
          WidgetOf(e)->setFocus();
          TypeToFocus("1");
        }
      }
      // A master without symbols: the picker says that no code table came
      // with the program, and the code is typed whole, as the owner's code
      // table gives it.
      if (codeListsEmpty) {
        bool told = false;
        for (HWND h = ::GetWindow(m->GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
          char text[512] = "";
          ::GetWindowText(h, text, sizeof text);
          told = told || (strstr(text, "同梱されていない") && ::IsWindowVisible(h) && Painted(h));
        }
        if (!told) ADD_FAILURE() << "the code picker's lists are empty and it does not say why";
      }
      if (codeListsEmpty)
        if (CWnd* code = m->GetDlgItem(25160)) {
          ClickMiddle(code->GetSafeHwnd());
          TypeToFocus("PMSP01MP01DR01");
        }
      return AfxTestHook::Click(m, IDOK);
    });
    typed = open("施設コード") && open("機器コード") && typeInto("機器名称", u8"揚水ポンプ");
    EXPECT_EQ(Utf8(list->GetItemText(row("施設コード"), 2)), "F001") << "the facility was not taken";
    codeBuilt = !list->GetItemText(row("機器コード"), 2).IsEmpty();
    // The kind number from the cell's drop-down list (F2): the entry after
    // なし, taken with Enter; the question that the kind's details are
    // cleared is answered Yes.
    if (open("機器個別種類番号")) {
      if (CWnd* choice = list->GetDlgItem(4661)) {
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(choice));
        if (combo && combo->count() > 1) {
          // F2 opens the list; its next entry is taken by the keys there.
          QAbstractItemView* shown = combo->view();
          if (!shown->isVisible()) QTest::mouseClick(combo, Qt::LeftButton);
          Pump();
          for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(shown->isVisible() ? static_cast<QWidget*>(shown) : combo, &press);
            Pump();
          }
        }
        kindChosen = list->GetItemText(row("機器個別種類番号"), 2) != "" &&
                     list->GetItemText(row("機器個別種類番号"), 2) != "なし";
      }
    }
    // The kind's own items on the 機器個別情報 page.
    ClickMiddle(d->GetDlgItem(1017)->GetSafeHwnd());
    Pump();
    WidgetOf(list)->grab();  // the rows are laid out as the list paints
    // Group rows carry no mark in the 必 column (F2 there folds the group);
    // each item row still empty gets a value typed in.
    std::vector<CString> empties;
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (!list->GetItemText(i, 1).IsEmpty() && list->GetItemText(i, 2).IsEmpty())
        empties.push_back(list->GetItemText(i, 0));
    if (empties.empty()) editorFaults = "the 機器個別情報 page shows no item to fill";
    for (const CString& name : empties) typeInto(name, "1");
    ClickMiddle(d->GetDlgItem(1016)->GetSafeHwnd());
    AfxTestHook::Click(d, 1008);  // 保存
    return IDCANCEL;
  });
  m_dayHook->AnswerMessageBox(IDYES, "クリアされます");
  m_dayHook->AnswerMessageBox(IDYES, "破棄");
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_F));  // ファイルの新規作成(&F)
  ASSERT_TRUE(editorFaults.empty()) << editorFaults << "\n" << Shown();
  EXPECT_TRUE(typed) << "the editor's cells could not be typed into\n" << Shown();
  REQUIRE_OR_PENDING(kindChosen, "ledger: equipment ledger kind number list", u8"the kind number list offers only なし");
  EXPECT_TRUE(codeBuilt) << "no equipment code was built";
  fs::path ledger;
  for (const auto& e : fs::recursive_directory_iterator(ConFolder(22)))
    if (e.path().extension() == ".XML" || e.path().extension() == ".xml") ledger = e.path();
  saved = !ledger.empty();
  REQUIRE_OR_PENDING(saved, "open: the kind's items", u8"保存 wrote no ledger file\n" + Shown());
  EXPECT_EQ(Shell("xmllint --noout " + Quote(ledger.string()) + " 2>&1"), "");
  EXPECT_EQ(XPath(ledger, u8"string(//機器名称)"), u8"揚水ポンプ");
}

// A facility ledger filed in the ledger binder (編集 > 標題の追加): its
// file's page shows the 施設コード the ledger holds in its code box, and no
// 機器コード box (the ledger index has no place for one); Ctrl+S stores the
// code with the file's record.
TEST_P(DocumentDay, LedgerFilePageShowsTheLedgersFacilityCode) {
  const fs::path ledger = m_files / "facility.xml";
  ddtest::WriteText(ledger.string(),
                    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<施設台帳 DTD_version=\"01\"><施設台帳情報>"
                    "<施設コード>F0777</施設コード></施設台帳情報></施設台帳>\r\n");
  ASSERT_NO_FATAL_FAILURE(Start(22, "MEKAN16"));
  ASSERT_NO_FATAL_FAILURE(AddTitle("D台帳", ledger));
  Pump();
  const int kInstCode = 25221, kDeviceCode = 25159;  // the file page's two code boxes
  HWND inst = FindShown(Frame()->GetSafeHwnd(), kInstCode);
  ASSERT_NE(inst, nullptr) << "the ledger's file page shows no 施設コード box\n" << Shown();
  EXPECT_TRUE(Painted(inst));
  char text[64] = "";
  ::GetWindowText(inst, text, sizeof text);
  EXPECT_STREQ(text, "F0777") << "the box does not show the ledger's facility code";
  EXPECT_EQ(FindShown(Frame()->GetSafeHwnd(), kDeviceCode), nullptr) << "a 機器コード box on a ledger's file page";
  ASSERT_NO_FATAL_FAILURE(Key(WidgetOf(Frame()), Qt::Key_S, Qt::ControlModifier));
  EXPECT_EQ(XPath(TreeFile(22), u8"string(//台帳情報/オリジナルファイル情報/施設コード)"), "F0777");
}

// Each filed item's page as the window shows it, in both standards: every
// text inside its control and every control painted where it stands.
void ExpectFits(const std::vector<std::string>& faults) {
  bool meetingOnly = !faults.empty();
  for (const std::string& f : faults) meetingOnly = meetingOnly && f.rfind("the meeting record page:", 0) == 0;
  if (meetingOnly) {
    std::string pending = PendingFix("docwin: clipped texts");
    if (!pending.empty()) GTEST_SKIP() << formwalk::Report(faults) << "waits for " << pending;
  }
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}

// The pages a person fills on a construction of the standard, each walked
// as it shows: the window, a drawing, a meeting record, a plan and the
// last binder's item.
void DocumentDay::WalkShownPages(int con, const char* code, const char* lastBinder, const char* lastWhat) {
  std::vector<std::string> faults;
  auto walk = [&](const char* what) {
    Pump();
    for (std::string& f : formwalk::WalkWindow(Frame()->GetSafeHwnd(), what)) faults.push_back(std::move(f));
  };
  ASSERT_NO_FATAL_FAILURE(Start(con, code));
  walk("the window");
  ASSERT_NO_FATAL_FAILURE(ClickBinder("発注図面"));
  AfxFileAnswer answer;
  answer.paths = {ddtest::Win((m_files / "plan01.dxf").string())};
  m_dayHook->AnswerFileDialog(answer);
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_A));
  walk("the drawing page");
  ASSERT_NO_FATAL_FAILURE(AddTitle("打合せ簿", m_files / "meet01.pdf"));
  walk("the meeting record page");
  ASSERT_NO_FATAL_FAILURE(AddTitle("施工計画書", m_files / "plan01.pdf"));
  walk("the plan page");
  ASSERT_NO_FATAL_FAILURE(AddTitle(lastBinder, m_files / "other01.pdf"));
  walk(lastWhat);
  ExpectFits(faults);
}

TEST_P(DocumentDay, ShownPagesOfTheCivilWorksStandardFitTheirTexts) {
  WalkShownPages(21, "TERRAK", "工事履行報告書", "the other-document page");
}

TEST_P(DocumentDay, ShownPagesOfTheMechanicalWorksStandardFitTheirTexts) {
  WalkShownPages(22, "MEKAN16", "B計算書", "the calculation page");
}

// Every standard's window as a person first meets it: the window of a
// construction under the standard, and each binder of its tree clicked in
// turn, every text inside its control and every control painted.
void WalkStandard(DocumentDay* day, long con, const char* stored, const char* code) {
  day->AddStandardConstruction(con, stored);
  ASSERT_NO_FATAL_FAILURE(day->Start(con, code));
  ASSERT_STREQ((LPCTSTR)theApp.m_strCriterion, code) << "the construction opened under another standard";
  std::vector<std::string> faults = formwalk::WalkWindow(Frame()->GetSafeHwnd(), "the window");
  CTreeCtrl* tree = day->BinderTree();
  ASSERT_NE(tree, nullptr);
  std::vector<HTREEITEM> binders;
  std::function<void(HTREEITEM)> collect = [&](HTREEITEM item) {
    for (; item; item = tree->GetNextSiblingItem(item)) {
      binders.push_back(item);
      collect(tree->GetChildItem(item));
    }
  };
  collect(tree->GetRootItem());
  ASSERT_FALSE(binders.empty());
  for (HTREEITEM item : binders) {
    tree->EnsureVisible(item);
    Pump();
    CRect r;
    if (!tree->GetItemRect(item, &r, TRUE)) continue;
    ASSERT_NO_FATAL_FAILURE(ClickAt(tree->GetSafeHwnd(), r.CenterPoint()));
    std::string name = win::ToUtf8(std::string((LPCTSTR)tree->GetItemText(item)));
    for (std::string& f : formwalk::WalkWindow(Frame()->GetSafeHwnd(), "binder " + name)) faults.push_back(std::move(f));
  }
  EXPECT_TRUE(faults.empty()) << code << "\n" << formwalk::Report(faults);
}

#define WALK_STANDARD(Name, stored, code) \
  TEST_P(DocumentDay, EveryBinderOf##Name##FitsItsTexts) { WalkStandard(this, 30, stored, code); }
WALK_STANDARD(Landor, "国土交通省(一般土木)", "LANDOR")
WALK_STANDARD(Terrak, "国土交通省(一般土木H16)", "TERRAK")
WALK_STANDARD(Harbo, "国土交通省港湾局", "HARBO")
WALK_STANDARD(HarboTerrak, "国土交通省港湾局(H16)", "HARBOTERRAK")
WALK_STANDARD(Voltra, "国土交通省(電気通信設備)", "VOLTRA")
WALK_STANDARD(Voltra16, "国土交通省(電気通信設備H16)", "VOLTRA16")
WALK_STANDARD(Mekan16, "国土交通省(機械設備工事H16)", "MEKAN16")
WALK_STANDARD(Repra, "国土交通省(営繕工事)", "REPRA")
WALK_STANDARD(Agrin, "農林水産省", "AGRIN")
WALK_STANDARD(AgrinTerrak, "農林水産省(一般土木H16)", "AGRINTERRAK")
WALK_STANDARD(AgrinMekan17, "農林水産省(機械設備H17)", "AGRINMEKAN17")
WALK_STANDARD(AgrinVoltra17, "農林水産省(電気通信設備H16)", "AGRINVOLTRA17")
WALK_STANDARD(Aquor, "水資源機構", "AQUOR")

INSTANTIATE_ON_BOTH_ENGINES(DocumentDay);

}  // namespace
