// The document's flags and hints, binder checks, version stamps and set-up
// trees.
#include "TestModule.h"

#include "MainFrameBase.h"

#include <cstdlib>
#include <filesystem>

#include <shellapi.h>

#include "Option.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// A document with a tree built from text; the caller owns the document.
struct LoadedDoc {
  // Each instance writes the same tree.xml, but the tree is parsed into memory at once, so a
  // second LoadedDoc may overwrite the file while the first is still in use. The view is attached
  // last, after the tree is set.
  LoadedDoc(Dtd dtd, const std::string& text) : doc(dtd, SuitePath(TestDir()), 12) {
    std::string path = TestDir() + "/tree.xml";
    WriteBytes(path, text);
    doc.SetTreeData(LoadXmlFile(SuitePath(path)));
    doc.m_bAutoDelete = FALSE;  // lives on the stack: losing its view must not free it
    doc.AddView(&view);
  }
  // Members die in reverse order, view before doc, so the view is detached here while both still
  // exist; otherwise the document would be left pointing at a dead view.
  ~LoadedDoc() { doc.RemoveView(&view); }
  // The parent of the binder elements. Names() uses the result unchecked, so the tree must contain
  // this path.
  CNodeOb* Binders() { return doc.GetTreeData()->GetChildByPath("dlvdata\\完成図書データ"); }
  // Element names in tree order, each followed by a comma, so children B and A give "B,A,".
  // Comparing this string checks both content and order.
  std::string Names() {
    std::string s;
    for (int i = 0; i < Binders()->GetChildCnt(); ++i) s += std::string(Binders()->GetChild(i)->EleName()) + ",";
    return s;
  }
  CTestModuleDoc doc;
  CHintView view;
};

// Every binder gets data_name "x", so one that a repair adds can be told apart by its own
// data_name.
std::string BinderList(std::initializer_list<const char*> names) {
  std::string s = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><dlvdata><manage_info/><完成図書データ>";
  for (const char* n : names) s += std::string("<") + n + " data_name=\"x\" item_type=\"binder\"/>";
  return s + "</完成図書データ></dlvdata>";
}

}  // namespace

TEST_F(DlvDocTest, ModifiedMarkClearsTheInputCheckFlagAndHintsReachTheViews) {
  LoadedDoc d(Dtd::k03, TreeText(Dtd::k03, "MEKAN16"));
  EXPECT_EQ(1, d.doc.GetInpChkFlg());
  // A call with 0 changes neither flag. Only the call with 1 marks the document modified and drops
  // the input check result, which has to be set again by hand.
  d.doc.DocModified(0);
  EXPECT_EQ(1, d.doc.GetInpChkFlg());
  EXPECT_EQ(0, d.doc.GetDocModifyFlg());
  d.doc.DocModified(1);
  EXPECT_EQ(0, d.doc.GetInpChkFlg());
  EXPECT_EQ(1, d.doc.GetDocModifyFlg());
  d.doc.SetInpChkFlg(1);
  EXPECT_EQ(1, d.doc.GetInpChkFlg());

  // The view keeps hints in order of arrival, so these calls must stay in the order of the
  // expected list. The value given to UpdateUILook is itself the hint, hence 1230 in third place.
  d.doc.ReadOnlyCon(1);
  d.doc.ReadOnlyCon(0);
  d.doc.UpdateUILook(1230);
  d.doc.DeleteContents();
  EXPECT_EQ((std::vector<int>{1231, 1324, 1230, 1339}), d.view.hints);

  // With no tree there is no flag to read, and -1 keeps that apart from the real values 0 and 1.
  CTestModuleDoc empty(Dtd::k03, "", 0);
  EXPECT_EQ(-1, empty.GetInpChkFlg());
  // The title follows m_strConName and not the file name, so it stays empty until that member is
  // set and SetPathName is called again.
  empty.SetPathName("C:\\x\\Dlv00001.dlv", FALSE);
  EXPECT_EQ(CString(), empty.GetTitle());
  empty.m_strConName = "国道改良工事";
  empty.SetPathName("C:\\x\\Dlv00001.dlv", FALSE);
  EXPECT_EQ(CString("国道改良工事"), empty.GetTitle());
}

TEST_F(DlvDocTest, BinderChecksAddWhatIsMissing) {
  // The module knows A, B, C; the data holds B, A.
  LoadedDoc d(Dtd::k03, BinderList({"B", "A"}));
  // The two lists run in parallel: element name C belongs to data_name "c", which the added binder
  // must carry.
  d.doc.SetModuleBinders({"A", "B", "C"}, {"a", "b", "c"});
  EXPECT_EQ(0, d.doc.ChkBinder());
  d.doc.CorrectBinder();
  // The binders already present keep their order B, A; only the missing C is appended.
  EXPECT_EQ("B,A,C,", d.Names());
  CString strData;
  d.Binders()->GetChild(2)->GetAttValue(CString("data_name"), &strData);
  EXPECT_EQ(CString("c"), strData);
  EXPECT_EQ(std::vector<int>{1340}, d.view.hints);
  EXPECT_EQ(1, d.doc.ChkLastBinder());
  // Compared by address: m_pRepaired has to be the added node in the tree itself, not a copy of
  // it.
  EXPECT_EQ(d.Binders()->GetChild(2), d.doc.m_pRepaired);

  LoadedDoc byName(Dtd::k03, BinderList({"B", "A"}));
  byName.doc.SetModuleBinders({"A", "B", "C"}, {"a", "b", "c"});
  {
    AfxTestHook hook;
    byName.doc.CorrectDlv();
    // The second run finds nothing left to add and says so, which shows that the repair can be
    // repeated without piling up binders.
    byName.doc.CorrectDlv();
    // ASSERT ends the test here on a wrong count, since the lines below index both messages.
    ASSERT_EQ(2u, hook.Shown().size());
    EXPECT_EQ(std::string("データを修正しました"), hook.Shown()[0].text);
    EXPECT_EQ(std::string("修正するデータはありませんでした。"), hook.Shown()[1].text);
    EXPECT_EQ(std::string("図書管理ツール"), hook.Shown()[1].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), hook.Shown()[1].icon);
  }
  EXPECT_EQ("B,A,C,", byName.Names());

  LoadedDoc ordered(Dtd::k03, BinderList({"A", "B", "C"}));
  ordered.doc.SetModuleBinders({"A", "B", "C"}, {"a", "b", "c"});
  EXPECT_EQ(1, ordered.doc.ChkBinder());

  CTestModuleDoc none(Dtd::k03, "", 0);
  EXPECT_EQ(0, none.ChkBinder());
  EXPECT_EQ(nullptr, none.GetDataNode(nullptr, "meet"));
}

TEST_F(DlvDocTest, DataNodeIsFoundByDataName) {
  LoadedDoc d(Dtd::k02, TreeText(Dtd::k02, "LANDOR"));
  CNodeOb* p = d.doc.GetDataNode(d.doc.GetTreeData(), "plan");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(CString("施工計画書"), p->EleName());
  // The data_name comparison respects case, so "PLAN" does not find "plan".
  EXPECT_EQ(nullptr, d.doc.GetDataNode(d.doc.GetTreeData(), "PLAN"));
}

TEST_F(DlvDocTest, VersionsAreReadAndStamped) {
  // Up to four numbers are packed as first * 1000000 + second * 10000 + third * 100 + fourth. "1,
  // 2, 3, 4" gives 1000000 + 20000 + 300 + 4 = 1020304; parts left out count as 0, so "3" gives
  // 3000000.
  struct {
    const char* text;
    unsigned expected;
  } cases[] = {{"6, 5, 0, 0", 6050000u}, {"3", 3000000u}, {"1, 2, 3, 4", 1020304u}, {"", 0u}};
  for (const auto& c : cases) {
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><dlvdata><manage_info><dll_version>" +
                       std::string(c.text) + "</dll_version><dlv_version>7</dlv_version></manage_info></dlvdata>";
    LoadedDoc d(Dtd::k03, text);
    EXPECT_EQ(c.expected, d.doc.GetDllVersion()) << c.text;
    // The dlv_version is a plain number and is not packed: "7" reads as 7.
    EXPECT_EQ(7u, d.doc.GetDlvVersion());
  }
  // An empty element is filled, not given a second one beside it; extra
  // elements earlier stamps added go, so that the first one read is the
  // stamp.
  LoadedDoc d(Dtd::k03, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><dlvdata><manage_info><dll_version/>"
                        "<dlv_version>2</dlv_version><dll_version>1, 0, 0, 0</dll_version>"
                        "<dlv_version>3</dlv_version></manage_info></dlvdata>");
  // The stamp is the module's own file version.
  d.doc.SetDllDlvVersion("edelcore_doc_tests", "5");
  CNodeList list(0);
  d.doc.GetTreeData()->GetChild("manage_info")->GetChildNodes("dll_version", &list);
  ASSERT_EQ(1, list.GetSize());
  CString stamped;
  list.GetObjectA(0)->GetChildText(&stamped);
  EXPECT_EQ(CString("6, 5, 0, 1"), stamped);
  CNodeList layouts(0);
  d.doc.GetTreeData()->GetChild("manage_info")->GetChildNodes("dlv_version", &layouts);
  EXPECT_EQ(1, layouts.GetSize());
  EXPECT_EQ(5u, d.doc.GetDlvVersion());
  // A non-empty stamp is replaced in place.
  LoadedDoc again(Dtd::k03, TreeText(Dtd::k03, "MEKAN16"));
  again.doc.SetDllDlvVersion("edelcore_doc_tests", "9");
  // The stamped text "6, 5, 0, 1" read back in packed form: 6000000 + 50000 + 0 + 1.
  EXPECT_EQ(6050001u, again.doc.GetDllVersion());
  EXPECT_EQ(9u, again.doc.GetDlvVersion());
  CTestModuleDoc none(Dtd::k03, "", 0);
  EXPECT_EQ(0u, none.GetDllVersion());
  none.SetDllDlvVersion("x", "1");  // nothing to stamp
}

TEST_F(DlvDocTest, SetupTreesPickTheFirstEntryOfADataName) {
  CTestModuleDoc doc(Dtd::k03, SuitePath(TestDir()), 1);
  std::string path = TestDir() + "/ctrl.cfg";
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ctrl cfg_version=\"12\">"
                   "<e data_name=\"meet\" n=\"1\"/><e data_name=\"meet\" n=\"2\"/><e data_name=\"plan\"/></ctrl>");
  CNodeOb* root = LoadXmlFile(SuitePath(path));
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(12u, doc.GetCfgVersion(root));
  CNodeOb* meet = doc.PickUpData(root, "meet");
  ASSERT_NE(nullptr, meet);
  // Both "meet" entries match, so the address check proves that the first in document order wins.
  EXPECT_EQ(root->GetChild(0), meet);
  EXPECT_EQ(nullptr, doc.PickUpData(root, "drawings"));
  EXPECT_EQ(nullptr, doc.PickUpData(nullptr, "meet"));
  EXPECT_EQ(0u, doc.GetCfgVersion(nullptr));

  // Defaults by path: an existing text is replaced, a missing path is made.
  CMapStringToString values;
  // Key paths start with the name of the root element. No x exists under e yet, so the first call
  // has to create it.
  values.SetAt("ctrl\\e\\x", "新");
  // An empty key names no node and is passed over.
  values.SetAt("", "skipped");
  doc.SetDefaultData(root, &values);
  CString text;
  root->GetChildByPathText("ctrl\\e\\x", text);
  EXPECT_EQ(CString("新"), text);
  // The path exists by now, so this run covers replacing the text instead of making the node.
  values.SetAt("ctrl\\e\\x", "次");
  doc.SetDefaultData(root, &values);
  root->GetChildByPathText("ctrl\\e\\x", text);
  EXPECT_EQ(CString("次"), text);
  // The tree was only lent to the document's methods and never set as its data, so the test frees
  // it.
  delete root;
}

TEST_F(DlvDocTest, TemplatesAreCopiedOnceWithProgress) {
  std::string bin = dir_ + "/bin";
  std::string src = bin + "/mlit_templates";
  WriteBytes(src + "/a.xls", "1");
  WriteBytes(src + "/b.doc", "2");
  WriteBytes(src + "/sub/c.xls", "3");
  WriteBytes(src + "/sub/deep/d.doc", "4");
  WriteBytes(dir_ + "/secret/e.txt", "outside");
  // The link leads out of the template folder. Following it would copy e.txt and add a fifth
  // progress step.
  std::filesystem::create_symlink(dir_ + "/secret", src + "/link");
  const char* oldBin = std::getenv("SUITE_BIN_DIR");
  // Copied into a string because setenv may invalidate the pointer from getenv. Later oldBin
  // serves only to tell an unset variable from an empty one.
  std::string keep = oldBin ? oldBin : "";
  setenv("SUITE_BIN_DIR", bin.c_str(), 1);

  CTestModuleDoc doc(Dtd::k03, "", 0);
  std::string data = dir_ + "/data";
  std::filesystem::create_directories(data);
  EXPECT_EQ(0, doc.ExistDocTemplate(SuitePath(data) + "\\"));
  // Static, so that the lambda can use it without a capture; only a captureless lambda converts to
  // a plain function pointer.
  static std::vector<int> percents;
  percents.clear();
  auto progress = [](long user, int percent) {
    EXPECT_EQ(77, user);
    percents.push_back(percent);
    return 0;
  };
  EXPECT_EQ(1, doc.CopyDocTemplate(SuitePath(data) + "\\", progress, 77));
  // Four files are copied, so each one advances the progress by 100 / 4 = 25.
  EXPECT_EQ((std::vector<int>{25, 50, 75, 100}), percents);
  std::string dest = data + u8"/doc_templates/土木工事共通仕様書を適用する請負工事に用いる帳票様式";
  EXPECT_EQ("4", ReadBytes(dest + "/sub/deep/d.doc"));
  EXPECT_FALSE(Exists(dest + "/link"));
  // The folder is accepted with or without a trailing backslash.
  EXPECT_EQ(1, doc.ExistDocTemplate(SuitePath(data)));
  // The templates are already there: the copy returns 0 and the callback is not called again, so
  // the count stays at 4.
  EXPECT_EQ(0, doc.CopyDocTemplate(SuitePath(data), progress, 77));
  EXPECT_EQ(4u, percents.size());

  if (oldBin)
    setenv("SUITE_BIN_DIR", keep.c_str(), 1);
  else
    unsetenv("SUITE_BIN_DIR");
}

TEST_F(DlvDocTest, CreatingSoftwareComesFromTheCommonOptionsElseTheShell) {
  // ComOption is shared by the whole program, so its values are saved here and put back at the end
  // for the tests that follow.
  CStringArray keepExt, keepVer;
  keepExt.Copy(ComOption.m_aryFileExt);
  keepVer.Copy(ComOption.m_aryFileVersion);
  BOOL keepFlag = ComOption.m_bEnableFileVer;
  CTestModuleDoc doc(Dtd::k03, "", 0);
  SHFILEINFOA shell = {};
  // SHGFI_USEFILEATTRIBUTES makes the shell answer from the name and attributes alone, so
  // report.docx need not exist.
  SHGetFileInfo("report.docx", FILE_ATTRIBUTE_NORMAL, &shell, sizeof shell, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);

  ComOption.m_aryFileExt.RemoveAll();
  ComOption.m_aryFileVersion.RemoveAll();
  // The extension and version arrays are matched by index. The extension is stored in upper case
  // to show that "docx" and "DocX" both match it.
  ComOption.m_aryFileExt.Add("DOCX");
  ComOption.m_aryFileVersion.Add("文書作成ソフト 2019");
  struct {
    BOOL enabled;
    const char* file;
    const char* expected;  // null: the shell's type name
  } cases[] = {{TRUE, "C:\\x\\report.docx", "文書作成ソフト 2019"},
               {TRUE, "C:\\x\\report.DocX", "文書作成ソフト 2019"},
               {FALSE, "C:\\x\\report.docx", nullptr},
               {TRUE, "C:\\x\\report.pdf", "pdf"}};
  for (const auto& c : cases) {
    ComOption.m_bEnableFileVer = c.enabled;
    CString got;
    EXPECT_EQ(1, doc.GetOrgFileVersion(c.file, got));
    if (!c.expected) {
      EXPECT_EQ(CString(shell.szTypeName), got) << c.file;
    } else if (std::string(c.expected) == "pdf") {
      SHFILEINFOA pdf = {};
      SHGetFileInfo(c.file, FILE_ATTRIBUTE_NORMAL, &pdf, sizeof pdf, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
      EXPECT_EQ(CString(pdf.szTypeName), got);
    } else {
      EXPECT_EQ(CString(c.expected), got) << c.file;
    }
  }
  CString untouched = "x";
  // An empty file name returns 0 and leaves the output string as it was.
  EXPECT_EQ(0, doc.GetOrgFileVersion("", untouched));
  EXPECT_EQ(CString("x"), untouched);

  ComOption.m_aryFileExt.Copy(keepExt);
  ComOption.m_aryFileVersion.Copy(keepVer);
  ComOption.m_bEnableFileVer = keepFlag;
}

TEST_F(DlvDocTest, CommonOptionsAreWrittenByEveryDocumentThatHasADataFolder) {
  BOOL keep = ComOption.m_bStartWinSize;
  {
    CTestModuleDoc none(Dtd::k03, "", 0);
    EXPECT_EQ(0, none.LoadComOption());
    EXPECT_EQ(0, none.SaveComOption());
  }
  std::filesystem::create_directories(dir_ + "/dlvsetting");
  ComOption.m_bStartWinSize = TRUE;
  { CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1); }  // written when the document goes
  ASSERT_TRUE(Exists(dir_ + "/dlvsetting/com_option.xml"));
  EXPECT_EQ(0, Shell("xmllint --noout '" + dir_ + "/dlvsetting/com_option.xml'"));
  // Reset after the file was written, so the flag can only become 1 again by being read from
  // com_option.xml.
  ComOption.m_bStartWinSize = FALSE;
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1);
  EXPECT_EQ(1, doc.LoadComOption());
  EXPECT_EQ(1, doc.GetStartWinSizeFlg());
  ComOption.m_bStartWinSize = keep;
}

TEST_F(DlvDocTest, ConstructionInformationIsShownThroughTheLibraryOfTheProgramFolder) {
  const char* oldBin = std::getenv("SUITE_BIN_DIR");
  std::string keep = oldBin ? oldBin : "";
  std::string log = dir_ + "/infocon.log";
  setenv("EDELDOC_INFOCON_LOG", log.c_str(), 1);
  CFrameWnd* frame = new CMainFrameBase;
  ASSERT_TRUE(frame->Create(nullptr, "工事完成図書"));
  AfxGetApp()->m_pMainWnd = frame;
  CTestModuleDoc doc(Dtd::k03, "", 345);
  const std::string with = TestPath("FAKE_SITEFIELDS_WITH"), without = TestPath("FAKE_SITEFIELDS_WITHOUT");
  // The first folder's library is called and logs its arguments, 345 being the document's number.
  // The second yields neither a call nor a message, and a folder that does not exist yields the
  // message.
  struct {
    const char* folder;  // program folder
    const char* message;  // null: nothing shown
    const char* call;     // what the library received, or "" when not called
  } cases[] = {{with.c_str(), nullptr, "1 345"},
               {without.c_str(), nullptr, ""},
               {"/nonexistent-program-folder", "error : SiteFields.dllが見つかりません", ""}};
  for (const auto& c : cases) {
    // Removed before each case, so a log left by the previous call cannot pass for this one's.
    std::filesystem::remove(log);
    setenv("SUITE_BIN_DIR", c.folder, 1);
    AfxTestHook hook;
    // The command of "工事情報(&I)..." reaches the handler through the document's command table.
    EXPECT_TRUE(doc.OnCmdMsg(32892, CN_COMMAND, nullptr, nullptr));
    if (c.message) {
      ASSERT_EQ(1u, hook.Shown().size()) << c.folder;
      EXPECT_EQ(std::string(c.message), hook.Shown()[0].text);
    } else {
      EXPECT_TRUE(hook.Shown().empty()) << c.folder;
    }
    EXPECT_EQ(std::string(c.call), Exists(log) ? ReadBytes(log) : std::string()) << c.folder;
  }
  // Cleared before the window goes, so the application does not keep a pointer to it.
  // DestroyWindow also frees the frame, as MFC frame windows delete themselves, so there is no
  // delete here.
  AfxGetApp()->m_pMainWnd = nullptr;
  frame->DestroyWindow();
  unsetenv("EDELDOC_INFOCON_LOG");
  if (oldBin)
    setenv("SUITE_BIN_DIR", keep.c_str(), 1);
  else
    unsetenv("SUITE_BIN_DIR");
}

TEST_F(DlvDocTest, HeadingIconsComeFromTheResourceLibrary) {
  CTestModuleDoc doc(Dtd::k03, "", 0);
  CImageList* icons = doc.GetHyoudaiImageList();
  ASSERT_NE(nullptr, icons);
  EXPECT_GT(icons->GetImageCount(), 1);
  IMAGEINFO info = {};
  ASSERT_TRUE(icons->GetImageInfo(0, &info));
  // rcImage is the icon's place within the whole image strip, so the width is taken as a
  // difference.
  EXPECT_EQ(16, info.rcImage.right - info.rcImage.left);
}
