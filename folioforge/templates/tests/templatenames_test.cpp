// Saving a card under a typed name and renaming templates.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "TemplateFile.h"
#include "LayoutSettings.h"
#include "TemplateList.h"
#include "TemplateNames.h"

namespace fs = std::filesystem;

namespace {

class TemplateNames : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    root_ = fs::temp_directory_path() / ("tplnames_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "Picture");
    GetAlbumState().dataFolder = ((root_ / "data" / "Picture").string() + "/").c_str();
    fs::create_directories(root_ / "appdata");
    setenv("XDG_DATA_HOME", (root_ / "appdata").c_str(), 1);
    pages_.AppendPage(2, 3);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_pos.SetRect(0, 0, 1, 0.3);
    pages_.GetCard(0, 1)->AddObject(t);
    folder_ = root_ / "data" / "Picture" / "TEMPLATE" / "TEMP2x3_V";
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    fs::remove_all(root_);
  }
  AlbumState saved_;
  fs::path root_, folder_;
  CPageListObject pages_;
};

TEST_F(TemplateNames, SavingChecksTheName) {
  struct Case {
    const char* name;
    const char* message;  // null: saved
  } cases[] = {
      {"  ", kMsgTemplateNameEmpty},
      {"橋/脚", kMsgTemplateNameInvalid},
      {"a:b", kMsgTemplateNameInvalid},
      {"表示", nullptr},  // the second byte of 表 is no backslash
      {" 橋脚 ", nullptr},
      {std::string(300, 'x').c_str(), kMsgTemplateNameLong},
  };
  std::string longName(300, 'x');
  cases[5].name = longName.c_str();
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(SaveCardAsTemplate(pages_, 0, 1, c.name), c.message == nullptr) << c.name;
    if (c.message) {
      ASSERT_EQ(hook.Shown().size(), 1u);
      EXPECT_EQ(hook.Shown()[0].text, c.message);
    } else {
      EXPECT_TRUE(hook.Shown().empty());
    }
  }
  EXPECT_TRUE(fs::exists(folder_ / fs::u8path(u8"橋脚.TPL")));
  // An existing template is overwritten only when the user says so.
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO, "上書き");
  EXPECT_FALSE(SaveCardAsTemplate(pages_, 0, 1, "橋脚"));
  hook.AnswerMessageBox(IDYES, "上書き");
  EXPECT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "橋脚"));
}

TEST_F(TemplateNames, AFailedWriteKeepsTheDialogOpen) {
  // A file where the layout's folder should be: the folder cannot be made.
  fs::create_directories(folder_.parent_path());
  std::ofstream(folder_) << "x";
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  hook.AnswerMessageBox(IDOK);
  EXPECT_FALSE(SaveCardAsTemplate(pages_, 0, 1, "橋脚"));
  EXPECT_FALSE(hook.Shown().empty());
}

TEST_F(TemplateNames, Renaming) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "abc.TPL") << "A";
  std::ofstream(folder_ / "other.TPL") << "O";
  const std::string old = (folder_ / "abc.TPL").string();
  struct Case {
    const char* name;
    const char* message;  // null: no message
    bool renamed;
  } cases[] = {
      {"ABC", nullptr, false},  // the same name in other letters: nothing
      {"other", kMsgTemplateNameDuplicate, false},
      {"", kMsgTemplateNameEmpty, false},
      {"a|b", kMsgTemplateNameInvalid, false},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CString to;
    EXPECT_EQ(RenameTemplate(old.c_str(), c.name, &to), c.renamed) << c.name;
    EXPECT_EQ(hook.Shown().size(), c.message ? 1u : 0u) << c.name;
    if (c.message && !hook.Shown().empty()) EXPECT_EQ(hook.Shown()[0].text, c.message);
  }
  // 256 bytes of name: accepted only while the whole path stays within 260.
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += "橋";
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  EXPECT_FALSE(RenameTemplate(old.c_str(), wide.c_str(), nullptr));
  EXPECT_EQ(hook.Shown().back().text, kMsgTemplateNameLong);
  CString to;
  ASSERT_TRUE(RenameTemplate(old.c_str(), "橋脚", &to));
  EXPECT_TRUE(fs::exists(folder_ / fs::u8path(u8"橋脚.TPL")));
  EXPECT_FALSE(fs::exists(folder_ / "abc.TPL"));
}

TEST_F(TemplateNames, ListsTemplatesOfAnyExtensionCase) {
  AfxTestHook hook;
  ASSERT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "a"));
  fs::copy_file(folder_ / "a.TPL", folder_ / "b.tpl");
  std::ofstream(folder_ / "c.Tpl") << "not a template";
  std::ofstream(folder_ / "notes.txt") << "x";
  fs::create_symlink(folder_ / "a.TPL", folder_ / "link.TPL");
  CTemplateFile tf;
  std::vector<TemplateEntry> e = LoadTemplateEntries(tf.GetTemplateFolder(2, 3, 1), 1);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(std::string(e[0].title), "a");
  EXPECT_EQ(std::string(e[1].title), "b");
  EXPECT_EQ(e[1].columns, 2);
  EXPECT_EQ(e[1].rows, 3);
  EXPECT_EQ(e[2].columns, 0);  // listed, with no layout
  SortTemplateEntries(e, 0, TRUE);
  EXPECT_EQ(std::string(e[0].title), "c");
  SortTemplateEntries(e, 1, FALSE);
  EXPECT_EQ(std::string(e[0].title), "c");
  EXPECT_EQ(std::string(e[2].title), "a");  // equal layouts keep their order (b, a)
}

// Paths compare as Shift-JIS characters, not as bytes: a half-width kana
// (one byte, 0xB1) comes before any double-byte character (lead 0x82),
// although its byte is the greater.
TEST(CompareFileEntries, OrdersPathsByCharacterCode) {
  struct Case {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"C:\\T\\\xB1.TPL", "C:\\T\\\x82\xA0.TPL", -1},  // kana before hiragana
      {"C:\\T\\\x82\xA0.TPL", "C:\\T\\\xB1.TPL", 1},
      {"C:\\T\\A.TPL", "C:\\T\\a.TPL", -1},  // case counts
      {"C:\\T\\ab.TPL", "C:\\T\\abc.TPL", -1},
      {"C:\\T\\\x88\x9F.TPL", "C:\\T\\\x88\x9F.TPL", 0},
  };
  for (const Case& c : cases) {
    CFsObject x, y;
    x.m_strPath = c.a;
    y.m_strPath = c.b;
    const CFsObject *px = &x, *py = &y;
    EXPECT_EQ(CompareFileEntries(&px, &py), c.expected) << c.a << " / " << c.b;
  }
  // A new entry: no path, no title, both numbers 0, of its own run-time class.
  CFsObject fresh;
  EXPECT_TRUE(fresh.m_strPath.IsEmpty() && fresh.m_strTitle.IsEmpty());
  EXPECT_EQ(fresh.m_lValue1, 0);
  EXPECT_EQ(fresh.m_lValue2, 0);
  EXPECT_STREQ(fresh.GetRuntimeClass()->m_lpszClassName, "CFsObject");
  EXPECT_TRUE(fresh.IsKindOf(RUNTIME_CLASS(CBaseObject)));
}

TEST_F(TemplateNames, ListOrderFollowsTheCharacterCodes) {
  AfxTestHook hook;
  ASSERT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "a"));
  // UTF-8 file names sort hiragana before half-width kana; Shift-JIS
  // character codes the other way round.
  fs::rename(folder_ / "a.TPL", folder_ / fs::u8path(u8"あ.TPL"));
  fs::copy_file(folder_ / fs::u8path(u8"あ.TPL"), folder_ / fs::u8path(u8"ｱ.TPL"));
  CTemplateFile tf;
  std::vector<TemplateEntry> e = LoadTemplateEntries(tf.GetTemplateFolder(2, 3, 1), 1);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(std::string(e[0].title), "\xB1");
  EXPECT_EQ(std::string(e[1].title), "\x82\xA0");
}

TEST_F(TemplateNames, AutomaticLayoutsAreKeptPerLayout) {
  AutoLayoutSettings a;
  a.items = {3, 300, 7};  // an item beyond the one-byte form
  a.lines = {1, 2, 1};
  a.pictureSize = 4;
  a.format.size = 18;
  a.itemNames = 0;
  ASSERT_TRUE(a.Save(1, 2, 3, 1));
  AutoLayoutSettings b;
  ASSERT_TRUE(b.Load(1, 2, 3, 1));
  EXPECT_EQ(b.items, a.items);
  EXPECT_EQ(b.lines, a.lines);
  EXPECT_EQ(b.pictureSize, 4);
  EXPECT_EQ(b.format.size, 18);
  EXPECT_EQ(b.itemNames, 0);
  // Another layout, direction or kind class has its own (here none).
  AutoLayoutSettings c;
  EXPECT_FALSE(c.Load(1, 2, 3, 0));
  EXPECT_FALSE(c.Load(0, 2, 3, 1));
  EXPECT_EQ(c.pictureSize, 7);
  // Settings written in the one-byte form only are still read.
  CString ini = CTemplateFile::GetLayoutIniPath();
  WritePrivateProfileString("Env", "AT_ListCount00_1_1_1", "2", ini);
  WritePrivateProfileString("Env", "AT_MakeList00_1_1_1", "0510", ini);
  WritePrivateProfileString("Env", "AT_MakeLineList00_1_1_1", "0103", ini);
  ASSERT_TRUE(c.Load(0, 1, 1, 1));
  EXPECT_EQ(c.items, (std::vector<int>{5, 16}));
  EXPECT_EQ(c.lines, (std::vector<int>{1, 3}));
}

}  // namespace
