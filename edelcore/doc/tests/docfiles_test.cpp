// Loaders of the data tree file and the document's path functions.
#include "TestModule.h"

#include <filesystem>

// Writes data tree files into the fixture's folder dir_, loads them back, and checks which paths
// and folders a document derives from its data folder and construction number. Loading goes
// through LoadFile, which judges the extension, or LoadXmlFile, which does not. The path tests
// compare plain strings, while the folder tests also look on the disk, because asking for a node's
// folder creates it. The tests delete the trees they load themselves, except the one handed to
// SetTreeData.
TEST_F(DlvDocTest, LoaderIsChosenByTheExactExtension) {
  std::string xml = TreeText(Dtd::k03, "MEKAN16");
  struct {
    const char* name;
    bool loads;
  } cases[] = {{"a.dlv", true}, {"b.DLV", true}, {"c.Dlv", false}, {"d.xml", false}, {"e", false}};
  AfxTestHook hook;
  for (const auto& c : cases) {
    WriteBytes(dir_ + "/" + c.name, xml);
    // The same bytes are stored under each name, so the name alone decides. All-lower and
    // all-upper extensions load but "c.Dlv" does not, so the check is not a plain case-blind
    // compare.
    CNodeOb* tree = LoadFile(SuitePath(dir_ + "/" + c.name));
    EXPECT_EQ(c.loads, tree != nullptr) << c.name;
    delete tree;
  }
  CNodeOb* any = LoadXmlFile(SuitePath(dir_ + "/d.xml"));
  ASSERT_NE(nullptr, any);
  EXPECT_EQ(CString("dlvdata"), any->EleName());
  delete any;
  // Missing, broken and unreadable files give no tree and show nothing.
  WriteBytes(dir_ + "/broken.dlv", "<dlvdata><manage_info></dlvdata>");
  EXPECT_EQ(nullptr, LoadFile(SuitePath(dir_ + "/missing.dlv")));
  EXPECT_EQ(nullptr, LoadFile(SuitePath(dir_ + "/broken.dlv")));
  EXPECT_EQ(nullptr, LoadXmlFile(SuitePath(dir_ + "/broken.dlv")));
  EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(DlvDocTest, PathsOfFilesInTheConstructionFolder) {
  CTestModuleDoc doc(Dtd::k03, "D:\\data", 12);
  struct {
    const char* src;
    const char* dataName;
    const char* expected;
  } dlv[] = {{"C:\\in\\図面.pdf", "drawings", "documents\\Dlv00012\\DRAWINGS\\図面.pdf"},
             {"report", "othrs", "documents\\Dlv00012\\OTHRS\\report"},
             {"", "meet", ""}};
  // The data name in capitals becomes the folder and the source gives what follows its last
  // backslash: number 12 and "meet" would lead to documents\Dlv00012\MEET. An empty source gives
  // an empty path, not a bare folder.
  for (const auto& c : dlv) EXPECT_EQ(CString(c.expected), doc.CreateDlvPathName(c.src, c.dataName)) << c.src;
  EXPECT_EQ(CString("documents\\Dlv00012\\MEET\\a.doc"),
            doc.CreateDlvPathName("D:\\data\\documents\\Dlv00012\\MEET\\a.doc", nullptr, 0));

  struct {
    const char* src;
    const char* folder;
    const char* newName;
    const char* expected;
  } dest[] = {{"C:\\in\\old.pdf", "E:\\out\\", "D:\\x\\New.txt", "E:\\out\\New.pdf"},
              {"C:\\in\\old.pdf", "E:\\out", "", "E:\\out\\old.pdf"},
              // A folder ending in a double-byte character whose second byte is a backslash.
              {"C:\\in\\old.pdf", "E:\\表", nullptr, "E:\\表\\old.pdf"},
              {"", "E:\\out", "n", ""},
              {"C:\\a.pdf", "", "n", ""}};
  // The new name lends its stem alone: from "D:\x\New.txt" the folder and ".txt" are dropped and
  // the source's ".pdf" is kept. An empty or null new name keeps the old stem, and an empty source
  // or folder gives an empty result.
  for (const auto& c : dest)
    EXPECT_EQ(CString(c.expected), doc.CreateDestPathName(c.src, c.folder, c.newName)) << c.expected;

  // Without a data folder nothing but that folder's text is removed.
  CTestModuleDoc noData(Dtd::k03, "", 1);
  EXPECT_EQ(CString("C:\\a\\b.doc"), noData.CreateDlvPathName("C:\\a\\b.doc", nullptr, 0));
}

TEST_F(DlvDocTest, FolderOfANodeIsBuiltFromTheBinderDownAndCreated) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  CNodeOb binder(CString("その他資料"), nullptr);
  binder.AddAtt(CString("data_name"), CString("othrs"));
  binder.AddAtt(CString("item_type"), CString("binder"));
  CNodeOb* a = binder.AddChild("f");
  a->AddAtt(CString("folder_name"), CString("00001"));
  CNodeOb* b = a->AddChild("f");
  b->AddAtt(CString("folder_name"), CString("00002"));
  CNodeOb* c = b->AddChild("f");
  c->AddAtt(CString("folder_name"), CString("00003"));

  // The walk starts at the deepest node, yet the folder names come out from the top: OTHRS from
  // the binder's data_name, then 00001, 00002, 00003. The binder's element name does not enter the
  // path.
  CString got = doc.GetFileDirectory(c, 0);
  EXPECT_EQ(SuitePath(dir_) + "\\documents\\Dlv00012\\OTHRS\\00001\\00002\\00003", got);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/documents/Dlv00012/OTHRS/00001/00002/00003"));
  EXPECT_EQ(SuitePath(dir_) + "\\documents\\Dlv00012\\MEET", doc.GetFileDirectory(CString("meet")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/documents/Dlv00012/MEET"));
  EXPECT_EQ(CString(), doc.GetFileDirectory(nullptr, 0));
  // A double-byte name whose second byte is a backslash is one folder level.
  CNodeOb* d = c->AddChild("f");
  d->AddAtt(CString("folder_name"), CString("表示"));
  EXPECT_EQ(SuitePath(dir_) + "\\documents\\Dlv00012\\OTHRS\\00001\\00002\\00003\\表示", doc.GetFileDirectory(d, 0));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + u8"/documents/Dlv00012/OTHRS/00001/00002/00003/表示"));

  doc.CreateDataFolder(SuitePath(dir_), "x\\y");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/x/y"));
  doc.CreateDataFolder("", "z");
}

TEST_F(DlvDocTest, TreeValuesNamingPlacesOutsideTheConstructionTouchNothing) {
  // The data folder lies one level below dir_, so a path climbing out of it would still end where
  // the test can look.
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_ + "/data"), 12);
  struct {
    const char* dataName;
    const char* folderName;
  } crafted[] = {{"othrs", ".."}, {"othrs", "..\\..\\..\\escape"}, {"othrs", "a/../../../escape"},
                 {"..\\..\\escape", "00001"}, {"othrs", "C:\\escape"}};
  for (const auto& c : crafted) {
    AfxTestHook hook;
    CNodeOb binder(CString("その他資料"), nullptr);
    binder.AddAtt(CString("data_name"), CString(c.dataName));
    binder.AddAtt(CString("item_type"), CString("binder"));
    CNodeOb* item = binder.AddChild("サブフォルダ情報");
    item->AddAtt(CString("folder_name"), CString(c.folderName));
    EXPECT_EQ(CString(), doc.GetFileDirectory(item, 0)) << c.folderName;
    // A hook for each row keeps the count at exactly one message, which must name the value that
    // was refused: the data name in the fourth row, the folder name in the others.
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(c.dataName == std::string("othrs") ? c.folderName
                                                                                             : c.dataName));
    // Deleting the sub-folder leaves every folder alone.
    EXPECT_EQ(0, doc.FolderDel(item));
    EXPECT_EQ(1, binder.GetChildCnt());
  }
  EXPECT_EQ(CString(), doc.GetFileDirectory(CString("..")));
  EXPECT_FALSE(Exists(dir_ + "/escape"));
  // From data\documents\Dlv00012\OTHRS three steps up reach data, so the second row would land
  // here. That data/documents is missing too shows the refusal comes before even the permitted
  // upper folders are made.
  EXPECT_FALSE(Exists(dir_ + "/data/escape"));
  EXPECT_FALSE(Exists(dir_ + "/data/documents"));
}

TEST_F(DlvDocTest, TreeItemOfAViewNodeIsFoundByItsPath) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1);
  WriteBytes(dir_ + "/t.dlv", TreeText(Dtd::k03, "MEKAN16"));
  doc.SetTreeData(LoadFile(SuitePath(dir_ + "/t.dlv")));
  CNodeOb view(CString("item"), nullptr);
  EXPECT_EQ(nullptr, doc.GetTreeItemData(&view));
  // The path begins with the root's own name and separates levels by backslashes. Before this
  // attribute is added the same view node finds nothing.
  view.AddAtt(CString("path"), CString("dlvdata\\完成図書データ\\打合せ簿"));
  CNodeOb* node = doc.GetTreeItemData(&view);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(CString("打合せ簿"), node->EleName());
  EXPECT_EQ(nullptr, doc.GetTreeItemData(nullptr));
}
