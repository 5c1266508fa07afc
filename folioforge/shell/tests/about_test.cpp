// The about box's texts: the shown block with LF ends and tabs, the copied
// text with CR LF ends, and empty lines for facts that could not be had.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AboutDlg.h"
#include "win/pathmap.h"

#include "AboutText.h"

namespace {

TEST(AboutText, ShownAndCopiedForms) {
  AboutFacts f;
  f.product = "PhotoDesk";
  f.version = "7.0.1";
  f.copyright = "(C) builders";
  f.os = "Debian 12";
  f.memory = "1024 / 4096 MB";
  f.winDir = "C:\\";
  f.screen = "1920 x 1080 Pixel";
  f.dataFolder = "D:\\data\\";
  f.drive = "D";
  f.driveSpace = "1.00 / 2.00 GB";
  EXPECT_EQ(FormatAboutVersion(f), "\nバージョン: 7.0.1\n(C) builders\n");
  EXPECT_EQ(FormatAboutSystem(f),
            "OS\t\t\t : Debian 12\n\nﾒﾓﾘの容量\t\t : 1024 / 4096 MB\nWindowsﾃﾞｨﾚｸﾄﾘ\t : C:\\\n"
            "ﾃﾞｨｽﾌﾟﾚｲ解像度\t : 1920 x 1080 Pixel\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : D:\\data\\\n"
            "Dﾄﾞﾗｲﾌﾞの容量\t\t : 1.00 / 2.00 GB");
  EXPECT_EQ(FormatAboutCopy(f),
            "PhotoDesk (7.0.1)\r\nOS : Debian 12\r\nInternet Explorer : \r\nﾒﾓﾘの容量 : 1024 / 4096 MB\r\n"
            "Windowsﾃﾞｨﾚｸﾄﾘ : C:\\\r\nﾃﾞｨｽﾌﾟﾚｲ解像度 : 1920 x 1080 Pixel\r\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : D:\\data\\\r\n"
            "Dﾄﾞﾗｲﾌﾞの容量 : 1.00 / 2.00 GB\r\n");
}

TEST(AboutText, MissingFactsLeaveEmptyLines) {
  AboutFacts none;
  EXPECT_EQ(FormatAboutVersion(none), "\nバージョン: \n\n");
  EXPECT_EQ(FormatAboutSystem(none), "\n\n\n\n\n\n");
  EXPECT_EQ(FormatAboutCopy(none).Left(5), " ()\r\n");
}


// The dialog itself: the system block names this machine's facts (the
// platform's system folder among them) and the copy button puts the same
// facts on the clipboard in the copied form.
TEST(AboutDialog, ShowsTheFactsAndCopiesThem) {
  namespace fs = std::filesystem;
  fs::path winDir = fs::temp_directory_path() / ("ff_about_" + std::to_string(getpid()));
  fs::create_directories(winDir);
  setenv("NX_WINDOWS_DIR", winDir.c_str(), 1);
  // Shown as the file system names it, not in the drive-letter form.
  std::string expectedDir = winDir.string();
  AfxTestHook hook;
  ASSERT_TRUE(AfxWinInit());
  std::string system, version, copied;
  CAlbumAboutDlg dlg;
  hook.AnswerDialog(100, [&](CDialog* d) {
    system = AfxTestHook::GetText(d, 1497);
    version = AfxTestHook::GetText(d, 1153);
    AfxTestHook::Click(d, 1498);
    if (::OpenClipboard(d->GetSafeHwnd())) {
      if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(::GlobalLock(h))) copied = p;
        ::GlobalUnlock(h);
      }
      ::CloseClipboard();
    }
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  unsetenv("NX_WINDOWS_DIR");
  fs::remove_all(winDir);
  EXPECT_EQ(version.rfind("\nバージョン: ", 0), 0u) << version;
  EXPECT_NE(system.find("Windowsﾃﾞｨﾚｸﾄﾘ\t : " + expectedDir + "\n"), std::string::npos) << system;
  EXPECT_NE(system.find("ﾒﾓﾘの容量\t\t : "), std::string::npos) << system;
  EXPECT_NE(copied.find("\r\nWindowsﾃﾞｨﾚｸﾄﾘ : " + expectedDir + "\r\n"), std::string::npos) << copied;
  ASSERT_FALSE(hook.Shown().empty());
  bool told = false;
  for (auto& r : hook.Shown()) told = told || r.text == "クリップボードにシステムの情報をコピーしました。";
  EXPECT_TRUE(told);
}

}  // namespace
