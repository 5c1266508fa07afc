// Album-wide operations: templates onto the cards of a layout, the clean-up
// of unlinked and blank cards and pages, and the template export and import.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AlbumOps.h"
#include "AlbumState.h"
#include "PhotoLock.h"
#include "TemplateFile.h"

namespace fs = std::filesystem;

namespace {

int NoOpen(long, long) { return 0; }
int NoOpenGuid(const char*) { return 0; }
void NoClose() {}
const PicSyncBackend kNoDatabase = {NoOpen, NoOpenGuid, NoClose};

// The database as the tests want it: up or down, and the photo rows gone.
class TestOps : public CAlbumOps {
 public:
  using CAlbumOps::CAlbumOps;
  BOOL OpenConstruction() override { return databaseUp; }
  void CloseConstruction() override {}
  BOOL IsPhotoGone(const char* key) override { return databaseUp && gone.count(key) > 0; }
  bool databaseUp = true;
  std::set<std::string> gone;
};

class AlbumOps : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    root_ = fs::temp_directory_path() /
            ("albops_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "Picture");
    fs::create_directories(root_ / "appdata");
    setenv("XDG_DATA_HOME", (root_ / "appdata").c_str(), 1);
    GetAlbumState().dataFolder = ((root_ / "data" / "Picture").string() + "/").c_str();
    SetPicSyncBackend(&kNoDatabase);
  }
  void TearDown() override {
    SetPicSyncBackend(nullptr);
    GetAlbumState() = saved_;
    GetAlbumHooks() = AlbumHooks();
    fs::remove_all(root_);
  }

  // Card contents by letter: L linked photo, U unlinked photo, T text,
  // ' ' nothing; e.g. "LT" a linked photo and a text.
  static void Fill(CCardObject* c, const std::string& what) {
    for (char k : what) {
      if (k == 'L' || k == 'U') {
        CPictureObject* p = new CPictureObject(0);
        p->m_pos.SetRect(0.1, 0.1, 1, 1);
        p->m_photoKey = k == 'L' ? "{L}" : "";
        c->AddObject(p);
      } else if (k == 'T') {
        CCaptionObject* t = new CCaptionObject(0);
        t->m_pos.SetRect(0.1, 1.1, 1, 1.3);
        t->m_text = "文";
        c->AddObject(t);
      }
    }
  }
  // Pages as "columns x rows: card|card|...", missing cards blank.
  struct PagePlan {
    int columns, rows;
    std::vector<std::string> cards;
  };
  void Build(const std::vector<PagePlan>& pages) {
    for (const PagePlan& p : pages) {
      ASSERT_TRUE(doc_.Pages().AppendPage(p.columns, p.rows));
      int page = doc_.Pages().GetCount() - 1;
      for (size_t k = 0; k < p.cards.size(); ++k) Fill(doc_.Pages().GetCard(page, (int)k), p.cards[k]);
    }
  }
  // The album as text, in the form Build takes.
  std::string Describe() {
    std::string s;
    for (int i = 0; i < doc_.Pages().GetCount(); ++i) {
      CPageObject* page = doc_.Pages().GetPage(i);
      s += std::to_string(page->GetColumns()) + "x" + std::to_string(page->GetRows()) + ":";
      for (int k = 0; k < page->GetCount(); ++k) {
        CCardObject* c = page->GetCard(k);
        std::string card;
        for (int n = 0; n < c->GetCount(); ++n) {
          CComDataObject* o = c->GetObject(n);
          if (o->GetType() == OBJ_TEXT)
            card += "T";
          else if (o->IsPhoto())
            card += ((CPictureObject*)o)->m_photoKey.IsEmpty() || ((CPictureObject*)o)->m_photoKey == "0" ? "U" : "L";
        }
        s += (k ? "|" : "") + card;
      }
      s += " ";
    }
    return s;
  }

  AlbumState saved_;
  fs::path root_;
  CQVDoc doc_;
};

TEST_F(AlbumOps, ArrangementChoosesTheCardOfEachPage) {
  struct Case {
    int arrangement;
    const char* pages;  // the cards of pages 0, 1, 3 and 4
  } cases[] = {{0, "AAAA"}, {1, "ABBA"}, {2, "BAAB"}, {3, "BBBB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrangement);
    doc_.Pages().Children().RemoveAll(TRUE);
    Build({{1, 1, {}}, {1, 1, {}}, {2, 1, {}}, {1, 1, {}}, {1, 1, {}}});
    CCardObject a(0, 1, 1), b(0, 1, 1);
    Fill(&a, "T");
    Fill(&b, "TT");
    TestOps ops(&doc_);
    ASSERT_TRUE(ops.ApplyLayoutCards(&a, &b, c.arrangement, 1, 1, 1, FALSE, TRUE, 0));
    std::string got;
    for (int i : {0, 1, 3, 4}) got += doc_.Pages().GetCard(i, 0)->GetCount() == 1 ? "A" : "B";
    // Page 2 is laid out 2 x 1 and stays as it was.
    EXPECT_EQ(doc_.Pages().GetCard(2, 0)->GetCount(), 0);
    // The page index decides, not the place among the layout's pages: index
    // 3 has an even page number, index 4 an odd one.
    EXPECT_EQ(got, c.pages);
    a.Children().RemoveAll(TRUE);
    b.Children().RemoveAll(TRUE);
  }
}

// An automatic layout on every 1 x 3 card with arrangement 1: odd-numbered
// pages get the photo at the left, even-numbered ones at the right; the
// photo already on a card moves into the new frame.
TEST_F(AlbumOps, AutomaticLayoutOnEveryCardOfItsLayout) {
  Build({{1, 3, {"L"}}, {1, 3, {}}, {1, 3, {}}});
  AUTOCARDINFO info;
  AUTOCARDITEM item;
  item.name = "写真タイトル";
  info.Items.Add(item);
  TestOps ops(&doc_);
  ASSERT_TRUE(ops.ApplyAutoLayout(info, 1, 1, 3, TRUE, TRUE, 0));
  EXPECT_EQ(Describe().substr(0, 14), "1x3:LT|UT|UT 1");
  for (int page = 0; page < 3; ++page) {
    CCardObject* card = doc_.Pages().GetCard(page, 1);
    CPictureObject* photo = (CPictureObject*)card->GetObject(0);
    bool left = (photo->m_pos.left + photo->m_pos.right) / 2 < card->GetSize().cx / 2;
    EXPECT_EQ(left, page % 2 == 0) << page;
  }
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 1);
  EXPECT_EQ(GetAlbumState().autoLayout.columns, 1);
  EXPECT_EQ(GetAlbumState().autoLayout.rows, 3);
}

TEST_F(AlbumOps, TemplatesBecomeTheDefaultAndAreReleased) {
  Build({{1, 1, {"L"}}, {1, 1, {}}});
  CCardObject a(0, 1, 1), b(0, 1, 1);
  Fill(&a, "UT");  // a photo frame and a text
  Fill(&b, "U");
  TestOps ops(&doc_);
  ASSERT_TRUE(ops.ApplyLayoutCards(&a, &b, 2, 1, 1, 1, TRUE, FALSE, 0));
  // Only the current card (page 0, an odd-numbered page: card B), keeping
  // its photo in the template's frame.
  EXPECT_EQ(Describe(), "1x1:L 1x1: ");
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 1);
  EXPECT_EQ(GetAlbumState().autoLayout.arrangement, 2);
  // The model takes "Even" for page index 0: the card of odd-numbered pages.
  CTemplateFile tf;
  int c = 0, r = 0;
  CCardObject* even = tf.LoadDefaultTemplate(TRUE, &c, &r);
  CCardObject* odd = tf.LoadDefaultTemplate(FALSE, &c, &r);
  ASSERT_NE(even, nullptr);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(even->GetCount(), 1);  // B
  EXPECT_EQ(odd->GetCount(), 2);   // A
  even->Children().RemoveAll(TRUE);
  odd->Children().RemoveAll(TRUE);
  delete even;
  delete odd;
  // A template file onto every card of its layout, as the default.
  CPageListObject src;
  src.AppendPage(1, 1);
  Fill(src.GetCard(0, 0), "UTT");
  tf.m_columns = tf.m_rows = 1;
  ASSERT_TRUE(tf.WriteTemplateFile("三つ.TPL", src, 0, 0));
  ASSERT_TRUE(ops.ApplyTemplateLayout(tf.GetTemplateFolder() + "\\三つ.TPL", TRUE, TRUE, 0));
  EXPECT_EQ(Describe(), "1x1:LTT 1x1:UTT ");
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 2);
  // A database that cannot be opened changes nothing.
  ops.databaseUp = false;
  EXPECT_FALSE(ops.ApplyTemplateLayout(tf.GetTemplateFolder() + "\\三つ.TPL", FALSE, TRUE, 0));
  EXPECT_FALSE(ops.ApplyTemplateLayout(tf.GetTemplateFolder() + "\\missing.TPL", FALSE, TRUE, 0));
  // Releasing empties the cards that equal the default template.
  InstallTemplateHooks();
  ops.ReleaseAutoLayout();
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 0);
  EXPECT_EQ(Describe(), "1x1:LTT 1x1: ");
  // One undo restores the album before the release.
  doc_.Undo(FALSE);
  EXPECT_EQ(Describe(), "1x1:LTT 1x1:UTT ");
}

TEST_F(AlbumOps, CleanUpCases) {
  struct Case {
    const char* name;
    std::vector<PagePlan> album;
    std::set<std::string> gone;
    std::string after;
    const char* message;
  } cases[] = {
      {"blank cards before a page of another layout stay",
       {{2, 3, {"L"}}, {1, 3, {"L"}}},
       {},
       "2x3:L||||| 1x3:L|| ",
       "削除対象のカード及びページはありませんでした。"},
      {"blank cards before a page of the same layout go; the run moves back",
       {{2, 3, {"L"}}, {2, 3, {"L"}}},
       {},
       "2x3:L|L|||| ",
       "空白またはリンク切れの写真があるカードを 5 枚、空白ページを 1 ページ削除しました。"},
      {"a page of unlinked photos of another layout goes whole",
       {{1, 2, {"U", ""}}, {2, 1, {"L", "T"}}},
       {},
       "2x1:L|T ",
       "空白またはリンク切れの写真があるカードを 2 枚、空白ページを 1 ページ削除しました。"},
      {"a blank page goes in the first pass",
       {{1, 1, {"L"}}, {2, 1, {}}, {1, 1, {"T"}}},
       {},
       "1x1:L 1x1:T ",
       "空白ページを 1 ページ削除しました。"},
      {"on the kept layout a text goes with its unlinked photo; a text alone stays",
       {{1, 3, {"TU", "T", "L"}}, {1, 3, {"L"}}},
       {},
       "1x3:T|L|L ",
       "空白またはリンク切れの写真があるカードを 1 枚、空白ページを 1 ページ削除しました。"},
      {"a photo deleted from the database unlinks its card",
       {{1, 2, {"L", "L"}}, {1, 2, {"L"}}},
       {"{L}"},
       "1x2:| ",  // the last page left is cleared, and counted
       "空白またはリンク切れの写真があるカードを 4 枚、空白ページを 2 ページ削除しました。"},
      {"one page with objects and nothing to delete",
       {{1, 1, {"T"}}},
       {},
       "1x1:T ",
       "削除対象のカード及びページはありませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.Pages().Children().RemoveAll(TRUE);
    Build(c.album);
    TestOps ops(&doc_);
    ops.gone = c.gone;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    ops.CleanUp();
    EXPECT_EQ(Describe(), c.after);
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(hook.Shown().back().text, c.message);
  }
}

TEST_F(AlbumOps, CleanUpPassesShowTheirProgress) {
  // The blank middle page goes in the first pass; the passes count the
  // pages they find.
  Build({{1, 1, {"L"}}, {2, 1, {}}, {1, 1, {"T"}}});
  std::vector<std::string> seen;
  CheckProgress progress;
  progress.start = [&](int steps) { seen.push_back("start " + std::to_string(steps)); };
  progress.step = [&](const char* text) { seen.push_back(text); };
  progress.end = [&] { seen.push_back("end"); };
  TestOps ops(&doc_);
  ops.m_pProgress = &progress;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  ops.CleanUp();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "start 9", "ページをチェックしています．．．\n[  1/  3]", "ページをチェックしています．．．\n[  2/  3]",
                      "ページをチェックしています．．．\n[  3/  3]", "データをチェックしています．．．\n[  1/  2]",
                      "データをチェックしています．．．\n[  2/  2]", "ページをチェックしています．．．\n[  1/  2]",
                      "ページをチェックしています．．．\n[  2/  2]", "end"}));
  // A single page needs none.
  doc_.Pages().Children().RemoveAll(TRUE);
  Build({{1, 1, {"T"}}});
  seen.clear();
  hook.AnswerMessageBox(IDYES);
  ops.CleanUp();
  EXPECT_TRUE(seen.empty());
}

// A window standing for the album view: the clean-up hides it while the
// pages change and shows it again before it reports.
class FakeView : public CWnd, public CAlbumViewLink {
 public:
  int GetCurrentPage() override { return 0; }
  void SetCurrentPage(int) override {}
  void SelectCard(int) override {}
  void DestroyCardWindows() override {}
  void BuildCardWindows() override {}
  void RelinkCardWindows() override {}
  void RefreshDBData() override {}
  void SetPaperDirection(int) override {}
  void AfterSave(const char*) override {}
};

TEST_F(AlbumOps, CleanUpHidesTheViewWhileThePagesChange) {
  AfxWinInit();
  FakeView view;
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200,
                            nullptr, nullptr));
  doc_.m_pView = &view;
  std::vector<bool> visible;
  CheckProgress progress;
  progress.step = [&](const char*) { visible.push_back(view.IsWindowVisible() != FALSE); };
  TestOps ops(&doc_);
  ops.m_pProgress = &progress;
  struct Case {
    bool databaseUp;
    const char* message;
  } cases[] = {{true, "空白ページを 1 ページ削除しました。"}, {false, kMsgCleanUpDatabase}};
  for (const Case& c : cases) {
    doc_.Pages().Children().RemoveAll(TRUE);
    Build({{1, 1, {"T"}}, {1, 1, {}}});
    ops.databaseUp = c.databaseUp;
    visible.clear();
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    ops.CleanUp();
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[1].text, c.message);
    // The passes ran with the view hidden; a failed refresh stops before them.
    EXPECT_EQ(visible.empty(), !c.databaseUp);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), true), 0);
    EXPECT_TRUE(view.IsWindowVisible());
  }
  doc_.m_pView = nullptr;
  view.DestroyWindow();
}

TEST_F(AlbumOps, CleanUpStopsBeforeAnyChangeWhenTheDatabaseFails) {
  Build({{1, 2, {"L", ""}}, {1, 1, {}}});
  const std::string before = Describe();
  TestOps ops(&doc_);
  ops.databaseUp = false;
  int undo = doc_.m_undoCounter;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  ops.CleanUp();
  EXPECT_EQ(Describe(), before);
  EXPECT_EQ(doc_.m_undoCounter, undo);
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[1].text, kMsgCleanUpDatabase);
  // Not confirmed: nothing happens at all.
  ops.databaseUp = true;
  hook.Clear();
  hook.AnswerMessageBox(IDNO);
  ops.CleanUp();
  EXPECT_EQ(Describe(), before);
  EXPECT_EQ(hook.Shown().size(), 1u);
  // A blank one-page album has nothing to clean.
  doc_.Pages().Children().RemoveAll(TRUE);
  Build({{1, 1, {}}});
  hook.Clear();
  hook.AnswerMessageBox(IDYES);
  ops.CleanUp();
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[1].text, kMsgCleanUpNothing);
}

// Scripted answers to the overwrite question.
class ScriptedTransfer : public CTemplateTransfer {
 public:
  std::vector<int> answers;
  std::vector<std::string> asked;
  int AskOverwrite(const char* name) override {
    asked.push_back(name);
    int r = answers.empty() ? IDNO : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return r;
  }
};

static void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
static std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_F(AlbumOps, TemplateExportAndImport) {
  fs::path tpl = root_ / "data" / "Picture" / "TEMPLATE";
  WriteFile(tpl / "TEMP2x3_V" / "a.TPL", "A");
  WriteFile(tpl / "TEMP2x3_V" / "b.tpl", "B");
  WriteFile(tpl / "TEMP2x3_V" / "notes.txt", "not a template");
  WriteFile(root_ / "secret.TPL", "outside");
  fs::create_symlink(root_ / "secret.TPL", tpl / "TEMP2x3_V" / "link.TPL");
  fs::create_directories(root_ / "elsewhere");
  WriteFile(root_ / "elsewhere" / "x.TPL", "X");
  fs::create_directory_symlink(root_ / "elsewhere", tpl / "TEMP1x1_V");
  fs::create_directories(root_ / "media");

  ScriptedTransfer t;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  ASSERT_TRUE(t.Export((root_ / "media").string().c_str()));
  fs::path out = root_ / "media" / "TMPEXP";
  EXPECT_EQ(ReadFile(out / "expinf"), "Ver7.00Template");
  EXPECT_EQ(ReadFile(out / "TEMP2x3_V" / "a.TPL"), "A");
  EXPECT_EQ(ReadFile(out / "TEMP2x3_V" / "b.tpl"), "B");
  EXPECT_FALSE(fs::exists(out / "TEMP2x3_V" / "notes.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(out / "TEMP2x3_V" / "link.TPL")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(out / "TEMP1x1_V")));
  EXPECT_EQ(t.m_skippedLinks, 2);
  EXPECT_EQ(hook.Shown().back().text, kMsgExportDone);

  // Into another data folder, chosen by the export folder's own name in
  // another case; one template exists there already and a link stands where
  // another would go.
  fs::rename(out, root_ / "media" / "tmpexp");
  GetAlbumState().dataFolder = ((root_ / "data2" / "Picture").string() + "/").c_str();
  fs::path tpl2 = root_ / "data2" / "Picture" / "TEMPLATE";
  WriteFile(tpl2 / "TEMP2x3_V" / "a.TPL", "old");
  WriteFile(root_ / "victim.TPL", "keep");
  fs::create_symlink(root_ / "victim.TPL", tpl2 / "TEMP2x3_V" / "b.tpl");
  ScriptedTransfer in;
  in.answers = {IDNO};
  hook.AnswerMessageBox(IDOK);
  ASSERT_TRUE(in.Import((root_ / "media" / "tmpexp").string().c_str()));
  EXPECT_EQ(in.asked, std::vector<std::string>{"a.TPL"});
  EXPECT_EQ(ReadFile(tpl2 / "TEMP2x3_V" / "a.TPL"), "old");  // skipped
  EXPECT_EQ(ReadFile(root_ / "victim.TPL"), "keep");          // never written through the link
  EXPECT_EQ(hook.Shown().back().text, kMsgImportDone);

  // The all answer overwrites this and every later template without asking.
  WriteFile(root_ / "media" / "tmpexp" / "TEMP2x3_V" / "c.TPL", "C");
  WriteFile(tpl2 / "TEMP2x3_V" / "c.TPL", "oldc");
  ScriptedTransfer all;
  all.answers = {CTemplateTransfer::kOverwriteAll};
  hook.AnswerMessageBox(IDOK);
  ASSERT_TRUE(all.Import((root_ / "media").string().c_str()));  // TMPEXP appended, found in any case
  EXPECT_EQ(all.asked.size(), 1u);
  EXPECT_EQ(ReadFile(tpl2 / "TEMP2x3_V" / "a.TPL"), "A");
  EXPECT_EQ(ReadFile(tpl2 / "TEMP2x3_V" / "c.TPL"), "C");
  // Cancel stops the import.
  ScriptedTransfer cancel;
  cancel.answers = {IDCANCEL};
  EXPECT_FALSE(cancel.Import((root_ / "media" / "tmpexp").string().c_str()));

  // Refusals: no export folder, and a marker of another kind.
  struct Refusal {
    std::string folder;
    const char* message;
  } refusals[] = {{(root_ / "nowhere").string(), kMsgImportNoFolder},
                  {(root_ / "media" / "tmpexp").string(), kMsgImportWrongKind}};
  WriteFile(root_ / "media" / "tmpexp" / "expinf", "Ver6.00Template");
  for (const Refusal& r : refusals) {
    hook.AnswerMessageBox(IDOK);
    ScriptedTransfer x;
    EXPECT_FALSE(x.Import(r.folder.c_str()));
    EXPECT_EQ(hook.Shown().back().text, r.message);
  }
}

TEST_F(AlbumOps, ExportIntoTheTemplateFolderDoesNotCopyItselfIntoItself) {
  fs::path tpl = root_ / "data" / "Picture" / "TEMPLATE";
  WriteFile(tpl / "TEMP1x3_V" / "a.TPL", "A");
  ScriptedTransfer t;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  ASSERT_TRUE(t.Export(tpl.string().c_str()));
  EXPECT_EQ(ReadFile(tpl / "TMPEXP" / "TEMP1x3_V" / "a.TPL"), "A");
  EXPECT_FALSE(fs::exists(tpl / "TMPEXP" / "TMPEXP"));
  EXPECT_EQ(t.m_copied, 1);
}

}  // namespace
