// Template files, default templates and laying templates onto cards.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <win/pathmap.h>
#include <sys/stat.h>

#include <iterator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "TemplateFile.h"

namespace fs = std::filesystem;

namespace {

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    root_ = fs::temp_directory_path() / ("tpl_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "Picture");
    fs::create_directories(root_ / "appdata");
    setenv("XDG_DATA_HOME", (root_ / "appdata").c_str(), 1);
    GetAlbumState().dataFolder = ((root_ / "data" / "Picture").string() + "/").c_str();
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    GetAlbumHooks() = AlbumHooks();
    fs::remove_all(root_);
  }
  // A card with a bound photo, its caption, a ruled line and a pattern.
  static CCardObject* SampleCard(int columns, int rows) {
    CCardObject* card = new CCardObject(0, columns, rows);
    CPictureObject* p = new CPictureObject(0);
    p->m_pos.SetRect(0.1, 0.1, 2.1, 1.6);
    p->m_photoKey = "{P1}";
    p->m_path = "C:\\pic\\1.jpg";
    p->m_sourceFile = "1.jpg";
    p->m_linkNo = 0;
    card->AddObject(p);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_pos.SetRect(0.1, 1.7, 2.1, 2.0);
    t->m_itemName = "写真タイトル";
    t->m_text = "橋脚";
    t->m_photoKey = "{P1}";
    t->m_linkNo = 0;
    card->AddObject(t);
    CDrawObject* l = new CDrawObject(0);
    l->m_pos.SetRect(0, 2.1, 2, 2.15);
    card->AddObject(l);
    CPictureObject* pat = new CPictureObject(0);
    pat->m_flags = CPictureObject::PATTERN;
    pat->m_path = "mark.bmp";
    pat->m_pos.SetRect(3, 0, 3.5, 0.5);
    card->AddObject(pat);
    return card;
  }
  static void Free(CCardObject* c) {
    if (c) c->Children().RemoveAll(TRUE);
    delete c;
  }
  fs::path root_;
  AlbumState saved_;
};

TEST_F(Templates, FoldersAndNames) {
  CTemplateFile tf;
  tf.m_columns = 2;
  tf.m_rows = 3;
  std::string data = (root_ / "data" / "Picture").string();
  std::string folder = (LPCSTR)tf.GetTemplateFolder();
  EXPECT_NE(folder.find("TEMPLATE\\TEMP2x3_V"), std::string::npos) << folder;
  EXPECT_NE(std::string((LPCSTR)tf.GetTemplateFolder(1, -1, 0)).find("TEMP2x3_H"), std::string::npos);
  EXPECT_NE(std::string((LPCSTR)CTemplateFile::GetDefTempFolder()).find("Zelk Arden Inc\\Norvix OSTREL\\DefTemp"),
            std::string::npos);
  struct {
    int kbn, cls;
  } kinds[] = {{-1, 1}, {0, 0}, {6, 0}, {7, 2}, {8, 1}};
  for (auto k : kinds) EXPECT_EQ(GetEnterKbnClass(k.kbn), k.cls) << k.kbn;

  ASSERT_TRUE(CreateFolderPath(tf.GetTemplateFolder()));
  EXPECT_EQ(tf.CountTemplates(), 0);
  CString f = tf.GetTemplateFolder();
  EXPECT_EQ(std::string((LPCSTR)CTemplateFile::ProposeTemplateName(f)), "新規テンプレート");
  for (const char* n : {"\\新規テンプレート.TPL", "\\新規テンプレート (1).TPL"}) {
    CFile out(f + n, CFile::modeCreate | CFile::modeWrite);
  }
  EXPECT_EQ(std::string((LPCSTR)CTemplateFile::ProposeTemplateName(f)), "新規テンプレート (2)");
  EXPECT_EQ(tf.CountTemplates(), 2);
}

TEST_F(Templates, WrittenTemplatesHoldNoDatabaseData) {
  CPageListObject pages;
  pages.AppendPage(2, 3);
  CCardObject* sample = SampleCard(2, 3);
  CCardObject* card = pages.GetCard(0, 1);
  pages.GetPage(0)->Children().ReplaceById(sample, 1);
  delete card;
  CTemplateFile tf;
  tf.m_columns = 2;
  tf.m_rows = 3;
  AfxTestHook hook;
  ASSERT_TRUE(tf.WriteTemplateFile("橋.TPL", pages, 0, 1));
  EXPECT_TRUE(hook.Shown().empty());
  // A card that is not there writes nothing and says so.
  EXPECT_FALSE(tf.WriteTemplateFile("無い.TPL", pages, 0, 9));
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "テンプレートファイルを保存出来ませんでした。");
  EXPECT_EQ(tf.CountTemplates(), 1);
  // A template shared by the office keeps its mode when it is written again,
  // and nothing else is left in its folder.
  const std::string written = win::ToLinuxPath(tf.GetTemplateFolder() + "\\橋.TPL");
  ASSERT_EQ(chmod(written.c_str(), 0664), 0);
  ASSERT_TRUE(tf.WriteTemplateFile("橋.TPL", pages, 0, 1));
  struct stat st;
  ASSERT_EQ(stat(written.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(written).parent_path()), fs::directory_iterator()), 1);
  int c = 0, r = 0;
  CCardObject* back = tf.ReadTemplateFile(tf.GetTemplateFolder() + "\\橋.TPL", &c, &r);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 3);
  ASSERT_EQ(back->GetCount(), 4);
  CPictureObject* p = (CPictureObject*)back->GetObject(0);
  EXPECT_TRUE(p->m_photoKey.IsEmpty());
  EXPECT_TRUE(p->m_path.IsEmpty());
  EXPECT_EQ(p->m_linkNo, 0);  // stays a frame paired with its caption
  EXPECT_TRUE(p->m_pos == CInchRect(0.1, 0.1, 2.1, 1.6));
  CCaptionObject* t = (CCaptionObject*)back->GetObject(1);
  EXPECT_TRUE(t->m_text.IsEmpty());
  EXPECT_EQ(t->m_photoKey, "0");
  EXPECT_EQ(((CPictureObject*)back->GetObject(3))->m_path, "mark.bmp");  // patterns stay
  Free(back);
  // The album's card itself is untouched.
  EXPECT_EQ(((CPictureObject*)pages.GetCard(0, 1)->GetObject(0))->m_photoKey, "{P1}");

  // Layout only: null, but the layout is read.
  EXPECT_EQ(tf.ReadTemplateFile(tf.GetTemplateFolder() + "\\橋.TPL", &c, &r, 0), nullptr);
  EXPECT_EQ(c, 2);
  // A landscape album does not take a portrait template.
  GetAlbumState().paperDirection = 0;
  EXPECT_EQ(tf.ReadTemplateFile(tf.GetTemplateFolder(2, 3, 1) + "\\橋.TPL", &c, &r), nullptr);
  EXPECT_EQ(c, 0);
}

TEST_F(Templates, RefusedFiles) {
  CTemplateFile tf;
  std::string dir = root_.string();
  auto header = [](const char* magic, int major, int minor, int direction) {
    std::string h(magic, 4);
    h += std::string(1, (char)major) + '\0' + std::string(1, (char)minor) + '\0';
    h += std::string(4, '\0');
    h += std::string(1, (char)direction) + std::string(3, '\0');
    h += std::string("\x02\x00\x03\x00", 4);
    return h;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int columns;
  } cases[] = {
      {"version 1.1", header("TMP1", 1, 1, 1), 0},
      {"version 2.0", header("TMP1", 2, 0, 1), 0},
      {"foreign magic", header("HLX1", 1, 0, 1), 0},
      {"short", std::string("TMP1\x01", 5), 0},
      {"direction 2", header("TMP1", 1, 0, 2), 0},
      {"card cut off", header("TMP1", 1, 0, 1) + "CARD", 2},
      {"object count beyond the file", header("TMP1", 1, 0, 1) + std::string("CARD\xff\xff\xff\x00\xff\xff\xff\x7f", 12), 2},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/t.tpl";
    std::ofstream(path, std::ios::binary).write(c.bytes.data(), (std::streamsize)c.bytes.size());
    int cols = -1, rows = -1;
    EXPECT_EQ(tf.ReadTemplateFile(path.c_str(), &cols, &rows), nullptr) << c.name;
    EXPECT_EQ(cols, c.columns) << c.name;
  }
}

TEST_F(Templates, DefaultTemplatesServePagesByParity) {
  CTemplateFile tf;
  CCardObject* even = SampleCard(1, 2);
  CCardObject* odd = new CCardObject(0, 1, 2);
  CDrawObject* line = new CDrawObject(0);
  line->m_pos.SetRect(0, 0, 1, 0.05);
  odd->AddObject(line);
  tf.SaveDefaultTemplate(1, even, 1, 2);
  tf.SaveDefaultTemplate(0, odd, 1, 2);
  ASSERT_TRUE(fs::exists(root_ / "appdata" / "Zelk Arden Inc\\Norvix OSTREL" / "DefTemp" / "Even.tpl") ||
              fs::exists(root_ / "appdata" / "Zelk Arden Inc" / "Norvix OSTREL" / "DefTemp" / "Even.tpl"));

  AlbumState& st = GetAlbumState();
  st.autoLayout.mode = 1;
  st.autoLayout.columns = 1;
  st.autoLayout.rows = 2;
  InstallTemplateHooks();
  CPageListObject pages;
  pages.AppendPage(1, 2);
  pages.AppendPage(1, 2);
  // Page index 0 (the album's first page) takes "Even.tpl".
  EXPECT_EQ(pages.GetCard(0, 0)->GetCount(), 4);
  EXPECT_EQ(pages.GetCard(1, 1)->GetCount(), 1);
  // Untouched cards equal a default template; either one matches.
  EXPECT_TRUE(tf.MatchesDefaultTemplate(pages.GetCard(0, 1)));
  EXPECT_TRUE(tf.MatchesDefaultTemplate(pages.GetCard(1, 0)));
  pages.GetCard(1, 0)->GetObject(0)->m_pos.Offset(0.1, 0);
  EXPECT_FALSE(tf.MatchesDefaultTemplate(pages.GetCard(1, 0)));
  // A blank card at the end of the run leaves room: no page is added.
  CCardObject* extra = new CCardObject(0, 1, 2);
  ASSERT_TRUE(pages.InsertCard(0, 0, -1, extra));
  EXPECT_EQ(pages.GetCount(), 2);
  st.autoLayout.mode = 0;
  EXPECT_FALSE(tf.MatchesDefaultTemplate(pages.GetCard(0, 1)));
  Free(even);
  Free(odd);
}

TEST_F(Templates, ApplyingMovesPhotosIntoTheFrames) {
  CCardObject* tmpl = new CCardObject(0, 1, 1);
  tmpl->SetColor(0xEEEEEE);
  for (double x : {0.0, 3.0}) {
    CPictureObject* frame = new CPictureObject(0);
    frame->m_pos.SetRect(x, 0, x + 2, 2);
    tmpl->AddObject(frame);
  }
  CCardObject* card = new CCardObject(0, 1, 1);
  const char* keys[] = {"{A}", "{D}", "{B}", "{C}"};
  for (int i = 0; i < 4; ++i) {
    CPictureObject* p = new CPictureObject(0);
    p->m_pos.SetRect(1, 1, 5, 4);  // 4 x 3
    p->m_photoKey = keys[i];
    p->m_path = "x.jpg";
    p->m_linkNo = i;
    p->m_trim = CTrimSize(5, 5, 5, 5);
    if (i == 1) {
      p->m_photoKey.Empty();
      p->m_drawingKey = keys[i];  // a reference drawing never fills a frame
    }
    card->AddObject(p);
  }
  CPictureObject* noKey = new CPictureObject(0);  // not collected: dropped
  card->AddObject(noKey);
  ASSERT_TRUE(CTemplateFile::ApplyTemplate(tmpl, card));
  EXPECT_EQ(card->GetColor(), 0xEEEEEEu);
  ASSERT_EQ(card->GetCount(), 4);
  CPictureObject* f0 = (CPictureObject*)card->GetObject(0);
  CPictureObject* f1 = (CPictureObject*)card->GetObject(1);
  EXPECT_EQ(f0->m_photoKey, "{A}");
  EXPECT_EQ(f1->m_photoKey, "{B}");
  EXPECT_TRUE(f0->m_trim.IsEmpty());
  EXPECT_TRUE(f0->m_pos == CInchRect(0, 0, 2, 1.5));  // top-left of its frame
  EXPECT_EQ(((CPictureObject*)card->GetObject(2))->m_drawingKey, "{D}");
  EXPECT_EQ(((CPictureObject*)card->GetObject(3))->m_photoKey, "{C}");
  EXPECT_EQ(((CPictureObject*)card->GetObject(3))->m_linkNo, -1);
  EXPECT_TRUE(((CPictureObject*)card->GetObject(3))->m_pos == CInchRect(1, 1, 5, 4));
  // Centred with the template position mode 1.
  GetAlbumState().tempPosMode = 1;
  ASSERT_TRUE(CTemplateFile::ApplyTemplate(tmpl, card));
  EXPECT_TRUE(((CPictureObject*)card->GetObject(0))->m_pos == CInchRect(0, 0.25, 2, 1.75));
  Free(tmpl);
  Free(card);
}

}  // namespace
