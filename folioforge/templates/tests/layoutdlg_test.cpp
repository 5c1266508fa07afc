// The release question of the automatic layout and the stored settings of
// an automatic layout turned into the record its cards are made from.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AlbumState.h"
#include "LayoutDialogs.h"
#include "LayoutSettings.h"
#include "TemplateFile.h"

namespace fs = std::filesystem;

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("レイアウトダイアログテスト") {}
};
TestApp theApp;

TEST(AutoCardInfo, FromStoredSettings) {
  AutoLayoutSettings s;
  s.items = {0, 7, 2};  // 7 is beyond the items: left out
  s.lines = {1, 3, 2};
  s.frame = 2;
  s.space = 2;
  s.pictureSize = 9;
  CStringArray names;
  for (const char* n : {"写真タイトル", "撮影年月日", "工種"}) names.Add(n);
  AUTOCARDINFO info;
  FillAutoCardInfo(s, names, 1, info);
  ASSERT_EQ(info.Items.GetSize(), 2);
  EXPECT_EQ(std::string(info.Items[1].name), "工種");
  EXPECT_EQ(info.Items[1].rows, 2);
  EXPECT_EQ(info.Lines, 1);
  EXPECT_EQ(info.Frame, 0);
  EXPECT_EQ(info.Margin, 2);
  EXPECT_EQ(info.PictureSize, 9);
  EXPECT_EQ(info.Group, 1);
  EXPECT_EQ(info.Format, &s.format);
  s.frame = 1;
  FillAutoCardInfo(s, names, 0, info);
  EXPECT_EQ(info.Frame, 1);
  EXPECT_EQ(info.Lines, 0);
}

// The question names the layout and shows "Odd.tpl" for kind 2, else
// "Even.tpl"; a missing template still asks.
TEST(LayoutRelease, NamesTheLayoutAndItsTemplate) {
  fs::path home = fs::temp_directory_path() / ("ff_release_" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  AlbumState saved = GetAlbumState();
  struct Case {
    int columns, rows, kind;
    const char* file;
  } cases[] = {{2, 3, 2, "Odd.tpl"}, {1, 3, 0, "Even.tpl"}};
  for (const Case& c : cases) {
    GetAlbumState().autoLayout.columns = c.columns;
    GetAlbumState().autoLayout.rows = c.rows;
    GetAlbumState().autoLayout.arrangement = c.kind;
    AfxTestHook hook;
    std::string text;
    CString path;
    hook.AnswerDialog(349, [&](CDialog* d) {
      text = AfxTestHook::GetText(d, 1261);
      path = ((CLayoutReleaseDlg*)d)->GetTemplatePath();
      d->SendMessage(WM_PAINT);
      return AfxTestHook::Click(d, IDOK);
    });
    CLayoutReleaseDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    char expect[200];
    snprintf(expect, sizeof expect, "ページ分割数%d x %dのカードに対して以下のレイアウトが自動設定されています。\n"
             "レイアウトの自動設定を解除しますか？", c.columns, c.rows);
    EXPECT_EQ(text, expect);
    EXPECT_EQ(std::string(path), std::string(CTemplateFile::GetDefTempFolder()) + "\\" + c.file);
  }
  EXPECT_FALSE(theApp.GetProfileString("Env", "RelDefRect").IsEmpty());
  GetAlbumState() = saved;
  fs::remove_all(home);
}

}  // namespace
