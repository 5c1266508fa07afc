// A contractor's whole day with the photo program, offscreen, on a database
// of the engine under test: the first start on an account without settings
// or database, a new construction, a camera card filed a box per folder,
// sorting into a work box, edits in the list and in the information sheet,
// a search, a photo ledger printed to PDF and a photo delivery. The program
// is driven as a person drives it: clicks and keys go through the event
// queue to the widgets at their places, commands are reached by their
// accelerators and the menus by their mnemonics, and dialogs are answered
// through their own controls. Every step is judged where the person sees
// it (tab captions, the printed PDF read by poppler, the delivered files
// read by xmllint) and by what it stored (the engine's own client), so a
// step that silently does nothing fails.
#include <sys/stat.h>
#include <afxtesthook.h>
#include <win/codepage.h>
#include <win/pathmap.h>
#include <net/net.h>
#include <gtest/gtest.h>

#include <unistd.h>


#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <AdminLogin.h>
#include <Cabinet.h>
#include <ClientUser.h>
#include <Construction.h>
#include <DBSchema.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <KeyPath.h>
#include <LoginAdminRes.h>
#include <Picture.h>
#include <RegLayout.h>
#include <SiteFields.h>

#include "pdf_tools.h"
#include "CopyDlg.h"
#include "DeskPrint.h"
#include "DlgListForm.h"
#include "DlgPicAdd.h"
#include "DocCmdIds.h"
#include "DocCommands.h"
#include "ExifJpeg.h"
#include "FieldGrid.h"
#include "LeftView.h"
#include "ListForm.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "PeResource.h"
#include "PicPropSheet.h"
#include "PrintDlg.h"
#include "PrintRun.h"
#include "PshQuery.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "Wizard.h"
#include "dbms_testdb.h"
#include "print_res.h"
#include "resource.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

CQvDBMainApp theApp;

namespace fs = std::filesystem;

namespace {

class GuiEnv : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new GuiEnv);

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

// ---- a person's hands: input through the event queue -------------------------------------------

QWidget* WidgetOf(CWnd* w) { return w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->m_hWnd)) : nullptr; }

// The program's run loop: the posted input and messages, then its idle pass
// (captions, counts and command states are brought up to date there).
void Pump() {
  AfxPumpPendingMessages();
  for (LONG i = 0; i < 8 && QvApp()->OnIdle(i); i++) {
  }
  AfxPumpPendingMessages();
}

// A key (with modifiers) typed on a window, as the keyboard delivers it:
// shortcuts of Qt's own widgets (menu mnemonics) see it first.
void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, key, mods);
  Pump();
}
void Key(CWnd* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Key(WidgetOf(w), key, mods); }

// Text committed by the input method into the window with the focus.
void Type(CWnd* w, const char* utf8) {
  QWidget* q = WidgetOf(w);
  ASSERT_NE(q, nullptr);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(utf8));
  QWidget* target = q->focusProxy() ? q->focusProxy() : q;
  QCoreApplication::sendEvent(target, &commit);
  Pump();
}

// Text and keys for the widget that has the keyboard focus.
void TypeToFocus(const char* utf8) {
  QWidget* q = QApplication::focusWidget();
  ASSERT_NE(q, nullptr) << "nothing has the focus";
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(utf8));
  QCoreApplication::sendEvent(q, &commit);
  Pump();
}
void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* q = QApplication::focusWidget();
  ASSERT_NE(q, nullptr) << "nothing has the focus";
  Key(q, key, mods);
}

// A left click (or double click) at a point of a window's client area,
// delivered to the widget under that point.
void ClickAt(CWnd* w, CPoint client, bool twice = false) {
  QWidget* q = WidgetOf(w);
  ASSERT_NE(q, nullptr);
  QPoint at(client.x, client.y);
  QWidget* under = q->childAt(at);
  if (!under) under = q;
  QPoint local = under->mapFrom(q, at);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, local);
  if (twice) QTest::mouseDClick(under, Qt::LeftButton, Qt::NoModifier, local);
  Pump();
}

// A click in the middle of a dialog's control, as a person clicks it.
void ClickControl(CWnd* dlg, UINT id) {
  ASSERT_NE(dlg, nullptr);
  CWnd* control = dlg->GetDlgItem(id);
  ASSERT_NE(control, nullptr) << "no control " << id;
  ASSERT_TRUE(control->IsWindowVisible()) << "control " << id << " is hidden";
  CRect r;
  control->GetClientRect(&r);
  ASSERT_NO_FATAL_FAILURE(ClickAt(control, r.CenterPoint()));
}

// The item of a tree control with that caption (its text up to a count).
HTREEITEM FindTreeItem(CTreeCtrl& tree, HTREEITEM item, const std::string& caption) {
  for (; item; item = tree.GetNextSiblingItem(item)) {
    std::string text = (LPCTSTR)tree.GetItemText(item);
    if (text == caption || text.rfind(caption + "(", 0) == 0 || text.rfind(caption + " (", 0) == 0) return item;
    if (HTREEITEM found = FindTreeItem(tree, tree.GetChildItem(item), caption)) return found;
  }
  return nullptr;
}

// A click on a box of the photo box tree, as a person picks it; the tree has
// the focus afterwards.
void ClickBox(CLeftView* view, const char* caption) {
  ASSERT_NE(view, nullptr);
  CTreeCtrl& tree = view->GetTreeCtrl();
  // The tree shows what the program's timers bring in within a few seconds,
  // as a person would wait for it.
  HTREEITEM item = FindTreeItem(tree, tree.GetRootItem(), caption);
  for (int i = 0; !item && i < 50; i++) {
    usleep(100000);
    Pump();
    item = FindTreeItem(tree, tree.GetRootItem(), caption);
  }
  if (!item) {
    std::string all;
    std::function<void(HTREEITEM, int)> list = [&](HTREEITEM h, int depth) {
      for (; h; h = tree.GetNextSiblingItem(h)) {
        all += std::string(depth * 2, ' ') + win::ToUtf8((LPCTSTR)tree.GetItemText(h)) + "\n";
        list(tree.GetChildItem(h), depth + 1);
      }
    };
    list(tree.GetRootItem(), 0);
    FAIL() << "no box " << caption << " in the tree:\n" << all;
  }
  tree.EnsureVisible(item);
  CRect r;
  ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE)) << caption;
  ASSERT_NO_FATAL_FAILURE(ClickAt(&tree, r.CenterPoint()));
  ASSERT_EQ(tree.GetSelectedItem(), item) << "the click did not select " << caption;
}

// The program's own run loop for a while, as it runs between a person's
// keys: its idle pass (captions and counts) starts again after input and
// posted messages, not after timer ticks. The input is given once the loop
// runs.
class ProgramLoop : public CWinThread {
 public:
  BOOL InitInstance() override { return TRUE; }
  BOOL OnIdle(LONG lCount) override { return QvApp()->OnIdle(lCount); }
  BOOL IsIdleMessage(MSG* pMsg) override { return QvApp()->IsIdleMessage(pMsg); }
};
void RunProgramLoop(int ms, const std::function<void()>& input) {
  ProgramLoop loop;
  loop.m_bAutoDelete = FALSE;
  QTimer::singleShot(0, input);
  QTimer::singleShot(ms, [] { ::PostQuitMessage(0); });
  loop.Run();
}

// The caption of a tab as it is shown.
std::string TabText(CTabCtrl* tabs, int index) {
  char text[128] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!tabs || !tabs->GetItem(index, &item)) return "<none>";
  return win::ToUtf8(text);
}

// The words of a PDF as poppler lays them out: text, height and top, in
// points.
struct Word {
  std::string text;
  double height, top, width;
};
std::vector<Word> Words(const std::string& pdf) {
  std::vector<Word> words;
  std::string html = Shell("pdftotext -bbox " + Quote(pdf) + " - 2>/dev/null");
  static const QRegularExpression word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  auto it = word.globalMatch(QString::fromUtf8(html.c_str()));
  while (it.hasNext()) {
    auto m = it.next();
    words.push_back({m.captured(5).toStdString(), m.captured(4).toDouble() - m.captured(2).toDouble(),
                     m.captured(2).toDouble(), m.captured(3).toDouble() - m.captured(1).toDouble()});
  }
  return words;
}

// The share of each page's pixels that are not white (0 for a blank page),
// page 1 first: every page rendered in one run of pdftoppm.
std::vector<double> InkOnPages(const std::string& pdf) {
  std::vector<double> ink;
  char folder[] = "/tmp/nxinkXXXXXX";
  if (!mkdtemp(folder)) return ink;
  Shell("pdftoppm -r 20 -gray " + Quote(pdf) + " " + Quote(std::string(folder) + "/p") + " 2>/dev/null");
  // Files p-1.pgm ... (the number zero-padded to the width of the last).
  std::map<int, fs::path> pages;
  for (auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name.rfind("p-", 0) == 0) pages[atoi(name.c_str() + 2)] = e.path();
  }
  for (int page = 1; pages.count(page); page++) {
    std::ifstream in(pages[page], std::ios::binary);
    std::string pgm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Binary PGM: "P5\n<w> <h>\n255\n" and the pixels.
    size_t pos = 0;
    int fields = 0;
    while (pos < pgm.size() && fields < 4) {
      while (pos < pgm.size() && isspace((unsigned char)pgm[pos])) pos++;
      while (pos < pgm.size() && !isspace((unsigned char)pgm[pos])) pos++;
      fields++;
    }
    pos++;
    size_t dark = 0, all = pos < pgm.size() ? pgm.size() - pos : 0;
    for (size_t i = pos; i < pgm.size(); i++) dark += (unsigned char)pgm[i] < 200 ? 1 : 0;
    ink.push_back(all ? (double)dark / all : 0);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return ink;
}

using dbms_testing::PdfPages;
using dbms_testing::PdfText;

// The printed text of the photo sheets: the forms' 9-point print font.
const double kPrintFontPoints = 9.0;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Card folders and the photos each holds, with their shooting dates.
struct CardPhoto {
  const char* path;
  const char* taken;
};
const CardPhoto kCard[] = {
    {"DCIM/100NXCAM/DSC00001.JPG", "2024:06:03 08:15:00"},
    {"DCIM/100NXCAM/DSC00002.JPG", "2024:06:03 08:20:00"},
    {"DCIM/100NXCAM/DSC00003.JPG", "2024:06:03 09:05:00"},
    {"DCIM/101NXCAM/DSC00101.JPG", "2024:06:04 13:30:00"},
    {"DCIM/101NXCAM/DSC00102.JPG", "2024:06:04 13:45:00"},
};

class DailyJobTest : public testing::TestWithParam<dbms::Engine> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(GetParam());
    if (Shell("command -v pdfinfo && command -v pdftotext && command -v xmllint").empty())
      GTEST_SKIP() << "pdfinfo, pdftotext (poppler-utils) and xmllint (libxml2-utils) are needed";
    // An account of its own: no settings, no data folder, no database.
    m_home = fs::temp_directory_path() / dbms_testing::UniqueName("nxjob");
    for (const char* d : {"config", "data", "system", "card", "out", "Documents"}) fs::create_directories(m_home / d);
    // The account's home, where the file dialogs offer the documents folder.
    if (const char* home = getenv("HOME")) m_savedHome = home;
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    setenv("NX_SYSTEM_CONFIG_DIR", (m_home / "system").c_str(), 1);
    setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
    unsetenv("NX_PRINTER");
    unsetenv("NX_PRINTER_PAPER");
    unsetenv("NX_PRINTER_ORIENTATION");
    // The camera card is drive E:, a removable drive.
    setenv("NX_DRIVES", ("E=" + (m_home / "card").string() + ";E.type=removable").c_str(), 1);
    win::ReloadDriveTable();
    m_hook = std::make_unique<AfxTestHook>();
    if (GetParam() == dbms::Engine::PostgreSQL) {
      ASSERT_NO_FATAL_FAILURE(PrepareServer());
    }
  }

  void TearDown() override {
    if (CQvDBMainDoc* doc = QvApp()->GetMainDoc()) doc->CloseConstruction(0);
    if (CWnd* main = QvApp()->m_pMainWnd) {
      if (main->GetSafeHwnd()) main->DestroyWindow();
      QvApp()->m_pMainWnd = nullptr;
    }
    // The program's connection goes before the server database is dropped.
    if (g_pDBSystem) {
      g_pDBSystem->Exit();
      delete g_pDBSystem;
      g_pDBSystem = nullptr;
    }
    // The program's own end (its run loop calls it as the last window goes).
    if (m_started) QvApp()->ExitInstance();
    m_hook.reset();
    if (m_server && !m_login.empty()) {
      CClientUserDlg logins;
      logins.DeleteUser2Server(CClientUserDlg::s_strServer, m_login.c_str(), "");
    }
    m_server.reset();
    if (!m_login.empty()) {
      dbms::Connection c;
      c.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB") : "postgres"));
      dbms::Stmt st(c.Handle());
      for (const std::string& r : {m_login, m_entry, m_group}) st.TryExec("DROP ROLE IF EXISTS \"" + r + "\"");
    }
    unsetenv("NX_DRIVES");
    if (!m_savedHome.empty()) setenv("HOME", m_savedHome.c_str(), 1);
    win::ReloadDriveTable();
    std::error_code ec;
    if (!m_home.empty()) fs::remove_all(m_home, ec);
  }

  // The network edition's first start finds a server database that the
  // server utility made (the photo tables, the login tables, the data folder
  // shared by the server, new logins allowed) and the data source that the
  // installation registered; the account has no settings of the program
  // and the user no login yet.
  void PrepareServer() {
    m_server = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
    const char* pw = dbms_testing::Env("SUITE_PG_PASSWORD") ? dbms_testing::Env("SUITE_PG_PASSWORD") : "";
    std::ofstream(m_home / "system" / "loginadmin.ini")
        << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER") << "\npassword=" << pw
        << "\n[server]\ndriver=PostgreSQL ANSI\nport=" << dbms_testing::Env("SUITE_PG_PORT")
        << "\ndatabase=" << m_server->Name() << "\n[entry]\nuser=" << m_entry << "\ngroup=" << m_group << "\n";
    chmod((m_home / "system" / "loginadmin.ini").c_str(), 0600);  // a password: private
    fs::create_directories(m_home / "server-data");
    ASSERT_EQ(net::AddShare("JOBPHOTO", (m_home / "server-data").string()), 0);
    // The workstation reaches the server's share as its mount.
    fs::create_directories(m_home / "config" / "nxsuite" / "net");
    std::ofstream(m_home / "config" / "nxsuite" / "net" / "unc.ini")
        << "\\\\" << net::ComputerName() << "\\JOBPHOTO=" << (m_home / "server-data").string() << "\n";
    {
      CDatabase admin;
      ASSERT_TRUE(admin.OpenEx(m_server->Connect().c_str(), CDatabase::noOdbcDialog));
      CDBSchema schema;
      ASSERT_EQ(schema.CreateTables(&admin), 1);
      ASSERT_EQ(CreateServerTables(&admin, (net::ComputerName() + "\\JOBPHOTO").c_str(), 1), 1);
      // The registration functions and the entry login new users come in by.
      CString entryPw = MakeRandomPassword(), why;
      ASSERT_EQ(InstallServerFunctions(&admin, &admin, dbms_testing::Env("SUITE_PG_USER"), entryPw, &why), 1)
          << (LPCTSTR)why;
      ASSERT_TRUE(SetEntryPassword(entryPw));
      admin.Close();
    }
    CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    CClientUserDlg::s_aDsnAttributes.Add((std::string("Port=") + dbms_testing::Env("SUITE_PG_PORT")).c_str());
    CClientUserDlg::s_aDsnAttributes.Add(("Database=" + m_server->Name()).c_str());
    CClientUserDlg::s_aDsnAttributes.Add("ConnSettings=SET client_encoding TO 'UTF8'");
    CClientUserDlg::s_strServer = dbms_testing::Env("SUITE_PG_HOST");
    CClientUserDlg::s_strDsn = dbms_testing::UniqueName("NxJob").c_str();
    CClientUserDlg::s_strUser.Empty();
    CClientUserDlg::s_strPasswd.Empty();
    CClientUserDlg installation;
    ASSERT_EQ(installation.SetDSN(), 1);
    CString dsn = CClientUserDlg::s_strDsn;
    ASSERT_EQ(RegSetCurDsn(dsn), 0);
    m_login = dbms_testing::UniqueName("yamada");
  }

  // The login dialog of the network edition: this computer's server, a new
  // user and a password; the new user is registered when asked.
  void AnswerLogin() {
    std::string server = dbms_testing::Env("SUITE_PG_HOST"), dsn = (LPCTSTR)CClientUserDlg::s_strDsn;
    m_hook->AnswerDialog(IDD_CLIENTUSER, [this, server, dsn](CDialog* dlg) {
      CComboBox* combo = (CComboBox*)dlg->GetDlgItem(IDC_CU_SERVERLIST);
      int index = combo->FindStringExact(-1, server.c_str());
      if (index < 0) index = combo->InsertString(-1, server.c_str());
      combo->SetCurSel(index);
      AfxTestHook::SetText(dlg, IDC_CU_SERVERLIST, server.c_str());
      AfxTestHook::SetText(dlg, IDC_CU_DSN, dsn.c_str());
      AfxTestHook::SetText(dlg, IDC_CU_USER, m_login.c_str());
      AfxTestHook::SetText(dlg, IDC_CU_PASSWD, "Photo_1");
      int r = AfxTestHook::Click(dlg, IDOK);
      return r >= 0 ? r : AfxTestHook::Click(dlg, IDCANCEL);
    });
    m_hook->AnswerMessageBox(IDYES, "新規ユーザー登録しますか");
  }

  fs::path LocalDatabase() const { return m_home / "data" / "nxsuite" / "PhotoDB" / "HolloMst.db"; }

  // Rows as the engine's own client gives them (UTF-8, "|" between columns);
  // the query is written in the suite's code page.
  std::vector<std::string> Query(const std::string& sql) {
    std::string utf8 = win::ToUtf8(sql);
    if (m_server) return dbms_testing::ClientQuery(*m_server, utf8);
    return dbms_testing::RunProgram({"/usr/bin/sqlite3", LocalDatabase().string(), utf8});
  }
  std::string Value(const std::string& sql) {
    auto rows = Query(sql);
    return rows.empty() ? "<none>" : rows[0];
  }
  // A column of a photo's row; names of the suite's own code page are quoted.
  std::string PhotoValue(long id, const char* column) {
    std::string name = column;
    bool ascii = true;
    for (char c : name) ascii = ascii && (unsigned char)c < 0x80;
    if (!ascii) name = "\"" + name + "\"";
    return Value("SELECT " + name + " FROM PICTURE WHERE PIC_RECNO = " + std::to_string(id));
  }

  std::string Shown() const {
    std::string all;
    for (const auto& r : m_hook->Shown())
      all += "[" + std::to_string(r.kind) + " " + std::to_string(r.dialogId) + (r.unanswered ? " unanswered" : "") + " =" + std::to_string(r.result) +
             "] " + win::ToUtf8(r.text) + "\n";
    return all;
  }
  bool WasShown(const char* part) const {
    for (const auto& r : m_hook->Shown())
      if (Contains(r.text, part)) return true;
    return false;
  }

  CQvDBMainDoc* Doc() { return QvApp()->GetMainDoc(); }
  CMainFrame* Frame() { return QvApp()->GetMainFrame(); }
  CLeftView* Tree() { return Frame() ? Frame()->GetBoxTree() : nullptr; }
  CQvDBMainView* PhotoView() { return Frame() ? Frame()->GetPhotoView() : nullptr; }
  // The photo tasks run on the program's timer while the loop turns.
  void WaitForTasks() {
    for (int i = 0; i < 3000 && QvApp()->GetTaskCount() > 0; i++) {
      Pump();
      usleep(2000);
    }
    ASSERT_EQ(QvApp()->GetTaskCount(), 0) << "a photo task never ended";
  }
  // A menu command reached by its mnemonics from the main window: Alt and
  // the menu's letter, then the item's letter (pressed again while another
  // item of the menu shares it) and Enter.
  void Menu(Qt::Key menu, Qt::Key item, int presses = 1) {
    QWidget* main = WidgetOf(Frame());
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(Key(main, menu, Qt::AltModifier));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the menu did not open";
    for (int i = 0; i < presses; i++) QTest::keyClick(popup, item);
    QTest::keyClick(popup, Qt::Key_Return);
    Pump();
  }
  long BoxId(const char* name) {
    return atol(Value(std::string("SELECT CAB_RECNO FROM CABINET WHERE CAB_NAME = '") + name + "'").c_str());
  }
  std::vector<long> PhotosOf(long box) {
    std::vector<long> ids;
    for (auto& r : Query("SELECT PIC_RECNO FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box) +
                         " ORDER BY PIC_RECNO"))
      ids.push_back(atol(r.c_str()));
    return ids;
  }

  // ---- the steps ----------------------------------------------------------------------------

  void FirstStartMakesTheDatabaseAndAConstruction();
  void CameraCardIsFiledABoxPerFolder();
  void PhotosAreSortedIntoAWorkBox();
  void ListAndSheetEditsAreStored();
  void SearchFindsTheEditedPhotos();
  void LedgerIsPrintedToPdf();
  void DeliveryPassesTheDtds();
  void RefusedDeliveryIsReportedOnce();

  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<dbms_testing::TestDatabase> m_server;
  std::string m_login;
  std::string m_entry = dbms_testing::UniqueName("nxentry"), m_group = dbms_testing::UniqueName("nxclients");
  fs::path m_home;
  std::string m_savedHome;
  bool m_started = false;
  long m_con = 0;
  long m_card100 = 0, m_card101 = 0, m_work = 0;
  std::vector<long> m_moved;
};

// ---- 1 and 2: first start and a new construction ----------------------------------------------

void DailyJobTest::FirstStartMakesTheDatabaseAndAConstruction() {
  // Nothing of the program is stored yet.
  EXPECT_FALSE(fs::exists(LocalDatabase()));
  // The network edition asks for the server and a login first.
  if (m_server) AnswerLogin();
  // The program asks for a new construction at once: the land standard, a
  // business and a name; then the construction information, where the
  // orderer is typed; no boxes from the business master.
  m_hook->AnswerDialog(4104, [](CDialog* d) {
    CTreeCtrl* tree = static_cast<CTreeCtrl*>(d->GetDlgItem(9014));
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    int standard = -1;
    for (INT_PTR i = 0; i < list.GetSize() && standard < 0; ++i)
      if (list[i].nFamily == 0) standard = (int)i;
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
      for (; item; item = tree->GetNextSiblingItem(item)) {
        if (tree->GetItemData(item) == (DWORD_PTR)standard) return item;
        if (HTREEITEM f = find(tree->GetChildItem(item))) return f;
      }
      return nullptr;
    };
    HTREEITEM item = find(tree->GetRootItem());
    EXPECT_NE(item, nullptr);
    if (item) tree->SelectItem(item);
    d->GetDlgItem(1317)->SetWindowText("北陸建設");
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1317, CBN_EDITUPDATE), (LPARAM)d->GetDlgItem(1317)->GetSafeHwnd());
    AfxTestHook::SetText(d, 1010, "市道改良工事");
    int r = AfxTestHook::Click(d, IDOK);
    return r == -1 ? AfxTestHook::Click(d, IDCANCEL) : r;
  });
  m_hook->AnswerDialog(4128, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
  m_hook->AnswerMessageBox(IDNO);  // boxes from the business master?

  CQvDBMainApp::s_bNoSplash = 1;
  m_started = true;
  ASSERT_TRUE(QvApp()->InitInstance()) << Shown();
  AfxPumpPendingMessages();
  ASSERT_NE(QvApp()->GetMainFrame(), nullptr) << Shown();
  ASSERT_NE(Doc(), nullptr);
  ASSERT_NE(Doc()->m_pCon, nullptr) << "the new construction is not open\n" << Shown();
  // The main window is the active window of the desktop, as after its start
  // on a person's screen: the keyboard goes to it.
  if (QWidget* main = WidgetOf(Frame())) {
    main->activateWindow();
    QApplication::setActiveWindow(main);
    Pump();
  }
  m_con = Doc()->m_pCon->ID();

  if (!m_server) {
    EXPECT_TRUE(fs::exists(LocalDatabase()));
    EXPECT_TRUE(fs::is_directory(m_home / "data" / "nxsuite" / "PhotoDB" / "Data"));
  }
  EXPECT_EQ(Value("SELECT ENT_NAME FROM ENTERPRISE"), u8"北陸建設");
  EXPECT_EQ(Value("SELECT \"工事名称\" FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)), u8"市道改良工事");
  // The construction has its root box and its trash box.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = " + std::to_string(m_con)), "2");

  // The tool bars' drop-downs open at the bottom edge of their own bar,
  // wherever the cursor is: a click on the button, and the menu that comes
  // up is looked at where it shows (the menus are shown as on the screen
  // meanwhile, not answered by the hook) and closed again.
  ::SetCursorPos(0, 0);
  CMainFrame* frame = QvApp()->GetMainFrame();
  const struct {
    UINT id;
    CToolBarWT* bar;
  } drops[] = {{32792, &frame->m_wndToolBar}, {33027, &frame->m_wndToolBar},
               {33028, &frame->m_wndImageBar}, {33029, &frame->m_wndImageBar}};
  m_hook.reset();
  for (const auto& d : drops) {
    int index = d.bar->CommandToIndex(d.id);
    EXPECT_GE(index, 0) << d.id << " has no button";
    if (index < 0) continue;
    // A greyed button opens nothing (the image bar's wait for a photo).
    if (!d.bar->GetToolBarCtrl().IsButtonEnabled(d.id)) continue;
    CRect item, bar;
    d.bar->GetItemRect(index, &item);
    d.bar->GetWindowRect(&bar);
    QRect shown;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        if (qobject_cast<QMenu*>(popup)) shown = popup->geometry();
        popup->close();
      }
    });
    look.start();
    ASSERT_NO_FATAL_FAILURE(ClickAt(d.bar, item.CenterPoint()));
    for (int i = 0; i < 50 && shown.isNull(); i++) {
      usleep(20000);
      Pump();
    }
    look.stop();
    ASSERT_FALSE(shown.isNull()) << d.id << ": no menu came up";
    EXPECT_TRUE(shown.left() >= bar.left && shown.left() < bar.right && shown.top() > bar.top && shown.top() <= bar.bottom + 1)
        << d.id << " opens at " << shown.left() << "," << shown.top() << ", bar " << bar.left << "," << bar.top << "-"
        << bar.right << "," << bar.bottom;
  }
  m_hook = std::make_unique<AfxTestHook>();
}

// ---- 3: the camera card, a box per folder -----------------------------------------------------

void DailyJobTest::CameraCardIsFiledABoxPerFolder() {
  int seed = 1;
  for (const CardPhoto& p : kCard) {
    fs::path file = m_home / "card" / p.path;
    fs::create_directories(file.parent_path());
    exifjpeg::Save(file.string(), exifjpeg::WithExif(exifjpeg::Encode(160, 120, seed++), p.taken));
  }
  // A damaged file on the card: named to the user, no photo without a file.
  { std::ofstream(m_home / "card" / "DCIM" / "101NXCAM" / "DSC00103.JPG") << "not a picture"; }
  // The construction's own box is picked in the tree; Ctrl+Insert adds photos.
  ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "市道改良工事"));
  // Ctrl+D on the construction's box while it has no boxes yet: the
  // program offers to take the boxes from the business master first; yes
  // opens it, and leaving it adds nothing.
  {
    const std::string boxes = Value("SELECT COUNT(*) FROM CABINET");
    m_hook->AnswerMessageBox(IDYES, "事業マスタより写真箱を一括して取り込む");
    bool master = false;
    m_hook->AnswerDialog(169, [&](CDialog*) {
      master = true;
      return IDCANCEL;
    });
    ASSERT_NO_FATAL_FAILURE(Key(Tree(), Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(master) << Shown();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET"), boxes);
    m_hook->Clear();
  }
  MainOption.m_strAddPath = "E:\\DCIM";
  int counted = -1;
  m_hook->AnswerDialog(CDlgPicAdd::IDD, [&](CDialog* d) {
    AfxTestHook::Click(d, IDC_ADD_BULK);
    AfxTestHook::Click(d, IDC_ADD_SUBFOLDERS);
    AfxTestHook::Click(d, IDC_ADD_BOXES);
    return AfxTestHook::Click(d, IDOK);
  });
  m_hook->AnswerMessageBox(IDOK, "追加できませんでした");
  ASSERT_NO_FATAL_FAILURE(Key(Tree(), Qt::Key_Insert, Qt::ControlModifier));
  (void)counted;
  EXPECT_TRUE(WasShown("DSC00103.JPG")) << Shown();

  m_card100 = BoxId("100NXCAM");
  m_card101 = BoxId("101NXCAM");
  ASSERT_GT(m_card100, 0) << "no box for the first card folder\n" << Shown();
  ASSERT_GT(m_card101, 0) << "no box for the second card folder";
  // They are boxes of the construction picked in the tree (not of the
  // unsorted boxes of the network edition).
  for (long box : {m_card100, m_card101})
    EXPECT_EQ(Value("SELECT CON_RECNO FROM CABINET WHERE CAB_RECNO = " + std::to_string(box)), std::to_string(m_con));
  EXPECT_EQ(PhotosOf(m_card100).size(), 3u);
  EXPECT_EQ(PhotosOf(m_card101).size(), 2u);
  // Picking a box shows its photos; the class tab of every photo counts them.
  ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "100NXCAM"));
  CTabCtrl* tabs = PhotoView() ? PhotoView()->GetTabCtrl() : nullptr;
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(TabText(tabs, 0), u8"全体(3)");
  EXPECT_GT(tabs->GetItemCount(), 1) << "only one class tab";
  // The boxes hang where the folders hung (under a box of DCIM itself when
  // the program files the card's top folder too).
  std::string parent = Value("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_card100));
  EXPECT_EQ(parent, Value("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_card101)));
  // Shooting dates come from the Exif blocks; each photo's file is in the
  // data folder, a copy of the card's.
  std::vector<long> first = PhotosOf(m_card101);
  ASSERT_FALSE(first.empty());
  // The column keeps the date as eight digits right-aligned in ten places.
  EXPECT_EQ(PhotoValue(first[0], "撮影年月日"), "  20240604");
  for (long id : PhotosOf(m_card100)) {
    std::string stored = win::FromUtf8(PhotoValue(id, "PIC_SAVEPATH"));
    CString expanded = stored.c_str();
    ExpandKeyPath(expanded, nullptr);
    std::string file = win::ToLinuxPath((LPCTSTR)expanded);
    EXPECT_TRUE(fs::is_regular_file(file)) << stored;
    EXPECT_EQ(file.find((m_home / "card").string()), std::string::npos) << "the photo points at the card: " << file;
  }
}

// ---- 4: sorting into a box of a work kind -------------------------------------------------------

void DailyJobTest::PhotosAreSortedIntoAWorkBox() {
  CLeftView* tree = Tree();
  ASSERT_NE(tree, nullptr);
  // A new box under the construction (Ctrl+D), named after the work kind in
  // the tree.
  ASSERT_NO_FATAL_FAILURE(ClickBox(tree, "市道改良工事"));
  ASSERT_NO_FATAL_FAILURE(Key(tree, Qt::Key_D, Qt::ControlModifier));
  long made = BoxId("新規写真箱");
  ASSERT_GT(made, 0) << Shown();
  // The new box's name is open for typing in the tree, as after the menu
  // command; Enter ends the typing.
  ASSERT_NE(tree->FindCabItem((int)made), nullptr);
  CEdit* edit = tree->GetTreeCtrl().GetEditControl();
  ASSERT_NE(edit, nullptr) << "the new box's name is not open for typing";
  ASSERT_NO_FATAL_FAILURE(Key(edit, Qt::Key_A, Qt::ControlModifier));
  ASSERT_NO_FATAL_FAILURE(Type(edit, u8"道路土工"));
  ASSERT_NO_FATAL_FAILURE(Key(edit, Qt::Key_Return));
  m_work = BoxId("道路土工");
  ASSERT_EQ(m_work, made) << "the box was not renamed\n" << Shown();
  // Ctrl+D on a box below: a new box under it, its name open for typing,
  // with no question (the business master is offered only for the
  // construction's own box while it has none).
  {
    ASSERT_NO_FATAL_FAILURE(ClickBox(tree, "100NXCAM"));
    ASSERT_NO_FATAL_FAILURE(Key(tree, Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(m_hook->Shown().empty()) << Shown();
    const std::string added =
        Value("SELECT MAX(CAB_RECNO) FROM CABINET WHERE CAB_PARENT = " + std::to_string(m_card100));
    ASSERT_TRUE(added != "" && added != "<none>") << "Ctrl+D added no box under the box clicked";
    ASSERT_EQ(Doc()->m_nCurCab, std::stoi(added));
    CEdit* typing = tree->GetTreeCtrl().GetEditControl();
    ASSERT_NE(typing, nullptr) << "the new box's name is not open for typing";
    ASSERT_NO_FATAL_FAILURE(Key(typing, Qt::Key_Escape));
    // The box goes again; the day goes on with the card's boxes as they were.
    m_hook->AnswerDialog(1000, [](CDialog*) { return IDYES; });
    Doc()->DeleteCab(std::stoi(added), 1);
    ASSERT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + added), "0") << Shown();
    m_hook->Clear();
  }
  EXPECT_EQ(Value("SELECT \"工種\" FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_work)), u8"道路土工");

  // Two photos of the first card box are cut there (a click on the first
  // thumbnail, Shift and a click on the second, Ctrl+X) and pasted into the
  // work box (Ctrl+V).
  std::vector<long> source = PhotosOf(m_card100);
  ASSERT_GE(source.size(), 2u);
  m_moved = {source[0], source[1]};
  ASSERT_NO_FATAL_FAILURE(ClickBox(tree, "100NXCAM"));
  CQvDBMainView* view = PhotoView();
  ASSERT_NE(view, nullptr);
  CRect first, second;
  ASSERT_TRUE(view->m_thumbs.GetItemRect(first, 0));
  ASSERT_TRUE(view->m_thumbs.GetItemRect(second, 1));
  ASSERT_NO_FATAL_FAILURE(ClickAt(&view->m_thumbs, first.CenterPoint()));
  {
    QWidget* thumbs = WidgetOf(&view->m_thumbs);
    QPoint at(second.CenterPoint().x, second.CenterPoint().y);
    QWidget* under = thumbs->childAt(at) ? thumbs->childAt(at) : thumbs;
    QTest::mouseClick(under, Qt::LeftButton, Qt::ShiftModifier, under->mapFrom(thumbs, at));
    Pump();
  }
  ASSERT_NO_FATAL_FAILURE(Key(&view->m_thumbs, Qt::Key_X, Qt::ControlModifier));
  ASSERT_NO_FATAL_FAILURE(ClickBox(tree, "道路土工"));
  // The paste runs as a task on the program's timer; the person presses
  // Ctrl+V and waits, touching nothing.
  RunProgramLoop(1500, [&] {
    if (QWidget* w = WidgetOf(&PhotoView()->m_thumbs)) QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  });
  ASSERT_EQ(QvApp()->GetTaskCount(), 0) << "the paste did not end";
  EXPECT_EQ(PhotosOf(m_work), m_moved) << Shown();
  EXPECT_EQ(PhotosOf(m_card100).size(), 1u);
  // The counts follow the move, with no further input: the tabs of the box
  // shown and the captions of both boxes in the tree.
  {
    CTabCtrl* tabs = PhotoView() ? PhotoView()->GetTabCtrl() : nullptr;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabText(tabs, 0), u8"全体(2)");
    CTreeCtrl& boxes = tree->GetTreeCtrl();
    auto caption = [&](long box) {
      HTREEITEM h = tree->FindCabItem((int)box);
      return h ? win::ToUtf8((LPCTSTR)boxes.GetItemText(h)) : std::string("<none>");
    };
    auto counted = [](const std::string& text, const std::string& name, int n) {
      const std::string c = std::to_string(n);
      return text == name + " (" + c + ")" || text == name + " [" + c + "]" || text == name + " [" + c + "](" + c + ")";
    };
    EXPECT_TRUE(counted(caption(m_work), u8"道路土工", 2)) << caption(m_work);
    EXPECT_TRUE(counted(caption(m_card100), "100NXCAM", 1)) << caption(m_card100);
  }
  // A photo filed into the box takes the box's work kind.
  for (long id : m_moved) EXPECT_EQ(PhotoValue(id, "工種"), u8"道路土工") << id;

  // With the right to delete photos withdrawn, the tool bar's 削除 is grey
  // for the photo picked, and Ctrl+Del does not delete it either: the
  // deletion's question is never asked and the photos stay in the box.
  {
    const int rights = CDBSystem::m_pic_perm;
    CDBSystem::m_pic_perm &= ~4;
    CQvDBMainView* work = PhotoView();
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(work->m_thumbs.GetItemRect(first, 0));
    ASSERT_NO_FATAL_FAILURE(ClickAt(&work->m_thumbs, first.CenterPoint()));
    EXPECT_FALSE(Frame()->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(32781));
    bool asked = false;
    const size_t pending = m_hook->PendingAnswers();
    m_hook->AnswerDialog(1000, [&](CDialog*) {
      asked = true;
      return IDYES;
    });
    m_hook->AnswerMessageBox(IDYES, "ごみ箱");
    ASSERT_NO_FATAL_FAILURE(Key(&work->m_thumbs, Qt::Key_Delete, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(WaitForTasks());
    CDBSystem::m_pic_perm = rights;
    EXPECT_FALSE(asked);
    EXPECT_EQ(PhotosOf(m_work), m_moved) << Shown();
    EXPECT_EQ(m_hook->PendingAnswers(), pending + 2);
    m_hook->Clear();
  }
}

// ---- 5: edits in the list and in the information sheet ------------------------------------------

void DailyJobTest::ListAndSheetEditsAreStored() {
  CQvDBMainView* view = PhotoView();
  ASSERT_NE(view, nullptr);
  // The work box, shown as a list (Ctrl+4).
  ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "道路土工"));
  ASSERT_NO_FATAL_FAILURE(Key(Tree(), Qt::Key_4, Qt::ControlModifier));
  ASSERT_EQ(view->GetPictureCount(), 2);
  CExGridCtrl& grid = view->m_grid;
  ASSERT_TRUE(grid.IsWindowVisible()) << "the list is not shown";
  int title = -1;
  for (int c = 1; c < grid.GetCols() && title < 0; c++)
    if (grid.GetTextMatrix(0, c) == "写真タイトル") title = c;
  ASSERT_GT(title, 0) << "no title column in the list";
  // The list's rows follow the box's order: the first moved photo first. A
  // click on the first row, the arrow keys to the title column (the list
  // scrolls to it), a click that picks the cell and a second one that opens
  // its editor; the title is typed and Enter stores it.
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(cell, 1, 1));
  ASSERT_NO_FATAL_FAILURE(ClickAt(&grid, cell.CenterPoint()));
  if (::GetFocus() != grid.m_hWnd) {
    CWnd* f = CWnd::FromHandle(::GetFocus());
    char cls[64] = {};
    ::GetClassName(::GetFocus(), cls, sizeof cls);
    CWnd* p = f ? f->GetParent() : nullptr;
    FAIL() << "the click left the keyboard at " << cls << " " << (f ? f->GetRuntimeClass()->m_lpszClassName : "-")
           << " parent " << (p ? p->GetRuntimeClass()->m_lpszClassName : "-") << (p && p->m_hWnd == grid.m_hWnd ? " (the list)" : "");
  }
  for (int c = 1; c < title; c++) ASSERT_NO_FATAL_FAILURE(Key(&grid, Qt::Key_Right));
  {
    CRect client;
    grid.GetClientRect(&client);
    ASSERT_TRUE(grid.GetCellRect(cell, 1, title))
        << "the title cell is not in sight: column " << title << ", current " << grid.GetRow() << "/" << grid.GetCol()
        << ", left column " << grid.GetLeftCol() << ", list " << client.Width() << "x" << client.Height();
  }
  ASSERT_NO_FATAL_FAILURE(ClickAt(&grid, cell.CenterPoint()));
  ASSERT_NO_FATAL_FAILURE(ClickAt(&grid, cell.CenterPoint()));
  ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_A, Qt::ControlModifier));
  ASSERT_NO_FATAL_FAILURE(TypeToFocus(u8"床掘状況"));
  ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_Return));
  EXPECT_EQ(PhotoValue(m_moved[0], "写真タイトル"), u8"床掘状況");
  EXPECT_EQ(grid.GetTextMatrix(1, title), CString("床掘状況"));

  // The second photo through the information sheet (a click on its row,
  // Ctrl+Enter), saved with OK.
  CRect second;
  ASSERT_TRUE(grid.GetCellRect(second, 2, 0));
  ASSERT_NO_FATAL_FAILURE(ClickAt(&grid, second.CenterPoint()));
  bool sheetShown = false;
  m_hook->AnswerPropertySheet([&](CWnd* w) {
    auto* sheet = dynamic_cast<CPshPicProp*>(w);
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return IDCANCEL;
    sheetShown = true;
    CPpgPictImg* page = sheet->InfoPage();
    CExGridCtrl& grid = page->Grid();
    // The row whose item reads 写真タイトル; a click on its value opens the
    // editor there, the title is typed and Enter ends the typing.
    int row = fieldgrid::FindFieldRow(grid, "写真タイトル");
    EXPECT_GT(row, 0);
    if (row <= 0) return IDCANCEL;
    CRect value;
    EXPECT_TRUE(grid.GetCellRect(value, row, 2)) << "the title's value is not in sight";
    // The page is painted: its grid is not one flat colour.
    {
      QImage shot = WidgetOf(&grid)->grab().toImage();
      std::set<QRgb> colours;
      for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
      EXPECT_GT(colours.size(), 2u) << "the information page paints nothing";
    }
    // A click on the value opens its editor, which takes the keyboard at
    // once: keys typed straight after the click arrive whole, then the
    // input method's text, and Enter ends the typing.
    ClickAt(&grid, value.CenterPoint());
    QWidget* editor = QApplication::focusWidget();
    EXPECT_TRUE(editor && editor != WidgetOf(&grid)) << "the click opened no editor";
    if (!editor) return IDCANCEL;
    QTest::keyClicks(editor, "No1");
    Pump();
    TypeToFocus(u8"埋戻し完了");
    KeyToFocus(Qt::Key_Return);
    EXPECT_EQ(grid.GetTextMatrix(row, 2), CString("No1埋戻し完了"));
    return AfxTestHook::Click(w, IDOK);
  });
  ASSERT_NO_FATAL_FAILURE(Key(&grid, Qt::Key_Return, Qt::ControlModifier));
  EXPECT_TRUE(sheetShown) << Shown();
  EXPECT_EQ(PhotoValue(m_moved[1], "写真タイトル"), u8"No1埋戻し完了");
}

// ---- 6: a search --------------------------------------------------------------------------------

void DailyJobTest::SearchFindsTheEditedPhotos() {
  // F3 opens the search sheet: the window that comes up in front.
  ASSERT_NO_FATAL_FAILURE(Key(Tree(), Qt::Key_F3));
  CPshQuery* sheet = nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM found) -> BOOL {
        auto* w = dynamic_cast<CPshQuery*>(CWnd::FromHandlePermanent(h));
        if (!w || !w->IsWindowVisible()) return TRUE;
        *(CPshQuery**)found = w;
        return FALSE;
      },
      (LPARAM)&sheet);
  ASSERT_NE(sheet, nullptr) << "no search window came up";
  CPpgQuery* page = dynamic_cast<CPpgQuery*>(sheet->GetActivePage());
  ASSERT_NE(page, nullptr) << "the search opens on another page";
  // A new search page has neither kind of search chosen, and its lists are
  // grey: 簡易検索 is clicked first.
  ASSERT_NO_FATAL_FAILURE(ClickControl(page, IDC_PQ_SIMPLE));
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_PQ_SIMPLE), BST_CHECKED);
  // A list is opened by a click on it and its entry clicked where it shows;
  // the closed list then shows the entry.
  auto choose = [&](UINT id, const char* utf8) {
    auto* box = qobject_cast<QComboBox*>(WidgetOf(page->GetDlgItem(id)));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << utf8 << ": the list is grey";
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    Pump();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list && list->isVisible()) << utf8 << ": the list did not open";
    // A release right after the opening click is not taken for a choice: a
    // person's second click comes later.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < QApplication::doubleClickInterval() + 50;) {
      if (!t.isValid()) t.start();
      Pump();
      usleep(10000);
    }
    int row = box->findText(QString::fromUtf8(utf8));
    ASSERT_GE(row, 0) << utf8 << ": not in the list";
    QModelIndex entry = list->model()->index(row, box->modelColumn());
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(entry).center());
    Pump();
    EXPECT_FALSE(list->isVisible()) << utf8 << ": the list stayed open";
    EXPECT_EQ(box->currentText().toStdString(), utf8);
  };
  ASSERT_NO_FATAL_FAILURE(choose(IDC_PQ_FIELD, u8"工種"));
  ASSERT_NO_FATAL_FAILURE(choose(IDC_PQ_OPERATOR, u8"等しい"));
  // The key is typed into its field (committed by the input method).
  ASSERT_NO_FATAL_FAILURE(ClickControl(page, IDC_PQ_KEY1));
  ASSERT_NO_FATAL_FAILURE(TypeToFocus(u8"道路土工"));
  EXPECT_EQ(AfxTestHook::GetText(page, IDC_PQ_KEY1), std::string("道路土工"));
  m_hook->AnswerMessageBox(IDOK, "2件の写真が見つかりました。");
  ASSERT_NO_FATAL_FAILURE(ClickControl(page, IDC_PQ_EXECUTE));
  EXPECT_TRUE(WasShown("2件の写真が見つかりました。")) << Shown();
  CDWordArray found;
  sheet->GetResultPics(found);
  std::set<long> got;
  for (INT_PTR i = 0; i < found.GetSize(); i++) got.insert((long)found[i]);
  EXPECT_EQ(got, std::set<long>(m_moved.begin(), m_moved.end())) << Shown();
  sheet->DestroyWindow();
}

// ---- 7: the photo ledger ------------------------------------------------------------------------

void DailyJobTest::LedgerIsPrintedToPdf() {
  auto selectTab = [](CDlgPrintMain* dlg, int tab) {
    dlg->m_tab.CTabCtrl::SetCurSel(tab);
    NMHDR hdr{dlg->m_tab.m_hWnd, IDC_PR_TAB, (UINT)TCN_SELCHANGE};
    dlg->m_tab.SetCurSel(tab);
    dlg->SendMessage(WM_NOTIFY, IDC_PR_TAB, (LPARAM)&hdr);
  };
  // The print command with the box tree focused (as it is after a click on
  // a box), by Ctrl+P or from the File menu; the PDF file is asked for in
  // the documents folder.
  auto print = [&](const std::string& pdf, AfxTestHook::DialogScript script, bool menu) {
    m_hook->AnswerDialog(IDD_PRINT_MAIN, script);
    AfxFileAnswer file;
    file.paths = {pdf};
    m_hook->AnswerFileDialog(file);
    ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "市道改良工事"));
    if (menu)
      ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_F, Qt::Key_P, 2));  // 工事写真の出力(&P), 印刷(&P)
    else
      ASSERT_NO_FATAL_FAILURE(Key(Tree(), Qt::Key_P, Qt::ControlModifier));
    const AfxShownRecord* asked = nullptr;
    for (const auto& r : m_hook->Shown())
      if (r.kind == AfxShownRecord::FileDialog) asked = &r;
    ASSERT_NE(asked, nullptr) << "no file was asked for\n" << Shown();
    std::string initial = win::ToLinuxPath(asked->initialPath.c_str());
    EXPECT_EQ(initial.rfind((m_home / "Documents").string() + "/", 0), 0u) << initial;
  };
  // Every word printed at the form's size, and no page blank.
  auto readable = [&](const std::string& pdf) {
    auto words = Words(pdf);
    ASSERT_FALSE(words.empty()) << "no text in " << pdf;
    for (const Word& w : words) {
      EXPECT_NEAR(w.height, kPrintFontPoints, kPrintFontPoints * 0.1) << w.text << " in " << pdf;
      // The header line is centred in the top half inch of the page's
      // printable area: nothing is printed against the paper's edge.
      EXPECT_GE(w.top, 9.0) << w.text << " in " << pdf;
    }
    const int pages = PdfPages(pdf);
    std::vector<double> ink = InkOnPages(pdf);
    ASSERT_EQ((int)ink.size(), pages) << "pages rendered of " << pdf;
    for (int page = 1; page <= pages; page++) EXPECT_GT(ink[page - 1], 0.001) << "page " << page << " is blank";
  };

  // Photo sheets, three to a page, of every photo with its box name: five
  // photos in three boxes (and the box of DCIM if there is one) need two
  // pages at least; the dialog says how many.
  std::string sheets = (m_home / "out" / "sheets.pdf").string(), predicted;
  ASSERT_NO_FATAL_FAILURE(print(sheets, [&](CDialog* d) {
    auto* dlg = static_cast<CDlgPrintMain*>(d);
    selectTab(dlg, 1);
    AfxTestHook::Click(&dlg->m_photo, IDC_PR_THREE);
    // The box names, on from the option record's first start.
    if (!dlg->m_photo.IsDlgButtonChecked(IDC_PR_CABNAME)) AfxTestHook::Click(&dlg->m_photo, IDC_PR_CABNAME);
    predicted = AfxTestHook::GetText(&dlg->m_photo, IDC_PR_PAGES);
    return AfxTestHook::Click(dlg, IDOK);
  }, false));
  int pages = PdfPages(sheets);
  ASSERT_GE(pages, 2) << Shown();
  EXPECT_EQ(std::to_string(pages), predicted);
  std::string text = PdfText(sheets);
  for (const char* part : {u8"床掘状況", u8"埋戻し完了", u8"道路土工", u8"100NXCAM", u8"101NXCAM"})
    EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
  ASSERT_NO_FATAL_FAILURE(readable(sheets));

  // A list form made in the dialog: thumbnail, title and work kind, one row
  // per photo.
  std::string list = (m_home / "out" / "list.pdf").string(), listPages;
  m_hook->AnswerDialog(IDD_LIST_FORM, [](CDialog* d) {
    auto* dlg = static_cast<CDlgListFormSet*>(d);
    for (const char* item : {"写真サムネイル", "写真タイトル", "工種", "写真ファイル日本語名"}) {
      int row = -1;
      for (int r = 1; r < dlg->m_items.GetRows() && row < 0; r++)
        if (dlg->m_items.GetTextMatrix(r, 0) == item) row = r;
      EXPECT_GT(row, 0) << item;
      NM_EXGRIDVIEW nm{};
      nm.hdr.hwndFrom = dlg->m_items.m_hWnd;
      nm.hdr.idFrom = IDC_LF_ITEMS;
      nm.hdr.code = (UINT)EXGN_DBLCLICKCELL;
      nm.row = row;
      nm.col = 0;
      dlg->SendMessage(WM_NOTIFY, IDC_LF_ITEMS, (LPARAM)&nm);
    }
    AfxTestHook::SetText(dlg, IDC_LF_NAME, "写真台帳");
    return AfxTestHook::Click(dlg, IDOK);
  });
  ASSERT_NO_FATAL_FAILURE(print(list, [&](CDialog* d) {
    auto* dlg = static_cast<CDlgPrintMain*>(d);
    selectTab(dlg, 2);
    auto* page = static_cast<CListPrintPage*>(dlg->m_tab.GetPage(2));
    AfxTestHook::Click(page, IDC_PR_FORM_NEW);
    auto* forms = static_cast<CListBox*>(page->GetDlgItem(IDC_PR_FORMS));
    int at = forms->FindStringExact(-1, "写真台帳");
    EXPECT_GE(at, 0) << "the new form is not listed";
    forms->SetCurSel(at);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_FORMS, LBN_SELCHANGE), (LPARAM)forms->m_hWnd);
    listPages = AfxTestHook::GetText(page, IDC_PR_PAGES);
    return AfxTestHook::Click(dlg, IDOK);
  }, true));
  // A page per box holding photos (three boxes), as the dialog predicted.
  ASSERT_EQ(PdfPages(list), 3) << Shown();
  EXPECT_EQ(listPages, "3");
  text = PdfText(list);
  for (const char* part : {u8"写真タイトル", u8"工種", u8"写真ファイル日本語名", u8"床掘状況", u8"埋戻し完了", u8"道路土工"})
    EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
  ASSERT_NO_FATAL_FAILURE(readable(list));
  bool heading = false;
  for (const Word& w : Words(list))
    if (w.text == u8"写真ファイル日本語名") {
      heading = true;
      EXPECT_LE(w.width, 25 / 25.4 * 72) << "the heading runs out of its column";
    }
  EXPECT_TRUE(heading);
  // The thumbnails are pictures on the page.
  std::string images = Shell("pdfimages -list " + Quote(list) + " 2>/dev/null | tail -n +3 | wc -l");
  if (!Shell("command -v pdfimages").empty()) {
    EXPECT_GE(atoi(images.c_str()), 1) << images;
  }
}

// ---- 8: the delivery ----------------------------------------------------------------------------

void DailyJobTest::DeliveryPassesTheDtds() {
  fs::path out = m_home / "out" / "delivery";
  fs::create_directories(out);
  std::string outWin = win::ToWindowsPath(out.string());
  // The dialogs of the delivery, answered through their own controls.
  bool finished = false;
  auto script = [&] {
    m_hook->AnswerDialog(0, IDOK);  // the photo filter of the delivery
    m_hook->AnswerMessageBox(IDNO, "写真日付の整合性チェック");
    m_hook->AnswerMessageBox(IDNO, "未入力チェック処理を行いますか");
    m_hook->AnswerPropertySheet([&](CWnd* w) {
      auto* wizard = static_cast<CXmlExpWizard*>(w);
      EXPECT_EQ(wizard->GetActivePage()->GetTemplateID(), (UINT)IDD_FLDSELECT);
      if (wizard->GetActivePage()->GetTemplateID() != IDD_FLDSELECT) return IDCANCEL;
      auto* first = static_cast<CFldSelectPage*>(wizard->GetActivePage());
      EXPECT_TRUE(first->m_tree.SelectPath(outWin.c_str(), TRUE));
      wizard->PressButton(CPropertySheet::PSBTN_NEXT);
      wizard->PressButton(CPropertySheet::PSBTN_NEXT);
      EXPECT_EQ(wizard->GetActivePage()->GetTemplateID(), (UINT)IDD_XMLPREVIEW) << Shown();
      wizard->PressButton(CPropertySheet::PSBTN_FINISH);
      finished = true;
      return IDCANCEL;
    });
    m_hook->AnswerDialog(IDD_XMLCOPY, [](CDialog* d) {
      auto* copy = static_cast<CXmlCopyDlg*>(d);
      for (int i = 0; i < 30000 && !copy->IsEnded(); ++i) {
        AfxPumpPendingMessages();
        usleep(2000);
      }
      return IDCANCEL;
    });
    m_hook->AnswerMessageBox(IDOK, "正常に終了");
  };
  // 提出 on the main tool bar, and 工事写真の出力 clicked in its drop-down
  // where it shows (the hook takes over once the menu is left).
  ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "市道改良工事"));
  CToolBarWT& bar = Frame()->m_wndToolBar;
  int button = bar.CommandToIndex(32792);
  ASSERT_GE(button, 0);
  CRect item;
  bar.GetItemRect(button, &item);
  std::string offered;
  bool picked = false;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    look.stop();
    for (QAction* a : menu->actions()) {
      offered += a->text().toStdString() + "\n";
      if (!picked && a->text().startsWith(QString::fromUtf8(u8"工事写真の出力"))) {
        picked = true;
        m_hook = std::make_unique<AfxTestHook>();
        script();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
        return;
      }
    }
    menu->close();
  });
  m_hook.reset();
  look.start();
  ClickAt(&bar, item.CenterPoint());
  look.stop();
  if (!m_hook) m_hook = std::make_unique<AfxTestHook>();
  ASSERT_TRUE(picked) << "the drop-down offered:\n" << offered;
  ASSERT_TRUE(finished) << Shown();
  EXPECT_TRUE(WasShown("正常に終了")) << Shown();

  // Every XML file is valid against the DTD it names, which lies beside it.
  std::vector<fs::path> xml;
  int pictures = 0;
  for (auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = (char)toupper((unsigned char)c);
    if (ext == ".XML") xml.push_back(e.path());
    if (ext == ".JPG" && e.path().parent_path().filename() == "PIC") pictures++;
  }
  ASSERT_TRUE(fs::is_regular_file(out / "PHOTO" / "PHOTO.XML")) << Shown();
  for (const fs::path& f : xml) {
    std::string lint = Shell("cd " + Quote(f.parent_path().string()) + " && xmllint --noout --valid " +
                           Quote(f.filename().string()) + " 2>&1; echo rc=$?");
    EXPECT_TRUE(Contains(lint, "rc=0")) << f << "\n" << lint;
  }
  EXPECT_EQ(pictures, 5);
  std::string photoXml = Shell("cat " + Quote((out / "PHOTO" / "PHOTO.XML").string()) + " | iconv -f CP932 -t UTF-8");
  for (const char* part : {u8"床掘状況", u8"埋戻し完了", u8"道路土工"})
    EXPECT_TRUE(Contains(photoXml, part)) << part;

  // Each photo's block: its shooting date in the standard's form, the one
  // its camera recorded, and the key-photo marks as entered (none was
  // chosen, so every photo is neither a key photo nor a frequency photo).
  std::multiset<std::string> dates, expected;
  for (const CardPhoto& p : kCard) {
    std::string d = std::string(p.taken).substr(0, 10);
    std::replace(d.begin(), d.end(), ':', '-');
    expected.insert(d);
  }
  static const QRegularExpression block(QStringLiteral("<写真情報>(.*?)</写真情報>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  auto element = [](const QString& in, const char* name) {
    QRegularExpression e(QString::fromUtf8("<%1>([^<]*)</%1>").arg(QString::fromUtf8(name)));
    auto m = e.match(in);
    return m.hasMatch() ? m.captured(1).toStdString() : std::string("<missing>");
  };
  int blocks = 0;
  for (auto it = block.globalMatch(QString::fromUtf8(photoXml.c_str())); it.hasNext();) {
    QString b = it.next().captured(1);
    blocks++;
    dates.insert(element(b, u8"撮影年月日"));
    EXPECT_EQ(element(b, u8"代表写真"), "0") << b.toStdString();
    EXPECT_EQ(element(b, u8"提出頻度写真"), "0") << b.toStdString();
  }
  EXPECT_EQ(blocks, 5);
  EXPECT_EQ(dates, expected);
}

// A second delivery into the same folder, refused at the question about the
// old data: the delivery stops, the old data stays, and the person is told
// once that it stopped.
void DailyJobTest::RefusedDeliveryIsReportedOnce() {
  fs::path out = m_home / "out" / "delivery";
  ASSERT_TRUE(fs::is_regular_file(out / "PHOTO" / "PHOTO.XML"));
  std::string outWin = win::ToWindowsPath(out.string());
  m_hook->AnswerDialog(0, IDOK);
  m_hook->AnswerMessageBox(IDNO, "写真日付の整合性チェック");
  m_hook->AnswerMessageBox(IDNO, "未入力チェック処理を行いますか");
  m_hook->AnswerPropertySheet([&](CWnd* w) {
    auto* wizard = static_cast<CXmlExpWizard*>(w);
    if (wizard->GetActivePage()->GetTemplateID() != IDD_FLDSELECT) return IDCANCEL;
    auto* first = static_cast<CFldSelectPage*>(wizard->GetActivePage());
    EXPECT_TRUE(first->m_tree.SelectPath(outWin.c_str(), TRUE));
    wizard->PressButton(CPropertySheet::PSBTN_NEXT);
    wizard->PressButton(CPropertySheet::PSBTN_NEXT);
    wizard->PressButton(CPropertySheet::PSBTN_FINISH);
    return IDCANCEL;
  });
  m_hook->AnswerMessageBox(IDCANCEL, "既存のデータを削除後");
  m_hook->AnswerDialog(IDD_XMLCOPY, [](CDialog* d) {
    auto* copy = static_cast<CXmlCopyDlg*>(d);
    for (int i = 0; i < 30000 && !copy->IsEnded(); ++i) {
      AfxPumpPendingMessages();
      usleep(2000);
    }
    return IDCANCEL;
  });
  m_hook->AnswerMessageBox(IDOK, "処理は中断されました");
  m_hook->AnswerMessageBox(IDOK, "処理は中断されました");
  ASSERT_NO_FATAL_FAILURE(ClickBox(Tree(), "市道改良工事"));
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_F, Qt::Key_P));
  int stopped = 0;
  for (const auto& r : m_hook->Shown())
    if (Contains(r.text, "処理は中断されました")) stopped++;
  EXPECT_EQ(stopped, 1) << Shown();
  EXPECT_TRUE(fs::is_regular_file(out / "PHOTO" / "PHOTO.XML"));
  // The second answer was never asked for.
  m_hook->Clear();
}

}  // namespace

TEST_P(DailyJobTest, FromTheFirstStartToTheDelivery) {
  // Each step ends with every dialog and message it scripted shown.
  auto step = [this](const char* name, const std::function<void()>& run) {
    SCOPED_TRACE(name);
    m_hook->Clear();
    run();
    if (!HasFatalFailure()) {
      EXPECT_EQ(m_hook->PendingAnswers(), 0u) << "answers left over\n" << Shown();
    }
  };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"first start", [this] { FirstStartMakesTheDatabaseAndAConstruction(); }},
      {"camera card", [this] { CameraCardIsFiledABoxPerFolder(); }},
      {"sorting", [this] { PhotosAreSortedIntoAWorkBox(); }},
      {"edits", [this] { ListAndSheetEditsAreStored(); }},
      {"search", [this] { SearchFindsTheEditedPhotos(); }},
      {"ledger", [this] { LedgerIsPrintedToPdf(); }},
      {"delivery", [this] { DeliveryPassesTheDtds(); }},
      {"refused delivery", [this] { RefusedDeliveryIsReportedOnce(); }},
  };
  for (const auto& s : steps) {
    ASSERT_NO_FATAL_FAILURE(step(s.first, s.second));
    if (IsSkipped()) return;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(DailyJobTest);
