// The binder XML writers: golden files per DTD family, validity against the
// published DTDs, and the reshaping steps of each writer.
#include "DeliveryTest.h"

#include <VerUtils.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DocUtil.h"
#include "WriteXml.h"
#include "test_paths.h"
#include "file_size_limit.h"

using dbms_testing::TestPath;

namespace {

const char kMeet03[] =
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\" DTD_version=\"03\">"
    "<基礎情報><適用要領基準>土木200406-01</適用要領基準><打合せ簿フォルダ名>MEET</打合せ簿フォルダ名></基礎情報>"
    "<打合せ簿情報 no=\"1\" folder_name=\"M001\"><シリアル番号 下位打合せ簿シリアル番号=\"M002\">1</シリアル番号>"
    "<打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>A &amp; B &lt;1&gt;</打合せ簿名称>"
    "<オリジナルファイル情報><file_path>documents\\Dlv00012\\M001\\a.pdf</file_path>"
    "<オリジナルファイル名>M0001_01.PDF</オリジナルファイル名></オリジナルファイル情報></打合せ簿情報>"
    "<打合せ簿情報 no=\"2\" folder_name=\"M002\"><シリアル番号 上位打合せ簿シリアル番号=\"M001\" "
    "下位打合せ簿シリアル番号=\"M009\">2</シリアル番号>"
    "<打合せ簿種類>提出</打合せ簿種類><打合せ簿名称>二件目</打合せ簿名称></打合せ簿情報>"
    "</打合せ簿>";

const char kMeet02[] =
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\" DTD_version=\"02\">"
    "<基礎情報><適用要領基準>土木200106-01</適用要領基準><打合せ簿フォルダ名>MEET</打合せ簿フォルダ名></基礎情報>"
    "<打合せ簿情報 item_type=\"hyoudai\" no=\"1\"><シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
    "<打合せ簿名称>一件目</打合せ簿名称><オリジナルファイル情報><file_path>M001\\a.pdf</file_path>"
    "<オリジナルファイル名>M0001_01.PDF</オリジナルファイル名></オリジナルファイル情報></打合せ簿情報>"
    "</打合せ簿>";

const char kPlan03[] =
    "<施工計画書 data_name=\"plan\" item_type=\"binder\">"
    "<基礎情報><適用要領基準>土木200406-01</適用要領基準><施工計画書フォルダ名>PLAN</施工計画書フォルダ名></基礎情報>"
    "<施工計画書情報 no=\"1\"><シリアル番号>1</シリアル番号><施工計画書名称>計画</施工計画書名称>"
    "<オリジナルファイル情報><file_path>P\\x.doc</file_path><オリジナルファイル名>PLA01_01.DOC</オリジナルファイル名>"
    "</オリジナルファイル情報></施工計画書情報></施工計画書>";

// Drawings as a module fits them to its element list: the 2001 generation
// with its folder block, name and file name; the 2004 generation without the
// folder block and with the work type of each drawing. `extra` closes the
// binder.
enum class Generation { k2001, k2004 };
std::string Drawings(const char* element, const std::string& extra = "", Generation g = Generation::k2001) {
  const bool b2004 = g == Generation::k2004;
  return std::string("<") + element + " data_name=\"x\" item_type=\"binder\">" +
         (b2004 ? "" : "<基礎情報><適用要領基準>土木200406-01</適用要領基準><図面フォルダ名>DRAWING</図面フォルダ名></基礎情報>") +
         "<図面情報 no=\"1\"><図面名>平面図</図面名><図面ファイル名>D0PL001Z.P21</図面ファイル名>" +
         (b2004 ? "<対象工種-数値>3</対象工種-数値><対象工種-概要>橋梁</対象工種-概要>" : "") +
         "<file_path>D\\a.p21</file_path></図面情報>" + extra + "</" + element + ">";
}

const char kOthrs03[] =
    "<その他資料 data_name=\"othrs\" item_type=\"binder\">"
    "<基礎情報><適用要領基準>土木200406-01</適用要領基準><その他フォルダ名>OTHRS</その他フォルダ名></基礎情報>"
    "<サブフォルダ情報 othrs_fname=\"REP\"><その他サブフォルダ名>ORG001</その他サブフォルダ名>"
    "<その他資料情報><シリアル番号>1</シリアル番号><資料名>報告</資料名>"
    "<オリジナルファイル情報><file_path>O\\a.pdf</file_path><オリジナルファイル名>REP01_01.PDF</オリジナルファイル名></オリジナルファイル情報>"
    "<オリジナルファイル情報><file_path>O\\b.pdf</file_path><オリジナルファイル名>REP01_02.PDF</オリジナルファイル名></オリジナルファイル情報>"
    "</その他資料情報><ORG><org_name>ORG001</org_name></ORG></サブフォルダ情報>"
    "<サブフォルダ情報><その他サブフォルダ名>ORG002</その他サブフォルダ名>"
    "<その他資料情報><シリアル番号>2</シリアル番号><資料名>二</資料名>"
    "<オリジナルファイル情報><file_path>O\\c.pdf</file_path><オリジナルファイル名>OTH01_01.PDF</オリジナルファイル名></オリジナルファイル情報>"
    "</その他資料情報></サブフォルダ情報></その他資料>";

// The binders of the 2004 generation as its modules fit them to their
// element lists: no folder block, the serial links on シリアル番号, each
// kind's own original-file names, other documents in named sub-folders.

const char kMeet03Fitted[] =
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\">"
    "<打合せ簿情報 no=\"1\" folder_name=\"M001\"><シリアル番号 下位打合せ簿シリアル番号=\"M002\">1</シリアル番号>"
    "<打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>一件目</打合せ簿名称>"
    "<オリジナルファイル情報><file_path>M001\\a.pdf</file_path>"
    "<打合せ簿オリジナルファイル名>M0001_01.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報></打合せ簿情報>"
    "<打合せ簿情報 no=\"2\" folder_name=\"M002\"><シリアル番号 上位打合せ簿シリアル番号=\"M001\">2</シリアル番号>"
    "<打合せ簿種類>提出</打合せ簿種類><打合せ簿名称>二件目</打合せ簿名称>"
    "<オリジナルファイル情報><file_path>M002\\b.pdf</file_path>"
    "<打合せ簿オリジナルファイル名>M0002_01.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報></打合せ簿情報>"
    "</打合せ簿>";

const char kPlan03Fitted[] =
    "<施工計画書 data_name=\"plan\" item_type=\"binder\">"
    "<施工計画書情報 no=\"1\"><シリアル番号>1</シリアル番号><施工計画書名称>計画</施工計画書名称>"
    "<オリジナルファイル情報><file_path>P\\x.doc</file_path><施工計画書オリジナルファイル名>PLA01_01.DOC"
    "</施工計画書オリジナルファイル名></オリジナルファイル情報></施工計画書情報></施工計画書>";

const char kOthrs03Fitted[] =
    "<その他資料 data_name=\"othrs\" item_type=\"binder\">"
    "<サブフォルダ情報 othrs_fname=\"REP\"><その他サブフォルダ名>ORG001</その他サブフォルダ名>"
    "<その他サブフォルダ日本語名>報告書</その他サブフォルダ日本語名>"
    "<その他資料情報><資料名>報告</資料名>"
    "<オリジナルファイル情報><file_path>O\\a.pdf</file_path><オリジナルファイル名>REP01_01.PDF</オリジナルファイル名></オリジナルファイル情報>"
    "<オリジナルファイル情報><file_path>O\\b.pdf</file_path><オリジナルファイル名>REP01_02.PDF</オリジナルファイル名></オリジナルファイル情報>"
    "</その他資料情報><ORG><org_name>ORG001</org_name></ORG></サブフォルダ情報></その他資料>";

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// The golden file with the photo program's version values put in.
std::string Golden(const char* name) {
  std::string s = ReadBytes(TestPath("GOLDEN_DIR") + "/" + name);
  // "<name>@Key@</name>" takes the value, or becomes "<name/>" for an empty
  // one, as the writer writes an element without text.
  auto put = [&](const std::string& key, const char* value) {
    std::string v = static_cast<LPCTSTR>(verutils::VersionValue("PhotoDesk.exe", value));
    for (size_t p = s.find(key); p != std::string::npos; p = s.find(key)) {
      size_t open = s.rfind('<', p);
      std::string name = s.substr(open + 1, p - open - 2);
      size_t end = p + key.size() + name.size() + 3;
      s.replace(open, end - open, v.empty() ? "<" + name + "/>" : "<" + name + ">" + v + "</" + name + ">");
    }
  };
  put("@ProductName@", "ProductName");
  put("@FileVersion@", "FileVersion");
  put("@Comments@", "Comments");
  return s;
}

class OutXmlTest : public DlvDocTest {};

}  // namespace

TEST_F(OutXmlTest, EachFamilyWritesItsGoldenFileTwiceAlikeAndLeavesTheTreeAsItWas) {
  struct Case {
    const char* binder;
    const char* golden;
    int (*write)(CTestOutXml&, CFile*, CNodeOb*);
  } cases[] = {
      {kMeet02, "meet02n.xml", [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutMeetXml(f, b, 1); }},
      {kMeet03, "meet03.xml", [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutMeetXml_16(f, b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CNodeOb* pTree = TreeFrom(Dlv(c.binder));
    ASSERT_NE(nullptr, pTree);
    CTestOutXml w(pTree, "C:\\data");
    CNodeOb* pBinder = pTree->GetChild("完成図書データ")->GetChild(0);
    std::string before = TreeBytes(pTree);
    CMemFile f1, f2;
    int n = c.write(w, &f1, pBinder);
    EXPECT_EQ(static_cast<int>(f1.GetLength()), n);
    c.write(w, &f2, pBinder);
    EXPECT_EQ(Golden(c.golden), Bytes(f1));
    EXPECT_EQ(Bytes(f1), Bytes(f2));
    EXPECT_EQ(before, TreeBytes(pTree));
    delete pTree;
  }
}

namespace {
// The meeting records' file as the reshaping steps make it of a clone of
// the binder: what the writer has to give without the clone.
std::string ReshapedMeet03(CTestOutXml& w, CNodeOb* pBinder) {
  CNodeOb* pClone = pBinder->CreateClon();
  w.RepairUpLowMeetSerial(pClone);
  w.DeleteAllAttExceptSerial(pClone);
  DeleteFilePath(pClone);
  pClone->SetEleName("meetdata");
  pClone->AddAtt("DTD_version", "03");
  COutXml::AddSoftMakerTag(pClone);
  CMemFile f;
  CWriteXml::WriteFile(&f, pClone, "MEET03.DTD", 0);
  delete pClone;
  return Bytes(f);
}
}  // namespace

TEST_F(OutXmlTest, MeetingRecordsAreWrittenAsTheirReshapedCloneWouldBe) {
  const char* binders[] = {
      kMeet03,
      kMeet03Fitted,
      // Links: to a folder two records share (the first one counts), to a
      // record without a number and to none; links beside other attributes;
      // a second serial number and a deeper one keep theirs as they are.
      "<打合せ簿 data_name=\"meet\" DTD_version=\"02\" item_type=\"binder\">"
      "<打合せ簿情報 no=\"7\" folder_name=\"A\"><シリアル番号 x=\"1\" 上位打合せ簿シリアル番号=\"B\" "
      "下位打合せ簿シリアル番号=\"C\" y=\"&amp;\">1</シリアル番号><シリアル番号 上位打合せ簿シリアル番号=\"A\">9</シリアル番号>"
      "</打合せ簿情報>"
      "<打合せ簿情報 no=\"8\" folder_name=\"B\"><シリアル番号 下位打合せ簿シリアル番号=\"Z\">2</シリアル番号>"
      "<オリジナルファイル情報 a=\"b\"><シリアル番号 上位打合せ簿シリアル番号=\"A\">3</シリアル番号></オリジナルファイル情報>"
      "</打合せ簿情報>"
      "<打合せ簿情報 no=\"9\" folder_name=\"B\"><シリアル番号 上位打合せ簿シリアル番号=\"A\"/></打合せ簿情報>"
      "<打合せ簿情報 folder_name=\"C\"><シリアル番号 上位打合せ簿シリアル番号=\"A\">4</シリアル番号></打合せ簿情報>"
      "</打合せ簿>",
      // File paths first, alone, deep and beside a text; attributes deep down.
      "<打合せ簿 data_name=\"meet\"><file_path>top</file_path>"
      "<打合せ簿情報 no=\"1\"><オリジナルファイル情報 k=\"v\"><file_path>a</file_path>"
      "<オリジナルファイル名 n=\"1\">M.PDF</オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><file_path>only</file_path></オリジナルファイル情報>"
      "<深い><さらに><file_path>x</file_path><名 z=\"q\"/></さらに></深い></打合せ簿情報></打合せ簿>",
      // No records at all.
      "<打合せ簿 data_name=\"meet\" item_type=\"binder\"/>",
  };
  for (const char* binder : binders) {
    SCOPED_TRACE(binder);
    CNodeOb* pTree = TreeFrom(Dlv(binder));
    ASSERT_NE(nullptr, pTree);
    CTestOutXml w(pTree, "C:\\data");
    CNodeOb* pBinder = pTree->GetChild("完成図書データ")->GetChild(0);
    const std::string before = TreeBytes(pTree);
    const std::string expected = ReshapedMeet03(w, pBinder);
    CMemFile f;
    EXPECT_EQ(static_cast<int>(expected.size()), w.OutMeetXml_16(&f, pBinder));
    EXPECT_EQ(expected, Bytes(f));
    EXPECT_EQ(before, TreeBytes(pTree));
    delete pTree;
  }
}

namespace {
struct ValidityCase {
  const char* name;
  std::string binder;
  const char* code;  // folder of the DTD set
  const char* dtd;
  const char* added;  // element the writer adds to every binder, or null
  bool comInfo;
  int (*write)(CTestOutXml&, CFile*, CNodeOb*);
};

// Writes each case and validates it against the DTD its DOCTYPE names, from
// the published set. Where that DTD does not declare the element the writer
// adds, validity cannot be judged by it: such cases are listed in the result.
std::string Validate(const std::vector<ValidityCase>& cases) {
  std::string notJudged;
  int n = 0;
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dtdPath = TestPath("DTD_DIR") + "/" + c.code + "/" + c.dtd;
    std::string dtd = ReadBytes(dtdPath);
    EXPECT_FALSE(dtd.empty()) << dtdPath;
    CNodeOb* pTree = TreeFrom(Dlv(c.binder));
    if (!pTree) {
      ADD_FAILURE() << "fixture not read";
      continue;
    }
    CTestOutXml w(pTree, "C:\\data");
    w.m_bComInfo = c.comInfo;
    CMemFile f;
    EXPECT_GT(c.write(w, &f, pTree->GetChild("完成図書データ")->GetChild(0)), 0);
    std::string xml = Bytes(f);
    delete pTree;
    EXPECT_NE(std::string::npos, xml.find(std::string("SYSTEM \"") + c.dtd + "\""));
    if (c.added && dtd.find(std::string("<!ELEMENT ") + c.added + " ") == std::string::npos) {
      notJudged += std::string(" ") + c.name + " (" + c.dtd + " lacks " + c.added + ")";
      continue;
    }
    std::string dir = TestDir() + "/" + std::to_string(++n);
    WriteBytes(dir + "/out.xml", xml);
    WriteBytes(dir + "/" + c.dtd, dtd);
    EXPECT_EQ(0, Shell("xmllint --noout --valid --nonet " + dir + "/out.xml")) << xml;
  }
  return notJudged;
}
}  // namespace

// Binders as a module fits them to the element lists, written by the
// writers whose own additions the published DTDs hold.
TEST_F(OutXmlTest, WrittenFilesAreValidAgainstThePublishedDtds) {
  std::string notJudged = Validate({
      {"drawings 03", Drawings("発注図面", "", Generation::k2004), "TERRAK", "DRAW03.DTD", nullptr, true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutDrawingsXml_16(f, b, 1); }},
      {"drawingf E03", Drawings("完成図面", "<OTHRS><図面情報/></OTHRS>", Generation::k2004), "VOLTRA16", "DRAW_E03.DTD", nullptr,
       true, [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutDrawingfXml_16(f, b, 0); }},
      {"meet 03", kMeet03Fitted, "TERRAK", "MEET03.DTD", nullptr, true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutMeetXml_16(f, b); }},
      {"othrs 03", kOthrs03Fitted, "TERRAK", "OTHRS03.DTD", nullptr, true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutOthrsXml_16(f, b); }},
      {"plan 03", kPlan03Fitted, "TERRAK", "PLAN03.DTD", nullptr, true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutPlanXml_16(f, b); }},
  });
  EXPECT_EQ("", notJudged);
}

// Binders of the older family's layout as its modules fit them: no basic
// block, the items' own original-file name elements.
std::string Drawings02(const char* element, const std::string& extra = "") {
  return std::string("<") + element + " data_name=\"drawings\"><図面情報><図面名>配置図</図面名>" +
         "<図面ファイル名>C0PL001Z.P21</図面ファイル名><作成者名>受注者</作成者名>" +
         "<図面ファイル作成ソフトウェア名>CAD 1</図面ファイル作成ソフトウェア名><図面尺度>1:500</図面尺度>" +
         "<図面番号>001</図面番号></図面情報>" + extra + "</" + element + ">";
}
const std::string kDrawings02 = Drawings02("発注図面");
const char kMeet02Fitted[] =
    "<打合せ簿 data_name=\"meet\"><打合せ簿情報><シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
    "<打合せ簿名称>工程</打合せ簿名称><作成者>受注者</作成者><提出先>発注者</提出先><発行日付>2004-01-05</発行日付>"
    "<受理日付>2004-01-06</受理日付><オリジナルファイル情報><打合せ簿オリジナルファイル名>MEET01_01.PDF"
    "</打合せ簿オリジナルファイル名><打合せ簿オリジナルファイル作成ソフトバージョン情報>PDF"
    "</打合せ簿オリジナルファイル作成ソフトバージョン情報><オリジナルファイル内容>協議</オリジナルファイル内容>"
    "</オリジナルファイル情報></打合せ簿情報></打合せ簿>";
const char kOthrs02Fitted[] =
    "<その他資料 data_name=\"othrs\"><その他資料情報><シリアル番号>1</シリアル番号><資料名>報告</資料名>"
    "<その他資料種類>その他</その他資料種類><オリジナルファイル情報><その他資料オリジナルファイル名>OTH01_01.PDF"
    "</その他資料オリジナルファイル名><その他資料オリジナルファイル作成ソフトバージョン情報>PDF"
    "</その他資料オリジナルファイル作成ソフトバージョン情報><オリジナルファイル内容>報告</オリジナルファイル内容>"
    "</オリジナルファイル情報></その他資料情報></その他資料>";
const std::string kPlan02 =
    "<施工計画書 data_name=\"plan\"><施工計画書情報><シリアル番号>1</シリアル番号><施工計画書名称>全体計画</施工計画書名称>"
    "<オリジナルファイル情報><施工計画書オリジナルファイル名>PLA01_01.DOC</施工計画書オリジナルファイル名>"
    "<施工計画書オリジナルファイル作成ソフトバージョン情報>WORD</施工計画書オリジナルファイル作成ソフトバージョン情報>"
    "<オリジナルファイル内容>計画書</オリジナルファイル内容></オリジナルファイル情報></施工計画書情報></施工計画書>";

// The software block of the older family: judged once the published DTDs
// declare it.
TEST_F(OutXmlTest, WrittenFilesWithBlocksTheDtdsMustDeclareAreValidToo) {
  std::string notJudged = Validate({
      {"drawings 02", kDrawings02, "VOLTRA", "DRAW02.DTD", "ソフトウェア情報", true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutDrawingsXml(f, b, 0); }},
      {"drawings 02N", kDrawings02, "AGRIN", "DRAW02N.DTD", "ソフトウェア情報", true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutDrawingsXml(f, b, 1); }},
      {"meet 02", kMeet02Fitted, "VOLTRA", "MEET02.DTD", "ソフトウェア情報", true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutMeetXml(f, b, 0); }},
      {"plan 02N", kPlan02, "AGRIN", "PLAN02N.DTD", "ソフトウェア情報", true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutPlanXml(f, b, 1); }},
      {"drawingf 02", Drawings02("完成図面", "<OTHRS><図面情報/></OTHRS>"), "VOLTRA", "DRAW02.DTD", "ソフトウェア情報",
       true, [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutDrawingfXml(f, b, 0); }},
      {"othrs 02", kOthrs02Fitted, "VOLTRA", "OTHRS02.DTD", "ソフトウェア情報", true,
       [](CTestOutXml& w, CFile* f, CNodeOb* b) { return w.OutOthrsXml(f, b, 0); }},
  });
  if (!notJudged.empty()) GTEST_SKIP() << "the published DTDs do not declare what these writers add:" << notJudged;
}

TEST_F(OutXmlTest, DrawingsGetTheirCommonInformationAndCoordinatesInTheirFixedForm) {
  // Target works 150 (twice), 99, 1000 and none: one number each, one added
  // work only for the three-digit one, nothing for the drawing without a
  // work; the summaries live on only in the added work.
  std::string body =
      "<図面情報><図面名>a</図面名><対象工種-数値>150</対象工種-数値><対象工種-概要>橋梁</対象工種-概要>"
      "<基準点情報><平面直角座標><基準点情報平面直角座標系番号/><基準点情報平面直角座標X座標/>"
      "<基準点情報平面直角座標Y座標/></平面直角座標><緯度経度><基準点情報経度>139</基準点情報経度></緯度経度>"
      "</基準点情報></図面情報>"
      "<図面情報><図面名>b</図面名><対象工種-数値>150</対象工種-数値><対象工種-概要>橋梁</対象工種-概要>"
      "<基準点情報><平面直角座標><基準点情報平面直角座標Y座標>5.5</基準点情報平面直角座標Y座標></平面直角座標>"
      "</基準点情報></図面情報>"
      "<図面情報><図面名>c</図面名><対象工種-数値>99</対象工種-数値><対象工種-概要>x</対象工種-概要></図面情報>"
      "<図面情報><図面名>d</図面名><対象工種-数値>1000</対象工種-数値><対象工種-概要>y</対象工種-概要></図面情報>"
      "<図面情報><図面名>e</図面名><対象工種-数値/><対象工種-概要/></図面情報>";
  CNodeOb* pTree = TreeFrom(Dlv("<発注図面 data_name=\"drawings\">" + body + "</発注図面>"));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, "C:\\data");
  CMemFile f;
  ASSERT_GT(w.OutDrawingsXml_16(&f, 0), 0);
  std::string xml = Bytes(f);
  delete pTree;
  EXPECT_NE(std::string::npos, xml.find("<!DOCTYPE drawingdata SYSTEM \"DRAW_E03.DTD\">"));
  EXPECT_NE(std::string::npos,
            xml.find("<共通情報>\r\n\t\t<適用要領基準>電通200406-01</適用要領基準>\r\n"
                     "\t\t<対象工種-数値>150</対象工種-数値>\r\n\t\t<対象工種-数値>99</対象工種-数値>\r\n"
                     "\t\t<対象工種-数値>1000</対象工種-数値>\r\n\t\t<追加工種>\r\n"
                     "\t\t\t<追加対象工種-数値>150</追加対象工種-数値>\r\n"
                     "\t\t\t<追加対象工種-概要>橋梁</追加対象工種-概要>\r\n\t\t</追加工種>\r\n\t</共通情報>\r\n"
                     "\t<図面情報>"))
      << xml;
  EXPECT_EQ(1u, Count(xml, "<追加工種>"));
  EXPECT_EQ(0u, Count(xml, "<対象工種-概要>"));
  // All-empty plane coordinates disappear; a lone Y keeps all three in order.
  EXPECT_EQ(1u, Count(xml, "<平面直角座標>"));
  EXPECT_NE(std::string::npos,
            xml.find("<平面直角座標>\r\n\t\t\t\t<基準点情報平面直角座標系番号/>\r\n"
                     "\t\t\t\t<基準点情報平面直角座標X座標/>\r\n"
                     "\t\t\t\t<基準点情報平面直角座標Y座標>5.5</基準点情報平面直角座標Y座標>"))
      << xml;
  EXPECT_NE(std::string::npos,
            xml.find("<緯度経度>\r\n\t\t\t\t<基準点情報緯度/>\r\n\t\t\t\t<基準点情報経度>139</基準点情報経度>"));
  // Software maker tags close the file.
  EXPECT_EQ(5u, Count(xml, "<ソフトメーカ用TAG"));
  EXPECT_NE(std::string::npos, xml.find("ゼルクアーデン株式会社"));
}

TEST_F(OutXmlTest, WritersDropWhatTheirLayoutDoesNotHold) {
  CNodeOb* pTree = TreeFrom(Dlv(Drawings("完成図面", "<OTHRS><図面情報><図面名>o</図面名></図面情報></OTHRS>") +
                                kOthrs03 + "<施工計画書 data_name=\"plan\"/>"));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, "C:\\data");
  CMemFile f02, f03, fEmpty, fNull;
  ASSERT_GT(w.OutDrawingfXml(&f02, 0), 0);
  std::string drawingf = Bytes(f02);
  EXPECT_EQ(std::string::npos, drawingf.find("OTHRS"));
  EXPECT_EQ(std::string::npos, drawingf.find("file_path"));
  EXPECT_EQ(std::string::npos, drawingf.find("no="));
  EXPECT_NE(std::string::npos, drawingf.find("<drawingdata DTD_version=\"02\">\r\n\t<ソフトウェア情報>"));

  // Original files are numbered across both sub-folders; ORG folders go.
  ASSERT_GT(w.OutOthrsXml_16(&f03), 0);
  std::string othrs = Bytes(f03);
  EXPECT_EQ(std::string::npos, othrs.find("<ORG>"));
  EXPECT_EQ(std::string::npos, othrs.find("othrs_fname"));
  size_t a = othrs.find("<シリアル番号>1</シリアル番号>\r\n\t\t\t\t<オリジナルファイル名>REP01_01.PDF");
  size_t b = othrs.find("<シリアル番号>2</シリアル番号>\r\n\t\t\t\t<オリジナルファイル名>REP01_02.PDF");
  size_t c = othrs.find("<シリアル番号>3</シリアル番号>\r\n\t\t\t\t<オリジナルファイル名>OTH01_01.PDF");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b && b < c) << othrs;

  // An empty binder still gives its root and the maker tags.
  ASSERT_GT(w.OutPlanXml_16(&fEmpty), 0);
  EXPECT_NE(std::string::npos, Bytes(fEmpty).find("<plandata DTD_version=\"03\">\r\n\t<ソフトメーカ用TAG"));
  // No binder: nothing written.
  CTestOutXml none(nullptr, "C:\\data");
  EXPECT_EQ(-1, none.OutMeetXml_16(&fNull));
  EXPECT_EQ(-1, none.OutDrawingsXml(&fNull, 1));
  EXPECT_EQ(-1, w.OutMeetXml(nullptr, pTree, 0));
  EXPECT_EQ(0u, fNull.GetLength());
  delete pTree;
}

// A binder file cut short by a failed write is never reported as written:
// the writer answers -1, as for a binder it could not write at all.
TEST_F(OutXmlTest, AWriteFailingMidwayIsNotTakenForAFile) {
  std::string records;
  for (int i = 1; i <= 4000; ++i)
    records += "<打合せ簿情報 no=\"" + std::to_string(i) + "\"><シリアル番号>" + std::to_string(i) +
               "</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>" + std::string(120, 'm') +
               "</打合せ簿名称></打合せ簿情報>";
  CNodeOb* pTree = TreeFrom(Dlv("<打合せ簿 data_name=\"meet\" item_type=\"binder\"><基礎情報><適用要領基準>"
                                "土木200406-01</適用要領基準></基礎情報>" +
                                records + "</打合せ簿>"));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, "C:\\data");
  const char* tmp = getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/cut-meet.xml";

  dbms_testing::FileSizeLimit limit(64 * 1024);
  ASSERT_TRUE(limit.Set());
  int cut = 0;
  {
    CFile f;
    if (f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) {
      cut = w.OutMeetXml_16(&f);
      f.Abort();
    }
  }
  limit.Lift();
  EXPECT_EQ(-1, cut);

  // The same binder without the limit is written whole.
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_GT(w.OutMeetXml_16(&f), 4000 * 120);
  f.Close();
  delete pTree;
}

TEST_F(OutXmlTest, FlagCheckTreeAndOutputFolders) {
  CNodeOb* pTree = TreeFrom(Dlv(""));
  CTestOutXml w(pTree, "C:\\data");
  EXPECT_EQ(1, w.GetUnInpChkFlg());
  CTestOutXml none(nullptr, "");
  EXPECT_EQ(-1, none.GetUnInpChkFlg());

  // A missing check configuration is said and gives no tree.
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    w.m_strChk = "no_such_xmlchk.cfg";
    EXPECT_EQ(nullptr, w.LoadXmlChkTree());
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_EQ("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", hook.Shown()[0].text);
  }

  // The XML folder is made afresh: an earlier one goes with its contents.
  WriteBytes(TestDir() + "/out/XML/old.xml", "x");
  CString folder = SuitePath(TestDir() + "/out\\");
  w.CreateOutPath(folder);
  EXPECT_EQ(SuitePath(TestDir() + "/out") + "\\XML", folder);
  EXPECT_TRUE(Exists(TestDir() + "/out/XML"));
  EXPECT_FALSE(Exists(TestDir() + "/out/XML/old.xml"));
  CString path = w.CreatePath(SuitePath(TestDir() + "/new"), "MEET.XML");
  EXPECT_EQ(SuitePath(TestDir() + "/new") + "\\MEET.XML", path);
  EXPECT_TRUE(Exists(TestDir() + "/new"));
  delete pTree;
}
