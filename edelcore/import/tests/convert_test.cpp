// Data version conversion of a construction's data tree.
#include <ReadXml.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>

#include "ImportTestModule.h"

namespace fs = std::filesystem;

namespace {

const char kModule[] = "edelcore_import_tests";  // its version block says 6, 5, 0, 1

// An empty dlv or dll leaves its element out altogether, which stands for a tree that never
// recorded that version. The binders text goes in unchanged after manage_info, so it has to be
// well-formed; an empty one gives a tree without the binder list.
std::string Versioned(const std::string& dlv, const std::string& dll, const std::string& binders) {
  std::string info = "<manage_info>";
  if (!dll.empty()) info += "<dll_version>" + dll + "</dll_version>";
  if (!dlv.empty()) info += "<dlv_version>" + dlv + "</dlv_version>";
  return "<dlvdata>" + info + "</manage_info>" + binders + "</dlvdata>";
}

// Holds one place for each type the test below looks up: a binder, a file item, a meeting record
// and an original file entry. None of them carries an item_type, so one found after a conversion
// was added by it.
const char kBinders[] =
    "<完成図書データ><発注図面><図面情報/></発注図面><打合せ簿><打合せ簿情報><オリジナルファイル情報/>"
    "</打合せ簿情報></打合せ簿><その他資料/></完成図書データ>";

}  // namespace

// The recorded start version decides which steps run: a missing version counts like 0 and goes
// through both recorded steps, 1 to 3 skip step 0, and 4 and 5 skip both. The item_type attributes
// appear only in the cases that run step 3, so trees starting at 4 or 5 stay without them.
TEST_F(ImportTest, EveryOlderVersionReachesSixInOneCall) {
  struct {
    const char* dlv;
    bool runs0, runs3;
  } cases[] = {{"", true, true},  {"0", true, true},  {"1", false, true}, {"2", false, true},
               {"3", false, true}, {"4", false, false}, {"5", false, false}};
  for (const auto& c : cases) {
    auto tree = Tree(dlv_, Versioned(c.dlv, "6, 4, 0, 0", kBinders));
    // One output name per start version, so the Exists check cannot be met by the file of an
    // earlier case.
    std::string out = dlv_ + "/out" + c.dlv + ".dlv";
    CTestFileConvert conv(tree.get(), kModule, Suite(data_), 12, Suite(out));
    ASSERT_EQ(1, conv.Convert()) << c.dlv;
    EXPECT_EQ(6, conv.GetDlvVersion()) << c.dlv;
    // The four numbers of the module's version block, 6, 5, 0, 1, read as one number. The tree
    // came in with 6, 4, 0, 0, so the conversion has replaced the recorded version.
    EXPECT_EQ(6501, conv.GetDllVersion()) << c.dlv;
    EXPECT_EQ(c.runs0, std::count(conv.steps.begin(), conv.steps.end(), 0) == 1) << c.dlv;
    EXPECT_EQ(c.runs3, std::count(conv.steps.begin(), conv.steps.end(), 3) == 1) << c.dlv;
    ASSERT_TRUE(Exists(out)) << c.dlv;
    EXPECT_EQ(0, Sh("xmllint --noout '" + out + "'"));
    CNodeOb* pData = tree->GetChild("完成図書データ");
    CNodeOb* pMeet = pData->GetChild("打合せ簿");
    if (c.runs3) {
      EXPECT_EQ("binder", AttOf(pData->GetChild("発注図面"), "item_type"));
      EXPECT_EQ("file", AttOf(pData->GetChild("発注図面")->GetChild("図面情報"), "item_type"));
      EXPECT_EQ("hyoudai", AttOf(pMeet->GetChild("打合せ簿情報"), "item_type"));
      EXPECT_EQ("orgfile", AttOf(pMeet->GetChild("打合せ簿情報")->GetChild("オリジナルファイル情報"), "item_type"));
    } else {
      EXPECT_EQ("", AttOf(pMeet, "item_type"));
    }
  }
}

// A tree already at 6 is left alone and no file is written, except after module versions 6, 5, 0,
// 4 and 6, 5, 0, 5. The second of these is spelled without blanks, so both spellings have to be
// understood. Neither steps 0 nor 3 run in such a repeat.
TEST_F(ImportTest, VersionSixRunsAgainOnlyAfterTheTwoFaultyModuleVersions) {
  struct {
    const char* dll;
    bool written;
  } cases[] = {{"6, 5, 0, 4", true}, {"6,5,0,5", true}, {"6, 5, 0, 6", false}, {"6, 5, 0, 3", false}};
  for (const auto& c : cases) {
    auto tree = Tree(dlv_, Versioned("6", c.dll, kBinders));
    std::string out = dlv_ + "/six.dlv";
    // The cases share one path; without the removal the last two would find the file written by
    // the second.
    fs::remove(out);
    CTestFileConvert conv(tree.get(), kModule, Suite(data_), 12, Suite(out));
    EXPECT_EQ(1, conv.Convert());
    EXPECT_EQ(c.written, Exists(out)) << c.dll;
    EXPECT_TRUE(conv.steps.empty());
  }
  // An empty output path converts in memory only; no tree, nothing.
  auto tree = Tree(dlv_, Versioned("2", "", kBinders));
  // Counts everything below the temporary root, data and delivery folders alike, so a file written
  // to either would change the number. The empty braces make the end iterator.
  auto files = [&] { return std::distance(fs::recursive_directory_iterator(fs::path(dlv_).parent_path()), {}); };
  auto before = files();
  CTestFileConvert mem(tree.get(), kModule, Suite(data_), 12, "");
  EXPECT_EQ(1, mem.Convert());
  EXPECT_EQ(6, mem.GetDlvVersion());
  EXPECT_EQ(before, files());
  CTestFileConvert none(nullptr, kModule, Suite(data_), 12, Suite(dlv_ + "/none.dlv"));
  EXPECT_EQ(0, none.Convert());
  EXPECT_EQ(0, none.GetDlvVersion());
  EXPECT_EQ(0, none.GetDllVersion());
  // Without the binder list the typed steps stop the chain at 1.
  auto bare = Tree(dlv_, Versioned("0", "", ""));
  CTestFileConvert chain(bare.get(), kModule, Suite(data_), 12, "");
  // The answer is 1 although the chain went no further than version 1, so only GetDlvVersion tells
  // how far a conversion came.
  EXPECT_EQ(1, chain.Convert());
  EXPECT_EQ(1, chain.GetDlvVersion());
}

// Items are grouped by their Japanese sub-folder name in order of first appearance, and an item
// without one goes under フォルダ名未入力. With 00000 to 00002 on disk the three groups get 00003, 00004
// and 00005, so a.pdf moves from OTHRS/00000 to OTHRS/00003/00000.
TEST_F(ImportTest, OtherDocumentsAreRegroupedAndTheirFilesMoved) {
  std::string othrs = Con(12) + "/OTHRS";
  Put(othrs + "/00000/a.pdf", "a");
  Put(othrs + "/00001/b.pdf", "b");
  Put(othrs + "/00002/sub/c.pdf", "c");
  // An empty jp leaves out the name element. The second, empty file entry of each item is there
  // for the numbering check further down.
  auto item = [](const char* folder, const char* jp, const char* file) {
    std::string s = std::string("<その他資料情報 folder_name=\"") + folder + "\"><その他サブフォルダ名>x</その他サブフォルダ名>";
    if (*jp) s += std::string("<その他サブフォルダ日本語名>") + jp + "</その他サブフォルダ日本語名>";
    return s + "<オリジナルファイル情報><file_path>documents\\Dlv00012\\OTHRS\\" + folder + "\\" + file +
           "</file_path></オリジナルファイル情報><オリジナルファイル情報/></その他資料情報>";
  };
  // The last item's folder number is the one the first sub-folder gets: it
  // has no folder of its own, so nothing of it moves.
  auto tree = Tree(dlv_, Versioned("5", "", "<完成図書データ><その他資料>" + item("00000", "工事履行報告書", "a.pdf") +
                                                 item("00001", "", "b.pdf") + item("00002", "段階確認書", "sub\\c.pdf") +
                                                 item("00003", "工事履行報告書", "d.pdf") + "</その他資料></完成図書データ>"));
  CTestFileConvert conv(tree.get(), kModule, Suite(data_), 12, "");
  // Set up before Convert so that a message shown during it is recorded. None is expected, even
  // though the last item has no folder on disk.
  AfxTestHook hook;
  ASSERT_EQ(1, conv.Convert());
  EXPECT_TRUE(hook.Shown().empty());
  CNodeOb* pBinder = tree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  std::vector<CNodeOb*> subs = Kids(pBinder, "サブフォルダ情報");
  ASSERT_EQ(3u, subs.size());
  ASSERT_EQ(3u, static_cast<size_t>(pBinder->GetChildCnt()));
  struct {
    const char* jp;
    const char* fname;
    const char* folder;
    size_t items;
  } expected[] = {{"工事履行報告書", "PRG", "00003", 2}, {"フォルダ名未入力", "OTH", "00004", 1},
                  {"段階確認書", "CHK", "00005", 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i].jp, TextAt(subs[i], "その他サブフォルダ日本語名"));
    EXPECT_NE(nullptr, subs[i]->GetChild("その他サブフォルダ名"));
    EXPECT_EQ(expected[i].fname, AttOf(subs[i], "othrs_fname"));
    EXPECT_EQ(expected[i].folder, AttOf(subs[i], "folder_name"));
    EXPECT_EQ("sub_folder", AttOf(subs[i], "data_name"));
    ASSERT_EQ(expected[i].items, Kids(subs[i], "その他資料情報").size());
  }
  CNodeOb* pSecond = Kids(subs[0], "その他資料情報")[1];
  // Numbers count within the new sub-folder: this was the fourth item of the binder and is the
  // second of its group.
  EXPECT_EQ("2", AttOf(pSecond, "no"));
  EXPECT_EQ(nullptr, pSecond->GetChild("その他サブフォルダ日本語名"));
  EXPECT_EQ(nullptr, pSecond->GetChild("その他サブフォルダ名"));
  EXPECT_EQ("2", AttOf(Kids(pSecond, "オリジナルファイル情報")[1], "no"));
  // Files moved with their sub-folders, old folders gone, paths rewritten.
  EXPECT_EQ("a", Get(othrs + "/00003/00000/a.pdf"));
  EXPECT_EQ("b", Get(othrs + "/00004/00001/b.pdf"));
  EXPECT_EQ("c", Get(othrs + "/00005/00002/sub/c.pdf"));
  for (const char* old : {"/00000", "/00001", "/00002"}) EXPECT_FALSE(Exists(othrs + old)) << old;
  EXPECT_EQ("documents\\Dlv00012\\OTHRS\\00003\\00000\\a.pdf",
            TextAt(Kids(subs[0], "その他資料情報")[0]->GetChild("オリジナルファイル情報"), "file_path"));
  // A file not found at the new place keeps its path.
  EXPECT_EQ("documents\\Dlv00012\\OTHRS\\00003\\d.pdf",
            TextAt(pSecond->GetChild("オリジナルファイル情報"), "file_path"));
  EXPECT_EQ(6, conv.GetDlvVersion());
  // The exit status is that of grep, whose -x matches the whole line, so 13 would not pass for 3.
  // Three files mean that none was left behind or copied twice.
  EXPECT_EQ(0, Sh("find '" + othrs + "' -type f | wc -l | grep -qx 3"));

  // Converted again (a faulty module version), the tree stays as it is.
  CTestFileConvert again(tree.get(), kModule, Suite(data_), 12, "");
  // Called directly, because a tree now at version 6 does not normally reach this step through
  // Convert.
  again.Convert5to6();
  EXPECT_EQ(3, pBinder->GetChildCnt());
}

// The tree is already regrouped while the files still lie in their old folders, so MoveOrgFile is
// tested by itself. Item 00000 finds 00007/00000 taken and must stay put; item 00001 finds 00008
// without a folder of that number and can move.
TEST_F(ImportTest, AMoveThatCannotCompleteLosesNothing) {
  std::string othrs = Con(12) + "/OTHRS";
  Put(othrs + "/00000/a.pdf", "a");
  Put(othrs + "/00007/00000/other.pdf", "already there");  // clash
  Put(othrs + "/00001/b.pdf", "b");
  Put(dlv_ + "/target.pdf", "t");
  // The link leads out of OTHRS, so a move that followed it would put a regular file in its place
  // or touch target.pdf; both are checked at the end.
  fs::create_symlink(dlv_ + "/target.pdf", othrs + "/00001/link.pdf");
  fs::create_directories(othrs + "/00008");
  auto tree = Tree(dlv_, "<その他資料><サブフォルダ情報 folder_name=\"00007\"><その他資料情報 folder_name=\"00000\">"
                         "<オリジナルファイル情報><file_path>documents\\Dlv00012\\OTHRS\\00000\\a.pdf</file_path>"
                         "</オリジナルファイル情報></その他資料情報></サブフォルダ情報>"
                         "<サブフォルダ情報 folder_name=\"00008\"><その他資料情報 folder_name=\"00001\">"
                         "<オリジナルファイル情報><file_path>documents\\Dlv00012\\OTHRS\\00001\\b.pdf</file_path>"
                         "</オリジナルファイル情報></その他資料情報></サブフォルダ情報></その他資料>");
  CTestFileConvert conv(tree.get(), kModule, Suite(data_), 12, "");
  AfxTestHook hook;
  // One folder that cannot move makes the answer 0, but the item after it is still handled.
  EXPECT_EQ(0, conv.MoveOrgFile(tree.get()));
  // The clash: nothing copied or deleted, the path unchanged, and told.
  EXPECT_EQ("a", Get(othrs + "/00000/a.pdf"));
  EXPECT_FALSE(Exists(othrs + "/00007/00000/a.pdf"));
  EXPECT_EQ("already there", Get(othrs + "/00007/00000/other.pdf"));
  CNodeOb* pFirst = tree->GetChild("サブフォルダ情報")->GetChild("その他資料情報");
  EXPECT_EQ("documents\\Dlv00012\\OTHRS\\00000\\a.pdf", TextAt(pFirst->GetChild("オリジナルファイル情報"), "file_path"));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("00007"));
  // The other folder moves whole, its link as a link, and its path follows.
  EXPECT_FALSE(Exists(othrs + "/00001"));
  EXPECT_EQ("b", Get(othrs + "/00008/00001/b.pdf"));
  EXPECT_TRUE(fs::is_symlink(othrs + "/00008/00001/link.pdf"));
  EXPECT_EQ("t", Get(dlv_ + "/target.pdf"));
  // Taken by index, since the lookup by name above gives the first sub-folder.
  CNodeOb* pSecond = tree->GetChild(1)->GetChild("その他資料情報");
  EXPECT_EQ("documents\\Dlv00012\\OTHRS\\00008\\00001\\b.pdf",
            TextAt(pSecond->GetChild("オリジナルファイル情報"), "file_path"));
}

// The lowest unused number is given out: with 00000, 00001 and 00003 present that is the gap
// 00002, and once this exists, 00004. A second argument of 0 only reports the number, 1 also
// creates the folder, so each call depends on the ones before it.
TEST_F(ImportTest, FolderNumbersAndFilePrefixes) {
  std::string folder = dlv_ + "/hy";
  for (const char* n : {"00000", "00001", "00003"}) fs::create_directories(folder + "/" + n);
  EXPECT_EQ("00002", std::string(CFileConvert::GetHyoudaiFolderName(Suite(folder), 0)));
  EXPECT_FALSE(Exists(folder + "/00002"));
  EXPECT_EQ("00002", std::string(CFileConvert::GetHyoudaiFolderName(Suite(folder), 1)));
  EXPECT_TRUE(fs::is_directory(folder + "/00002"));
  EXPECT_EQ("00004", std::string(CFileConvert::GetHyoudaiFolderName(Suite(folder), 1)));
  // An empty name gets the same prefix as フォルダ名未入力.
  struct {
    const char* jp;
    const char* prefix;
  } cases[] = {{"工事履行報告書", "PRG"}, {"段階確認書", "CHK"}, {"フォルダ名未入力", "OTH"}, {"", "OTH"}};
  for (const auto& c : cases) EXPECT_EQ(c.prefix, std::string(CFileConvert::GetOthrsFName(c.jp))) << c.jp;
}
