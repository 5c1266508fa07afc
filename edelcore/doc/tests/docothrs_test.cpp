// Other-documents folders, folder numbers and the two binder layouts.
#include "TestModule.h"

#include <filesystem>

namespace {

CString Att(CNodeOb* p, const char* name) {
  CString s;
  p->GetAttValue(CString(name), &s);
  return s;
}

// The results of these two getters are dropped, so a test sees only the text and not whether the
// call reported success.
CString Text(CNodeOb* p, const char* name) {
  CString s;
  p->GetChildText(CString(name), &s);
  return s;
}

// The declaration makes the parser read the Japanese names as Shift_JIS, so the literals passed in
// must be in that encoding. Each call overwrites the same frag.xml, and the caller deletes the
// returned root.
CNodeOb* Parse(const std::string& xml) {
  std::string path = TestDir() + "/frag.xml";
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + xml);
  return LoadXmlFile(SuitePath(path));
}

// A comma follows every name, the last one too, so one comparison checks the number and the order
// of the children, and a node without children gives "".
std::string Names(CNodeOb* p) {
  std::string s;
  for (int i = 0; i < p->GetChildCnt(); ++i) s += std::string(p->GetChild(i)->EleName()) + ",";
  return s;
}

}  // namespace

// The number goes in and out by reference: -1 asks for a free one, and the number chosen is left
// in n as well as written to the node.
TEST_F(DlvDocTest, FolderNumbersTakeTheSmallestFreeOneUnlessGiven) {
  CNodeOb* parent = Parse("<p><a folder_name=\"00000\"/><b folder_name=\"00002\"/><c/><d/></p>");
  ASSERT_NE(nullptr, parent);
  CNodeOb* node = parent->GetChild(3);
  int n = -1;
  // 00000 taken, 00002 taken, the child without a name counts as 0: 1 is free.
  CBaseDoc::SetFolderName(parent, node, n);
  EXPECT_EQ(1, n);
  EXPECT_EQ(CString("00001"), Att(node, "folder_name"));
  // A number that fits five digits is taken as given, without a search, and padded with zeros.
  n = 7;
  CBaseDoc::SetFolderName(parent, parent->GetChild(2), n);
  EXPECT_EQ(CString("00007"), Att(parent->GetChild(2), "folder_name"));
  // 100000 needs six digits, so it counts as not given and the search runs again. The node's own
  // 00007 plays no part: 0 comes from the first child, 2 from the second and 1 from the last.
  n = 100000;
  CBaseDoc::SetFolderName(parent, parent->GetChild(2), n);
  EXPECT_EQ(3, n);  // 0, 1, 2 are taken by the others
  {
    // The hook catches the message box so that it can be checked. The text is compared whole, with
    // the half-width katakana and the function name as they stand.
    AfxTestHook hook;
    CBaseDoc::SetFolderName(nullptr, node, n);
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_EQ(std::string("ｴﾗｰ:void CBaseDoc::SetFolderNum( CNodeOb* pParent, CNodeOb* pData )"), hook.Shown()[0].text);
  }
  delete parent;
}

TEST_F(DlvDocTest, SubFoldersAreAddedFoundAndDeletedWithTheirFiles) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  CNodeOb* binder = Parse("<その他資料 data_name=\"othrs\" item_type=\"binder\">"
                          "<サブフォルダ情報 folder_name=\"00000\"><その他サブフォルダ日本語名>サブフォルダ</その他サブフォルダ日本語名></サブフォルダ情報>"
                          "<サブフォルダ情報 folder_name=\"00001\"><その他サブフォルダ日本語名>サブフォルダ1</その他サブフォルダ日本語名></サブフォルダ情報>"
                          "</その他資料>");
  ASSERT_NE(nullptr, binder);
  // Name and number are chosen separately. The plain name and the one ending in 1 are taken, so
  // the new name ends in 2; 00000 and 00001 are taken, so the folder is 00002.
  CNodeOb* added = doc.FolderAdd(binder);
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(CString("サブフォルダ2"), Text(added, "その他サブフォルダ日本語名"));
  EXPECT_EQ(CString("OTH"), Att(added, "othrs_fname"));
  EXPECT_EQ(CString("00002"), Att(added, "folder_name"));
  // The last argument is a node to leave out of the search, so a folder being renamed does not
  // clash with itself: the same name is found with null and not found when its own node is passed.
  EXPECT_EQ(binder->GetChild(1), doc.FindSubJpFolder(binder, "サブフォルダ1", nullptr));
  EXPECT_EQ(nullptr, doc.FindSubJpFolder(binder, "サブフォルダ1", binder->GetChild(1)));

  // The folder goes with everything in it, but a link inside is removed
  // itself: what it points to stays.
  std::string folder = dir_ + "/documents/Dlv00012/OTHRS/00002";
  WriteBytes(folder + "/a/doc.pdf", "x");
  WriteBytes(dir_ + "/keep/precious.txt", "keep");
  std::filesystem::create_symlink(dir_ + "/keep", folder + "/link");
  EXPECT_EQ(1, doc.FolderDel(added));
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ("keep", ReadBytes(dir_ + "/keep/precious.txt"));
  // The node leaves the binder along with its files, so three children become two and the pointer
  // must not be used again.
  EXPECT_EQ(2, binder->GetChildCnt());
  // A sub-folder without a folder on disk is removed all the same.
  EXPECT_EQ(1, doc.FolderDel(binder->GetChild(1)));
  EXPECT_EQ(1, binder->GetChildCnt());
  EXPECT_EQ(0, doc.FolderDel(nullptr));
  delete binder;
}

// A sub-folder without a folder name has no folder of its own: its node
// goes without a word, and no folder of the binder or its siblings is
// touched.
TEST_F(DlvDocTest, SubFolderWithoutAFolderNameLosesOnlyItsNode) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  CNodeOb* binder = Parse("<その他資料 data_name=\"othrs\" item_type=\"binder\">"
                          "<サブフォルダ情報><その他サブフォルダ日本語名>名前なし</その他サブフォルダ日本語名></サブフォルダ情報>"
                          "<サブフォルダ情報 folder_name=\"\"><その他サブフォルダ日本語名>空</その他サブフォルダ日本語名></サブフォルダ情報>"
                          "<サブフォルダ情報 folder_name=\"00001\"><その他サブフォルダ日本語名>残る</その他サブフォルダ日本語名></サブフォルダ情報>"
                          "</その他資料>");
  ASSERT_NE(nullptr, binder);
  // This file shows whether too much was deleted: an empty folder name joined to the path would
  // give the OTHRS folder itself, and the file would go with it.
  const std::string sibling = dir_ + "/documents/Dlv00012/OTHRS/00001/doc.pdf";
  WriteBytes(sibling, "x");
  AfxTestHook hook;
  // Both calls name child 0: once the node without the attribute is gone, the one with the empty
  // attribute has moved to the front.
  EXPECT_EQ(1, doc.FolderDel(binder->GetChild(0)));
  EXPECT_EQ(1, doc.FolderDel(binder->GetChild(0)));
  // The streamed text is evaluated only if the expectation fails, so index 0 is not read from an
  // empty list.
  EXPECT_TRUE(hook.Shown().empty()) << hook.Shown()[0].text;
  ASSERT_EQ(1, binder->GetChildCnt());
  EXPECT_EQ(CString("残る"), Text(binder->GetChild(0), "その他サブフォルダ日本語名"));
  EXPECT_EQ("x", ReadBytes(sibling));
  // Under a binder without a data name the same.
  CNodeOb* bare = Parse("<その他資料><サブフォルダ情報 folder_name=\"00001\"/></その他資料>");
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(1, doc.FolderDel(bare->GetChild(0)));
  EXPECT_EQ(0, bare->GetChildCnt());
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_EQ("x", ReadBytes(sibling));
  delete bare;
  delete binder;
}

TEST_F(DlvDocTest, FixedFoldersAndOtherBlocks) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1);
  CNodeOb parent(CString("p"), nullptr);
  CNodeOb* othrs = doc.OthrsFolderAdd(&parent);
  EXPECT_EQ(CString("OTHRS"), Att(othrs, "folder_name"));
  EXPECT_EQ(CString("オリジナルフォルダ"), Text(othrs, "othrs_jpname"));
  CNodeOb* org = doc.OthrsOrgAdd(&parent);
  EXPECT_EQ(CString("org_folder"), Att(org, "data_name"));
  EXPECT_EQ(CString("00001"), Att(org, "folder_name"));  // "OTHRS" has the numeric value 0
  CNodeOb* other = doc.CreateMeetOtherNode(&parent);
  EXPECT_EQ("請負者説明文,発注者説明文,予備,予備,予備,", Names(other));
  // The three spare elements share one name and are told apart by their number; the last of them,
  // child 4, has 3.
  EXPECT_EQ(CString("3"), Att(other->GetChild(4), "no"));
  EXPECT_EQ("請負者説明文,発注者説明文,", Names(doc.CreateOthrs16OtherNode(&parent)));
  EXPECT_EQ(nullptr, doc.CreatePlanOtherNode(nullptr));
  EXPECT_EQ(nullptr, doc.OthrsFolderAdd(nullptr));

  WriteBytes(dir_ + "/t.dlv", TreeText(Dtd::k03, "MEKAN16"));
  doc.SetTreeData(LoadFile(SuitePath(dir_ + "/t.dlv")));
  doc.AddDefaultSubFolder();
  // The second call must add nothing: the binder ends with two sub-folders, not four.
  doc.AddDefaultSubFolder();
  CNodeOb* binder = doc.GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  ASSERT_EQ(2, binder->GetChildCnt());
  EXPECT_EQ(CString("CHK"), Att(binder->GetChild(1), "othrs_fname"));
  EXPECT_EQ(CString("00001"), Att(binder->GetChild(1), "folder_name"));
  EXPECT_EQ(CString("ORG002"), Text(binder->GetChild(1), "その他サブフォルダ名"));
  EXPECT_EQ(1, doc.ChkNewOthrsData(binder));
}

TEST_F(DlvDocTest, OldLayoutBecomesSubFoldersByKindAndBack) {
  CTestModuleDoc doc(Dtd::k02, SuitePath(dir_), 1);
  // An empty kind leaves the kind element out altogether. The serial number, storage place and
  // spare element are there to show that the new layout drops them.
  auto document = [](const char* kind, const char* file) {
    std::string k = *kind ? std::string("<その他資料種類>") + kind + "</その他資料種類>" : "";
    return "<その他資料情報><シリアル番号>1</シリアル番号>" + k + "<保管場所/><その他><請負者説明文/><予備 no=\"1\"/></その他>"
           "<オリジナルファイル情報><その他資料オリジナルファイル名>" + std::string(file) +
           "</その他資料オリジナルファイル名><その他資料オリジナルファイル作成ソフトバージョン情報>v</その他資料オリジナルファイル作成ソフトバージョン情報>"
           "</オリジナルファイル情報></その他資料情報>";
  };
  // Documents a and c share a kind, b has another and d has none; the leading x is no document.
  CNodeOb* binder = Parse("<その他資料 DTD_version=\"02\"><x/>" + document("報告書", "a") + document("写真", "b") +
                          document("報告書", "c") + document("", "d") + "</その他資料>");
  ASSERT_NE(nullptr, binder);
  EXPECT_EQ(1, doc.ChkOldOthrsData(binder));
  CStringArray kinds;
  // Repeated kinds count once and a missing kind is not counted, so four documents give two.
  EXPECT_EQ(2, doc.GetOthrsTypeAry(binder, kinds));

  EXPECT_EQ(1, doc.RepairOldOthrsData(binder));
  // One sub-folder per kind is all that remains at the top, so x and the document without a kind
  // are in neither.
  ASSERT_EQ("サブフォルダ情報,サブフォルダ情報,", Names(binder));
  CNodeOb* reports = binder->GetChild(0);
  EXPECT_EQ(CString("報告書"), Text(reports, "その他サブフォルダ日本語名"));
  EXPECT_EQ(CString("ORG"), Text(reports, "その他サブフォルダ名"));
  EXPECT_EQ("その他サブフォルダ名,その他サブフォルダ日本語名,その他資料情報,その他資料情報,", Names(reports));
  // The two name elements come first, so documents start at index 2.
  CNodeOb* first = reports->GetChild(2);
  EXPECT_EQ("その他,オリジナルファイル情報,", Names(first));
  EXPECT_EQ("請負者説明文,", Names(first->GetChild(0)));
  CNodeOb* info = first->GetChild(1);
  EXPECT_EQ(CString("ORG"), Att(info, "subfolder_name"));
  EXPECT_EQ(CString("a"), Text(info, "オリジナルファイル名"));
  EXPECT_EQ(CString("c"), Text(reports->GetChild(3)->GetChild(1), "オリジナルファイル名"));
  // Less the two name elements, one document is left.
  EXPECT_EQ(1, binder->GetChild(1)->GetChildCnt() - 2);

  // And back: the documents leave their sub-folders with kind and folder.
  binder->AddAtt(CString("DTD_version"), CString("03"));
  EXPECT_EQ(1, doc.ChkNewOthrsData(binder));
  EXPECT_EQ(1, doc.ChangeOthrsDataNewToOld(binder));
  ASSERT_EQ("その他資料情報,その他資料情報,その他資料情報,", Names(binder));
  // The sub-folder's Japanese name returns as the document's kind, and its folder name ORG is
  // written both to the document and to the file name element, which has its long name again.
  CNodeOb* back = binder->GetChild(0);
  EXPECT_EQ(CString("報告書"), Text(back, "その他資料種類"));
  EXPECT_EQ(CString("ORG"), Att(back, "orgfolder_name"));
  CNodeOb* name = back->GetChild("オリジナルファイル情報")->GetChild("その他資料オリジナルファイル名");
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(CString("ORG"), Att(name, "foldername"));
  EXPECT_EQ(0, doc.ChkOldOthrsData(nullptr));
  delete binder;

  // Version 02 alone does not make an old layout: without a document in the binder the check gives
  // 0.
  CNodeOb* empty = Parse("<その他資料 DTD_version=\"02\"><x/></その他資料>");
  EXPECT_EQ(0, doc.ChkOldOthrsData(empty));
  delete empty;
}
