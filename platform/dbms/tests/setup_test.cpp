// The set-up dialog of a new data source.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dbms/dialect.h"
#include "dbms/setup.h"

namespace {

// Drives the data source set-up dialog without a user. Each test queues scripted answers on an
// AfxTestHook, calls SQLCreateDataSource, and reads the stored result back through
// DataSourceAttribute. The answers have to be queued before that call, because the dialog runs
// inside it. MFC is initialised once for the program, and the fixture points ODBCINI at a
// temporary folder for each test.
class GuiEnv : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Registered during static initialisation, so it is in place before the tests run; googletest owns
// and deletes the object.
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new GuiEnv);

enum { kSetup = 100, kDriver = 1001, kName = 1002, kServer = 1003, kDatabase = 1004 };

class SetupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    m_dir = std::filesystem::temp_directory_path() / ("nxsetup_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    setenv("ODBCINI", (m_dir / "odbc.ini").c_str(), 1);
  }
  void TearDown() override {
    // With an error_code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  // Fills the dialog: the driver at that place of the list, then the texts.
  static AfxTestHook::DialogScript Fill(int driver, const char* name, const char* server, const char* database) {
    // The capture copies the pointers, not the texts, so the strings must outlive the script.
    return [=](CDialog* d) {
      CComboBox* box = static_cast<CComboBox*>(d->GetDlgItem(kDriver));
      box->SetCurSel(driver);
      // SetCurSel sends no CBN_SELCHANGE itself, so the dialog is notified by hand as if a user
      // had chosen.
      d->SendMessage(WM_COMMAND, MAKEWPARAM(kDriver, CBN_SELCHANGE), (LPARAM)box->m_hWnd);
      AfxTestHook::SetText(d, kName, name);
      AfxTestHook::SetText(d, kServer, server);
      AfxTestHook::SetText(d, kDatabase, database);
      return AfxTestHook::Click(d, IDOK);
    };
  }
  std::filesystem::path m_dir;
};

}  // namespace

TEST_F(SetupTest, ServerAndFileDataSources) {
  AfxTestHook hook;
  std::string suggested;
  hook.AnswerDialog(kSetup, [&](CDialog* d) {
    // Read before Fill overwrites the proposed name.
    suggested = AfxTestHook::GetText(d, kName);
    return Fill(0, "写真DB", "dbhost", "photo")(d);
  });
  ASSERT_TRUE(dbms::SQLCreateDataSource(NULL, "OstrelDB8"));
  EXPECT_EQ(suggested, "OstrelDB8");
  EXPECT_EQ(dbms::DataSourceAttribute("写真DB", "Driver"), "PostgreSQL ANSI");
  EXPECT_EQ(dbms::DataSourceAttribute("写真DB", "Servername"), "dbhost");
  EXPECT_EQ(dbms::DataSourceAttribute("写真DB", "Database"), "photo");

  std::string file = (m_dir / "local.db").string();
  bool serverEnabled = true;
  hook.AnswerDialog(kSetup, [&](CDialog* d) {
    AfxTestHook::DialogScript fill = Fill(1, "Local", "", file.c_str());
    int r = fill(d);
    serverEnabled = d->GetSafeHwnd() && d->GetDlgItem(kServer)->IsWindowEnabled();
    return r;
  });
  ASSERT_TRUE(dbms::SQLCreateDataSource(NULL, ""));
  EXPECT_EQ(dbms::DataSourceAttribute("Local", "Driver"), "SQLite3");
  EXPECT_EQ(dbms::DataSourceAttribute("Local", "Database"), file);
  hook.AnswerDialog(kSetup, IDCANCEL);
  EXPECT_FALSE(dbms::SQLCreateDataSource(NULL, ""));
}

TEST_F(SetupTest, BadInputStaysInTheDialogAndADuplicateIsReplacedOnlyWhenAllowed) {
  AfxTestHook hook;
  ASSERT_TRUE(dbms::AddDataSource("Photo", "SQLite3", {"Database=/tmp/old.db"}));
  std::vector<int> clicks;
  hook.AnswerMessageBox(IDOK);                 // the name is refused
  hook.AnswerMessageBox(IDOK);                 // the database is missing
  hook.AnswerMessageBox(IDNO, "既に同名");      // not replaced
  hook.AnswerMessageBox(IDYES, "既に同名");     // replaced
  hook.AnswerDialog(kSetup, [&](CDialog* d) {
    // The four OK clicks meet the four queued message boxes in order; only the last, answered
    // IDYES, ends the dialog.
    clicks.push_back(Fill(0, "a;b", "h", "d")(d));
    clicks.push_back(Fill(0, "Photo", "h", "")(d));
    clicks.push_back(Fill(0, "photo", "h", "d")(d));
    return Fill(0, "photo", "h2", "d2")(d);
  });
  ASSERT_TRUE(dbms::SQLCreateDataSource(NULL, ""));
  EXPECT_EQ(clicks, (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(dbms::DataSourceAttribute("photo", "Servername"), "h2");
  // The old spelling finds the new entry: "Photo" and "photo" name one source, whose database went
  // from /tmp/old.db to d2.
  EXPECT_EQ(dbms::DataSourceAttribute("Photo", "Database"), "d2");
}
