// The data file property dialog: what its fields show, and the support mail
// with the zipped data file (mail in the outbox).
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>
#include <win/codepage.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <win/pathmap.h>

#include "DlvFilePropDlg.h"

namespace fs = std::filesystem;

namespace {

// Runs the property dialog without a user: AfxTestHook answers the dialog and the message boxes,
// and environment variables send mail and temporary files below a folder made for each test. The
// application object must exist and have its registry key set before a dialog reads or writes the
// profile, so SetUp calls InitInstance by hand. Each test then writes a data file, or leaves it
// out, builds the dialog from its Windows path and checks the field texts or the files left on
// disk.
class CPropTestApp : public CWinApp {
 public:
  CPropTestApp() : CWinApp("FramePropTest") {}
  BOOL InitInstance() override {
    SetRegistryKey("FrameTest");
    return TRUE;
  }
};
CPropTestApp theApp;

class PropDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("nxprop_" + std::to_string(getpid()));
    fs::create_directories(m_dir / "tmp");
    // Comes after m_dir is worked out, because temp_directory_path itself reads TMPDIR.
    setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
    setenv("NX_MAIL_OUTBOX", (m_dir / "outbox").c_str(), 1);
    setenv("NX_MAIL_PROGRAM", "", 1);
    theApp.InitInstance();
  }
  void TearDown() override {
    // Without this the next SetUp would look for its temporary folder inside the tree removed
    // below, and temp_directory_path throws when that folder is missing.
    unsetenv("TMPDIR");
    unsetenv("NX_MAIL_OUTBOX");
    unsetenv("NX_MAIL_PROGRAM");
    fs::remove_all(m_dir);
  }
  // Writes size bytes of 'x' under the test folder and returns the Windows form of the path, which
  // is what the dialog takes; the tests reach the same file through m_dir for Linux calls.
  std::string DataFile(const char* name, size_t size) {
    fs::path p = m_dir / name;
    std::ofstream(p) << std::string(size, 'x');
    return win::ToWindowsPath(p.string());
  }
  fs::path m_dir;
};

}  // namespace

TEST(PropSize, GroupsOfThreeDigits) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 ﾊﾞｲﾄ"},
      {999, "999 ﾊﾞｲﾄ"},
      {1000, "1,000 ﾊﾞｲﾄ"},
      {100000, "100,000 ﾊﾞｲﾄ"},
      {1234567, "1,234,567 ﾊﾞｲﾄ"},
      {5000000000ull, "5,000,000,000 ﾊﾞｲﾄ"},  // past 32 bits
  };
  for (const auto& c : cases) EXPECT_STREQ(c.second, (LPCTSTR)CDlvFilePropDlg::FormatSize(c.first)) << c.first;
}

TEST_F(PropDlg, FieldsShowTheDataFile) {
  std::string path = DataFile("KOJI.DLV", 1000);
  // 3 April 2005, 9:05:07 local time.
  struct tm t = {};
  // tm_year counts from 1900 and tm_mon from 0, so 105 and 3 mean April 2005; tm_isdst of -1 lets
  // mktime decide about summer time, which keeps the expected hour at 9 in any zone.
  t.tm_year = 105, t.tm_mon = 3, t.tm_mday = 3, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7, t.tm_isdst = -1;
  struct utimbuf ut = {mktime(&t), mktime(&t)};
  ASSERT_EQ(0, utime((m_dir / "KOJI.DLV").c_str(), &ut));

  struct Case {
    std::string path, name, criterion;
    std::map<UINT, std::string> fields;
  };
  // Keeps the trailing backslash, so a file name can be appended directly.
  std::string folder = path.substr(0, path.rfind('\\') + 1);
  const Case cases[] = {
      {path, "○○川改修工事", "MEKAN16",
       {{CDlvFilePropDlg::IDC_DLV_NAME, "○○川改修工事"},
        // The folder as the file system names it.
        {CDlvFilePropDlg::IDC_DLV_FOLDER, win::FromUtf8(m_dir.string())},
        {CDlvFilePropDlg::IDC_DLV_FILENAME, "KOJI.DLV"},
        {CDlvFilePropDlg::IDC_DLV_SIZE, "1,000 ﾊﾞｲﾄ"},
        {CDlvFilePropDlg::IDC_DLV_MODIFIED, "2005/04/03 09:05:07"},
        {CDlvFilePropDlg::IDC_DLV_CRITERION, "MEKAN16"}}},
      // A file that is not there: names only, no size or times.
      {folder + "NONE.DLV", "", "",
       {{CDlvFilePropDlg::IDC_DLV_NAME, ""},
        {CDlvFilePropDlg::IDC_DLV_FILENAME, "NONE.DLV"},
        {CDlvFilePropDlg::IDC_DLV_SIZE, ""},
        {CDlvFilePropDlg::IDC_DLV_CREATED, ""},
        {CDlvFilePropDlg::IDC_DLV_MODIFIED, ""},
        {CDlvFilePropDlg::IDC_DLV_CRITERION, ""}}},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    std::map<UINT, std::string> seen;
    // Starts as true so that a dialog that never opened fails the check below instead of passing
    // it.
    bool bSupportVisible = true;
    hook.AnswerDialog(CDlvFilePropDlg::IDD, [&](CDialog* pDlg) {
      // Only the fields a case lists are read, so a field left out is not compared; the first case
      // leaves out the creation time, which utime cannot set.
      for (const auto& f : c.fields) seen[f.first] = AfxTestHook::GetText(pDlg, f.first);
      bSupportVisible = pDlg->GetDlgItem(CDlvFilePropDlg::IDC_DLV_SUPPORT)->IsWindowVisible();
      return IDOK;
    });
    CDlvFilePropDlg dlg(nullptr, c.path.c_str(), c.name.c_str(), c.criterion.c_str());
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(c.fields, seen) << c.path;
    EXPECT_FALSE(bSupportVisible) << "support button without Shift";
  }
}

TEST_F(PropDlg, SupportMailCarriesTheZipAndLeavesNothingBehind) {
  std::string path = DataFile("KOJI.DLV", 4000);
  theApp.WriteProfileString("Setting", "SupportMailAddress", "help@support.invalid");
  // A name the old numbering would have taken in the shared folder.
  std::ofstream(m_dir / "tmp" / "DLV_0001.ZIP") << "not ours";
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);  // the outbox notice
  CDlvFilePropDlg dlg(nullptr, path.c_str(), "河川工事", "MEKAN16");
  EXPECT_EQ(1, dlg.SendSupportMail());

  // The mail: one .eml with subject, recipient, body and the zip attached.
  std::vector<fs::path> mails;
  // The iterator throws when the outbox folder does not exist, so a mail that was never written
  // fails the test here.
  for (const auto& e : fs::directory_iterator(m_dir / "outbox"))
    if (e.path().extension() == ".eml") mails.push_back(e.path());
  // Stops the test on a wrong count, since mails[0] is read next.
  ASSERT_EQ(1u, mails.size());
  std::ifstream in(mails[0]);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string eml = ss.str();
  EXPECT_NE(std::string::npos, eml.find("Support:DocDesk"));
  EXPECT_NE(std::string::npos, eml.find("help@support.invalid"));
  // The attachment has this name although a foreign file of the same name already lies in the
  // temporary folder; the checks below prove that file was neither replaced nor removed.
  EXPECT_NE(std::string::npos, eml.find("DLV_0001.ZIP"));

  // The temporary folder holds only what was there before.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(m_dir / "tmp")) left.push_back(e.path().filename().string());
  // Compares the whole listing, so a leftover zip or working folder of any name fails.
  EXPECT_EQ(std::vector<std::string>{"DLV_0001.ZIP"}, left);
  std::ifstream theirs(m_dir / "tmp" / "DLV_0001.ZIP");
  std::string content((std::istreambuf_iterator<char>(theirs)), std::istreambuf_iterator<char>());
  EXPECT_EQ("not ours", content);
}

TEST_F(PropDlg, FailedArchiveLeavesNothingBehind) {
  // The data file is gone: the zip fails with its message and no mail goes.
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  CDlvFilePropDlg dlg(nullptr, win::ToWindowsPath((m_dir / "GONE.DLV").string()).c_str(), "x", "y");
  EXPECT_EQ(0, dlg.SendSupportMail());
  EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
  // SetUp only names the outbox and does not create it, so its absence shows that no mail was
  // written.
  EXPECT_FALSE(fs::exists(m_dir / "outbox"));
}
