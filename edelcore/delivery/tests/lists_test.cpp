// The file lists of each binder: which data file is delivered under which
// name, with its size, and which tree node holds that name.
#include "DeliveryTest.h"

#include <unistd.h>

namespace {

class ListsTest : public DlvDocTest {};

// Copies the array into a vector, so that one EXPECT_EQ compares a whole list and prints both
// sides when they differ.
std::vector<std::string> V(const CStringArray& a) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(static_cast<LPCTSTR>(a[i]));
  return v;
}

// Path and name go into the XML unescaped, so a fixture must not pass characters such as & or <.
std::string OrgFile(const char* path, const char* name) {
  return std::string("<オリジナルファイル情報><file_path>") + path + "</file_path><オリジナルファイル名>" + name +
         "</オリジナルファイル名></オリジナルファイル情報>";
}

// Counts p itself as well as its descendants, so a leaf gives 1. p must not be null.
int CountNodes(CNodeOb* p) {
  int n = 1;
  for (int i = 0; i < p->GetChildCnt(); ++i) n += CountNodes(p->GetChild(i));
  return n;
}

}  // namespace

TEST_F(ListsTest, HeadingFilesAreListedInFileOrderUnderTheDataFolderWithTheirSizes) {
  WriteBytes(TestDir() + "/d/M1/a.pdf", "12345");
  // An empty file and the missing gone.pdf must both come out with size 0, so a size of 0 does not
  // tell whether the file exists.
  WriteBytes(TestDir() + "/d/M1/b.pdf", "");
  WriteBytes(TestDir() + "/d/M2/c.pdf", "1");
  std::string meet = "<打合せ簿 data_name=\"meet\"><打合せ簿情報>" + OrgFile("M1\\a.pdf", "M0001_01.PDF") +
                     OrgFile("M1\\b.pdf", "M0001_02.PDF") + "</打合せ簿情報><打合せ簿情報>" +
                     OrgFile("M2\\c.pdf", "M0002_01.PDF") + OrgFile("M2\\gone.pdf", "M0002_02.PDF") +
                     "</打合せ簿情報></打合せ簿>";
  CNodeOb* pTree = TreeFrom(Dlv(meet));
  ASSERT_NE(nullptr, pTree);
  CString data = SuitePath(TestDir() + "/d");
  CTestOutXml w(pTree, data);
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  int nodesBefore = CountNodes(pTree);
  // The second round asks the same writer again and must get the same lists, which shows that the
  // first call left nothing behind in the writer or the tree.
  for (int round = 0; round < 2; ++round) {
    CStringArray paths, names;
    CDWordArray sizes;
    CNodeList nodes(0);
    ASSERT_EQ(1, w.GetHyoudaiFileDataAry(b, &paths, &names, &sizes, "オリジナルファイル名", &nodes, 1));
    EXPECT_EQ((std::vector<std::string>{std::string(data + "\\M1\\a.pdf"), std::string(data + "\\M1\\b.pdf"),
                                        std::string(data + "\\M2\\c.pdf"), std::string(data + "\\M2\\gone.pdf")}),
              V(paths));
    EXPECT_EQ((std::vector<std::string>{"ORG\\M0001_01.PDF", "ORG\\M0001_02.PDF", "ORG\\M0002_01.PDF",
                                        "ORG\\M0002_02.PDF"}),
              V(names));
    ASSERT_EQ(4, sizes.GetSize());
    // "12345" gives 5, the empty b.pdf 0, "1" gives 1, and gone.pdf, which is listed although it
    // was never written, 0.
    EXPECT_EQ((std::vector<DWORD>{5, 0, 1, 0}), (std::vector<DWORD>{sizes[0], sizes[1], sizes[2], sizes[3]}));
    ASSERT_EQ(4, nodes.GetSize());
    // Entry 3 is the second file of the second record. Pointers are compared, so the list has to
    // hold the tree's own name nodes and not copies. It goes out of scope each round while the
    // tree lives on, so it must not delete them.
    EXPECT_EQ(b->GetChild(1)->GetChild(1)->GetChild("オリジナルファイル名"), nodes.GetObjectA(3));
  }
  EXPECT_EQ(nodesBefore, CountNodes(pTree));
  // A missing binder is answered with 0 before the null output arrays could matter.
  EXPECT_EQ(0, w.GetHyoudaiFileDataAry(nullptr, nullptr, nullptr, nullptr, "x", nullptr, 0));
  delete pTree;
}

// A file's size is the one the file layer gives its path, whichever way the
// tree spells it, and a later list sees a file that changed since.
TEST_F(ListsTest, SizesFollowTheFileLayerWhateverTheSpellingAndAreReadAfresh) {
  WriteBytes(TestDir() + "/d/T1/a.pdf", "12345");
  WriteBytes(TestDir() + "/d/T1/b.pdf", "123");
  WriteBytes(TestDir() + "/d/T1/sub/x.pdf", "1");
  // The link target is relative, so it resolves beside the link in T1. The folder exists by now
  // because the files above were written first.
  ASSERT_EQ(0, symlink("a.pdf", (TestDir() + "/d/T1/link.pdf").c_str()));
  struct Case {
    const char* path;
    DWORD size;
  };
  // Upper or lower case and either slash must reach the same file: T1\SUB\X.pdf finds sub/x.pdf
  // with 1 byte. A folder (T1\sub, T1\..), a missing file and a file in a missing folder all count
  // 0.
  const Case cases[] = {
      {"T1\\a.pdf", 5},    {"T1\\A.PDF", 5},  {"t1\\b.pdf", 3}, {"T1/b.pdf", 3},     {"T1\\sub", 0},
      {"T1\\link.pdf", 5}, {"T1\\gone.pdf", 0}, {"T9\\a.pdf", 0}, {"T1\\..", 0},        {"T1\\SUB\\X.pdf", 1},
  };
  std::string meet = "<打合せ簿 data_name=\"meet\"><打合せ簿情報>";
  for (const Case& c : cases) meet += OrgFile(c.path, "M.PDF");
  meet += "</打合せ簿情報></打合せ簿>";
  CNodeOb* pTree = TreeFrom(Dlv(meet));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, SuitePath(TestDir() + "/d"));
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  for (int round = 0; round < 2; ++round) {
    CDWordArray sizes;
    ASSERT_EQ(1, w.GetHyoudaiFileDataAry(b, nullptr, nullptr, &sizes, "オリジナルファイル名", nullptr, 0));
    // Missing files and folders keep their place in the list. Otherwise the sizes after them would
    // be checked against the wrong case.
    ASSERT_EQ(static_cast<INT_PTR>(sizeof cases / sizeof cases[0]), sizes.GetSize());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      // The three cases of size 5 all lead to a.pdf, directly or through the link, so 5 marks the
      // entries that grow to 7 in round 1. A new case with 5 bytes in another file would break
      // this rule.
      DWORD want = round == 1 && cases[i].size == 5 ? 7 : cases[i].size;
      EXPECT_EQ(want, sizes[static_cast<INT_PTR>(i)]) << cases[i].path << " round " << round;
    }
    // Rewritten between the rounds with the same writer still in use, so a size remembered from
    // round 0 would show up as 5 instead of 7.
    WriteBytes(TestDir() + "/d/T1/a.pdf", "1234567");
  }
  delete pTree;
}

TEST_F(ListsTest, DrawingsOthrsAndNestedOrgFoldersGetTheirDeliveredPaths) {
  // One drawing lies directly in the binder and two under OTHRS, the first of these with an empty
  // name node.
  std::string drawingf =
      "<完成図面 data_name=\"drawingf\"><図面情報><file_path>D\\a.p21</file_path><図面ファイル名>D0PL001Z.P21</図面ファイル名></図面情報>"
      "<OTHRS><図面情報><file_path>D\\own name.dwg</file_path><図面ファイル名/></図面情報>"
      "<図面情報><file_path>D\\x.dwg</file_path><図面ファイル名>OTH02.DWG</図面ファイル名></図面情報></OTHRS></完成図面>";
  // ORG002 inside ORG001, in the sub-folder ORG003.
  std::string othrs =
      "<その他資料 data_name=\"othrs\"><サブフォルダ情報><その他サブフォルダ名>ORG003</その他サブフォルダ名>"
      "<その他資料情報>" + OrgFile("O\\a.pdf", "REP01_01.PDF") + "</その他資料情報>"
      "<ORG><org_name>ORG001</org_name><図面情報><file_path>O\\g.jpg</file_path><図面ファイル名>ORG01.JPG</図面ファイル名></図面情報>"
      "<ORG><org_name>ORG002</org_name><図面情報><file_path>O\\h.jpg</file_path><図面ファイル名>ORG01.JPG</図面ファイル名></図面情報></ORG>"
      "</ORG></サブフォルダ情報>"
      "<サブフォルダ情報><その他資料情報/></サブフォルダ情報></その他資料>";
  CNodeOb* pTree = TreeFrom(Dlv(drawingf + othrs));
  ASSERT_NE(nullptr, pTree);
  CTestOutXml w(pTree, "C:\\d");
  CStringArray names, specNames;
  CNodeList nodes(0);
  w.GetDrawingFileDataAry(pTree->GetChildByPath("dlvdata\\完成図書データ\\完成図面"), nullptr, &names, nullptr,
                          "図面ファイル名", 0, &nodes);
  // The drawing with the empty name node takes the last part of its file_path, own name.dwg,
  // spaces and case unchanged.
  EXPECT_EQ((std::vector<std::string>{"D0PL001Z.P21", "OTHRS\\own name.dwg", "OTHRS\\OTH02.DWG"}), V(names));
  EXPECT_EQ(3, nodes.GetSize());
  // The flag 1 in place of 0 puts the binder's own drawings under SPEC\.
  w.GetDrawingFileDataAry(pTree->GetChildByPath("dlvdata\\完成図書データ\\完成図面"), nullptr, &specNames, nullptr,
                          "図面ファイル名", 1, nullptr);
  EXPECT_EQ("SPEC\\D0PL001Z.P21", std::string(specNames[0]));

  CStringArray othrsNames;
  CNodeList othrsNodes(0);
  CNodeOb* b = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  // The second sub-folder holds a record without original files and so adds no name to the list.
  w.GetOthrsFileDataAry(b, nullptr, &othrsNames, nullptr, &othrsNodes);
  EXPECT_EQ((std::vector<std::string>{"ORG003\\REP01_01.PDF", "ORG003\\ORG002\\ORG001\\ORG01.JPG",
                                      "ORG003\\ORG001\\ORG01.JPG"}),
            V(othrsNames));
  EXPECT_EQ(1, othrsNodes.GetSize());  // ORG-folder drawings have no name node entry

  // Japanese sub-folder names: an empty one counts once as not entered.
  CStringArray jp;
  // Neither of the two sub-folders has a Japanese name element, yet the placeholder is entered
  // once and not twice.
  EXPECT_EQ(1, COutXml::GetSubFolderAry(b, jp));
  EXPECT_EQ((std::vector<std::string>{"フォルダ名未入力"}), V(jp));
  CStringArray sub, subJp;
  // No binder is passed, so the writer looks in its own tree. Both sub-folders count here, unlike
  // in the merged list above, and a null first array gives -1.
  EXPECT_EQ(2, w.GetSubFolderName(&sub, &subJp));
  EXPECT_EQ(-1, w.GetSubFolderName(nullptr, &subJp));
  delete pTree;
}

TEST_F(ListsTest, NewerHeadingsGoToTheirKindFolderOrToOrg) {
  // An output copy of other documents: each heading's files in its kind's
  // folder, its original-file folder carried onto the name node.
  std::string othrs =
      "<othrsdata><その他資料情報 orgfolder_name=\"OF1\"><その他資料種類>検査書</その他資料種類>" +
      OrgFile("O\\a.pdf", "CHK01_01.PDF") + "</その他資料情報><その他資料情報><その他資料種類>不明</その他資料種類>" +
      OrgFile("O\\b.pdf", "OTH01_01.PDF") + "</その他資料情報>"
      "<ORG><org_name>ORG001</org_name><図面情報><file_path>O\\g.jpg</file_path><図面ファイル名>ORG01.JPG</図面ファイル名></図面情報></ORG>"
      "</othrsdata>";
  // The binder is the root of its own tree here and the writer below gets a null tree, so the
  // listing has to work from the binder passed to it alone.
  CNodeOb* pBinder = TreeFrom(othrs);
  ASSERT_NE(nullptr, pBinder);
  CTestOutXml w(nullptr, "C:\\d");
  // Kinds and folders are matched by position: 検査書 goes to ORG004. The kind 不明 is not in the table
  // and falls to ORG000.
  w.m_kinds.Add("検査書");
  w.m_folders.Add("ORG004");
  CStringArray names, paths;
  CNodeList nodes(0);
  ASSERT_EQ(1, w.GetHyoudaiFileDataAry_16(pBinder, &paths, &names, nullptr, "オリジナルファイル名", &nodes));
  EXPECT_EQ((std::vector<std::string>{"ORG004\\CHK01_01.PDF", "ORG000\\OTH01_01.PDF", "ORG\\ORG001\\ORG01.JPG"}),
            V(names));
  EXPECT_EQ("C:\\d\\O\\g.jpg", std::string(paths[2]));
  ASSERT_EQ(2, nodes.GetSize());
  CString folder;
  // The listing writes to the tree: orgfolder_name of the heading becomes foldername on the file's
  // name node. The second heading has no such attribute, so its node gets none.
  EXPECT_TRUE(nodes.GetObjectA(0)->GetAttValue(CString("foldername"), &folder));
  EXPECT_EQ(CString("OF1"), folder);
  EXPECT_FALSE(nodes.GetObjectA(1)->GetAttValue(CString("foldername"), &folder));

  // Any other name node puts the files under ORG.
  w.GetHyoudaiFileDataAry_16(pBinder, nullptr, &names, nullptr, "その他資料オリジナルファイル名", nullptr);
  // The files have no node of this name, so the folder stands alone, with no fallback to the path.
  // The array still held the earlier names, so the call must have replaced them.
  EXPECT_EQ("ORG\\", std::string(names[0]));
  delete pBinder;
}
