// The office tools without a database: CSV text, the box tree list, the CD
// label data, the started programs and the dialogs around them.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <XRegKey.h>
#include <shell/shell.h>
#include <win/pathmap.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CsvOut.h"
#include "CsvText.h"
#include "MainOption.h"
#include "OfficeTools.h"
#include "XmlDomFile.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Data(const char* name) { return fs::path(TestPath("TOOLS_TEST_DATA")) / name; }

CString Suite(const fs::path& p) { return win::ToWindowsPath(p.string()).c_str(); }

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("pdtools_" + std::to_string(getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_hook = std::make_unique<AfxTestHook>();
  }
  void TearDown() override {
    m_hook.reset();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  fs::path m_dir;
  std::unique_ptr<AfxTestHook> m_hook;
};

}  // namespace

TEST(CsvText, FieldsAreQuotedDoubledAndGuarded) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"", "\"\""},
      {"abc", "\"abc\""},
      {"a\"b\"", "\"a\"\"b\"\"\""},
      {"a,b\r\nc", "\"a,b\r\nc\""},
      {"=1+2", "\"'=1+2\""},
      {"+cmd", "\"'+cmd\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"-", "\"'-\""},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
      {"-12.5", "\"-12.5\""},
      {"+3e4", "\"+3e4\""},
      {"-.5", "\"-.5\""},
      {"-1-2", "\"'-1-2\""},
      {"表示", "\"表示\""},  // a trail byte of 0x5C stays as it is
  };
  for (const Case& c : cases) EXPECT_STREQ(c.field, csvtext::Field(c.text)) << c.text;
  CStringArray fields;
  fields.Add("a");
  fields.Add("");
  EXPECT_STREQ("\"a\",\"\"\r\n", csvtext::Line(fields));
}

TEST(CsvBoxTree, IndentedOrWithParentsEqualsTheFixtures) {
  csvout::BoxNode top{"工事A", {}};
  top.children.push_back({"工種\"1\"", {{"=SUM(A1)", {}}}});
  top.children.push_back({"-5", {}});
  EXPECT_EQ(Read(Data("boxtree_indent.csv")), std::string((LPCTSTR)csvout::BoxTreeText(top, false)));
  EXPECT_EQ(Read(Data("boxtree_parents.csv")), std::string((LPCTSTR)csvout::BoxTreeText(top, true)));
  // A top box without children is one line.
  EXPECT_STREQ("\"工事A\"\r\n", csvout::BoxTreeText(csvout::BoxNode{"工事A", {}}, true));
}

TEST_F(TempDir, CsvFileThatCannotBeCreatedIsReported) {
  EXPECT_FALSE(csvout::WriteFile(Suite(m_dir / "missing" / "x.csv"), "\"a\"\r\n"));
  ASSERT_FALSE(m_hook->Shown().empty());
  EXPECT_EQ(AfxShownRecord::MessageBox, m_hook->Shown().back().kind);
  EXPECT_TRUE(csvout::WriteFile(Suite(m_dir / "x.csv"), "\"a\"\r\n"));
  EXPECT_EQ("\"a\"\r\n", Read(m_dir / "x.csv"));
}

TEST(CdLabel, EraYears) {
  struct Case {
    const char* year;
    const char* era;
  } cases[] = {
      {"1925", ""},         {"1926", "昭和1"},   {"1988", "昭和63"}, {"1989", "平成1"}, {"2006", "平成18"},
      {"2018", "平成30"},   {"2019", "令和1"},   {"2025", "令和7"},  {"", ""},          {"二千", ""},
      {"2006年", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.era, EraYear(c.year)) << c.year;
}

TEST(CdLabel, StoredDatesSplitIntoPlainNumbers) {
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(SplitStoredDate(FormatStoredDate(2006, 5, 9), y, m, d));
  EXPECT_STREQ("2006年05月09日", FormatStoredDate(2006, 5, 9));
  EXPECT_EQ(2006, y);
  EXPECT_EQ(5, m);
  EXPECT_EQ(9, d);
  EXPECT_FALSE(SplitStoredDate("", y, m, d));
}

TEST_F(TempDir, LabelDataEqualsTheFixture) {
  CXmlDomFile xml;
  ASSERT_TRUE(xml.Load(Suite(Data("label_format.xml"))));
  CString name;
  ASSERT_TRUE(xml.GetNodeText("//CASIO-Format/Data-Form/_formatName", name));
  EXPECT_STREQ("標準ラベル", name);
  auto field = [](const char* f) -> CString {
    std::string n = f;
    if (n == "工事番号") return "R-01&2";
    if (n == "発注年度") return "2006";
    if (n == "工事名称") return "道路<改良>工事";
    if (n == "発注者-大分類") return "国";
    if (n == "発注者-中分類") return "地方整備局";
    if (n == "発注者-小分類") return "事務所";
    if (n == "請負者名") return "株式会社 建設";
    return CString();
  };
  MainOption.m_strVirusChkName = "チェッカー";
  MainOption.m_strVirusDefDate = "2006年05月09日";
  MainOption.m_strChkDate = "2025年12月01日";
  CDlgCdLabel::FillFormat(xml, field, "3", CTime(2025, 5, 20, 10, 0, 0));
  ASSERT_TRUE(xml.Save(Suite(m_dir / "~TempFmt.edp")));
  EXPECT_EQ(Read(Data("label_data.edp")), Read(m_dir / "~TempFmt.edp"));

  // Without a disc count and virus data the numbering keeps the format's
  // values and the virus branch stays empty.
  MainOption.m_strVirusDefDate.Empty();
  MainOption.m_strChkDate.Empty();
  ASSERT_TRUE(xml.Load(Suite(Data("label_format.xml"))));
  CDlgCdLabel::FillFormat(xml, field, "", CTime(2025, 5, 20, 10, 0, 0));
  CString text;
  EXPECT_TRUE(xml.GetNodeText("//CASIO-Format/Data-Form/numbering/start", text));
  EXPECT_STREQ("9", text);
  EXPECT_TRUE(xml.GetNodeText("//CASIO-Format/Data-Form/virusCheckInfo/software", text));
  EXPECT_STREQ("", text);
  // A path the format does not have writes nothing.
  std::string before = xml.Bytes();
  EXPECT_FALSE(xml.SetNodeText("//CASIO-Format/Data-Form/nothing", "x"));
  EXPECT_EQ(before, xml.Bytes());
}

TEST_F(TempDir, FormatFilesWithExternalEntitiesAreNotRead) {
  std::ofstream(m_dir / "secret.txt") << "SECRET";
  std::ofstream(m_dir / "evil.xml") << "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"secret.txt\">]>\n"
                                        "<CASIO-Format><Data-Form><_formatName>&x;</_formatName></Data-Form></CASIO-Format>";
  CXmlDomFile xml;
  EXPECT_FALSE(xml.Load(Suite(m_dir / "evil.xml")));
  CString text;
  EXPECT_FALSE(xml.GetNodeText("//CASIO-Format/Data-Form/_formatName", text));
}

// The label dialog on a folder of formats: the list, the data file in a
// private folder and the label program started with it.
class CdLabelDialog : public TempDir {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    fs::create_directories(m_dir / "formats");
    fs::copy_file(Data("label_format.xml"), m_dir / "formats" / "a.XML");
    std::ofstream(m_dir / "formats" / "noname.xml") << "<CASIO-Format><Data-Form/></CASIO-Format>";
    std::ofstream(m_dir / "formats" / "broken.xml") << "<CASIO-Format>";
    setenv("PD_TEST_LOG", (m_dir / "log.txt").c_str(), 1);
    setenv("PD_TEST_EXIT", "0", 1);
  }
  void TearDown() override {
    CXRegKey key;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, "SOFTWARE/CASIO") == ERROR_SUCCESS) key.DelRegKey("DISC DESIGNER for CALS");
    unsetenv("PD_TEST_LOG");
    TempDir::TearDown();
  }
  void InstallProgram(const fs::path& folder) {
    fs::create_directories(folder / "bin");
    fs::copy_file(TestPath("TEST_EDITOR"), folder / "bin" / "Disc Designer for CALS");
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_LOCAL_MACHINE, "SOFTWARE/CASIO/DISC DESIGNER for CALS"));
    key.SetKeyValue("InstallPath", (LPCTSTR)Suite(folder));
  }
  int Run(CDlgCdLabel& dlg, std::vector<std::string>* listed) {
    dlg.m_strFormatDir = Suite(m_dir / "formats");
    m_hook->AnswerDialog(CDlgCdLabel::IDD, [&](CDialog* d) {
      CListBox* list = static_cast<CListBox*>(d->GetDlgItem(1365));
      for (int i = 0; listed && i < list->GetCount(); i++) {
        CString t;
        list->GetText(i, t);
        listed->push_back((LPCTSTR)t);
      }
      if (list->GetCount() == 0) return IDCANCEL;
      list->SetCurSel(0);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(1365, LBN_SELCHANGE), (LPARAM)list->GetSafeHwnd());
      return AfxTestHook::Click(d, IDOK);
    });
    return (int)dlg.DoModal();
  }
};

TEST_F(CdLabelDialog, WritesTheDataFileAndStartsTheProgram) {
  InstallProgram(m_dir / "label program");
  CDlgCdLabel dlg(nullptr, nullptr);
  std::vector<std::string> listed;
  ASSERT_EQ(IDOK, Run(dlg, &listed));
  EXPECT_EQ(std::vector<std::string>{"標準ラベル"}, listed);
  // The data file keeps its name, in a folder of its own readable only by
  // this user.
  fs::path data = win::ToLinuxPath(dlg.m_strDataPath);
  EXPECT_EQ("~TempFmt.edp", data.filename());
  ASSERT_TRUE(fs::exists(data));
  auto perms = fs::status(data.parent_path()).permissions();
  EXPECT_EQ(fs::perms::none, perms & (fs::perms::group_all | fs::perms::others_all));
  // The program got the path as one argument, blanks and all.
  for (int i = 0; i < 200 && !fs::exists(m_dir / "log.txt"); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(std::string((LPCTSTR)dlg.m_strDataPath) + "\n--\n", Read(m_dir / "log.txt"));
}

TEST_F(CdLabelDialog, AMissingProgramIsReportedNotOk) {
  CDlgCdLabel dlg(nullptr, nullptr);
  EXPECT_EQ(IDCANCEL, Run(dlg, nullptr));
  ASSERT_FALSE(m_hook->Shown().empty());
  EXPECT_NE(std::string::npos, m_hook->Shown().back().text.find("インストール先"));
  // The key present but the program missing from it.
  CXRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_LOCAL_MACHINE, "SOFTWARE/CASIO/DISC DESIGNER for CALS"));
  key.SetKeyValue("InstallPath", (LPCTSTR)Suite(m_dir / "nowhere"));
  CDlgCdLabel again(nullptr, nullptr);
  EXPECT_EQ(IDCANCEL, Run(again, nullptr));
  EXPECT_NE(std::string::npos, m_hook->Shown().back().text.find("見つかりません"));
}

// The virus checker: started with the folder as one argument, awaited, and
// the check date kept only for a run that ended.
class VirusCheck : public TempDir {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    setenv("PD_TEST_LOG", (m_dir / "log.txt").c_str(), 1);
    MainOption.m_strChkDate.Empty();
    MainOption.m_strRunPathName = Suite(TestPath("TEST_EDITOR"));
    MainOption.m_strChkPath = Suite(m_dir / "delivery folder");
    MainOption.m_strVirusChkName = "チェッカー";
    MainOption.m_strVirusDefDate = "2006年05月09日";
  }
  void TearDown() override {
    unsetenv("PD_TEST_LOG");
    TempDir::TearDown();
  }
};

TEST_F(VirusCheck, RunsAwaitsAndKeepsTheDate) {
  bool disabledWhileRunning = false, enabledAfter = false;
  m_hook->AnswerDialog(CDlgVirusCheck::IDD, [&](CDialog* d) {
    CDlgVirusCheck* dlg = static_cast<CDlgVirusCheck*>(d);
    AfxTestHook::Click(d, IDOK);
    disabledWhileRunning = !d->IsWindowEnabled() && dlg->IsRunning();
    EXPECT_TRUE(MainOption.m_strChkDate.IsEmpty()) << "stored before the checker ended";
    for (int i = 0; i < 500 && dlg->IsRunning(); i++) {
      MSG msg;
      while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    enabledAfter = d->IsWindowEnabled() && !dlg->IsRunning();
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CDlgVirusCheck dlg(nullptr);
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_TRUE(disabledWhileRunning);
  EXPECT_TRUE(enabledAfter);
  CTime now = CTime::GetCurrentTime();
  EXPECT_STREQ(FormatStoredDate(now.GetYear(), now.GetMonth(), now.GetDay()), MainOption.m_strChkDate);
  EXPECT_EQ(std::string((LPCTSTR)MainOption.m_strChkPath) + "\n--\n", Read(m_dir / "log.txt"));
  // "終了" keeps the definition date shown, untouched.
  EXPECT_STREQ("2006年05月09日", MainOption.m_strVirusDefDate);
}

TEST_F(VirusCheck, AFailedStartIsReportedAndKeepsNoDate) {
  MainOption.m_strRunPathName = Suite(m_dir / "no checker");
  m_hook->AnswerDialog(CDlgVirusCheck::IDD, [&](CDialog* d) {
    AfxTestHook::Click(d, IDOK);
    EXPECT_TRUE(d->IsWindowEnabled());
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CDlgVirusCheck dlg(nullptr);
  dlg.DoModal();
  EXPECT_TRUE(MainOption.m_strChkDate.IsEmpty());
  bool reported = false;
  for (const AfxShownRecord& r : m_hook->Shown()) reported = reported || r.kind == AfxShownRecord::MessageBox;
  EXPECT_TRUE(reported);
}

TEST_F(TempDir, CdWriterWarnsOnceAboutSplitDiscs) {
  fs::create_directories(m_dir / "out" / "DISK1");
  fs::create_directories(m_dir / "out" / "DISK2");
  {
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/XML/Dirs"));
    key.SetKeyValue("ExPath", (LPCTSTR)(Suite(m_dir / "out") + "\\"));
  }
  MainOption.m_strCDPathName.Empty();
  std::vector<std::string> opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
  m_hook->AnswerDialog(CDlgCdWriter::IDD, [&](CDialog* d) {
    EXPECT_FALSE(d->GetDlgItem(1364)->IsWindowEnabled());
    AfxTestHook::SetText(d, 1358, "C:\\nothing\\writer");
    EXPECT_TRUE(d->GetDlgItem(1364)->IsWindowEnabled());
    AfxTestHook::Click(d, 1364);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CDlgCdWriter dlg(nullptr);
  dlg.DoModal();
  int warnings = 0;
  for (const AfxShownRecord& r : m_hook->Shown())
    if (r.kind == AfxShownRecord::MessageBox && r.text.find("【注意】") == 0) {
      warnings++;
      EXPECT_NE(std::string::npos, r.text.find("DISK")) << r.text;
    }
  shell::SetOpenRecorder(nullptr);
  EXPECT_EQ(1, warnings);
  // The delivery folder is shown in the file manager.
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(std::string((LPCTSTR)Suite(m_dir / "out")), opened[0]);
  EXPECT_STREQ("C:\\nothing\\writer", MainOption.m_strCDPathName);
  CXRegKey key;
  if (key.OpenPath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/XML") == ERROR_SUCCESS) key.DelRegKey("Dirs");
}
