// The page image dialog driven as the user would: its settings, the size
// text of the resolution, the range check and the folder it makes.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AlbumState.h"
#include "JpegOutputDlg.h"
#include "WebOutputDlg.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("アルバム出力テスト") {}
};
TestApp theApp;

class JpegDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ff_jpegdlg_" + std::to_string(getpid()));
    fs::remove_all(dir);
    for (const char* k : {"JpegOutPath", "JpegOutQuality", "JpegOutResl", "JpegOutOpenFolder"})
      theApp.WriteProfileString("Env", k, nullptr);
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Wrong ranges are corrected, the dialog stays, and Cancel stores nothing.
  void CheckRanges() {
    struct Case {
      const char *first, *last, *message, *correctedFirst, *correctedLast;
    } cases[] = {
        {"0", "4", "開始ページの指定が正しくありません。", "1", "4"},
        {"2", "9", "終了ページの指定が正しくありません。", "2", "4"},
        {"3", "2", "終了ページが開始ページより小さくなっています。", "3", "3"},
    };
    std::string folder = win::ToWindowsPath(dir.string());
    for (const Case& c : cases) {
      AfxTestHook hook;
      hook.AnswerMessageBox(IDOK);
      hook.AnswerDialog(205, [&](CDialog* d) {
        AfxTestHook::SetText(d, 1287, folder.c_str());
        AfxTestHook::SetText(d, 1136, c.first);
        AfxTestHook::SetText(d, 1137, c.last);
        AfxTestHook::Click(d, IDOK);
        EXPECT_EQ(AfxTestHook::GetText(d, 1136), c.correctedFirst) << c.message;
        EXPECT_EQ(AfxTestHook::GetText(d, 1137), c.correctedLast) << c.message;
        return AfxTestHook::Click(d, IDCANCEL);
      });
      CJpegOutputDlg dlg(nullptr, 4, "JPEGファイルとして保存");
      EXPECT_EQ(dlg.DoModal(), IDCANCEL);
      ASSERT_FALSE(hook.Shown().empty());
      bool found = false;
      for (auto& r : hook.Shown()) found = found || r.text == c.message;
      EXPECT_TRUE(found) << c.message;
      // Cancel stores nothing.
      EXPECT_EQ(theApp.GetProfileString("Env", "JpegOutPath"), "");
    }
  }
  fs::path dir;
};

// One test, so that the settings it stores are not met by another test
// process running at the same time.
TEST_F(JpegDialog, RangeChecksThenConfirmingStoresTheSettings) {
  CheckRanges();
  AfxTestHook hook;
  std::string folder = win::ToWindowsPath((dir / "out" / "pages").string());
  hook.AnswerDialog(205, [&](CDialog* d) {
    EXPECT_EQ(AfxTestHook::GetText(d, 1134), " 48 dpi");
    EXPECT_EQ(AfxTestHook::GetText(d, 1135), "出力サイズ :  396 ×  561 ドット");
    EXPECT_EQ(AfxTestHook::GetText(d, 1137), "12");
    // The track bar stays inside 48..300.
    CWnd* bar = d->GetDlgItem(1131);
    d->SendMessage(WM_HSCROLL, SB_LINEUP, (LPARAM)bar->GetSafeHwnd());
    EXPECT_EQ(AfxTestHook::GetText(d, 1134), " 48 dpi");
    d->SendMessage(WM_HSCROLL, SB_BOTTOM, (LPARAM)bar->GetSafeHwnd());
    d->SendMessage(WM_HSCROLL, SB_LINEDOWN, (LPARAM)bar->GetSafeHwnd());
    EXPECT_EQ(AfxTestHook::GetText(d, 1134), "300 dpi");
    EXPECT_EQ(AfxTestHook::GetText(d, 1135), "出力サイズ : 2480 × 3507 ドット");
    d->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), (LPARAM)bar->GetSafeHwnd());
    AfxTestHook::Click(d, 1074);
    AfxTestHook::SetText(d, 1287, folder.c_str());
    AfxTestHook::SetText(d, 1136, "3");
    AfxTestHook::SetText(d, 1137, "5");
    return AfxTestHook::Click(d, IDOK);
  });
  CJpegOutputDlg dlg(nullptr, 12, "JPEGファイルとして保存");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetStartPage(), 3);
  EXPECT_EQ(dlg.GetEndPage(), 5);
  EXPECT_EQ(dlg.GetQuality(), 2);
  EXPECT_EQ(dlg.GetResolution(), 150);
  EXPECT_EQ(std::string(dlg.GetFolder()), folder + "\\");
  EXPECT_TRUE(fs::is_directory(dir / "out" / "pages"));
  EXPECT_EQ(std::string(theApp.GetProfileString("Env", "JpegOutPath")), folder + "\\");
  EXPECT_EQ(theApp.GetProfileInt("Env", "JpegOutResl", 0), 150u);
  EXPECT_EQ(theApp.GetProfileInt("Env", "JpegOutQuality", 0), 2u);
  // The next opening starts from the stored values and the whole album; the
  // folder field shows the folder as the file system names it, and a Linux
  // path typed there is taken back into the stored form.
  hook.AnswerDialog(205, [&](CDialog* d) {
    std::string shown = AfxTestHook::GetText(d, 1287);
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    EXPECT_EQ(shown, (dir / "out" / "pages").string());
    AfxTestHook::SetText(d, 1287, (dir / "linux").string().c_str());
    return AfxTestHook::Click(d, IDOK);
  });
  CJpegOutputDlg typed(nullptr, 12, "JPEGファイルとして保存");
  ASSERT_EQ(typed.DoModal(), IDOK);
  EXPECT_TRUE(fs::is_directory(dir / "linux"));
  EXPECT_EQ(std::string(typed.GetFolder()), win::ToWindowsPath((dir / "linux").string()) + "\\");
  EXPECT_EQ(std::string(theApp.GetProfileString("Env", "JpegOutPath")), win::ToWindowsPath((dir / "linux").string()) + "\\");
  hook.AnswerDialog(205, [&](CDialog* d) {
    EXPECT_EQ(AfxTestHook::GetText(d, 1134), "150 dpi");
    EXPECT_EQ(d->IsDlgButtonChecked(1074), 1u);
    EXPECT_EQ(AfxTestHook::GetText(d, 1136), "1");
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CJpegOutputDlg again(nullptr, 12, "JPEGファイルとして保存");
  EXPECT_EQ(again.DoModal(), IDCANCEL);
}

static bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The web dialog proposes the album's name in the stored folder and stores
// the folder alone.
TEST_F(JpegDialog, WebDialogProposesTheAlbumFileAndStoresItsFolder) {
  theApp.WriteProfileString("Env", "WebOutPath", nullptr);
  std::string folder = win::ToWindowsPath((dir / "web").string());
  theApp.WriteProfileString("Env", "WebOutPath", (folder + "\\").c_str());
  AfxTestHook hook;
  std::string chosen = folder + "\\sub\\site.html";
  hook.AnswerDialog(1559, [&](CDialog* d) {
    // The label shows the path shortened to its width, the dialog keeps it whole.
    EXPECT_EQ(std::string(((CWebOutputDlg*)d)->m_path), folder + "\\新規アルバム.htm");
    EXPECT_TRUE(EndsWith(AfxTestHook::GetText(d, 1005), "\\新規アルバム.htm")) << AfxTestHook::GetText(d, 1005);
    AfxTestHook::SetText(d, 1136, "2");
    d->SendMessage(WM_HSCROLL, SB_TOP, (LPARAM)d->GetDlgItem(1131)->GetSafeHwnd());
    ((CWebOutputDlg*)d)->m_path = chosen.c_str();
    return AfxTestHook::Click(d, IDOK);
  });
  CWebOutputDlg dlg(nullptr, 3, "Webページとして保存", "新規アルバム");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetStartPage(), 2);
  EXPECT_EQ(dlg.GetEndPage(), 3);
  EXPECT_EQ(dlg.GetResolution(), 48);
  EXPECT_TRUE(fs::is_directory(dir / "web" / "sub"));
  EXPECT_EQ(std::string(theApp.GetProfileString("Env", "WebOutPath")), folder + "\\sub\\");
  // A name a file cannot hold is proposed as index.htm.
  hook.AnswerDialog(1559, [&](CDialog* d) {
    EXPECT_EQ(std::string(((CWebOutputDlg*)d)->m_path), folder + "\\sub\\index.htm");
    EXPECT_TRUE(EndsWith(AfxTestHook::GetText(d, 1005), "\\index.htm")) << AfxTestHook::GetText(d, 1005);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CWebOutputDlg again(nullptr, 3, "Webページとして保存", "a/b");
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_EQ(std::string(FolderOfPath("C:\\x\\\x83\x5c.htm")), "C:\\x\\");
}

}  // namespace
