// Export of one data kind: the XML and DTD steps, the copies under the
// delivered names, the progress lines, and names that would leave the
// export folder.
#include "DeliveryTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "BaseDoc.h"

namespace {

class ExportTest : public DlvDocTest {};

// The files a construction's data names lie in its own folder: the export
// takes no file from elsewhere.
const char kOwn[] = "/data/documents/Dlv00001/";

struct Line {
  std::string data, text;
  int pos, total, flag;
  bool operator==(const Line& o) const {
    return data == o.data && text == o.text && pos == o.pos && total == o.total && flag == o.flag;
  }
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.data << "|" << l.text << "|" << l.pos << "|" << l.total << "|" << l.flag;
}
std::vector<Line> g_lines;
int Record(long lUser, CString data, CString text, int pos, int total, int flag) {
  EXPECT_EQ(77, lUser);
  g_lines.push_back({static_cast<LPCTSTR>(data), static_cast<LPCTSTR>(text), pos, total, flag});
  return 1;
}

// A module document whose XML step writes the meeting records through the
// writer and whose DTD step fails.
class CExportDoc : public CTestModuleDoc {
 public:
  using CTestModuleDoc::CTestModuleDoc;
  int ExportXml(CString, CString strFolder, COutXml* pOut, CString& strFileName) override {
    strFileName = "MEET.XML";
    CFile f;
    if (!f.Open(strFolder + "\\" + strFileName, CFile::modeCreate | CFile::modeWrite)) return 0;
    int n = pOut->CreateKindXml(&f);
    f.Close();
    return n > 0;
  }
  int ExportDtd(CString, CString, COutXml*, CString& strFileName) override {
    strFileName = "MEET03.DTD";
    return 0;
  }
};

}  // namespace

TEST_F(ExportTest, XmlDtdAndEachCopyAreReportedAndTheCountEndsTheRun) {
  WriteBytes(TestDir() + kOwn + "a.pdf", "first");
  WriteBytes(TestDir() + kOwn + "c.jpg", std::string(3000, 'c'));
  chmod((TestDir() + kOwn + "c.jpg").c_str(), 0444);  // its copy is written with normal attributes
  CNodeOb* pTree = TreeFrom(Dlv("<打合せ簿 data_name=\"meet\"><基礎情報/></打合せ簿>"));
  CTestOutXml w(pTree, SuitePath(TestDir() + "/data"));
  for (const char* p : {"a.pdf", "missing.pdf", "c.jpg"}) w.m_paths.Add(SuitePath(TestDir() + kOwn + p));
  for (const char* n : {"ORG\\M0001_01.PDF", "ORG\\M0001_02.PDF", "ORG\\M0002_01.JPG"}) w.m_names.Add(n);
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  WriteBytes(TestDir() + "/out/.keep", "");
  g_lines.clear();
  doc.DataExportCom("meet", SuitePath(TestDir() + "/out"), &w, Record, 77);
  std::vector<Line> want = {
      {"meet", "MEET.XML ファイルの出力...OK\n", 60, 0, 1},
      {"meet", "MEET03.DTD ファイルの出力...NG\n", 70, 0, 0},
      {"meet", "M0001_01.PDF の出力...OK\n", 1, 3, 1},
      {"meet", "M0001_02.PDF の出力...NG\n", 2, 3, 0},
      {"meet", "M0002_01.JPG の出力...OK\n", 3, 3, 1},
      {"meet", "2 個のﾌｧｲﾙを出力しました。\n", 0, 0, 1},
  };
  EXPECT_EQ(want, g_lines);
  EXPECT_EQ("first", ReadBytes(TestDir() + "/out/ORG/M0001_01.PDF"));
  EXPECT_EQ(std::string(3000, 'c'), ReadBytes(TestDir() + "/out/ORG/M0002_01.JPG"));
  EXPECT_FALSE(Exists(TestDir() + "/out/ORG/M0001_02.PDF"));
  struct stat st;
  ASSERT_EQ(0, stat((TestDir() + "/out/ORG/M0002_01.JPG").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 0777);
  EXPECT_NE(std::string::npos, ReadBytes(TestDir() + "/out/MEET.XML").find("<meetdata DTD_version=\"03\">"));

  // Without a callback the same export runs silently.
  g_lines.clear();
  doc.DataExportCom("meet", SuitePath(TestDir() + "/out2"), &w, nullptr, 0);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ("first", ReadBytes(TestDir() + "/out2/ORG/M0001_01.PDF"));
  delete pTree;
}

// An export into a folder holding an earlier one replaces its files, found
// without regard to the case of their names, and makes no second ones.
TEST_F(ExportTest, EarlierCopiesAreReplacedWhateverTheCaseOfTheirNames) {
  WriteBytes(TestDir() + kOwn + "a.pdf", "first");
  WriteBytes(TestDir() + kOwn + "b.pdf", "second");
  WriteBytes(TestDir() + "/out/org/m0001_01.pdf", "old");
  WriteBytes(TestDir() + "/out/org/M0002_01.PDF", "old too");
  CTestOutXml w(nullptr, SuitePath(TestDir() + "/data"));
  for (const char* p : {"a.pdf", "b.pdf"}) w.m_paths.Add(SuitePath(TestDir() + kOwn + p));
  for (const char* n : {"ORG\\M0001_01.PDF", "ORG\\M0002_01.PDF"}) w.m_names.Add(n);
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  EXPECT_EQ(2, doc.DataExportCom("spec", SuitePath(TestDir() + "/out/ORG"), &w, nullptr, 0));
  EXPECT_EQ("first", ReadBytes(TestDir() + "/out/org/m0001_01.pdf"));
  EXPECT_EQ("second", ReadBytes(TestDir() + "/out/org/M0002_01.PDF"));
  std::vector<std::string> names;
  for (const char* folder : {"/out", "/out/org"})
    for (const auto& e : std::filesystem::directory_iterator(TestDir() + folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"M0002_01.PDF", "m0001_01.pdf", "org"}), names);
}

TEST_F(ExportTest, SpecFilesLandDirectlyUnderTheirOwnNames) {
  WriteBytes(TestDir() + kOwn + "s.pdf", "spec");
  CTestOutXml w(nullptr, SuitePath(TestDir() + "/data"));
  w.m_paths.Add(SuitePath(TestDir() + kOwn + "s.pdf"));
  w.m_names.Add("SPEC\\SPEC01.PDF");
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  g_lines.clear();
  doc.DataExportCom("spec", SuitePath(TestDir() + "/out"), &w, Record, 77);
  ASSERT_EQ(2u, g_lines.size());
  EXPECT_EQ("SPEC01.PDF の出力...OK\n", g_lines[0].text);
  EXPECT_EQ("spec", ReadBytes(TestDir() + "/out/SPEC01.PDF"));
  EXPECT_FALSE(Exists(TestDir() + "/out/MEET.XML"));
}

TEST_F(ExportTest, NamesLeavingTheExportFolderAreNotCopied) {
  WriteBytes(TestDir() + "/data/a.pdf", "x");
  WriteBytes(TestDir() + "/victim.txt", "keep");
  Shell("mkdir -p " + TestDir() + "/out/ORG && ln -s " + TestDir() + "/victim.txt " + TestDir() + "/out/ORG/LINK.PDF");
  const char* bad[] = {"..\\escaped.pdf", "ORG\\..\\..\\escaped.pdf", "\\abs.pdf", "C:\\abs.pdf", "ORG\\LINK.PDF", ""};
  CTestOutXml w(nullptr, SuitePath(TestDir() + "/data"));
  for (const char* n : bad) {
    w.m_paths.Add(SuitePath(TestDir() + "/data/a.pdf"));
    w.m_names.Add(n);
  }
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  g_lines.clear();
  doc.DataExportCom("spec", SuitePath(TestDir() + "/out"), &w, Record, 77);
  g_lines.clear();
  doc.DataExportCom("meet", SuitePath(TestDir() + "/out"), &w, Record, 77);
  ASSERT_EQ(2u + std::size(bad) + 1, g_lines.size());
  for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(0, g_lines[2 + i].flag) << bad[i];
  EXPECT_EQ("0 個のﾌｧｲﾙを出力しました。\n", g_lines.back().text);
  EXPECT_FALSE(Exists(TestDir() + "/escaped.pdf"));
  EXPECT_FALSE(Exists("/abs.pdf"));
  EXPECT_EQ("keep", ReadBytes(TestDir() + "/victim.txt"));
}

// Within one export, a second name that differs from an earlier one only in
// case replaces the earlier copy, in a folder the export made (ORG) as in
// the export folder it was given; the copies keep their sources' times and
// are writable, and the sources stay as they were.
TEST_F(ExportTest, NamesDifferingOnlyInCaseWithinOneExportMakeOneFile) {
  const char* sources[] = {"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf", "6.pdf"};
  for (size_t i = 0; i < std::size(sources); ++i) {
    const std::string path = TestDir() + kOwn + sources[i];
    WriteBytes(path, "source " + std::to_string(i + 1));
    struct timespec times[2] = {{1500000000, 0}, {1600000000 + static_cast<time_t>(i), 250}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    chmod(path.c_str(), 0444);
  }
  CTestOutXml w(nullptr, SuitePath(TestDir() + "/data"));
  for (const char* p : sources) w.m_paths.Add(SuitePath(TestDir() + kOwn + p));
  // Full-width letters differ in case as well (the names are code page 932).
  for (const char* n : {"ORG\\M0001_01.PDF", "ORG\\m0001_01.pdf", "LIST.PDF", "List.Pdf", "ORG\\ＡＢ図.PDF",
                        "ORG\\ａｂ図.PDF"})
    w.m_names.Add(n);
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  std::filesystem::create_directories(TestDir() + "/out");
  EXPECT_EQ(6, doc.DataExportCom("meet", SuitePath(TestDir() + "/out"), &w, nullptr, 0));
  std::vector<std::string> names;
  for (const char* folder : {"/out", "/out/ORG"})
    for (const auto& e : std::filesystem::directory_iterator(TestDir() + folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"LIST.PDF", "M0001_01.PDF", "MEET.XML", "ORG", u8"ＡＢ図.PDF"}), names);
  const struct {
    const char* copy;
    int source;  // the last of the names
  } want[] = {{"/out/ORG/M0001_01.PDF", 2}, {"/out/LIST.PDF", 4}, {u8"/out/ORG/ＡＢ図.PDF", 6}};
  for (const auto& c : want) {
    SCOPED_TRACE(c.copy);
    EXPECT_EQ("source " + std::to_string(c.source), ReadBytes(TestDir() + c.copy));
    struct stat st;
    ASSERT_EQ(0, stat((TestDir() + c.copy).c_str(), &st));
    EXPECT_EQ(1600000000 + c.source - 1, st.st_mtim.tv_sec);
    EXPECT_EQ(0644u, st.st_mode & 0777);
  }
  EXPECT_EQ("source 1", ReadBytes(TestDir() + kOwn + "1.pdf"));
}

// Share modes hold whichever way a file goes: a source another handle holds
// denying reading is not copied, nor is a copy of an earlier export that
// another handle holds without sharing (it keeps its contents); the files
// beside them are copied.
TEST_F(ExportTest, FilesHeldByOthersAreReportedAndLeftAlone) {
  for (const char* p : {"held.pdf", "free.pdf", "again.pdf"}) WriteBytes(TestDir() + kOwn + p, p);
  WriteBytes(TestDir() + "/out/ORG/AGAIN.PDF", "earlier");
  CTestOutXml w(nullptr, SuitePath(TestDir() + "/data"));
  for (const char* p : {"held.pdf", "free.pdf", "again.pdf"}) w.m_paths.Add(SuitePath(TestDir() + kOwn + p));
  for (const char* n : {"ORG\\HELD.PDF", "ORG\\FREE.PDF", "ORG\\AGAIN.PDF"}) w.m_names.Add(n);
  HANDLE source = CreateFile(SuitePath(TestDir() + kOwn + "held.pdf"), GENERIC_READ,
                             FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE earlier =
      CreateFile(SuitePath(TestDir() + "/out/ORG/AGAIN.PDF"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, source);
  ASSERT_NE(INVALID_HANDLE_VALUE, earlier);
  CExportDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  g_lines.clear();
  EXPECT_EQ(1, doc.DataExportCom("spec", SuitePath(TestDir() + "/out/ORG"), &w, Record, 77));
  CloseHandle(source);
  CloseHandle(earlier);
  ASSERT_EQ(4u, g_lines.size());
  EXPECT_EQ(0, g_lines[0].flag);
  EXPECT_EQ(1, g_lines[1].flag);
  EXPECT_EQ(0, g_lines[2].flag);
  EXPECT_FALSE(Exists(TestDir() + "/out/ORG/HELD.PDF"));
  EXPECT_EQ("free.pdf", ReadBytes(TestDir() + "/out/ORG/FREE.PDF"));
  EXPECT_EQ("earlier", ReadBytes(TestDir() + "/out/ORG/AGAIN.PDF"));
}
