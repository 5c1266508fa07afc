// The CSV file class and the binder data CSV output.
#include "DeliveryTest.h"

#include "CsvFile.h"
#include "OutCsv.h"

namespace {

class CsvTest : public DlvDocTest {};

// Builds one original-file element with the given path and an empty submit name.
std::string OrgFile(const char* path) {
  return std::string("<オリジナルファイル情報><file_path>") + path +
         "</file_path><打合せ簿オリジナルファイル名/></オリジナルファイル情報>";
}

}  // namespace

TEST_F(CsvTest, LinesSplitAtEveryCommaAndReadingStopsAtAnEmptyLine) {
  // The fourth line is empty, so the last ReadCSV below returns 0 and "later" is never reached.
  WriteBytes(TestDir() + "/in.csv", "a,,b\r\n\"x,y\"\r\nabcdef,12\r\n\r\nlater\r\n");
  CCsvFile f;
  ASSERT_TRUE(f.Open(SuitePath(TestDir() + "/in.csv"), CFile::modeRead | CFile::typeText));
  CString s = "unchanged";
  ASSERT_EQ(1, f.ReadCSV());
  // The line "a,,b" has three fields, yet the expected size is 2, the index of the last one.
  EXPECT_EQ(2, f.GetSize());
  EXPECT_EQ(1, f.GetDataStr(s, 1));
  EXPECT_EQ(CString(""), s);
  EXPECT_EQ(1, f.GetDataStr(s, 2));
  EXPECT_EQ(CString("b"), s);
  // An index past the last field returns 0 and leaves the string as it was, still "b".
  EXPECT_EQ(0, f.GetDataStr(s, 3));
  EXPECT_EQ(CString("b"), s);
  ASSERT_EQ(1, f.ReadCSV());
  f.GetDataStr(s, 0);
  // Quotes do not protect a comma: "x,y" in quotes is split in two and each half keeps its quote
  // mark.
  EXPECT_EQ(CString("\"x"), s);
  f.GetDataStr(s, 1);
  EXPECT_EQ(CString("y\""), s);
  ASSERT_EQ(1, f.ReadCSV());
  char buf[4] = {'?', '?', '?', '?'};
  // All four bytes start as '?', so reading back exactly "abc" shows that the terminator was
  // written after the three characters taken from "abcdef".
  EXPECT_EQ(3, f.GetDataStr(buf, 3, 0));
  EXPECT_EQ(std::string("abc"), std::string(buf));
  EXPECT_EQ(12, f.GetDataNum(1));
  EXPECT_EQ(0, f.GetDataNum(5));
  EXPECT_EQ(0, f.ReadCSV());
  f.Close();

  CCsvFile out;
  ASSERT_TRUE(out.Open(SuitePath(TestDir() + "/out.csv"), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
  out.WriteCSV("a,b");
  out.WriteCSV("");
  out.Close();
  // An empty line is still written, as a bare line end.
  EXPECT_EQ("a,b\r\n\r\n", ReadBytes(TestDir() + "/out.csv"));
}

// Meeting items take four digits, so 12 becomes 0012. The other kinds have two characters, and 105
// becomes A5, with A standing for ten tens. Extensions are upper-cased and cut to three letters
// (.jpeg gives .JPE), and a path without one gives a name without a dot.
TEST_F(CsvTest, SubmitNamesFollowTheirBinderFormats) {
  COutCsv csv;
  struct {
    int kind;  // 0 meet, 1 plan, 2 othrs
    const char* path;
    int item, file;
    const char* type;
    const char* want;
  } cases[] = {
      {2, "a.jpeg", 12, 2, "検査書", "CHK12_02.JPE"},     {2, "x\\b.pdf", 1, 1, "工事履行報告書", "PRG01_01.PDF"},
      {2, "c.txt", 105, 10, "段階確認書", "CHKA5_10.TXT"}, {2, "d", 3, 4, "その他", "OTH03_04"},
      {0, "m\\a.pdf", 12, 3, "", "M0012_03.PDF"},           {1, "x.Doc", 105, 1, "", "PLAA5_01.DOC"},
  };
  for (auto& c : cases) {
    CString s;
    if (c.kind == 0) csv.GetMeetFileName(s, c.path, c.item, c.file);
    if (c.kind == 1) csv.GetPlanFileName(s, c.path, c.item, c.file);
    if (c.kind == 2) csv.GetOthrsFileName(s, c.path, c.item, c.file, c.type);
    EXPECT_EQ(std::string(c.want), std::string(s));
  }
}

// The records hold 3, 1 and 0 files, and the largest count sets the width: both file columns
// expand to three fields, so every line has 1 + 3 + 3 + 1 = 8.
TEST_F(CsvTest, FileColumnsExpandToTheLargestItemAndEveryLineKeepsItsColumns) {
  // One byte over 1024 must show as "2 KB", which proves rounding up. The other named files are
  // not created, so their sizes stay empty.
  WriteBytes(TestDir() + "/data/m/a.pdf", std::string(1025, 'x'));
  std::string meet = "<打合せ簿 data_name=\"meet\">"
                     "<打合せ簿情報><打合せ簿名称>say \"hi\"</打合せ簿名称>" + OrgFile("m\\a.pdf") + OrgFile("m\\b.doc") + OrgFile("m\\c") + "</打合せ簿情報>"
                     "<打合せ簿情報><打合せ簿名称>二</打合せ簿名称>" + OrgFile("m\\d.txt") + "</打合せ簿情報>"
                     "<打合せ簿情報><打合せ簿名称/></打合せ簿情報></打合せ簿>";
  std::string columns =
      "<cols><col name=\"名称\" data_path=\"打合せ簿情報\\打合せ簿名称\"/>"
      "<col name=\"提出ﾌｧｲﾙ名\" data_path=\"打合せ簿情報\\打合せ簿名称\"/>"
      "<col name=\"ﾌｧｲﾙｻｲｽﾞ\" data_path=\"打合せ簿情報\\打合せ簿名称\"/>"
      "<col name=\"無い\" data_path=\"打合せ簿情報\\無い\"/></cols>";
  CNodeOb* pTree = TreeFrom(Dlv(meet));
  CNodeOb* pCols = TreeFrom(columns);
  ASSERT_TRUE(pTree && pCols);
  CTestModuleDoc doc(Dtd::k03, SuitePath(TestDir() + "/data"), 1);
  doc.SetTreeData(pTree);
  CNodeList cols(0);
  pCols->GetChildNodes("col", &cols);
  COutCsv csv;
  ASSERT_EQ(1, csv.OutPut(&doc, SuitePath(TestDir() + "/out.csv"), "meet", &cols));
  // Quotes inside a value are doubled. An empty or missing element gives a bare empty field, while
  // unused file columns give an empty quoted pair.
  EXPECT_EQ(
      "\"名称\",\"提出ﾌｧｲﾙ名1\",\"提出ﾌｧｲﾙ名2\",\"提出ﾌｧｲﾙ名3\",\"ﾌｧｲﾙｻｲｽﾞ1\",\"ﾌｧｲﾙｻｲｽﾞ2\",\"ﾌｧｲﾙｻｲｽﾞ3\",\"無い\"\r\n"
      "\"say \"\"hi\"\"\",\"M0001_01.PDF\",\"M0001_02.DOC\",\"M0001_03\",\"2 KB\",\"\",\"\",\r\n"
      "\"二\",\"M0002_01.TXT\",\"\",\"\",\"\",\"\",\"\",\r\n"
      ",\"\",\"\",\"\",\"\",\"\",\"\",\r\n",
      ReadBytes(TestDir() + "/out.csv"));

  // A drawings binder has no original files: an expanding title leaves an
  // empty field.
  CNodeOb* pDrawings = TreeFrom("<発注図面 data_name=\"drawings\"><図面情報/></発注図面>");
  CStringArray header;
  csv.CreateHeader(header, pDrawings, &cols);
  EXPECT_EQ(std::string("\"名称\",,,\"無い\""), std::string(header[0]));
  // A null document or an empty binder name is refused with 0.
  EXPECT_EQ(0, csv.OutPut(nullptr, "x", "meet", &cols));
  EXPECT_EQ(0, csv.OutPut(&doc, "x", "", &cols));
  // The test deletes the tree itself, so the document has to let go of it first.
  doc.SetTreeData(nullptr);
  delete pTree;
  delete pCols;
  delete pDrawings;
}

TEST_F(CsvTest, AFileThatCannotBeWrittenGivesNothingAndIsNamed) {
  CNodeOb* pBinder = TreeFrom("<打合せ簿 data_name=\"meet\"><打合せ簿情報/></打合せ簿>");
  CNodeOb* pCols = TreeFrom("<cols><col name=\"a\" data_path=\"打合せ簿情報\\a\"/></cols>");
  CNodeList cols(0);
  pCols->GetChildNodes("col", &cols);
  AfxTestHook hook;
  // The failure is shown in a message box; the hook answers it and keeps the text, which must
  // contain the file's path.
  hook.AnswerMessageBox(IDOK);
  COutCsv csv;
  CString file = SuitePath(TestDir() + "/no/such/folder/out.csv");
  EXPECT_EQ(0, csv.OutPutData(file, pBinder, &cols));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(static_cast<LPCTSTR>(file)));
  // The failed output must not have created the missing folders either.
  EXPECT_FALSE(Exists(TestDir() + "/no"));
  delete pBinder;
  delete pCols;
}
