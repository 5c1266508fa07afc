// A construction kept in the previous program's archive opens as a document
// through the open worker, with its standard looked up in the photo
// database, and is saved as a data tree file beside the archive.
#include "TestModule.h"

#include <cstring>
#include <filesystem>
#include <thread>

#include "MainFrameBase.h"
#include "apitest.h"
#include "lgc_fixture.h"

namespace {

class DocLgcTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    AddConstruction(12, "工事", "国土交通省(一般土木)", 120, 121);
    dir_ = (m_home / "documents").string();
    std::filesystem::create_directories(dir_);
    frame_ = new CMainFrameBase;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書"));
    AfxGetApp()->m_pMainWnd = frame_;
  }
  void TearDown() override {
    if (frame_) {
      AfxGetApp()->m_pMainWnd = nullptr;
      frame_->DestroyWindow();
    }
    ApiTest::TearDown();
  }
  std::vector<std::string> DlvFiles() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().extension() == ".dlv") v.push_back(e.path().filename().string());
    return v;
  }
  std::string Xpath(const std::string& path, const std::string& expr) {
    std::string out = dir_ + "/xpath.out";
    if (Shell("xmllint --xpath '" + expr + "' '" + path + "' > '" + out + "' 2>/dev/null") != 0) return "<xmllint failed>";
    std::string s = ReadBytes(out);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string dir_;
  CMainFrameBase* frame_ = nullptr;
};

}  // namespace

TEST_P(DocLgcTest, ArchiveOpensThroughTheWorkerAndSavesAsDlvBesideIt) {
  lgcfix::Options o;
  o.conName = "港&\"<工事";  // a name the XML file must escape
  std::string bytes = lgcfix::Archive(o);
  std::string lgc = dir_ + "/Lgc00012.lgc";
  WriteBytes(lgc, bytes);
  CTestModuleDoc doc(Dtd::k02, SuitePath(dir_), 12);  // the standard the database gives
  AfxTestHook hook;
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(lgc)));
  EXPECT_TRUE(hook.Shown().empty()) << hook.Shown()[0].text;
  CNodeOb* tree = doc.GetTreeData();
  ASSERT_NE(nullptr, tree);
  CString text;
  tree->GetChildByPath("dlvdata\\manage_info\\criterion")->GetChildText(&text);
  EXPECT_EQ(CString("LANDOR"), text);
  CNodeList meets(0);
  tree->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿")->GetChildNodes("打合せ簿情報", &meets);
  EXPECT_EQ(3, meets.GetSize());

  doc.OnFileSave();
  std::string dlv = dir_ + "/Lgc00012.dlv";
  ASSERT_TRUE(Exists(dlv));
  EXPECT_EQ(0, Shell("xmllint --noout '" + dlv + "'"));
  EXPECT_EQ("LANDOR", Xpath(dlv, "string(/dlvdata/manage_info/criterion)"));
  // xmllint takes and gives UTF-8.
  EXPECT_EQ(u8"港&\"<工事", Xpath(dlv, "string(/dlvdata/manage_info/con_name)"));
  EXPECT_EQ("3", Xpath(dlv, u8"count(/dlvdata/完成図書データ/打合せ簿/打合せ簿情報)"));
  EXPECT_EQ(u8"図面D1", Xpath(dlv, u8"string(/dlvdata/完成図書データ/発注図面/図面情報/図面名)"));
  EXPECT_EQ(bytes, ReadBytes(lgc));  // the archive itself is left as it was

  // The saved file opens as the document's own data tree file.
  CTestModuleDoc again(Dtd::k02, SuitePath(dir_), 12);
  ASSERT_TRUE(again.OnOpenDocument(SuitePath(dlv)));
  again.GetTreeData()->GetChildByPath("dlvdata\\manage_info\\con_name")->GetChildText(&text);
  EXPECT_EQ(CString("港&\"<工事"), text);
}

// A broken archive: "コンバートエラー" is shown by the user-interface thread
// while the worker waits, and no document opens and nothing is written.
TEST_P(DocLgcTest, BrokenArchiveShowsTheConvertErrorOnTheGuiThreadAndOpensNothing) {
  std::string whole = lgcfix::Archive();
  std::string renamed = whole;  // the completion drawings' binder named as the ordered drawings'
  size_t at = renamed.find("完成図面");
  ASSERT_NE(std::string::npos, at);
  renamed.replace(at, std::strlen("完成図面"), "発注図面");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"stream cut short", whole.substr(0, whole.size() / 2)},
      {"repair step fails", renamed},
  };
  const std::thread::id gui = std::this_thread::get_id();
  for (const auto& c : cases) {
    std::string lgc = dir_ + "/Lgc00012.lgc";
    WriteBytes(lgc, c.bytes);
    CTestModuleDoc doc(Dtd::k02, SuitePath(dir_), 12);
    AfxTestHook hook;
    std::vector<bool> onGui;
    hook.AnswerMessageBox(
        [&](const std::string&) {
          onGui.push_back(std::this_thread::get_id() == gui);
          return IDOK;
        },
        "コンバートエラー");
    EXPECT_FALSE(doc.OnOpenDocument(SuitePath(lgc))) << c.what;
    ASSERT_EQ(1u, hook.Shown().size()) << c.what;
    EXPECT_EQ("コンバートエラー", hook.Shown()[0].text) << c.what;
    ASSERT_EQ(1u, onGui.size()) << c.what;
    EXPECT_TRUE(onGui[0]) << c.what << ": the box was raised by the worker";
    EXPECT_EQ(nullptr, doc.GetTreeData()) << c.what;
    // A Save reaching the failed document writes nothing and says nothing.
    doc.OnFileSave();
    EXPECT_EQ(1u, hook.Shown().size()) << c.what;
    EXPECT_TRUE(DlvFiles().empty()) << c.what;
    EXPECT_EQ(c.bytes, ReadBytes(lgc)) << c.what;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(DocLgcTest);
