// Import of chosen items into an open document's binder, ORG folder trees,
// and the renumbering after an import.
#include <ReadXml.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <memory>

#include "ImportTestModule.h"
#include "file_size_limit.h"

namespace fs = std::filesystem;

namespace {

void ListOf(CNodeOb* p, const char* name, CNodeList& list) {
  for (CNodeOb* c : Kids(p, name)) list.AddTail(c);
}

// An empty drawings binder of the open construction, of that kind.
std::unique_ptr<CNodeOb> Drawings(const char* pszKind = "drawings") {
  std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("発注図面"), nullptr));
  binder->AddAtt(CString("data_name"), CString(pszKind));
  return binder;
}

}  // namespace

TEST_F(ImportTest, ChosenMeetingRecordsTakeFreeFoldersAndTheirFiles) {
  auto doc = Tree(dlv_, "<打合せ簿 data_name=\"meet\"><打合せ簿情報 folder_name=\"00000\"/>"
                        "<打合せ簿情報 folder_name=\"00001\"/><打合せ簿情報 folder_name=\"00003\"/></打合せ簿>");
  auto other = Tree(dlv_ + "/o",
                    "<打合せ簿 data_name=\"meet\">"
                    "<打合せ簿情報 folder_name=\"00007\"><打合せ簿名称>協議A</打合せ簿名称>"
                    "<オリジナルファイル情報><打合せ簿オリジナルファイル名>A.PDF</打合せ簿オリジナルファイル名>"
                    "<file_path>documents\\Dlv00099\\MEET\\00007\\A.PDF</file_path></オリジナルファイル情報>"
                    "<オリジナルファイル情報><打合せ簿オリジナルファイル名/></オリジナルファイル情報></打合せ簿情報>"
                    "<打合せ簿情報><打合せ簿名称>協議B</打合せ簿名称><オリジナルファイル情報>"
                    "<打合せ簿オリジナルファイル名>..\\..\\B.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
                    "</打合せ簿情報><打合せ簿情報><打合せ簿名称>協議C</打合せ簿名称></打合せ簿情報></打合せ簿>");
  Put(dlv_ + "/src/ORG/A.PDF", "a");
  Put(dlv_ + "/B.PDF", "outside the source");
  Put(Con(12) + "/MEET/00002/A.PDF", "in the way");
  CNodeList items(0);
  ListOf(other.get(), "打合せ簿情報", items);
  CTestInXml in(12, "LANDOR", Suite(data_));
  AfxTestHook hook;
  ASSERT_EQ(1, in.ImportMeet(doc.get(), &items, Suite(dlv_ + "/src"), "打合せ簿オリジナルファイル名", "meet",
                             RecordProgress, 0));  // param 0: no progress calls (the recorder would crash)
  std::vector<CNodeOb*> recs = Kids(doc.get(), "打合せ簿情報");
  ASSERT_EQ(6u, recs.size());
  // The first takes the lowest free number, the next ones the free numbers
  // above it: 00003 is the third record's folder and is passed over.
  EXPECT_EQ("00002", AttOf(recs[3], "folder_name"));
  EXPECT_EQ("00004", AttOf(recs[4], "folder_name"));
  EXPECT_EQ("00005", AttOf(recs[5], "folder_name"));
  EXPECT_EQ("hyoudai", AttOf(recs[3], "item_type"));
  // The empty name's entry is gone; the file took a free name.
  std::vector<CNodeOb*> orgs = Kids(recs[3], "オリジナルファイル情報");
  ASSERT_EQ(1u, orgs.size());
  EXPECT_EQ("documents\\Dlv00012\\MEET\\00002\\A_01.PDF", TextAt(orgs[0], "file_path"));
  EXPECT_EQ("a", Get(Con(12) + "/MEET/00002/A_01.PDF"));
  EXPECT_EQ("in the way", Get(Con(12) + "/MEET/00002/A.PDF"));
  // A name leading out of the source keeps no path, neither the other tree's.
  EXPECT_EQ("", TextAt(Kids(recs[4], "オリジナルファイル情報")[0], "file_path"));
  EXPECT_FALSE(Exists(Con(12) + "/MEET/00004/B.PDF"));
  // The other tree is untouched.
  EXPECT_EQ("00007", AttOf(items.GetObjectA(0), "folder_name"));
  EXPECT_EQ(2u, Kids(items.GetObjectA(0), "オリジナルファイル情報").size());
  EXPECT_TRUE(hook.Shown().empty());

  // With a param the heading of each record is reported.
  ProgressLog log;
  CNodeList one(0);
  one.AddTail(items.GetObjectA(2));
  ASSERT_EQ(1, in.ImportPlan(doc.get(), &one, Suite(dlv_ + "/src"), "x", "meet", RecordProgress,
                             reinterpret_cast<long>(&log)));
  ASSERT_EQ(1u, log.calls.size());
  EXPECT_EQ("協議C\n", log.calls[0].text);
  EXPECT_EQ(1, log.calls[0].total);
  // Without a tag nothing is done.
  EXPECT_EQ(0, in.ImportMeet(doc.get(), &items, Suite(dlv_ + "/src"), "", "meet", nullptr, 0));
}

TEST_F(ImportTest, ChosenTokkiShiyoshoFilesReportEachFileAndStopAtAFailureOrTheLimit) {
  auto items = Tree(dlv_, "<list><f>SPEC01.PDF</f><f>SPEC02.PDF</f><f>MISSING.PDF</f><f>SPEC03.PDF</f></list>");
  Put(dlv_ + "/src/SPEC01.PDF", "1");
  Put(dlv_ + "/src/SPEC02.PDF", "2");
  Put(dlv_ + "/src/SPEC03.PDF", "3");
  CNodeList list(0);
  ListOf(items.get(), "f", list);
  std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("特記仕様書"), nullptr));
  CTestInXml in(12, "LANDOR", Suite(data_));
  ProgressLog log;
  AfxTestHook hook;
  EXPECT_EQ(0, in.ImportSpec(binder.get(), &list, Suite(dlv_ + "/src"), "", "spec", RecordProgress,
                             reinterpret_cast<long>(&log)));
  ASSERT_EQ(2u, Kids(binder.get(), "図面情報").size());
  EXPECT_EQ("documents\\Dlv00012\\SPEC\\SPEC02.PDF", TextAt(Kids(binder.get(), "図面情報")[1], "file_path"));
  EXPECT_EQ("2", Get(Con(12) + "/SPEC/SPEC02.PDF"));
  ASSERT_EQ(2u, log.calls.size());
  EXPECT_EQ(std::string(Suite(dlv_ + "/src")) + "\\SPEC02.PDF 取り込み成功\n", log.calls[1].text);
  EXPECT_EQ(4, log.calls[1].total);
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("error : CInXml::ImportSpec", hook.Shown()[0].text);

  // A binder at its limit takes nothing more.
  std::unique_ptr<CNodeOb> full(new CNodeOb(CString("特記仕様書"), nullptr));
  for (int i = 0; i < 359; ++i) full->AddChild("図面情報");
  EXPECT_EQ(0, in.ImportSpec(full.get(), &list, Suite(dlv_ + "/src"), "", "spec", nullptr, 0));
  EXPECT_EQ(359, full->GetChildCnt());
  ASSERT_EQ(2u, hook.Shown().size());
  EXPECT_EQ("359個以上は追加できません。", hook.Shown()[1].text);
}

TEST_F(ImportTest, ChosenDrawingsAreClonedWithTheirFilesAndLeftOutWithout) {
  auto other = Tree(dlv_, "<発注図面><図面情報 対象工種-概要=\"舗装\"><図面ファイル名>D0PL001Z.P21</図面ファイル名>"
                          "<file_path>documents\\Dlv00099\\DRAWINGS\\D0PL001Z.P21</file_path></図面情報>"
                          "<図面情報><図面ファイル名>../D0PL002Z.P21</図面ファイル名></図面情報></発注図面>");
  Put(dlv_ + "/src/D0PL001Z.P21", "one");
  Put(dlv_ + "/D0PL002Z.P21", "outside");
  CNodeList list(0);
  ListOf(other.get(), "図面情報", list);
  std::unique_ptr<CNodeOb> binder = Drawings();
  CTestInXml in(12, "LANDOR", Suite(data_));
  ProgressLog log;
  ASSERT_EQ(1, in.ImportDrawing(binder.get(), &list, Suite(dlv_ + "/src"), "", "drawings", RecordProgress,
                                reinterpret_cast<long>(&log)));
  std::vector<CNodeOb*> draws = Kids(binder.get(), "図面情報");
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("documents\\Dlv00012\\DRAWINGS\\D0PL001Z.P21", TextAt(draws[0], "file_path"));
  EXPECT_EQ("舗装", TextAt(draws[0], "対象工種-概要"));
  EXPECT_EQ("", AttOf(draws[0], "対象工種-概要"));
  EXPECT_EQ("PL", AttOf(draws[0]->GetChild("図面ファイル名"), "図面種類"));
  EXPECT_EQ(1u, Kids(draws[0], "file_path").size());
  EXPECT_EQ(2u, log.calls.size());  // after every item, copied or not
  EXPECT_FALSE(Exists(Con(12) + "/D0PL002Z.P21"));
}

// A batch that fills the binder stops at its limit with one message: the
// drawings' limit counts the binder's drawings only, the 特記仕様書 files'
// every element in it.
TEST_F(ImportTest, ChosenItemsStopWhereTheBatchFillsTheBinder) {
  Put(dlv_ + "/src/D0PL001Z.P21", "1");
  Put(dlv_ + "/src/D0PL002Z.P21", "2");
  Put(dlv_ + "/src/D0PL003Z.P21", "3");
  auto drawings = Tree(dlv_, "<発注図面><図面情報><図面ファイル名>D0PL001Z.P21</図面ファイル名></図面情報>"
                             "<図面情報><図面ファイル名>D0PL002Z.P21</図面ファイル名></図面情報>"
                             "<図面情報><図面ファイル名>D0PL003Z.P21</図面ファイル名></図面情報></発注図面>");
  auto files = Tree(dlv_ + "/s", "<list><f>D0PL001Z.P21</f><f>D0PL002Z.P21</f><f>D0PL003Z.P21</f></list>");
  CTestInXml in(12, "LANDOR", Suite(data_));
  const struct {
    const char* kind;
    int held, others, limit;
    size_t want;  // drawings in the binder afterwards
  } cases[] = {{"drawings", 9997, 5, 9999, 9999}, {"spec", 356, 1, 359, 358}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(Con(12));
    std::unique_ptr<CNodeOb> binder = Drawings(CString(c.kind) == "spec" ? "spec" : "drawings");
    for (int i = 0; i < c.held; ++i) binder->AddChild("図面情報");
    for (int i = 0; i < c.others; ++i) binder->AddChild("x");
    CNodeList list(0);
    AfxTestHook hook;
    int r;
    if (CString(c.kind) == "spec") {
      ListOf(files.get(), "f", list);
      r = in.ImportSpec(binder.get(), &list, Suite(dlv_ + "/src"), "", "spec", nullptr, 0);
    } else {
      ListOf(drawings.get(), "図面情報", list);
      r = in.ImportDrawing(binder.get(), &list, Suite(dlv_ + "/src"), "", "drawings", nullptr, 0);
    }
    EXPECT_EQ(0, r);
    EXPECT_EQ(c.want, Kids(binder.get(), "図面情報").size());
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_EQ(std::to_string(c.limit) + "個以上は追加できません。", hook.Shown()[0].text);
  }
}

// Each drawing takes a free name in the binder's folder, whatever the case of
// the names there or of those the same import made before it; from the
// source folder only plain files come, found in any case.
TEST_F(ImportTest, ChosenDrawingsTakeFreeNamesAndOnlyPlainSourceFiles) {
  struct {
    const char* name;        // in the XML
    const char* path;        // file_path of the item, empty: left out
    const char* bytes;
  } cases[] = {
      {"D0PL001Z.P21", "D0PL001Z_01.P21", "one"},  // the folder has it in another case
      {"d0pl001z.p21", "d0pl001z_02.p21", "one"},  // and now the one made just before
      {"D0PL003Z.P21", "D0PL003Z.P21", "three"},   // in another case in the source
      {"D0PL004Z.P21", "", ""},                    // a link in the source
      {"D0PL005Z.P21", "", ""},                    // a folder in the source
      {"D0PL006Z.P21", "", ""},                    // missing
  };
  std::string body = "<発注図面>";
  for (auto& c : cases) body += std::string("<図面情報><図面ファイル名>") + c.name + "</図面ファイル名></図面情報>";
  auto other = Tree(dlv_, body + "</発注図面>");
  Put(dlv_ + "/src/D0PL001Z.P21", "one");
  Put(dlv_ + "/src/d0pl003z.p21", "three");
  Put(dlv_ + "/outside.P21", "outside");
  ASSERT_EQ(0, symlink((dlv_ + "/outside.P21").c_str(), (dlv_ + "/src/D0PL004Z.P21").c_str()));
  fs::create_directories(dlv_ + "/src/D0PL005Z.P21");
  Put(Con(12) + "/DRAWINGS/d0pl001z.P21", "before");
  CNodeList list(0);
  ListOf(other.get(), "図面情報", list);
  std::unique_ptr<CNodeOb> binder = Drawings();
  CTestInXml in(12, "LANDOR", Suite(data_));
  ASSERT_EQ(1, in.ImportDrawing(binder.get(), &list, Suite(dlv_ + "/src"), "", "drawings", nullptr, 0));
  std::vector<CNodeOb*> draws = Kids(binder.get(), "図面情報");
  size_t k = 0;
  for (auto& c : cases) {
    if (!*c.path) continue;
    ASSERT_LT(k, draws.size()) << c.name;
    EXPECT_EQ(std::string("documents\\Dlv00012\\DRAWINGS\\") + c.path, TextAt(draws[k++], "file_path")) << c.name;
    EXPECT_EQ(c.bytes, Get(Con(12) + "/DRAWINGS/" + c.path)) << c.name;
  }
  EXPECT_EQ(k, draws.size());
  EXPECT_EQ("before", Get(Con(12) + "/DRAWINGS/d0pl001z.P21"));
  EXPECT_FALSE(Exists(Con(12) + "/DRAWINGS/D0PL004Z.P21"));
  EXPECT_FALSE(Exists(Con(12) + "/DRAWINGS/D0PL005Z.P21"));
}

// The drawings' contents are copied while the next files are made: one
// whose contents cannot be written (a limit on file sizes stands in for a
// full disk) is left out with its file, the others come in whole and in
// their order, and every item is still reported.
TEST_F(ImportTest, ChosenDrawingWhoseContentsFailIsLeftOutWithItsFile) {
  const std::string big(300000, 'b');
  std::string body = "<発注図面>";
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    snprintf(name, sizeof name, "D0PL%03dZ.P21", i);
    names.push_back(name);
    body += std::string("<図面情報><図面ファイル名>") + name + "</図面ファイル名></図面情報>";
    Put(dlv_ + "/src/" + name, i % 7 == 3 ? big : "small " + std::to_string(i));
  }
  auto other = Tree(dlv_, body + "</発注図面>");
  CNodeList list(0);
  ListOf(other.get(), "図面情報", list);
  std::unique_ptr<CNodeOb> binder = Drawings();
  CTestInXml in(12, "LANDOR", Suite(data_));
  ProgressLog log;
  dbms_testing::FileSizeLimit limit(100000);
  ASSERT_TRUE(limit.Set());
  int r = in.ImportDrawing(binder.get(), &list, Suite(dlv_ + "/src"), "", "drawings", RecordProgress,
                           reinterpret_cast<long>(&log));
  limit.Lift();
  ASSERT_EQ(1, r);
  EXPECT_EQ(names.size(), log.calls.size());
  std::vector<CNodeOb*> draws = Kids(binder.get(), "図面情報");
  size_t k = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string dest = Con(12) + "/DRAWINGS/" + names[i];
    if ((i + 1) % 7 == 3) {
      EXPECT_FALSE(Exists(dest)) << names[i];
      continue;
    }
    ASSERT_LT(k, draws.size()) << names[i];
    EXPECT_EQ("documents\\Dlv00012\\DRAWINGS\\" + names[i], TextAt(draws[k++], "file_path"));
    EXPECT_EQ("small " + std::to_string(i + 1), Get(dest));
  }
  EXPECT_EQ(k, draws.size());
}

TEST_F(ImportTest, ChosenNewerOtherDocumentsShareOneNewSubFolder) {
  auto other = Tree(dlv_, "<その他資料><サブフォルダ情報><その他サブフォルダ名>工事写真</その他サブフォルダ名>"
                          "<その他サブフォルダ日本語名>工事写真</その他サブフォルダ日本語名>"
                          "<その他資料情報><オリジナルファイル情報 subfolder_name=\"PHOTO\"><オリジナルファイル名>"
                          "PHO01.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                          "<その他資料情報><オリジナルファイル情報 subfolder_name=\"PHOTO\"><オリジナルファイル名>"
                          "PHO02.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                          "<その他資料情報><オリジナルファイル情報 subfolder_name=\"..\"><オリジナルファイル名>"
                          "PHO03.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                          "</サブフォルダ情報></その他資料>");
  Put(dlv_ + "/src/PHOTO/PHO01.JPG", "p1");
  Put(dlv_ + "/src/PHOTO/PHO02.JPG", "p2");
  Put(dlv_ + "/PHO03.JPG", "outside");
  CNodeList list(0);
  ListOf(other->GetChild("サブフォルダ情報"), "その他資料情報", list);
  std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("その他資料"), nullptr));
  CTestInXml in(12, "TERRAK", Suite(data_));
  AfxTestHook hook;
  EXPECT_EQ(0, in.ImportOthrs16(binder.get(), &list, Suite(dlv_ + "/src"), "", "othrs", nullptr, 0));
  std::vector<CNodeOb*> subs = Kids(binder.get(), "サブフォルダ情報");
  ASSERT_EQ(1u, subs.size());
  EXPECT_EQ("PHO", AttOf(subs[0], "othrs_fname"));
  EXPECT_EQ("工事写真", TextAt(subs[0], "その他サブフォルダ日本語名"));
  std::vector<CNodeOb*> docs = Kids(subs[0], "その他資料情報");
  ASSERT_EQ(2u, docs.size());
  // The sub-folder's name children count as number 0: the items follow it,
  // the second one above the first.
  EXPECT_EQ("00001", AttOf(docs[0], "folder_name"));
  EXPECT_EQ("00002", AttOf(docs[1], "folder_name"));
  CNodeOb* pOrg = docs[1]->GetChild("オリジナルファイル情報");
  EXPECT_EQ("", AttOf(pOrg, "subfolder_name"));
  EXPECT_EQ("documents\\Dlv00012\\OTHRS\\00000\\00002\\PHO02.JPG", TextAt(pOrg, "file_path"));
  EXPECT_EQ("p2", Get(Con(12) + "/OTHRS/00000/00002/PHO02.JPG"));
  // The third item names a folder outside the source: refused, with the message.
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("error : CInXml::ImportOthrs16", hook.Shown()[0].text);
  EXPECT_FALSE(Exists(Con(12) + "/OTHRS/00000/00003/PHO03.JPG"));
}

TEST_F(ImportTest, ChosenNewerOtherDocumentsPassOverFoldersTakenInTheirSubFolder) {
  // The document's sub-folder holds items in 00001 and 00003 (its name
  // children count as 0): the two new items take 00002 and 00004, never the
  // folder of the item already there.
  auto doc = Tree(dlv_, "<その他資料><サブフォルダ情報 folder_name=\"00000\"><その他サブフォルダ名>P</その他サブフォルダ名>"
                        "<その他サブフォルダ日本語名>工事写真</その他サブフォルダ日本語名>"
                        "<その他資料情報 folder_name=\"00001\"/><その他資料情報 folder_name=\"00003\"/>"
                        "</サブフォルダ情報></その他資料>");
  auto other = Tree(dlv_ + "/o", "<その他資料><サブフォルダ情報><その他サブフォルダ名>P</その他サブフォルダ名>"
                                 "<その他サブフォルダ日本語名>工事写真</その他サブフォルダ日本語名>"
                                 "<その他資料情報><オリジナルファイル情報 subfolder_name=\"PHOTO\"><オリジナルファイル名>"
                                 "PHO01.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                                 "<その他資料情報><オリジナルファイル情報 subfolder_name=\"PHOTO\"><オリジナルファイル名>"
                                 "PHO02.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                                 "</サブフォルダ情報></その他資料>");
  Put(dlv_ + "/src/PHOTO/PHO01.JPG", "p1");
  Put(dlv_ + "/src/PHOTO/PHO02.JPG", "p2");
  Put(Con(12) + "/OTHRS/00000/00003/KEEP.JPG", "kept");
  CNodeList list(0);
  ListOf(other->GetChild("サブフォルダ情報"), "その他資料情報", list);
  CTestInXml in(12, "TERRAK", Suite(data_));
  AfxTestHook hook;
  ASSERT_EQ(1, in.ImportOthrs16(doc.get(), &list, Suite(dlv_ + "/src"), "", "othrs", nullptr, 0));
  std::vector<CNodeOb*> docs = Kids(doc->GetChild("サブフォルダ情報"), "その他資料情報");
  ASSERT_EQ(4u, docs.size());
  EXPECT_EQ("00002", AttOf(docs[2], "folder_name"));
  EXPECT_EQ("00004", AttOf(docs[3], "folder_name"));
  EXPECT_EQ("p2", Get(Con(12) + "/OTHRS/00000/00004/PHO02.JPG"));
  EXPECT_FALSE(Exists(Con(12) + "/OTHRS/00000/00003/PHO02.JPG"));
  EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(ImportTest, FolderTreesBecomeOrgFoldersSixLevelsDeep) {
  std::string path = dlv_ + "/src";
  for (const char* level : {"a", "b", "c", "d", "e", "f", "g"}) {
    path += std::string("/") + level;
    Put(path + "/" + level + ".txt", level);
  }
  Put(dlv_ + "/elsewhere/x.txt", "x");
  fs::create_symlink(dlv_ + "/elsewhere", dlv_ + "/src/linked");
  auto tree = Tree(dlv_, "<打合せ簿 data_name=\"meet\"><打合せ簿情報 folder_name=\"00001\"/></打合せ簿>");
  CNodeOb* pItem = tree->GetChild("打合せ簿情報");
  CTestInXml in(12, "LANDOR", Suite(data_));
  in.ImportOrg(pItem, Suite(dlv_ + "/src"), 0);
  std::vector<CNodeOb*> top = Kids(pItem, "ORG");
  ASSERT_EQ(1u, top.size());  // the linked folder is not taken
  EXPECT_EQ("a", TextAt(top[0], "org_name"));
  EXPECT_EQ("a", TextAt(top[0], "org_jpname"));
  EXPECT_EQ("org_folder", AttOf(top[0], "data_name"));
  EXPECT_EQ("MEET\\00001\\00000", std::string(CInXml::GetNumFolderPath(top[0])));
  EXPECT_EQ("documents\\Dlv00012\\MEET\\00001\\00000\\a.txt",
            TextAt(top[0]->GetChild("図面情報"), "file_path"));
  EXPECT_EQ("a", Get(Con(12) + "/MEET/00001/00000/a.txt"));
  int depth = 0;
  for (CNodeOb* p = top[0]; p; p = p->GetChild("ORG")) ++depth;
  EXPECT_EQ(6, depth);
  EXPECT_EQ(6, Sh("find '" + Con(12) + "' -name '*.txt' | wc -l | grep -qx 6") == 0 ? 6 : -1);

  // A second run finds the same ORG folders by name.
  in.ImportOrg(pItem, Suite(dlv_ + "/src"), 0);
  EXPECT_EQ(1u, Kids(pItem, "ORG").size());
  EXPECT_EQ(2u, Kids(top[0], "図面情報").size());
  EXPECT_EQ("a", Get(Con(12) + "/MEET/00001/00000/a_01.txt"));
}

TEST_F(ImportTest, RepairsRenumberItemsAndStripTokkiShiyoshoItems) {
  auto tree = Tree(dlv_,
                   "<dlvdata><完成図書データ>"
                   "<打合せ簿 data_name=\"meet\"><打合せ簿情報 no=\"7\"><その他><予備/><予備/></その他>"
                   "<オリジナルファイル情報 no=\"9\"/><オリジナルファイル情報/></打合せ簿情報><打合せ簿情報/></打合せ簿>"
                   "<特記仕様書 data_name=\"spec\"><図面情報><図面名/><作成者名/><図面ファイル作成ソフトウェア名/>"
                   "<図面尺度/><場所情報/><基準点情報/><その他/><出力ファイル名の設定/><file_path>x</file_path>"
                   "</図面情報></特記仕様書>"
                   "<その他資料 data_name=\"othrs\"><サブフォルダ情報><その他資料情報><シリアル番号>1</シリアル番号>"
                   "<オリジナルファイル情報><予備/><予備/></オリジナルファイル情報></その他資料情報>"
                   "<ORG><図面情報><図面名/></図面情報><ORG><図面情報/><図面情報/></ORG></ORG>"
                   "</サブフォルダ情報></その他資料></完成図書データ></dlvdata>");
  CTestInXml in(12, "TERRAK", Suite(data_));
  CNodeOb* pData = tree->GetChild("完成図書データ");
  ASSERT_EQ(1, in.RepairMeet(tree.get(), "meet", "打合せ簿情報"));
  std::vector<CNodeOb*> recs = Kids(pData->GetChild("打合せ簿"), "打合せ簿情報");
  EXPECT_EQ("1", AttOf(recs[0], "no"));
  EXPECT_EQ("2", AttOf(recs[1], "no"));
  EXPECT_EQ("2", AttOf(Kids(recs[0]->GetChild("その他"), "予備")[1], "no"));
  EXPECT_EQ("1", AttOf(Kids(recs[0], "オリジナルファイル情報")[0], "no"));
  EXPECT_EQ("2", AttOf(Kids(recs[0], "オリジナルファイル情報")[1], "no"));

  ASSERT_EQ(1, in.RepairSpec(tree.get(), "spec", "図面情報"));
  CNodeOb* pSpec = pData->GetChild("特記仕様書")->GetChild("図面情報");
  ASSERT_EQ(1, pSpec->GetChildCnt());
  EXPECT_EQ("x", TextAt(pSpec, "file_path"));
  EXPECT_EQ("1", AttOf(pSpec, "no"));

  ASSERT_EQ(1, in.RepairOthrs16(tree.get(), "othrs", ""));
  CNodeOb* pSub = pData->GetChild("その他資料")->GetChild("サブフォルダ情報");
  CNodeOb* pDoc = pSub->GetChild("その他資料情報");
  EXPECT_EQ(nullptr, pDoc->GetChild("シリアル番号"));
  EXPECT_EQ("1", AttOf(pDoc, "no"));
  EXPECT_EQ("2", AttOf(Kids(pDoc->GetChild("オリジナルファイル情報"), "予備")[1], "no"));
  CNodeOb* pOrg = pSub->GetChild("ORG");
  EXPECT_EQ(nullptr, pOrg->GetChild("図面情報")->GetChild("図面名"));
  EXPECT_EQ("2", AttOf(Kids(pOrg->GetChild("ORG"), "図面情報")[1], "no"));

  // Without a binder, a tree or a data name there is nothing to repair.
  EXPECT_EQ(0, in.RepairPlan(tree.get(), "plan", "施工計画書情報"));
  EXPECT_EQ(0, in.RepairMeet(nullptr, "meet", "打合せ簿情報"));
  EXPECT_EQ(0, in.RepairDrawings(tree.get(), "", "図面情報"));
}
