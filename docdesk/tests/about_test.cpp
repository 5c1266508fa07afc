// The About box offscreen: its information block, its copy to the
// clipboard as another program reads it, and the application's answer to
// the construction number query.
#include <afxtesthook.h>

#include <KeyPath.h>
#include <PathFunc.h>
#include <SysInfo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "VersionInfoDlg.h"
#include "apitest.h"

extern CDocDeskApp theApp;

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + sep.size();
  }
}

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

class AboutBox : public ApiTest {};

TEST_P(AboutBox, ShowsAndCopiesTheSystemBlock) {
  char buf[512] = {0};
  ASSERT_TRUE(GetDBPath(buf, sizeof buf));
  const std::string dataPath = buf;
  AfxTestHook hook;
  std::string shown, label;
  hook.AnswerDialog(25012, [&](CDialog* dlg) {
    shown = AfxTestHook::GetText(dlg, 1003);
    label = AfxTestHook::GetText(dlg, 1000);
    // The picture place is hidden once painted; the picture is drawn there.
    dlg->UpdateWindow();
    hook.AnswerMessageBox(IDOK, "クリップボードにシステムの情報をコピーしました。");
    AfxTestHook::Click(dlg, 1004);
    return AfxTestHook::Click(dlg, IDOK);
  });
  // The desktop's default browser: a system list naming an installed entry.
  char tmpl[] = "/tmp/about_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string root = tmpl;
  mkdir((root + "/etc").c_str(), 0700);
  mkdir((root + "/share").c_str(), 0700);
  mkdir((root + "/share/applications").c_str(), 0700);
  std::ofstream(root + "/etc/mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=webby.desktop\n";
  std::ofstream(root + "/share/applications/webby.desktop") << "[Desktop Entry]\nName=Webby\nExec=webby %u\n";
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* n : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
    if (const char* v = getenv(n)) saved.emplace_back(n, v);
  setenv("XDG_CONFIG_DIRS", (root + "/etc").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root + "/share").c_str(), 1);
  QGuiApplication::clipboard()->clear();
  theApp.OnAppAbout();
  unsetenv("XDG_CONFIG_DIRS");
  unsetenv("XDG_DATA_DIRS");
  for (const auto& kv : saved) setenv(kv.first.c_str(), kv.second.c_str(), 1);
  std::filesystem::remove_all(root);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  ASSERT_GE(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[0].caption, "図書管理ツールのバージョン情報");
  EXPECT_EQ(hook.Shown()[1].icon, (UINT)MB_ICONINFORMATION);

  EXPECT_EQ(label.rfind("図書管理ツール\nバージョン ", 0), 0u) << label;

  // Shown: seven lines, name and value parted by tabs and " : ".
  std::vector<std::string> lines = Split(shown, "\n");
  ASSERT_EQ(lines.size(), 7u) << shown;
  EXPECT_EQ(lines[0].rfind("OS\t\t\t : ", 0), 0u);
  EXPECT_EQ(lines[1], "Internet Explorer\t : Webby (webby.desktop)");
  EXPECT_EQ(lines[2].rfind("ﾒﾓﾘの容量\t\t : ", 0), 0u);
  // The data folder as the file system names it, not in the suite's "C:\" form.
  EXPECT_EQ(lines[5], "ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : " + win::FromUtf8(win::ToLinuxPath(dataPath.c_str())));
  EXPECT_EQ(lines[5].find('\\'), std::string::npos) << lines[5];
  EXPECT_EQ(lines[6].rfind(std::string((LPCTSTR)GetSysInfoDrive(dataPath.c_str())).substr(0, 1) + ":ﾄﾞﾗｲﾌﾞの容量\t\t : ", 0),
            0u)
      << lines[6];

  // Copied: as another program reads it (UTF-8, LF lines), " : " only and
  // a line end after the last line.
  std::string copied = Utf8(QGuiApplication::clipboard()->text());
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(copied.find('\t'), std::string::npos);
  EXPECT_EQ(copied.back(), '\n');
  std::vector<std::string> out = Split(copied, "\n");
  ASSERT_EQ(out.size(), 9u) << copied;
  EXPECT_EQ(out[1].rfind("OS : ", 0), 0u);
  EXPECT_EQ(out[2], "Internet Explorer : Webby (webby.desktop)");
  EXPECT_EQ(out[3].rfind(u8"ﾒﾓﾘの容量 : ", 0), 0u);
  EXPECT_EQ(out[4].rfind(u8"Windowsﾃﾞｨﾚｸﾄﾘ : ", 0), 0u);
  EXPECT_EQ(out[5].rfind(u8"ﾃﾞｨｽﾌﾟﾚｲ解像度 : ", 0), 0u);
  EXPECT_NE(out[6].find(u8"ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : "), std::string::npos);
  EXPECT_NE(out[7].find(u8"ﾄﾞﾗｲﾌﾞの容量 : "), std::string::npos);
  EXPECT_EQ(out[8], "");
}

INSTANTIATE_ON_BOTH_ENGINES(AboutBox);

// 6124 is answered by 6024 sent to the asking window before the query
// returns, with the construction number.
namespace {
class CAsker : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> answers;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == 6024) answers.push_back({w, l});
    return CWnd::WindowProc(msg, w, l);
  }
};
}  // namespace

TEST(ConstructionQuery, AnsweredBySentMessage) {
  CAsker asker;
  ASSERT_TRUE(asker.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  theApp.m_lConNumber = 42;
  EXPECT_EQ(theApp.OnQueryConNumber(reinterpret_cast<WPARAM>(asker.m_hWnd), 0), 1);
  // Handled before the query returned: nothing was left to the event loop.
  ASSERT_EQ(asker.answers.size(), 1u);
  EXPECT_EQ(asker.answers[0].first, 0u);
  EXPECT_EQ(asker.answers[0].second, 42);
  asker.DestroyWindow();
  theApp.m_lConNumber = 0;
}

// The application's side of the lock: another's lock is refused naming the
// holder, an unreadable one opens the construction read-only, and a new
// lock carries this workstation's owner text from the photo database.
namespace {
std::string LockDir() {
  const char* tmp = getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/docdesk_applock_XXXXXX";
  return std::string(mkdtemp(&tmpl[0]));
}
}  // namespace

class AppLock : public ApiTest {
 protected:
  void TearDown() override {
    theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
    theApp.m_strDlvFilePath.Empty();
    theApp.m_bLockedByOther = 0;
    ApiTest::TearDown();
  }
};

TEST_P(AppLock, RefusesOthersReadsOnlyUnreadableAndWritesOwnerText) {
  struct Case {
    const char* name;
    const char* lockText;  // null: a folder in place of the lock
    BOOL opens;
    const char* message;
  };
  const Case cases[] = {
      {"another's lock", "[OTHER-PC]someone", FALSE, "選択された工事は 『 [OTHER-PC]someone 』さんが使用中のため開けません。"},
      {"unreadable lock", nullptr, TRUE, "ERROR! : ロックファイルの読み込みエラー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = LockDir();
    if (c.lockText)
      std::ofstream(dir + "/Dlv00005.lck") << c.lockText;
    else
      mkdir((dir + "/Dlv00005.lck").c_str(), 0700);
    theApp.m_strDlvFilePath = win::ToWindowsPath(dir + "/Dlv00005.dlv").c_str();
    theApp.m_bLockedByOther = 0;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK, c.message);
    EXPECT_EQ(theApp.TakeConstructionLock(), c.opens);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
    EXPECT_EQ(theApp.m_bLockedByOther, 1);
    EXPECT_EQ(theApp.ReleaseLockFile(theApp.m_strDlvFilePath), 0);
  }

  std::string dir = LockDir();
  theApp.m_strDlvFilePath = win::ToWindowsPath(dir + "/Dlv00005.dlv").c_str();
  theApp.m_bLockedByOther = 0;
  AfxTestHook hook;
  EXPECT_TRUE(theApp.TakeConstructionLock());
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_EQ(theApp.m_bLockedByOther, 0);
  char computer[64] = {0};
  DWORD size = sizeof computer;
  ASSERT_TRUE(::GetComputerName(computer, &size));
  std::ifstream in(dir + "/Dlv00005.lck", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind(std::string("[") + computer + "]", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(theApp.ReleaseLockFile(theApp.m_strDlvFilePath), 1);
}

INSTANTIATE_ON_BOTH_ENGINES(AppLock);
