// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "test_util.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <memory>

#include "ReadXml.h"
#include "WriteXml.h"
#include "test_util.h"
#include "file_size_limit.h"

using testutil::ReadBytes;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

std::string WriteToFile(CNodeOb* root, const char* dtd, int unicode = 0, int tab = 1) {
  std::string path = testutil::TempDir() + "/out.xml";
  CWriteXml w(root, dtd);
  w.SetTabIndent(tab);
  EXPECT_EQ(1, w.WriteFile(path.c_str(), unicode));
  return ReadBytes(path);
}

TEST(XmlWriter, Layout) {
  CNodeOb empty("photodata", nullptr);
  EXPECT_EQ(kDecl + "<!DOCTYPE photodata SYSTEM \"PHOTO02.DTD\">\r\n<photodata/>\r\n",
            WriteToFile(&empty, "photo02.dtd"));
  EXPECT_EQ(kDecl + "<photodata/>\r\n", WriteToFile(&empty, ""));

  CNodeOb root("r", nullptr);
  root.AddChild("esc", "a<b&c  ");
  root.AddChild("blank", "   ");
  CNodeOb* mixed = root.AddChild("mixed");
  mixed->AddChild("t", static_cast<UINT>(CNodeOb::NODE_TEXT));
  mixed->AddChild("hidden");
  CNodeOb* late = root.AddChild("late");
  late->AddChild("x");
  late->AddChild("text", static_cast<UINT>(CNodeOb::NODE_TEXT));
  root.AddChild("q", "\"'>");
  EXPECT_EQ(kDecl +
                "<r>\r\n"
                "\t<esc>a&lt;b&amp;c</esc>\r\n"
                "\t<blank/>\r\n"
                "\t<mixed>t</mixed>\r\n"
                "\t<late>\r\n"
                "\t\t<x/>\r\n"
                "\t<late>text</late>\r\n"
                "\t</late>\r\n"
                "\t<q>&quot;&apos;&gt;</q>\r\n"
                "</r>\r\n",
            WriteToFile(&root, ""));

  CNodeOb spaced("r", nullptr);
  spaced.AddChild("a")->AddChild("b", "1");
  EXPECT_EQ(kDecl + "<r>\r\n <a>\r\n  <b>1</b>\r\n </a>\r\n</r>\r\n", WriteToFile(&spaced, "", 0, 0));
}

TEST(XmlWriter, AttributeValuesAreEscaped) {
  CNodeOb root("r", nullptr);
  root.AddAtt("DTD_version", "02");
  CNodeOb* e = root.AddChild("e", "本文");
  e->GetParentPtr()->AddAtt("v", "a\"b&c<d");
  EXPECT_EQ(kDecl + "<!DOCTYPE r SYSTEM \"X.DTD\">\r\n<r DTD_version=\"02\">\r\n"
                    "\t<e v=\"a&quot;b&amp;c&lt;d\">本文</e>\r\n</r>\r\n",
            WriteToFile(&root, "x.dtd"));
}

TEST(XmlWriter, Utf16) {
  CNodeOb root("写真", nullptr);
  root.AddChild("a", "ｱ");
  std::string bytes = WriteToFile(&root, "", 1);
  std::u16string expected = u"<?xml version=\"1.0\"?>\r\n<写真>\r\n\t<a>ｱ</a>\r\n</写真>\r\n";
  std::string le("\xFF\xFE", 2);
  for (char16_t c : expected) {
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  EXPECT_EQ(le, bytes);
}

TEST(XmlWriter, StaticFormWritesAtPosition) {
  std::string path = testutil::TempDir() + "/s.xml";
  CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  f.Write("#", 1);
  CNodeOb root("r", nullptr);
  EXPECT_EQ(1, CWriteXml::WriteFile(&f, &root, "d.dtd", 0));
  f.Close();
  EXPECT_EQ("#" + kDecl + "<!DOCTYPE r SYSTEM \"D.DTD\">\r\n<r/>\r\n", ReadBytes(path));
}

// A view hides children, renames, gives other attributes and adds nodes
// after an element's children; the tree itself stays as it was.
TEST(XmlWriter, AViewShowsTheTreeChangedWithoutChangingIt) {
  class CTestView : public CWriteXml::View {
   public:
    explicit CTestView(const CNodeOb* pRoot) : m_pRoot(pRoot) {
      m_atts.AddAtt("v", "2");
      m_extra.AddChild("tag", "t");
    }
    bool Keep(const CNodeOb* c) const override { return c->EleName() != "hide"; }
    const CString& Name(const CNodeOb* p) const override { return p == m_pRoot ? m_strRoot : p->EleName(); }
    const CNodeList* Atts(const CNodeOb* p) const override {
      return p == m_pRoot ? m_atts.AttList() : p->EleName() == "keep" ? p->AttList() : nullptr;
    }
    const CNodeList* Extra(const CNodeOb* p) const override {
      return p == m_pRoot || p->EleName() == "bare" ? m_extra.ChildList() : nullptr;
    }

   private:
    const CNodeOb* m_pRoot;
    CString m_strRoot = "shown";
    CNodeOb m_atts, m_extra;
  };
  auto write = [](CNodeOb* pRoot, const CWriteXml::View* pView) {
    CMemFile f;
    EXPECT_EQ(1, pView ? CWriteXml::WriteFile(&f, pRoot, *pView, "x.dtd", 0) : CWriteXml::WriteFile(&f, pRoot, "x.dtd", 0));
    std::string s(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(s.data(), static_cast<UINT>(s.size()));
    return s;
  };
  CNodeOb root("r", nullptr);
  root.AddAtt("old", "1");
  CNodeOb* a = root.AddChild("a");
  a->AddAtt("x", "1");
  a->AddChild("hide", "gone");
  a->AddChild("b", "text");
  CNodeOb* keep = root.AddChild("keep");
  keep->AddAtt("k", "&");
  keep->AddChild("hide");
  keep->AddChild("t", static_cast<UINT>(CNodeOb::NODE_TEXT));
  root.AddChild("emptied")->AddChild("hide", "x");
  root.AddChild("bare");
  const std::string asIs = write(&root, nullptr);

  // Hidden children leave a text first or nothing at all; the extra nodes
  // follow the root's children and fill an element without any.
  EXPECT_EQ(kDecl +
                "<!DOCTYPE shown SYSTEM \"X.DTD\">\r\n"
                "<shown v=\"2\">\r\n"
                "\t<a>\r\n\t\t<b>text</b>\r\n\t</a>\r\n"
                "\t<keep k=\"&amp;\">t</keep>\r\n"
                "\t<emptied/>\r\n"
                "\t<bare>\r\n\t\t<tag>t</tag>\r\n\t</bare>\r\n"
                "\t<tag>t</tag>\r\n"
                "</shown>\r\n",
            write(&root, std::make_unique<CTestView>(&root).get()));
  // The view's defaults show the tree as it is, which is unchanged.
  EXPECT_EQ(asIs, write(&root, std::make_unique<CWriteXml::View>().get()));
  EXPECT_EQ(asIs, write(&root, nullptr));
}

TEST(XmlWriter, CreatesFoldersAndReplacesFiles) {
  std::string dir = testutil::TempDir();
  std::string path = dir + "/n1/n2/out.xml";
  CNodeOb root("r", nullptr);
  CWriteXml w(&root, "");
  EXPECT_EQ(1, w.WriteFile(path.c_str(), 0));
  testutil::WriteBytes(path, std::string(1000, 'x'));
  EXPECT_EQ(1, w.WriteFile(path.c_str(), 0));
  EXPECT_EQ(kDecl + "<r/>\r\n", ReadBytes(path));
  CWriteXml none;
  EXPECT_EQ(0, none.WriteFile(path.c_str(), 0));
}

TEST(XmlWriter, FailuresAreReported) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  testutil::WriteBytes(dir + "/file", "keep");
  CNodeOb root("r", nullptr);
  CWriteXml w(&root, "");
  // A folder that cannot exist: its parent is a file.
  EXPECT_EQ(0, w.WriteFile((dir + "/file/sub/out.xml").c_str(), 0));
  // A target that cannot be replaced (a folder): nothing is left behind.
  mkdir((dir + "/target.xml").c_str(), 0755);
  EXPECT_EQ(0, w.WriteFile((dir + "/target.xml").c_str(), 0));
  ASSERT_EQ(2u, capture.Shown().size());
  EXPECT_NE(std::string::npos, capture.Shown()[1].find("target.xml"));
  EXPECT_EQ("keep", ReadBytes(dir + "/file"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(2, entries);  // no temporary file left
}

TEST(XmlWriter, AWriteFailingMidwayKeepsTheOldFile) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  std::string path = dir + "/big.xml";
  testutil::WriteBytes(path, "old");
  CNodeOb root("r", nullptr);
  for (int i = 0; i < 20000; ++i) root.AddChild("item", std::string(100, 'x').c_str());
  // The file system refuses anything past 256 KB, well inside the tree.
  dbms_testing::FileSizeLimit limit(256 * 1024);
  ASSERT_TRUE(limit.Set());
  for (int unicode : {0, 1}) EXPECT_EQ(0, CWriteXml(&root, "").WriteFile(path.c_str(), unicode)) << unicode;
  limit.Lift();
  EXPECT_EQ(2u, capture.Shown().size());
  EXPECT_EQ("old", ReadBytes(path));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(1, entries);  // no temporary file left
  // Without the limit the same tree is written whole.
  EXPECT_EQ(1, CWriteXml(&root, "").WriteFile(path.c_str(), 0));
  EXPECT_GT(ReadBytes(path).size(), 20000u * 100);
}

// A tree whose file the reader could not open again (an element name that
// Shift_JIS cannot hold, written as "?") never replaces the good file.
TEST(XmlWriter, AFileTheReaderCannotReadBackNeverReplacesTheGoodOne) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  std::string path = dir + "/Dlv00001.dlv";
  CNodeOb good("dlv", nullptr);
  good.AddChild("工事", "国道");
  ASSERT_EQ(1, CWriteXml(&good, "").WriteFile(path.c_str(), 0));
  const std::string before = ReadBytes(path);
  CNodeOb root("dlv", nullptr);
  root.AddChild("x\x88\x90", "");
  root.AddChild("工事", "国道");
  EXPECT_EQ(0, CWriteXml(&root, "").WriteFile(path.c_str(), 0));
  EXPECT_EQ(before, ReadBytes(path));
  ASSERT_EQ(1u, capture.Shown().size());
  EXPECT_EQ(0u, capture.Shown()[0].find("書き込んだ内容を読み込めないため、ファイルを保存しませんでした。\n3行目"))
      << capture.Shown()[0];
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.is_regular_file();
  EXPECT_EQ(1, entries);  // no temporary file left
  // The good tree still reads back as it was.
  CReadXml reader(1);
  ASSERT_EQ(1, reader.ReadFileSax(path.c_str()));
  EXPECT_EQ(testutil::Dump(&good), testutil::Dump(reader.GetObTree()));
}

// Writing into an open file: a failure midway is reported, never taken for
// a whole file (0 in Shift_JIS mode, a CFileException in UTF-16 mode).
TEST(XmlWriter, AFailedWriteIntoAnOpenFileIsReported) {
  std::string path = testutil::TempDir() + "/open.xml";
  CNodeOb root("r", nullptr);
  for (int i = 0; i < 20000; ++i) root.AddChild("item", std::string(100, 'x').c_str());
  dbms_testing::FileSizeLimit limit(256 * 1024);
  ASSERT_TRUE(limit.Set());
  int results[2] = {-1, -1};
  for (int unicode : {0, 1}) {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    try {
      results[unicode] = CWriteXml::WriteFile(&file, &root, CString(), unicode);
    } catch (CFileException* e) {
      results[unicode] = 100 + e->m_cause;
      e->Delete();
    }
    file.Abort();
  }
  limit.Lift();
  EXPECT_EQ(0, results[0]);
  EXPECT_GT(results[1], 100);
  // Without the limit the whole tree is written, as the path writer writes it.
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(1, CWriteXml::WriteFile(&file, &root, CString("r.dtd"), 0));
  file.Close();
  std::string whole = ReadBytes(path);
  CWriteXml w(&root, "r.dtd");
  ASSERT_EQ(1, w.WriteFile((path + "2").c_str(), 0));
  EXPECT_EQ(ReadBytes(path + "2"), whole);
  EXPECT_GT(whole.size(), 20000u * 100);
}

TEST(XmlWriter, PlainWriter) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  CNodeOb root("r", nullptr);
  root.AddAtt("k", "v");
  root.AddChild("a", "x&y");
  root.AddChild("b")->AddAtt("q", "1<2&\"");
  EXPECT_EQ(1, WritePlainXml((dir + "/p.xml").c_str(), &root));
  // Attribute values are escaped as element texts are.
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r k=\"v\">\n\t<a>x&amp;y</a>\n"
            "\t<b q=\"1&lt;2&amp;&quot;\"/>\n</r>\n",
            ReadBytes(dir + "/p.xml"));
  EXPECT_EQ(0, WritePlainXml((dir + "/none/p.xml").c_str(), &root));
  ASSERT_EQ(1u, capture.Shown().size());
  EXPECT_EQ("不正なファイルパスの指定です。!!", capture.Shown()[0]);
  // A target that cannot be written is shown and reported as a failure.
  mkdir((dir + "/busy.xml").c_str(), 0755);
  EXPECT_EQ(0, WritePlainXml((dir + "/busy.xml").c_str(), &root));
  ASSERT_EQ(2u, capture.Shown().size());
  EXPECT_NE(std::string::npos, capture.Shown()[1].find("\n(" + dir + "/busy.xml)"));
}

}  // namespace
