// Names of delivered files: the two-character numbers, the names of each
// binder kind, the refusal past the last number, and that no two files of
// one delivered folder share a name.
#include "DeliveryTest.h"

#include <map>
#include <set>

#include "NamingFiles.h"
#include "StrAryEx.h"
#include "DeliveryUtil.h"
#include "WriteXml.h"

namespace {

class NamingTest : public DlvDocTest {};

// Each record starts with serial number 0, so a test can see whether it was renumbered. `extra`
// goes between the serial number and the files: without it the first file is child 1 of its
// record, with one extra element child 2.
std::string Heads(const char* element, int n, const std::string& files, const std::string& extra = "") {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("<") + element + "><シリアル番号>0</シリアル番号>" + extra + files + "</" + element + ">";
  return s;
}

// Has no name element, unlike a finished file block, so a name found later was put there by the
// naming.
std::string OrgFile(const char* path) {
  return std::string("<オリジナルファイル情報><file_path>") + path + "</file_path></オリジナルファイル情報>";
}

// The name stored in the file's name node.
std::string NameOf(CNodeOb* pFile, const char* node) { return static_cast<LPCTSTR>(dlv::ChildText(pFile, node)); }

// A module's naming with its table of other-document kinds.
class CTestNaming : public CNamingFiles {
 public:
  using CNamingFiles::CNamingFiles;
  // Fills two parallel arrays: prefixes[i] belongs to kinds[i].
  void GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) override {
    for (auto& k : m_table) {
      kinds.Add(k.first);
      prefixes.Add(k.second);
    }
  }
  // The order matters, since a kind that is not found takes the first entry. Fill it before
  // calling NamingOthrs.
  std::vector<std::pair<const char*, const char*>> m_table;
};

}  // namespace

// 0 to 99 are plain digits, then a letter and a digit follow: 105 is 5 past 100, so A5, and 359 is
// 259 past it, so Z9. That makes 100 + 26 * 10 = 360 numbers.
TEST_F(NamingTest, TwoCharacterNumbersCoverZeroTo359AndRefuseTheRest) {
  struct {
    int n;
    // Null means that the number must be refused.
    const char* out;
  } cases[] = {{0, "00"}, {1, "01"}, {99, "99"}, {100, "A0"}, {105, "A5"}, {359, "Z9"}, {360, nullptr}, {-1, nullptr}};
  std::set<std::string> seen;
  for (auto& c : cases) {
    // Filled with question marks to show that a refused number leaves the buffer untouched.
    char buf[3] = {'?', '?', 0};
    int r = CNamingFiles::CreateFileNum(buf, c.n);
    EXPECT_EQ(c.out ? 1 : 0, r) << c.n;
    EXPECT_EQ(c.out ? c.out : "??", std::string(buf)) << c.n;
  }
  for (int n = 0; n <= NAMING_MAX_FILE_NUM; ++n) {
    // Not initialised, so CreateFileNum has to write the closing zero as well as the two
    // characters.
    char buf[3];
    CNamingFiles::CreateFileNum(buf, n);
    seen.insert(buf);
  }
  // 360 different strings for 0 to NAMING_MAX_FILE_NUM: no two numbers share a name.
  EXPECT_EQ(360u, seen.size());
}

TEST_F(NamingTest, MeetingPlanAndSpecFilesGetTheirStandardNames) {
  // Serial 12's third file a.pdf, plan 105's first file x.Doc, 仕様書 100.
  std::string meet = "<打合せ簿 data_name=\"meet\">" + Heads("打合せ簿情報", 12, OrgFile("m\\1.txt") + OrgFile("m\\2") + OrgFile("m\\a.pdf")) + "</打合せ簿>";
  std::string plan = "<施工計画書 data_name=\"plan\">" + Heads("施工計画書情報", 105, OrgFile("p\\x.Doc")) + "</施工計画書>";
  std::string spec = "<特記仕様書 data_name=\"spec\">";
  // Specification drawings hang directly under the binder without a record, so the number counts
  // the drawings themselves.
  for (int i = 0; i < 100; ++i) spec += "<図面情報><file_path>s\\f.tiff</file_path></図面情報>";
  spec += "</特記仕様書>";
  CNodeOb* pTree = TreeFrom(Dlv(meet + plan + spec));
  ASSERT_NE(nullptr, pTree);
  CNamingFiles naming(pTree);
  // One call names the three binders, and the checks below read the results from the tree.
  EXPECT_EQ(1, naming.StartNameing());
  CNodeOb* pMeet = pTree->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  // Index 11 is the twelfth record, as numbers start at 1 and children at 0.
  CNodeOb* pHead = pMeet->GetChild(11);
  EXPECT_EQ("12", NameOf(pHead, "シリアル番号"));
  CString no;
  pHead->GetAttValue(CString("no"), &no);
  EXPECT_EQ(CString("12"), no);
  // Child 0 is the serial number, so child 3 is the third file. The name is M, the serial number
  // in four digits, the file's place in its record and the extension in upper case.
  EXPECT_EQ("M0012_03.PDF", NameOf(pHead->GetChild(3), "打合せ簿オリジナルファイル名"));
  // m\2 has no extension, so its name ends after the number, without a dot.
  EXPECT_EQ("M0012_02", NameOf(pHead->GetChild(2), "打合せ簿オリジナルファイル名"));
  CNodeOb* pPlan = pTree->GetChildByPath("dlvdata\\完成図書データ\\施工計画書")->GetChild(104);
  // Plans use the two-character number, so record 105 becomes A5, where a meeting record would
  // have four digits.
  EXPECT_EQ("PLAA5_01.DOC", NameOf(pPlan->GetChild(1), "施工計画書オリジナルファイル名"));
  CNodeOb* pSpec = pTree->GetChildByPath("dlvdata\\完成図書データ\\特記仕様書");
  // The hundredth drawing is the first to need a letter: 99 is the last number in plain digits,
  // and 100 is A0.
  EXPECT_EQ("SPECA0.TIFF", NameOf(pSpec->GetChild(99), "図面ファイル名"));
  EXPECT_EQ("SPEC01.TIFF", NameOf(pSpec->GetChild(0), "図面ファイル名"));

  // No binder, no name node, a binder of another kind: nothing named.
  EXPECT_EQ(0, naming.NamingMeet(nullptr, "x"));
  EXPECT_EQ(0, naming.NamingMeet(pMeet, ""));
  EXPECT_EQ(0, naming.NamingPlan(pSpec, "x"));
  delete pTree;
}

TEST_F(NamingTest, OtherDocumentKindsSharingAPrefixShareOneCount) {
  // CHK and chk count together; a kind missing from the table takes the
  // first kind's prefix and count.
  std::string othrs = "<その他資料 data_name=\"othrs\">" +
                      Heads("その他資料情報", 1, OrgFile("a.pdf") + OrgFile("b.jpg"), "<その他資料種類>段階確認書</その他資料種類>") +
                      Heads("その他資料情報", 1, OrgFile("c.pdf"), "<その他資料種類>検査書</その他資料種類>") +
                      Heads("その他資料情報", 1, OrgFile("d.pdf"), "<その他資料種類>未登録</その他資料種類>") +
                      Heads("その他資料情報", 1, OrgFile("e.pdf"), "<その他資料種類>工事履行報告書</その他資料種類>") +
                      "</その他資料>";
  CNodeOb* pTree = TreeFrom(Dlv(othrs));
  ASSERT_NE(nullptr, pTree);
  CTestNaming naming(pTree);
  // CHK and chk differ only in case, and 工事履行報告書 stands first, so it also serves the unregistered
  // kind 未登録.
  naming.m_table = {{"工事履行報告書", "PRG"}, {"段階確認書", "CHK"}, {"検査書", "chk"}};
  naming.NamingOthrs(CString("その他資料オリジナルファイル名"));
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  const char* kNode = "その他資料オリジナルファイル名";
  EXPECT_EQ("CHK01_01.PDF", NameOf(b->GetChild(0)->GetChild("オリジナルファイル情報"), kNode));
  // Serial number and kind come first, so the files start at child 2 and this is the second one.
  EXPECT_EQ("CHK01_02.JPG", NameOf(b->GetChild(0)->GetChild(3), kNode));
  // The count goes on from CHK01, but the prefix keeps the spelling of its own kind.
  EXPECT_EQ("chk02_01.PDF", NameOf(b->GetChild(1)->GetChild(2), kNode));
  EXPECT_EQ("PRG01_01.PDF", NameOf(b->GetChild(2)->GetChild(2), kNode));
  // Gets 02 although it is the first record of its kind, because the unregistered record before it
  // already used PRG01.
  EXPECT_EQ("PRG02_01.PDF", NameOf(b->GetChild(3)->GetChild(2), kNode));
  delete pTree;
}

TEST_F(NamingTest, NewerOtherDocumentsNumberSubFoldersWithoutGapsAndSharedPrefixesOnward) {
  // A null prefix leaves the attribute out altogether. The ORG drawing is added even when docs is
  // 0, so such a sub-folder is not quite empty.
  auto sub = [](const char* prefix, int docs) {
    std::string s = std::string("<サブフォルダ情報") + (prefix ? std::string(" othrs_fname=\"") + prefix + "\"" : "") +
                    "><その他サブフォルダ名/>";
    for (int i = 0; i < docs; ++i) s += "<その他資料情報>" + OrgFile("x.pdf") + OrgFile("y.xls") + "</その他資料情報>";
    return s + "<ORG><図面情報><file_path>o.dwg</file_path></図面情報></ORG></サブフォルダ情報>";
  };
  CNodeOb* pTree = TreeFrom(Dlv("<その他資料 data_name=\"othrs\">" + sub("REP", 2) + sub("REP", 0) + sub("rep", 3) +
                                sub(nullptr, 1) + "</その他資料>"));
  ASSERT_NE(nullptr, pTree);
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  CTestOutXml w(pTree, "C:\\d");
  // Has to run before the folders are numbered, or the dropped one would leave a gap. The second
  // sub-folder goes although it still holds an ORG drawing, which leaves three of the four.
  w.DeleteSubNoData(b);
  ASSERT_EQ(3, b->GetChildCnt());
  COutXml::SetSubFolderName(b);
  EXPECT_EQ(1, COutXml::NamingOthrsOrg(b));
  CStringArray paths, names;
  w.GetOthrsFileDataAry(b, &paths, &names, nullptr, nullptr);
  std::vector<std::string> got;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) got.push_back(static_cast<LPCTSTR>(names[i]));
  // REP uses 01 and 02, so rep goes on with 03 to 05 in the next folder. The sub-folder without a
  // prefix takes OTH and starts at 01. ORG folders and their drawings start again at 01 in each
  // sub-folder.
  std::vector<std::string> want = {
      "ORG001\\REP01_01.PDF", "ORG001\\REP01_02.XLS", "ORG001\\REP02_01.PDF", "ORG001\\REP02_02.XLS",
      "ORG001\\ORG001\\ORG01.DWG",
      "ORG002\\rep03_01.PDF", "ORG002\\rep03_02.XLS", "ORG002\\rep04_01.PDF", "ORG002\\rep04_02.XLS",
      "ORG002\\rep05_01.PDF", "ORG002\\rep05_02.XLS", "ORG002\\ORG001\\ORG01.DWG",
      "ORG003\\OTH01_01.PDF", "ORG003\\OTH01_02.XLS", "ORG003\\ORG001\\ORG01.DWG"};
  EXPECT_EQ(want, got);
  delete pTree;
}

// Every delivered folder holds each name once, compared as a Windows file
// system compares names (case ignored).
TEST_F(NamingTest, NoTwoFilesOfOneDeliveredFolderShareAName) {
  std::string othrs = "<その他資料 data_name=\"othrs\">";
  // All four groups end up on one count: 未登録 falls back to the first entry, CHK, chk matches it
  // when case is ignored, and 段階確認書 comes twice.
  const char* kinds[] = {"段階確認書", "検査書", "未登録", "段階確認書"};
  for (const char* k : kinds)
    othrs += Heads("その他資料情報", 3, OrgFile("a.pdf") + OrgFile("a.PDF"),
                   std::string("<その他資料種類>") + k + "</その他資料種類>");
  othrs += "<ORG><図面情報><file_path>a.dwg</file_path></図面情報><図面情報><file_path>b.dwg</file_path></図面情報>"
           "<ORG><図面情報><file_path>a.dwg</file_path></図面情報></ORG></ORG><ORG><図面情報><file_path>a.dwg</file_path></図面情報></ORG></その他資料>";
  CNodeOb* pTree = TreeFrom(Dlv(othrs));
  ASSERT_NE(nullptr, pTree);
  CTestNaming naming(pTree);
  naming.m_table = {{"段階確認書", "CHK"}, {"検査書", "chk"}};
  naming.NamingOthrs(CString("オリジナルファイル名"));
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  EXPECT_EQ(1, CNamingFiles::SetOrgName(b));
  CTestOutXml w(pTree, "C:\\d");
  CStringArray names;
  w.GetHyoudaiFileDataAry(b, nullptr, &names, nullptr, "オリジナルファイル名", nullptr, 1);
  CStringArray orgNames;
  w.GetOrgFolderDataAry(b, nullptr, &orgNames, nullptr, nullptr, "");
  // Both lists carry their folders in the names, so equal file names in different folders do not
  // clash below.
  names.Append(orgNames);
  // Four groups of three records with two files each, and four ORG drawings, one of them in a
  // nested folder: 28 names. Without this check a name missing from the lists would go unnoticed.
  ASSERT_EQ(4 * 3 * 2 + 4, names.GetSize());
  std::set<std::string> seen;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CString s = names[i];
    s.MakeUpper();
    // insert answers false in second when the name is already in the set.
    EXPECT_TRUE(seen.insert(static_cast<LPCTSTR>(s)).second) << static_cast<LPCTSTR>(names[i]);
  }
  delete pTree;
}

TEST_F(NamingTest, AListPastTheLastNumberIsRefusedNamingItsBinder) {
  // One record more than the 359 that can be numbered.
  std::string plan = "<施工計画書 data_name=\"plan\">" + Heads("施工計画書情報", 360, OrgFile("p.doc")) + "</施工計画書>";
  // Neither sub-folder is too long by itself, but REP and rep share a count, and 200 + 160 = 360
  // is one too many.
  std::string othrs = "<その他資料 data_name=\"othrs\"><サブフォルダ情報 othrs_fname=\"REP\">" +
                      Heads("その他資料情報", 200, OrgFile("a.pdf")) +
                      "</サブフォルダ情報><サブフォルダ情報 othrs_fname=\"rep\">" +
                      Heads("その他資料情報", 160, OrgFile("a.pdf")) + "</サブフォルダ情報></その他資料>";
  CNodeOb* pTree = TreeFrom(Dlv(plan + othrs));
  ASSERT_NE(nullptr, pTree);
  AfxTestHook hook;
  // One answer is queued for each of the two refusals, and the count of shown boxes below proves
  // that each refusal speaks once.
  hook.AnswerMessageBox(IDOK);
  hook.AnswerMessageBox(IDOK);
  CNamingFiles naming(pTree);
  EXPECT_EQ(0, naming.NamingPlan(CString("施工計画書オリジナルファイル名")));
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  EXPECT_EQ(0, COutXml::NamingOthrsOrg(b));
  ASSERT_EQ(2u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("施工計画書"));
  EXPECT_NE(std::string::npos, hook.Shown()[1].text.find("その他資料"));
  // Nothing was renamed or renumbered.
  CNodeOb* pLast = pTree->GetChildByPath("dlvdata\\完成図書データ\\施工計画書")->GetChild(359);
  EXPECT_EQ("0", NameOf(pLast, "シリアル番号"));
  EXPECT_EQ(nullptr, pLast->GetChild(1)->GetChild("施工計画書オリジナルファイル名"));
  // This is the first file of the first sub-folder, well within the limit. It must still have no
  // name, so the count has to be checked before any name is written, not when the limit is
  // reached.
  EXPECT_EQ(nullptr, b->GetChild(0)->GetChild(0)->GetChild(1)->GetChild("オリジナルファイル名"));
  delete pTree;
}

TEST_F(NamingTest, AFlatOtherDocumentsBinderIsRegroupedIntoKindFolders) {
  // Each character of names makes one file, so "ab" gives oldA-style names olda.Pdf and oldb.Pdf.
  // The serial number 9 and the old names must not survive.
  auto doc = [](const char* kind, const char* names) {
    std::string s = std::string("<その他資料情報><シリアル番号>9</シリアル番号><その他資料種類>") + kind + "</その他資料種類>";
    for (const char* p = names; *p; ++p)
      s += std::string("<オリジナルファイル情報><オリジナルファイル名>old") + *p + ".Pdf</オリジナルファイル名></オリジナルファイル情報>";
    return s + "</その他資料情報>";
  };
  CNodeOb* pTree = TreeFrom(Dlv("<その他資料 data_name=\"othrs\">" + doc("検査書", "ab") + doc("報告", "c") +
                                doc("検査書", "d") + doc("", "e") + "</その他資料>"));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, "C:\\d");
  // The three arrays go together by position: 検査書 has prefix CHK and folder ORG005.
  w.m_kinds.Add("検査書");
  w.m_prefixes.Add("CHK");
  w.m_folders.Add("ORG005");
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  EXPECT_EQ(1, w.RepairOthrsXml(b));
  CMemFile f;
  CWriteXml::WriteTree(&f, b, 0, 1, 0);
  std::string got = Bytes(f);
  // Both 検査書 records meet in ORG005 although 報告 stood between them, and 報告, which is not in the
  // table, gets ORG000 and OTH. Serial numbers move from the records to the files and run on from
  // 1 to 4 across folders. The extension keeps its case, and the record with an empty kind does
  // not appear.
  std::string want =
      "<その他資料 data_name=\"othrs\">"
      "<サブフォルダ情報><その他サブフォルダ名>ORG005</その他サブフォルダ名><その他サブフォルダ日本語名>検査書</その他サブフォルダ日本語名>"
      "<その他資料情報><オリジナルファイル情報><シリアル番号>1</シリアル番号><オリジナルファイル名>CHK01_01.Pdf</オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><シリアル番号>2</シリアル番号><オリジナルファイル名>CHK01_02.Pdf</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
      "<その他資料情報><オリジナルファイル情報><シリアル番号>3</シリアル番号><オリジナルファイル名>CHK02_01.Pdf</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
      "</サブフォルダ情報>"
      "<サブフォルダ情報><その他サブフォルダ名>ORG000</その他サブフォルダ名><その他サブフォルダ日本語名>報告</その他サブフォルダ日本語名>"
      "<その他資料情報><オリジナルファイル情報><シリアル番号>4</シリアル番号><オリジナルファイル名>OTH01_01.Pdf</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
      "</サブフォルダ情報></その他資料>";
  // The tree written without line ends or indentation.
  std::string flat;
  // The wanted text contains none of these three characters, so dropping them loses layout and no
  // content.
  for (char ch : got)
    if (ch != '\r' && ch != '\n' && ch != '\t') flat += ch;
  EXPECT_EQ(want, flat);

  CStrAryEx set;
  EXPECT_EQ(0, set.Add("a"));
  EXPECT_EQ(1, set.Add("b"));
  // Adding a string again returns the index it already has, and the size stays 2.
  EXPECT_EQ(0, set.Add("a"));
  EXPECT_EQ(2, set.GetSize());
  EXPECT_EQ(1, set.IsString("b"));
  // The lookup respects case: b is in the set, B is not.
  EXPECT_EQ(0, set.IsString("B"));
  delete pTree;
}
