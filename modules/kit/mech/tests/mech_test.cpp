// The mechanical-works family, both modules through one table: the modules'
// entries and resources, the document's set-up files and options, binders,
// items and files, the version conversion, the naming of original files and
// the unentered-item check.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <win/module.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "AssetLedgerApi.h"
#include "DLEditDlg.h"
#include "KitTestSupport.h"
#include "MechConvert.h"
#include "MechDoc.h"
#include "MechFrame.h"
#include "MechItemViews.h"
#include "MechModule.h"
#include "MechOption.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "fullledger.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using namespace kittest;

// One row per module. The Mech tests run once per row and read it through GetParam(), so
// expectations are built from these strings rather than written out for each module.
struct ModuleCase {
  mech::ModuleIndex index;
  const char* word;  // the word in the module's names
  // The criterion: it stands in manage_info of a data tree and on the root of the option, history
  // and control files. A control or option file carrying the other module's code is not taken.
  const char* code;
  // Starts the names of the module's set-up files: "mekan16" gives mekan16_ctrl.cfg in MastSet and
  // mekan16_history.xml in the settings folder.
  const char* prefix;
};

const ModuleCase kModules[] = {
    {mech::kMekan16, "Mekan16", "MEKAN16", "mekan16"},
    {mech::kAgrinMekan17, "AgrinMekan17", "AGRINMEKAN17", "agrinmekan17"},
};

// GoogleTest finds this by the argument's type and prints the word for a failing parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }

// The word becomes the last part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

// A compact picture of a tree: element[data_name](children) and text.
std::string Shape(CNodeOb* p) {
  // A missing tree gives "-" and not an empty text, because the caller below drops empty texts as
  // children that do not count.
  if (!p) return "-";
  if (p->GetNodeType() != CNodeOb::NODE_ELEMENT) return "";
  std::string s = static_cast<LPCTSTR>(p->EleName());
  // data_name is the one attribute that enters the picture. Two trees that differ in item_type,
  // for instance, have the same shape, so a test that cares must look at that attribute itself.
  CString strData = AttOf(p, "data_name");
  if (!strData.IsEmpty()) s += "[" + std::string(strData) + "]";
  CString strText;
  // A leaf, an element whose one child is text, is drawn with its value:
  // <dlv_version>5</dlv_version> becomes dlv_version=5. Text beside other children is left out.
  if (p->GetChildCnt() == 1 && p->GetChild(0)->GetNodeType() != CNodeOb::NODE_ELEMENT) {
    p->GetChildText(&strText);
    return s + "=" + std::string(strText);
  }
  std::string inner;
  for (int i = 0; i < p->GetChildCnt(); ++i) {
    std::string c = Shape(p->GetChild(i));
    if (c.empty()) continue;
    if (!inner.empty()) inner += ",";
    inner += c;
  }
  // Children follow in document order, so a comparison also checks the order: a binder with two
  // empty binders inside reads A[a](B[b],C[c]).
  return inner.empty() ? s : s + "(" + inner + ")";
}

// Parses through a temporary file because CXmlSax::LoadFile takes a path. The process number keeps
// test processes running side by side apart. The root is detached from the parser, so it outlives
// sax and belongs to the caller; a file that does not load gives null.
CNodeOb* ParseXml(const std::string& text) {
  std::string path = (fs::temp_directory_path() / ("mechparse_" + std::to_string(getpid()) + ".xml")).string();
  WriteBytes(path, text);
  CXmlSax sax;
  CNodeOb* p = sax.LoadFile(Win(path), false) ? sax.DetachEleOb() : nullptr;
  fs::remove(path);
  return p;
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// A data tree of the standard with the given text inside the binder list.
std::string TreeText(const char* code, const std::string& binders, const char* dlv = "6",
                     const char* dll = "7, 0, 1, 3") {
  // The defaults, layout 6 and dll version 7, 0, 1, 3, are the stamps a conversion leaves behind,
  // so a tree made without them counts as up to date. Tests that want a conversion pass an older
  // pair.
  return std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" + code +
         "</criterion><dll_version>" + dll + "</dll_version><dlv_version>" + dlv +
         "</dlv_version></manage_info><完成図書データ>" + binders + "</完成図書データ></dlvdata>\r\n";
}

// The binders of an empty construction, as the module makes them.
const char kAllBinders[] =
    "<発注図面 data_name=\"drawings\" item_type=\"binder\"><特記仕様書 data_name=\"spec\" item_type=\"binder\"/></発注図面>"
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\"/><施工計画書 data_name=\"plan\" item_type=\"binder\"/>"
    "<完成図書 data_name=\"k_book\" item_type=\"binder\"><B実施仕様書 data_name=\"b_spc\" item_type=\"binder\"/>"
    "<B計算書 data_name=\"b_check\" item_type=\"binder\"/><B施工図面 data_name=\"b_inst\" item_type=\"binder\"/>"
    "<B機器図 data_name=\"b_device\" item_type=\"binder\"/><B施工管理記録書 data_name=\"b_exam\" item_type=\"binder\"/>"
    "<B取扱説明書 data_name=\"b_manual\" item_type=\"binder\"/></完成図書>"
    "<施工図 data_name=\"k_draw\" item_type=\"binder\"><D台帳 data_name=\"d_ldr\" item_type=\"binder\"/>"
    "<D実施仕様書 data_name=\"d_spc\" item_type=\"binder\"/><D計算書 data_name=\"d_check\" item_type=\"binder\"/>"
    "<D施工図面 data_name=\"d_drawf\" item_type=\"binder\"/><D機器図 data_name=\"d_device\" item_type=\"binder\"/>"
    "<D施工管理記録書 data_name=\"d_exam\" item_type=\"binder\"/>"
    "<D取扱説明書 data_name=\"d_manual\" item_type=\"binder\"/></施工図>"
    "<その他資料 data_name=\"othrs\" item_type=\"binder\"/>";

// One program folder for the process: the set-up files of the tests, the
// modules and their version table, and the ledger library while a test
// wants it.
std::string ProgramDir() {
  // The static is filled by the first call; later calls just return the path. SetUp calls this
  // ahead of LoadLibrary so that the folder and SUITE_BIN_DIR are in place by then.
  static std::string dir = [] {
    std::string d = (fs::temp_directory_path() / ("mechkit_prog_" + std::to_string(getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d);
    // The set-up files are copied, not linked like the rest, because some tests overwrite or
    // remove them and must not touch the test data itself. A test that does so has to put them
    // back, as the folder serves the whole process.
    fs::copy(TestPath("MECH_TEST_DATA") + "/MastSet", d + "/MastSet", fs::copy_options::recursive);
    // The ledger library's settings of both standards, as installed, and
    // the string checker its editor binds from the program folder.
    for (const char* s : {"MLIT_DL", "MAFF_DL"})
      fs::create_directory_symlink(TestPath("MECH_BIN_DIR") + "/MastSet/" + s, d + "/MastSet/" + s);
    fs::create_symlink(TestPath("MECH_BIN_DIR") + "/libEdelVerify.so", d + "/libEdelVerify.so");
    fs::create_directory_symlink(TestPath("MECH_BIN_DIR") + "/versions", d + "/versions");
    for (const ModuleCase& m : kModules) {
      // The file is named lib<word>.so, while SetUp asks for <word>.dll; both are built from the
      // same word and have to change together.
      std::string lib = std::string("/lib") + m.word + ".so";
      fs::create_symlink(TestPath("MECH_BIN_DIR") + lib, d + lib);
    }
    setenv("SUITE_BIN_DIR", d.c_str(), 1);
    // An atexit handler is a plain function, so the lambda can capture nothing and builds the
    // folder's path again from the process number.
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("mechkit_prog_" + std::to_string(getpid()))); });
    return d;
  }();
  return dir;
}

// Ledger files as the ledger library tells them apart: by their root element
// under the module's ledger settings. The work type 用排水機場 is a
// facility ledger of the agricultural settings only.
std::string Ledger(const char* root) {
  // A root element with its version and no content is enough for telling the kind. Such a file is
  // not a filled ledger; tests that need one go through the editor with SaveFilledLedger.
  return std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<") + root + " DTD_version=\"01\"/>\r\n";
}
const std::string kFacility = Ledger("施設台帳");
const std::string kEquipment = Ledger("機器台帳");
const std::string kMaffFacility = Ledger("工種別情報_用排水機場");

// The ledger library's editor, answered as a user who fills every item of
// the ledger (with its first work type or kind) and saves it.
int SaveFilledLedger(CDialog* p) {
  // The cast is unchecked: this answer may be queued only for the ledger editor's dialogs,
  // IDD_DL_FACILITY and IDD_DL_EQUIPMENT.
  CDLData* pData = static_cast<CDLEditDlg*>(p)->m_pData;
  // The number is chosen before m_pRelated is read, so the fill below works on the related part as
  // it stands after the choice.
  pData->SetRelatedNo(1);
  fullledger::Fill(pData->m_pManage, 1);
  fullledger::Fill(pData->m_pRelated, 1);
  return AfxTestHook::Click(p, IDC_DL_SAVE);
}

// Switches the library on or off by making or removing its link in the program folder. The old
// link goes first, since creating one over an existing name fails; removing a link that is not
// there does no harm. The setting outlasts a test, which is why SetUp turns it on again.
void UseLedgerLibrary(bool bUse) {
  std::string link = ProgramDir() + "/libAssetLedger.so";
  fs::remove(link);
  if (bUse) fs::create_symlink(TestPath("MECH_BIN_DIR") + "/libAssetLedger.so", link);
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("MechKitTest") {}
};
// MFC works with one application object that registers itself when constructed. As a global it
// exists before main, and so before SetUp calls AfxWinInit.
CTestApp theApp;

// Gives each test its module's library loaded, an empty data folder, host values pointing there,
// options at their defaults and a fresh hook that answers dialogs and records messages. Documents
// are not made here: the tests hold them as locals, so their destructors, which write the settings
// files, run before TearDown removes the folder.
class Mech : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    // Loaded for the tests that call the module's exported entries by name. The assertion ends
    // SetUp when it fails, but GoogleTest still runs TearDown, which therefore checks m_lib for
    // null.
    m_lib = ::LoadLibrary((std::string(GetParam().word) + ".dll").c_str());
    ASSERT_NE(nullptr, m_lib) << "module " << GetParam().word << " not found in the program folder";
    m_dir = (fs::temp_directory_path() / ("mechkit_" + std::to_string(getpid()))).string();
    // Clears what an earlier test, or a crashed process with the same number, may have left, so a
    // test can rely on finding no settings files.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // m_host is handed over by address and is a member of this fixture, so TearDown withdraws it
    // with a null before the fixture goes away.
    mech::SetHostValuesForTest(&m_host);
    // The options belong to the module and not to a document, so edits made by one test would
    // reach the next without this reset.
    Options().SetDefaults();
    UseLedgerLibrary(true);
    m_hook.reset(new AfxTestHook);
  }
  void TearDown() override {
    m_hook.reset();
    mech::SetHostValuesForTest(nullptr);
    if (m_lib) ::FreeLibrary(m_lib);
    fs::remove_all(m_dir);
  }

  const mech::MechModule& Module() { return mech::Module(GetParam().index); }
  CMechOption& Options() { return mech::Options(Module()); }
  std::string Setting(const char* suffix) { return m_dir + "/data/dlvsetting/" + GetParam().prefix + "_" + suffix; }
  // The folder of construction 1, the number set in m_host. SetUp does not create it, and tests
  // that run several cases remove it between them so that files of one case do not meet those of
  // the next.
  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::unique_ptr<CMechDoc> NewDoc() { return std::unique_ptr<CMechDoc>(new CMechDoc(Module())); }
  // A document holding the given tree (not read from a file).
  std::unique_ptr<CMechDoc> DocWith(const std::string& binders) {
    // Skips the opening of a file, so no conversion runs: the document holds the tree just as
    // given, with the stamps TreeText puts in by default.
    auto doc = NewDoc();
    doc->SetHostValues(m_host);
    doc->SetTreeData(ParseXml(TreeText(GetParam().code, binders)));
    return doc;
  }
  // Counts the messages recorded since the hook was made that contain the text. The match is by
  // substring: "9個以上は追加できません。" is also found in the message for 999, so a test that expects
  // several limits needs a new hook for each.
  int Shown(const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : m_hook->Shown())
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }

  HMODULE m_lib = nullptr;
  std::string m_dir;
  MechHostValues m_host;
  // Replacing the object starts an empty record of messages, which the limit test uses between its
  // cases.
  std::unique_ptr<AfxTestHook> m_hook;
};

INSTANTIATE_TEST_SUITE_P(Family, Mech, ::testing::ValuesIn(kModules), CaseName);

// ---- The module's entries and its own resources ----------------------------------------

TEST_P(Mech, EmptyTreeNestsTheBindersAndCarriesTheModuleValues) {
  typedef CNodeOb* (*PFN_Empty)();
  typedef CString (*PFN_Name)();
  // The entry is looked up by its exported name and cast without a check, so the typedefs above
  // must match the signatures the module exports.
  auto pEmpty = reinterpret_cast<PFN_Empty>(::GetProcAddress(m_lib, "DLLGetEmptyDlvTree"));
  auto pCriterion = reinterpret_cast<PFN_Name>(::GetProcAddress(m_lib, "GetCriterion"));
  auto pChk = reinterpret_cast<PFN_Name>(::GetProcAddress(m_lib, "GetXmlChkFName"));
  ASSERT_TRUE(pEmpty && pCriterion && pChk);
  EXPECT_STREQ(GetParam().code, pCriterion());
  EXPECT_EQ(std::string(GetParam().prefix) + "_xmlchk.cfg", std::string(pChk()));

  // Two calls must give two separate trees, each owned by the caller; a shared one would be
  // deleted twice here.
  std::unique_ptr<CNodeOb> a(pEmpty()), b(pEmpty());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  // A new tree carries layout 5, not 6. It is brought to 6 when the construction is opened, as the
  // test of opening a new construction shows.
  std::unique_ptr<CNodeOb> expected(ParseXml(TreeText(GetParam().code, kAllBinders, "5")));
  EXPECT_EQ(Shape(expected.get()), Shape(a.get()));
  EXPECT_EQ(Shape(a.get()), Shape(b.get()));
  // Looked at separately because Shape leaves item_type out.
  CNodeOb* pSpec = a->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\特記仕様書");
  EXPECT_STREQ("binder", AttOf(pSpec, "item_type"));

  // Without an output job nothing was checked, which is not "nothing missing".
  typedef int (*PFN_Flag)();
  auto pFlag = reinterpret_cast<PFN_Flag>(::GetProcAddress(m_lib, "DLLGetUnInpChkFlg"));
  ASSERT_NE(nullptr, pFlag);
  EXPECT_EQ(-1, pFlag());
}

TEST_P(Mech, TheTemplateMakesTheModulesOwnDocumentWhichNamesItselfInItsMessages) {
  typedef CDocTemplate* (*PFN_Template)();
  auto pTemplateEntry = reinterpret_cast<PFN_Template>(::GetProcAddress(m_lib, "DLLDocTemplate"));
  ASSERT_NE(nullptr, pTemplateEntry);
  std::unique_ptr<CDocTemplate> tmpl(pTemplateEntry());
  ASSERT_TRUE(tmpl && tmpl->m_pDocClass);
  // For example CMekan16Doc. The message checked below starts with the same name, so code shared
  // by both modules has to report the class of the module it runs in.
  std::string docClass = std::string("C") + GetParam().word + "Doc";
  EXPECT_EQ(docClass, tmpl->m_pDocClass->m_lpszClassName);
  std::unique_ptr<CDocument> doc(dynamic_cast<CDocument*>(tmpl->m_pDocClass->CreateObject()));
  ASSERT_NE(nullptr, doc);
  EXPECT_TRUE(doc->OnNewDocument());  // no data tree file from a host: a new construction
  EXPECT_EQ(1, Shown((docClass + "::OnNewDocument()\n新規工事作成").c_str()));

  // The frame and the view the template names are the module's own; the
  // view is the one the design and completion document binders show.
  ASSERT_TRUE(tmpl->m_pFrameClass && tmpl->m_pViewClass);
  EXPECT_EQ(std::string("CMainFrame") + GetParam().word, tmpl->m_pFrameClass->m_lpszClassName);
  EXPECT_EQ(std::string("C") + GetParam().word + "View", tmpl->m_pViewClass->m_lpszClassName);
  std::unique_ptr<CObject> frame(tmpl->m_pFrameClass->CreateObject());
  ASSERT_NE(nullptr, frame);
  // The class has the module's own name but must still be a CMechFrame, whose behaviour both
  // modules share.
  EXPECT_NE(nullptr, dynamic_cast<CMechFrame*>(frame.get()));
  std::unique_ptr<CObject> view(tmpl->m_pViewClass->CreateObject());
  ASSERT_NE(nullptr, view);
  EXPECT_NE(nullptr, dynamic_cast<CMechDesignView*>(view.get()));
  // A view class without runtime information of its own would report its base class here, although
  // the template names it correctly.
  EXPECT_EQ(tmpl->m_pViewClass, view->GetRuntimeClass());
}

TEST_P(Mech, FirstStartWritesTheListsFromTheModuleAndDestructionWritesAllThree) {
  {
    // The document lives in a block of its own, so the checks after the block see what its
    // destructor wrote.
    auto doc = NewDoc();
    EXPECT_NE(nullptr, doc->GetHistoryData());
    EXPECT_NE(nullptr, doc->GetCandidateData());
    EXPECT_NE(nullptr, doc->GetListData());
    EXPECT_NE(nullptr, doc->GetXmlChkData());
    std::string src = TestPath("MECH_MODULE_SOURCES") + "/" + GetParam().word;
    // The settings folder was empty, so the files must now equal the module's own lists byte for
    // byte.
    EXPECT_EQ(ReadBytes(src + "/history.xml"), ReadBytes(Setting("history.xml")));
    EXPECT_EQ(ReadBytes(src + "/candidate.xml"), ReadBytes(Setting("candidate.xml")));
    EXPECT_NE(std::string::npos, ReadBytes(Setting("history.xml")).find(std::string("criterion=\"") + GetParam().code));
    // With both files removed while the document is open, their presence after the block can only
    // come from the destructor.
    fs::remove(Setting("history.xml"));
    fs::remove(Setting("candidate.xml"));
  }
  for (const char* f : {"history.xml", "candidate.xml", "option.xml"}) EXPECT_TRUE(fs::exists(Setting(f))) << f;
  EXPECT_EQ(0, Shown("図書設定ファイル"));
}

TEST_P(Mech, ListsOfAnyVersionAreKeptAndSetUpFilesOfAnotherStandardAreDropped) {
  // The criterion is right and the version is an old one: such a list holds the user's entries and
  // must be loaded, not replaced by the module's.
  std::string old = std::string(kXmlHead) + "<history_list criterion=\"" + GetParam().code +
                    "\" cfg_version=\"1\"><history_data data_name=\"meet\"/></history_list>\r\n";
  WriteBytes(Setting("history.xml"), old);
  std::string ctrl = ProgramDir() + "/MastSet/" + GetParam().prefix + "_ctrl.cfg";
  std::string list = ProgramDir() + "/MastSet/" + GetParam().prefix + "_list.cfg";
  // Both files lie in the program folder that the whole process shares, so their bytes are kept
  // and written back once the document is gone.
  std::string savedCtrl = ReadBytes(ctrl), savedList = ReadBytes(list);
  const char* other = GetParam().index == mech::kMekan16 ? "AGRINMEKAN17" : "MEKAN16";
  // The control file is there but belongs to the other module, and the list file is missing. Both
  // end as null data, yet only the missing file brings a message.
  WriteBytes(ctrl, std::string(kXmlHead) + "<ctrl_data criterion=\"" + other + "\"/>\r\n");
  fs::remove(list);
  {
    auto doc = NewDoc();
    EXPECT_EQ(nullptr, doc->GetCtrlData());
    EXPECT_EQ(nullptr, doc->GetListData());
    ASSERT_NE(nullptr, doc->GetHistoryData());
    EXPECT_STREQ("1", AttOf(doc->GetHistoryData(), "cfg_version"));
  }
  WriteBytes(ctrl, savedCtrl);
  WriteBytes(list, savedList);
  EXPECT_EQ(1, Shown("図書設定ファイルが存在しません"));  // the missing list only
  // The destructor wrote the list back with its old version, so the number is not raised on the
  // way through.
  EXPECT_NE(std::string::npos, ReadBytes(Setting("history.xml")).find("cfg_version=\"1\""));
}

// ---- Options ----------------------------------------------------------------------------------

TEST_P(Mech, OptionFileRoundTripKeepsEveryKeyInOrder) {
  CMechOption& o = Options();
  // One value of each sort is changed: a text, a flag, an entry inside a list and a path, so that
  // the reading back covers each way of storing.
  o.m_strMeetMaker = "山田";
  o.m_bEnablePath = TRUE;
  o.m_aryOthrsFileName.SetAt(1, "PRX");
  o.m_strDExamPath = "C:\\exam";
  std::string path = Setting("option.xml");
  ASSERT_EQ(1, o.SaveOption(Win(path)));
  std::string text = ReadBytes(path);
  size_t at = text.find(std::string("<option_data criterion=\"") + GetParam().code + "\"");
  ASSERT_NE(std::string::npos, at);
  // Each search starts where the last key was found, so a key that is missing or stands before its
  // predecessor is not found and fails the test.
  for (int i = 0; i < CMechOption::kKeyCount; ++i) {
    size_t next = text.find(std::string("<") + CMechOption::kKeys[i], at);
    ASSERT_NE(std::string::npos, next) << CMechOption::kKeys[i];
    at = next;
  }
  EXPECT_EQ(45, CMechOption::kKeyCount);

  // Back to the defaults first, so the edited values checked below can only come from the file.
  o.SetDefaults();
  ASSERT_EQ(1, o.LoadOption(Win(path)));
  EXPECT_STREQ("山田", o.m_strMeetMaker);
  EXPECT_TRUE(o.m_bEnablePath);
  EXPECT_STREQ("PRX", o.m_aryOthrsFileName[1]);
  EXPECT_STREQ("C:\\exam", o.m_strDExamPath);
  EXPECT_TRUE(o.m_bShowWnd);

  // Saving the same values leaves the file as it is.
  struct stat before, after;
  ASSERT_EQ(0, stat(path.c_str(), &before));
  ASSERT_EQ(1, o.SaveOption(Win(path)));
  ASSERT_EQ(0, stat(path.c_str(), &after));
  // A file replaced by a new one would have another inode, and a file rewritten in place another
  // time; together the two checks show that the second save wrote nothing.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_P(Mech, OptionFileReadsFlagsTextsAndListsAsWritten) {
  // The rows show the reading rules. Only the upper-case TRUE counts as true, so "true" turns the
  // flag off. An element that is left out, or an empty add_path, keeps the default. In the last
  // row the criterion is another one, so neither its FALSE nor its list is taken.
  struct Case {
    const char* body;
    // Null stands for the module's own code.
    const char* criterion;
    bool bEnableMeet;
    bool bAddPathDefault;
    const char* firstKind;
  } cases[] = {
      {"<enable_meet>true</enable_meet>", nullptr, false, true, "その他"},
      {"<enable_meet>TRUE</enable_meet><add_path/>", nullptr, true, true, "その他"},
      {"<add_path>D:\\work</add_path><othrsfile_type><data>写真</data></othrsfile_type>", nullptr, true, false,
       "写真"},
      {"<enable_meet>FALSE</enable_meet><othrsfile_type><data>写真</data></othrsfile_type>", "OTHER", true, true,
       "その他"},
  };
  std::string path = Setting("option.xml");
  for (const Case& c : cases) {
    CMechOption& o = Options();
    o.SetDefaults();
    // The default is asked from the options and not written out, since it depends on the machine
    // the test runs on.
    CString strDesktop = o.m_strAddPath;
    WriteBytes(path, std::string(kXmlHead) + "<option_data criterion=\"" + (c.criterion ? c.criterion : GetParam().code) +
                         "\">" + c.body + "</option_data>\r\n");
    o.LoadOption(Win(path));
    EXPECT_EQ(c.bEnableMeet, o.m_bEnableMeet == TRUE) << c.body;
    EXPECT_EQ(c.bAddPathDefault, o.m_strAddPath == strDesktop) << c.body;
    EXPECT_STREQ(c.firstKind, o.m_aryOthrsFileType[0]) << c.body;
    // A list in the file replaces the three default entries as a whole: one entry in the file
    // leaves one.
    EXPECT_EQ(c.firstKind == std::string("写真") ? 1 : 3, o.m_aryOthrsFileType.GetSize()) << c.body;
  }
}

TEST_P(Mech, NamingLeavesTheOptionsOfAnOpenDocumentAlone) {
  std::string path = Setting("option.xml");
  WriteBytes(path, std::string(kXmlHead) + "<option_data criterion=\"" + GetParam().code +
                       "\"><othrsfile_name><data>FILE</data></othrsfile_name></option_data>\r\n");
  {
    auto doc = NewDoc();
    EXPECT_STREQ("FILE", Options().m_aryOthrsFileName[0]);
    Options().m_aryOthrsFileName.SetAt(0, "EDIT");  // an edit not saved yet
    { CNamingFilesMech naming(Module(), nullptr, m_host.dataPath); }
    EXPECT_STREQ("EDIT", Options().m_aryOthrsFileName[0]);
  }
  // No document is open now to save this value, so the next naming reads the file and finds the
  // EDIT that the closed document stored.
  Options().m_aryOthrsFileName.SetAt(0, "LOST");
  { CNamingFilesMech naming(Module(), nullptr, m_host.dataPath); }
  EXPECT_STREQ("EDIT", Options().m_aryOthrsFileName[0]);  // read again: the document saved its edit
}

// ---- Binders -----------------------------------------------------------------------------------

TEST_P(Mech, BinderChecksAndRepairs) {
  std::string full = kAllBinders;
  // After the complete tree come three broken ones: a second 特記仕様書 beside the first, everything
  // from 完成図書 on cut off, and the last two binders inside 完成図書 removed. A binder too many counts
  // as broken just like one too few.
  struct Case {
    std::string binders;
    int ok;
  } cases[] = {
      {full, 1},
      {std::string(full).replace(full.find("<特記仕様書"), 0,
                                 "<特記仕様書 data_name=\"spec\" item_type=\"binder\"/>"),
       0},
      {full.substr(0, full.find("<完成図書")), 0},
      {std::string(full).erase(full.find("<B施工管理記録書"), full.find("</完成図書>") - full.find("<B施工管理記録書")), 0},
  };
  for (const Case& c : cases) {
    auto doc = DocWith(c.binders);
    EXPECT_EQ(c.ok, doc->ChkBinder()) << c.binders;
    if (c.ok) continue;
    // Only the two trees that lack binders are repaired here; for the doubled binder the test
    // stops at the failed check.
    if (c.binders.find("<完成図書") == std::string::npos || c.binders.find("<B施工管理記録書") == std::string::npos) {
      doc->CorrectBinder();
      EXPECT_EQ(1, doc->ChkBinder());
      std::unique_ptr<CNodeOb> expected(ParseXml(TreeText(GetParam().code, kAllBinders)));
      // The repaired tree must equal the complete one in order and nesting, not merely hold the
      // same binders.
      EXPECT_EQ(Shape(expected.get()), Shape(doc->GetTreeData()));
    }
  }
}

TEST_P(Mech, DataNodesFilePlacesAndExportNames) {
  auto doc = DocWith(kAllBinders);
  CNodeOb* pTree = doc->GetTreeData();
  for (const char* k : {"spec", "k_book", "d_exam", "othrs", "drawings"})
    EXPECT_STREQ(k, AttOf(doc->GetDataNode(pTree, k), "data_name")) << k;
  EXPECT_EQ(nullptr, doc->GetDataNode(pTree, "facility"));

  // All items count, each binder's direct items only.
  EXPECT_EQ(0, doc->GetHyoudaiAllCnt());
  CNodeOb* pDraw = doc->GetDataNode(pTree, "drawings");
  pDraw->AddChild("図面情報");
  pDraw->AddChild("図面フォルダ")->AddChild("図面情報");
  doc->GetDataNode(pTree, "spec")->AddChild("図面情報");
  doc->GetDataNode(pTree, "b_device")->AddChild("機器図情報");
  doc->GetDataNode(pTree, "d_ldr")->AddChild("台帳情報");
  EXPECT_EQ(3, doc->GetHyoudaiAllCnt());

  std::unique_ptr<CNodeOb> file(new CNodeOb(CString("オリジナルファイル名"), nullptr));
  file->AddChild(CString("A.DOC"), static_cast<UINT>(CNodeOb::NODE_TEXT));
  // The folder may come with or without its closing backslash. The kind decides about the ORG
  // folder: meet and othrs files lie in it, d_drawf files directly in the folder given.
  EXPECT_STREQ("C:\\d\\ORG\\A.DOC", doc->GetFilePathName("C:\\d\\", "meet", file.get()));
  EXPECT_STREQ("C:\\d\\A.DOC", doc->GetFilePathName("C:\\d", "d_drawf", file.get()));
  // An empty foldername adds nothing to the path, and the call takes the attribute off the record,
  // as the count of zero below shows.
  file->AddAtt(CString("foldername"), CString(""));
  EXPECT_STREQ("C:\\d\\ORG\\A.DOC", doc->GetFilePathName("C:\\d", "othrs", file.get()));
  EXPECT_EQ(0, file->GetAttCnt());

  // The XML name differs for each of these binders, while a DTD may be shared: b_spc and d_spc
  // export to BS.XML and DS.XML but both name SPC01.DTD.
  struct Case {
    const char* kind;
    const char* xml;
    const char* dtd;
  } cases[] = {{"drawings", "DRAWINGS.XML", "DRW_M01.DTD"}, {"d_drawf", "D_DRAWF.XML", "DRW_M01.DTD"},
               {"b_spc", "BS.XML", "SPC01.DTD"},           {"d_spc", "DS.XML", "SPC01.DTD"},
               {"d_ldr", "DL.XML", "LDR01.DTD"},           {"othrs", "OTHRS.XML", "OTHRS01.DTD"}};
  for (const Case& c : cases) {
    CString x, d;
    doc->ExportXml(c.kind, Win(m_dir), nullptr, x);
    doc->ExportDtd(c.kind, Win(m_dir), nullptr, d);
    EXPECT_STREQ(c.xml, x) << c.kind;
    EXPECT_STREQ(c.dtd, d) << c.kind;
  }
}

// ---- Version conversion -------------------------------------------------------------------

TEST_P(Mech, ConversionStepsStampLayoutSixAndWriteBackOnlyWhenAStepRan) {
  // Layouts 4 and 5 go up to 6 with a new dll version. Layout 2 keeps both stamps, though its file
  // is written. At layout 6 the dll version decides: 6,5,0,5 still gets a step, 6, 5, 0, 6 does
  // not, and then the file stays untouched.
  struct Case {
    const char* dlv;
    const char* dll;
    int readOnly;
    const char* dlvAfter;
    const char* dllAfter;
    bool written;
  } cases[] = {
      {"5", "6, 5, 0, 6", 0, "6", "7, 0, 1, 3", true},
      {"4", "6, 5, 0, 6", 0, "6", "7, 0, 1, 3", true},
      {"2", "6, 5, 0, 6", 0, "2", "6, 5, 0, 6", true},
      {"6", "6,5,0,5", 0, "6", "7, 0, 1, 3", true},
      {"6", "6, 5, 0, 6", 0, "6", "6, 5, 0, 6", false},
      {"5", "6, 5, 0, 6", 1, "6", "7, 0, 1, 3", false},  // another user holds the construction
  };
  std::string path = m_dir + "/Dlv00001.dlv";
  for (const Case& c : cases) {
    std::string text = TreeText(GetParam().code, "", c.dlv, c.dll);
    WriteBytes(path, text);
    std::unique_ptr<CNodeOb> tree(ParseXml(text));
    // The converter changes the caller's tree in place. An empty path stands for a construction
    // that may not be written: the tree is converted all the same, and the file keeps its old
    // bytes.
    CFileConvertMech conv(Module(), tree.get(), m_host.dataPath, 1, c.readOnly ? CString() : Win(path));
    EXPECT_EQ(1, conv.Convert());
    EXPECT_STREQ(c.dlvAfter, TextAt(tree.get(), "dlvdata\\manage_info\\dlv_version")) << c.dlv << " " << c.dll;
    EXPECT_STREQ(c.dllAfter, TextAt(tree.get(), "dlvdata\\manage_info\\dll_version")) << c.dlv << " " << c.dll;
    EXPECT_EQ(c.written, ReadBytes(path) != text) << c.dlv << " " << c.dll;
  }
}

TEST_P(Mech, OutputJobWritesItsConversionBackOnlyWhileItCanTakeTheLock) {
  std::string path = Con() + "/Dlv00001.dlv";
  std::string lock = Con() + "/Dlv00001.lck";
  std::string text = TreeText(GetParam().code, "", "5");
  // With a lock file already there the output still works on the converted tree, but the
  // construction's file must not change. Without one the conversion is written back.
  for (bool bHeld : {true, false}) {
    WriteBytes(path, text);
    fs::remove(lock);
    if (bHeld) WriteBytes(lock, "[PC01]someone\r\n");
    std::unique_ptr<CNodeOb> tree(ParseXml(text));
    EXPECT_EQ(1, mech::ConvertForOutput(Module(), tree.get(), m_host.dataPath, 1));
    EXPECT_STREQ("6", TextAt(tree.get(), "dlvdata\\manage_info\\dlv_version"));
    EXPECT_EQ(bHeld, ReadBytes(path) == text) << (bHeld ? "held" : "free");
    // A lock the job took itself is gone afterwards, so a lock file may remain only where somebody
    // else's was there before; its text must then be unchanged.
    EXPECT_EQ(bHeld, fs::exists(lock));
    if (bHeld) {
      EXPECT_EQ("[PC01]someone\r\n", ReadBytes(lock));
    }
  }
}

TEST_P(Mech, ImportedDataGetsTheNewOriginalFileNamesAndReportsEachChange) {
  auto doc = DocWith(kAllBinders);
  struct Case {
    const char* kind;
    const char* prefix;
  } cases[] = {{"meet", "打合せ簿"}, {"plan", "施工計画書"}};
  for (const Case& c : cases) {
    std::string old = std::string(c.prefix) + "オリジナルファイル名";
    std::unique_ptr<CNodeOb> binder(ParseXml(std::string(kXmlHead) + "<b><item><オリジナルファイル情報><" + old +
                                             ">a.doc</" + old + "></オリジナルファイル情報></item></b>\r\n"));
    // Static, so that the lambda below can use it without a capture. It keeps its text from one
    // case to the next and is cleared for that reason.
    static std::string s_log;
    s_log.clear();
    auto log = [](long, CString, CString strText, int, int, int) {
      s_log += static_cast<LPCTSTR>(strText);
      return 0;
    };
    // Renames the element inside each record, here 打合せ簿オリジナルファイル名 to オリジナルファイル名, keeps the file
    // name in it and reports the change through the callback.
    doc->ChkDataStructure(c.kind, binder.get(), log, 0, 0, 0);
    EXPECT_STREQ("a.doc", TextAt(binder.get(), "item\\オリジナルファイル情報\\オリジナルファイル名")) << c.kind;
    EXPECT_NE(std::string::npos, s_log.find("a.docの<" + old + ">を<オリジナルファイル名>に変更しました。")) << s_log;
  }
}

TEST_P(Mech, OpeningANewConstructionConvertsItsFileAndDropsTheNewFileMark) {
  std::string path = Con() + "/Dlv00001.dlv";
  std::string text = TreeText(GetParam().code, kAllBinders, "5");
  // The 9 is the length of "<dlvdata>", which gives way to the same tag with the mark in it.
  text.replace(text.find("<dlvdata>"), 9, "<dlvdata new_file=\"true\">");
  WriteBytes(path, text);
  // The document takes the path from the host values, so it is set before the document is made.
  m_host.dlvFilePath = Win(path);
  auto doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(Win(path)));
  std::string after = ReadBytes(path);
  EXPECT_NE(std::string::npos, after.find("<dlv_version>6</dlv_version>"));
  // The file written by the conversion still has the mark, while the tree in memory has lost it.
  // The mark is thus dropped from the tree after that write and leaves the file with the next
  // save.
  EXPECT_NE(std::string::npos, after.find("new_file"));
  // The mark leaves the tree that the close saves.
  EXPECT_STREQ("dlvdata", doc->GetTreeData()->EleName());
  EXPECT_STREQ("", AttOf(doc->GetTreeData(), "new_file"));
  EXPECT_STREQ("6", TextAt(doc->GetTreeData(), "manage_info\\dlv_version"));
}

// ---- Original-file naming -----------------------------------------------------------------

const char kBookItems[] =
    "<B取扱説明書 data_name=\"b_manual\" item_type=\"binder\">"
    "<取扱説明書情報><オリジナルファイル情報 no=\"1\"><file_path>x\\a.pdf</file_path></オリジナルファイル情報>"
    "<オリジナルファイル情報 no=\"3\"><file_path>x\\c.html</file_path></オリジナルファイル情報>"
    "<オリジナルファイル情報 no=\"2\"><file_path>x\\b</file_path></オリジナルファイル情報></取扱説明書情報>"
    "<取扱説明書情報><オリジナルファイル情報 no=\"1\"><file_path>x\\d.doc</file_path></オリジナルファイル情報>"
    "</取扱説明書情報></B取扱説明書>";

// Lists the names in document order, with "| " after each item, so an item without files shows as
// a lone bar. A record without a name still adds a space.
std::string Names(CNodeOb* pBinder) {
  std::string s;
  for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    for (int k = 0; k < pItem->GetChildCnt(); ++k) {
      CNodeOb* pEntry = pItem->GetChild(k);
      if (pEntry->EleName() != "オリジナルファイル情報") continue;
      s += std::string(TextAt(pEntry, "オリジナルファイル名")) + " ";
    }
    s += "| ";
  }
  return s;
}

TEST_P(Mech, BookFilesAreNamedByBinderItemAndNumberInNumberOrder) {
  std::string binders = std::string("<完成図書 data_name=\"k_book\" item_type=\"binder\">") + kBookItems + "</完成図書>";
  std::unique_ptr<CNodeOb> tree(ParseXml(TreeText(GetParam().code, binders)));
  CNamingFilesMech naming(Module(), tree.get(), m_host.dataPath);
  EXPECT_EQ(1, naming.NamingAll());
  CNodeOb* pBinder = naming.FindKindNode("b_manual");
  // The records stand in the tree as 1, 3, 2 and come out as 1, 2, 3, so naming also sorts them.
  // The item's place gives the 001. Extensions turn to upper case, html becomes HTM, and x\b,
  // which has none, gets none.
  EXPECT_EQ("BM001_1.PDF BM001_2 BM001_3.HTM | BM002_1.DOC | ", Names(pBinder));
  naming.NamingAll();  // twice gives the same names
  EXPECT_EQ("BM001_1.PDF BM001_2 BM001_3.HTM | BM002_1.DOC | ", Names(pBinder));
}

TEST_P(Mech, LedgersAreNamedByTheKindTheLedgerLibraryTellsUnderTheModulesSettings) {
  fs::create_directories(m_dir + "/data/L");
  WriteBytes(m_dir + "/data/L/f1.xml", kFacility);
  WriteBytes(m_dir + "/data/L/e1.xml", kEquipment);
  WriteBytes(m_dir + "/data/L/m1.xml", kMaffFacility);
  std::string items;
  // Makes one ledger item with a record per file. The name "old" lets the test see later which
  // records were left alone.
  auto item = [](std::initializer_list<const char*> files) {
    std::string s = "<台帳情報>";
    for (const char* f : files)
      s += std::string("<オリジナルファイル情報><オリジナルファイル名>old</オリジナルファイル名><file_path>L\\") + f +
           "</file_path></オリジナルファイル情報>";
    return s + "</台帳情報>";
  };
  std::string binders = "<施工図 data_name=\"k_draw\" item_type=\"binder\"><D台帳 data_name=\"d_ldr\" item_type=\"binder\">" +
                        item({"f1.xml"}) + item({}) + item({"e1.xml"}) +
                        item({"f1.xml", "f1.xml", "f1.xml", "f1.xml", "f1.xml", "f1.xml", "f1.xml", "f1.xml", "f1.xml",
                              "f1.xml", "f1.xml", "f1.html"}) +
                        item({"m1.xml"}) + "</D台帳></施工図>";
  bool bMaff = GetParam().index == mech::kAgrinMekan17;
  std::unique_ptr<CNodeOb> tree(ParseXml(TreeText(GetParam().code, binders)));
  {
    CNamingFilesMech naming(Module(), tree.get(), m_host.dataPath);
    // The result is 0 when an item's kind cannot be told, which happens here for m1.xml under the
    // settings of Mekan16; the other items are named nevertheless.
    EXPECT_EQ(bMaff ? 1 : 0, naming.NamingBinder("d_ldr", "DL"));
    std::string names = Names(naming.FindKindNode("d_ldr"));
    // Facility ledgers get DLI and equipment ledgers DLA, each with its own count: the equipment
    // ledger in between is DLA001 and the next facility item DLI002. The item without files uses
    // up no number.
    EXPECT_EQ(0u, names.find("DLI001_1.XML | | DLA001_1.XML | DLI002_1.XML "));
    // The twelfth record of the fourth item: the file number grows past nine without padding, and
    // the extension stays HTML, unlike in the book binders.
    EXPECT_NE(std::string::npos, names.find("DLI002_12.HTML |"));
    EXPECT_NE(std::string::npos, names.find(bMaff ? "DLI003_1.XML" : "old |"));
  }
  // Without the ledger library no kind is known: every ledger keeps its names.
  UseLedgerLibrary(false);
  // A new tree is needed, because the first one already carries names beginning with DL and would
  // hide a naming that did not happen.
  std::unique_ptr<CNodeOb> fresh(ParseXml(TreeText(GetParam().code, binders)));
  CNamingFilesMech naming(Module(), fresh.get(), m_host.dataPath);
  EXPECT_EQ(0, naming.NamingBinder("d_ldr", "DL"));
  EXPECT_EQ(std::string::npos, Names(naming.FindKindNode("d_ldr")).find("DL"));
}

// ---- Items and files ----------------------------------------------------------------------

TEST_P(Mech, DrawingsTakeTheirPartsAndNumbersFromStandardNames) {
  auto doc = DocWith(kAllBinders);
  doc->SetMeetOpEnable(0);
  CNodeOb* pDrawf = doc->GetDataNode(doc->GetTreeData(), "d_drawf");
  CNodeOb* pExisting = pDrawf->AddChild("図面情報");
  // A drawing already numbered 12, from which the numbers of files without a standard name go on.
  pExisting->AddChild("図面番号", "12");
  std::string src = m_dir + "/src";
  for (const char* f : {"D0PL001Z.P21", "d0pl002z.p21", "plan.dwg"}) WriteBytes(src + "/" + f, "drawing");
  CStringArray files;
  for (const char* f : {"D0PL001Z.P21", "d0pl002z.p21", "plan.dwg"}) files.Add(Win(src + "/" + f));
  CNodeList added(0);
  doc->AddDrawingFiles(pDrawf, &files, CString(), nullptr, 0, &added, 1, 0);
  ASSERT_EQ(3, added.GetCount());
  CNodeOb* pRule = added.GetObjectA(0)->GetChild("図面ファイル名");
  CString t;
  pRule->GetChildText(&t);
  EXPECT_STREQ("D0PL001Z.P21", t);
  // D0PL001Z is cut by position into D, 0, PL, 001 and Z; its 001 then gives the drawing number 1.
  EXPECT_EQ("D 0 PL 001 Z", std::string(AttOf(pRule, "ライフサイクル") + " " + AttOf(pRule, "整理番号") + " " +
                                         AttOf(pRule, "図面種類") + " " + AttOf(pRule, "図面番号") + " " +
                                         AttOf(pRule, "改定履歴")));
  EXPECT_STREQ("1", TextAt(added.GetObjectA(0), "図面番号"));
  CNodeOb* pLower = added.GetObjectA(1)->GetChild("図面ファイル名");
  // The lower-case name does not count as a standard one: the element gets no file name, and its
  // attributes take set values such as C and 0 instead of parts of the name.
  EXPECT_EQ(0, pLower->GetChildCnt());
  EXPECT_STREQ("C", AttOf(pLower, "ライフサイクル"));
  EXPECT_STREQ("0", AttOf(pLower, "改定履歴"));
  // Numbering goes on from the existing 12, but 13 stays unused, since the first file of the batch
  // took its 1 from its name. The two other files get 14 and 15.
  EXPECT_STREQ("14", TextAt(added.GetObjectA(1), "図面番号"));
  EXPECT_STREQ("15", TextAt(added.GetObjectA(2), "図面番号"));
  EXPECT_STREQ("plan", TextAt(added.GetObjectA(2), "図面名"));
  EXPECT_TRUE(fs::exists(Con() + "/D_DRAWF/plan.dwg"));
  EXPECT_NE(nullptr, added.GetObjectA(2)->GetChildByPath("図面情報\\その他\\成果品保存場所"));
}

// A drawing sheet whose title block holds labels and their values.
std::string TitleBlockDrawing() {
  // Each label has its value 20 to the right and 2 lower, like 図面名 at (10, 100) and 配置図 at (30,
  // 98). The title block carries nothing else that ties the two together.
  struct Text {
    const char* text;
    double x, y, width;
  } texts[] = {{"図面名", 10, 100, 20}, {"配置図", 30, 98, 0}, {"会社名", 10, 80, 20}, {"山田機械", 30, 78, 0}};
  std::string data, items;
  // Each text uses four entity numbers: point, placement, extent and the text itself. The texts
  // are therefore #103, #107, #111 and #115, clear of the #1 and #2 used for the sheet and the
  // layer at the end.
  int id = 100;
  for (const Text& t : texts) {
    char buf[512];
    snprintf(buf, sizeof buf,
             "#%d=CARTESIAN_POINT('',(%.3f,%.3f));\n#%d=AXIS2_PLACEMENT_2D('',#%d,$);\n"
             "#%d=PLANAR_EXTENT('',%.3f,5.000);\n#%d=TEXT_LITERAL_WITH_EXTENT('','%s',#%d,'baseline left',.RIGHT.,$,#%d);\n",
             id, t.x, t.y, id + 1, id, id + 2, t.width, id + 3, t.text, id + 1, id + 2);
    data += buf;
    items += (items.empty() ? "#" : ",#") + std::to_string(id + 3);
    id += 4;
  }
  return "ISO-10303-21;\nHEADER;\nFILE_NAME('d','',(''),(''),'','','');\nENDSEC;\nDATA;\n" + data +
         "#1=DRAWING_SHEET_REVISION('A1',(" + items + "),$,'1');\n#2=PRESENTATION_LAYER_ASSIGNMENT('C-TTL','',(" +
         items + "));\nENDSEC;\nEND-ISO-10303-21;\n";
}

TEST_P(Mech, SxfDrawingsTakeNameAndDrawerFromTheTitleBlock) {
  std::string src = m_dir + "/src/title.P21";
  WriteBytes(src, TitleBlockDrawing());
  for (int nDefaults : {0, 1}) {
    auto doc = DocWith(kAllBinders);
    // With 0 the drawer comes from the title block; with 1 the default set on the next line wins.
    // The drawing name is read from the title block in both cases.
    doc->SetMeetOpEnable(nDefaults);
    doc->SetDrawsDrawer("既定の作成者");
    CStringArray files;
    files.Add(Win(src));
    CNodeList added(0);
    doc->AddDrawingFiles(doc->GetDataNode(doc->GetTreeData(), "drawings"), &files, CString(), nullptr, 0, &added, 1, 1);
    ASSERT_EQ(1, added.GetCount());
    EXPECT_STREQ("配置図", TextAt(added.GetObjectA(0), "図面情報\\図面名"));
    EXPECT_STREQ(nDefaults ? "既定の作成者" : "山田機械", TextAt(added.GetObjectA(0), "図面情報\\作成者名"));
    // The next pass adds a file of the same name, which must not find this one already there.
    fs::remove_all(Con());
  }
}

TEST_P(Mech, AddsStopAtTheLimitOfTheirParent) {
  std::string src = m_dir + "/src/A.doc";
  WriteBytes(src, "template");
  CString strSrc = Win(src);
  CStringArray files;
  files.Add(strSrc);
  // The limit belongs to the parent and not to the way of adding, so several calls are tried on
  // the same kind of binder. The lambdas refer to files and strSrc, which outlive the loop.
  struct Case {
    const char* kind;
    int limit;
    std::function<void(CMechDoc*, CNodeOb*)> add;
  } cases[] = {
      {"drawings", 359, [&](CMechDoc* d, CNodeOb* p) { d->AddDrawingFiles(p, &files, CString(), nullptr, 0, nullptr, 1, 1); }},
      {"spec", 359, [&](CMechDoc* d, CNodeOb* p) { CString o; d->TempSpecFile(p, "B", strSrc, o, CString(), 1); }},
      {"d_drawf", 9999, [&](CMechDoc* d, CNodeOb* p) { CString o; d->TempDrawingFile(p, "B", strSrc, o, CString(), 1, 0); }},
      {"d_drawf", 9999, [&](CMechDoc* d, CNodeOb* p) { CString o; d->CreateDrawingFile(p, "B.p21", o, CString(), 1, 0); }},
      {"b_spc", 999, [&](CMechDoc* d, CNodeOb* p) {
         d->AddHyodaiItems(p, &files, "実施仕様書情報", CString(), nullptr, 0, nullptr, 1, 0);
       }},
      {"b_spc", 999, [&](CMechDoc* d, CNodeOb* p) {
         CString o;
         d->CreateHyodaiItem(p, "B.doc", "実施仕様書情報", o, CString(), 1, 0);
       }},
      {"b_spc", 999, [&](CMechDoc* d, CNodeOb* p) {
         CString o;
         d->TempHyodaiItem(p, "B", "実施仕様書情報", strSrc, o, CString(), 1, 0);
       }},
  };
  for (const Case& c : cases) {
    auto doc = DocWith(kAllBinders);
    CNodeOb* pParent = doc->GetDataNode(doc->GetTreeData(), c.kind);
    // The fill starts from the children already there, as these count too: drawings holds the
    // 特記仕様書 binder from the start, so 358 children are reached with 357 new ones.
    for (int i = pParent->GetChildCnt(); i < c.limit - 1; ++i) pParent->AddChild("x");
    c.add(doc.get(), pParent);  // the last free place
    EXPECT_EQ(c.limit, pParent->GetChildCnt()) << c.kind << " " << c.limit;
    c.add(doc.get(), pParent);
    EXPECT_EQ(c.limit, pParent->GetChildCnt()) << c.kind << " " << c.limit;
    // One message after two adds: the add into the last free place was silent, and the refused one
    // spoke once.
    EXPECT_EQ(1, Shown((std::to_string(c.limit) + "個以上は追加できません。").c_str())) << c.kind;
    m_hook.reset(new AfxTestHook);
    fs::remove_all(Con());
  }
}

TEST_P(Mech, OneAddOfManyTitlesFillsFreeFolderNumbersAndStopsAtTheLimit) {
  CStringArray files;
  for (int i = 0; i < 4; ++i) {
    std::string f = m_dir + "/src/t" + std::to_string(i) + ".doc";
    WriteBytes(f, "title " + std::to_string(i));
    files.Add(Win(f));
  }
  auto doc = DocWith(kAllBinders);
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), "b_spc");
  // Numbers 00000 and 00002 are taken, so four new titles must get 00001 and then 00003 to 00005.
  // The batch has to fill the gap and also keep clear of the numbers it has just given out itself.
  for (const char* held : {"00000", "00002"}) {
    CNodeOb* p = pBinder->AddChild("実施仕様書情報");
    p->AddAtt(CString("item_type"), CString("hyoudai"));
    p->AddAtt(CString("folder_name"), CString(held));
  }
  CNodeList titles(0);
  doc->AddHyodaiItems(pBinder, &files, "実施仕様書情報", CString(), nullptr, 0, &titles, 1, 0);
  ASSERT_EQ(4, titles.GetCount());
  const char* want[] = {"00001", "00003", "00004", "00005"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(want[i], AttOf(titles.GetObjectA(i), "folder_name")) << i;
    // The text of each file is compared as well, so a file copied into the folder of another title
    // would be noticed.
    EXPECT_EQ("title " + std::to_string(i), ReadBytes(Con() + "/B_SPC/" + want[i] + "/t" + std::to_string(i) + ".doc"));
  }
  EXPECT_EQ(0, Shown("999個以上は追加できません。"));

  // Two places left: the batch stops after two with one message.
  auto full = DocWith(kAllBinders);
  CNodeOb* pFull = full->GetDataNode(full->GetTreeData(), "b_check");
  // 997 children leave two places below the limit of 999. Of four files two are added, and the
  // refusal is told once and not for each file left over.
  for (int i = pFull->GetChildCnt(); i < 997; ++i) pFull->AddChild("x");
  CNodeList added(0);
  full->AddHyodaiItems(pFull, &files, "計算書情報", CString(), nullptr, 0, &added, 1, 0);
  EXPECT_EQ(2, added.GetCount());
  EXPECT_EQ(999, pFull->GetChildCnt());
  EXPECT_EQ(1, Shown("999個以上は追加できません。"));
}

TEST_P(Mech, OriginalFilesStopAtNineAndAnOverwriteGoesToTheTrash) {
  auto doc = DocWith(kAllBinders);
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), "b_device");
  std::string src = m_dir + "/src";
  CStringArray files;
  for (int i = 0; i < 10; ++i) {
    std::string f = src + "/f" + std::to_string(i) + ".doc";
    WriteBytes(f, "file " + std::to_string(i));
    files.Add(Win(f));
  }
  CStringArray first;
  first.Add(files[0]);
  CNodeList titles(0);
  doc->AddHyodaiItems(pBinder, &first, "機器図情報", CString(), nullptr, 0, &titles, 1, 1);
  ASSERT_EQ(1, titles.GetCount());
  CNodeOb* pItem = titles.GetObjectA(0);
  EXPECT_STREQ("00000", AttOf(pItem, "folder_name"));
  EXPECT_NE(nullptr, pItem->GetChildByPath("機器図情報\\オリジナルファイル情報\\機器コード"));
  // The first file already made the title and its first record. The nine that remain meet eight
  // free places, so one is refused and the message comes once.
  files.RemoveAt(0);
  doc->AddOrgFiles(pItem, &files, nullptr, 0, nullptr, 1, 1);
  CNodeList records(0);
  EXPECT_EQ(9, pItem->GetChildNodes("オリジナルファイル情報", &records));
  EXPECT_EQ(1, Shown("9個以上は追加できません。"));

  // 上書き: the file already there goes to the trash and no record is added.
  m_hook->AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
  CString strOut;
  WriteBytes(m_dir + "/src/f1.doc", "new content");
  // Null is the expected result here and does not mean a failure: the file replaces one the title
  // already has, so no record is made. For the same reason the overwrite works although the title
  // holds its nine records.
  EXPECT_EQ(nullptr, doc->AddMekan16OrgFile(pItem, Win(m_dir + "/src/f1.doc"), strOut, CString(), 1));
  EXPECT_EQ("new content", ReadBytes(Con() + "/B_DEVICE/00000/f1.doc"));
  std::string trash = std::string(getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "") + "/Trash/files";
  // Searched by content, "file 1", and not by name, because a trash may store a file under another
  // name.
  bool found = false;
  for (auto& e : fs::recursive_directory_iterator(trash, fs::directory_options::skip_permission_denied))
    if (e.is_regular_file() && ReadBytes(e.path().string()) == "file 1") found = true;
  EXPECT_TRUE(found) << "the overwritten file is not in " << trash;
}

TEST_P(Mech, ConfirmedOrdersRenumberAndResortItemsAndRecords) {
  auto doc = DocWith(kAllBinders);
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), "b_exam");
  CNodeOb* pItem = pBinder->AddChild("施工管理記録書情報");
  CNodeOb* pRec[3];
  for (int i = 0; i < 3; ++i) {
    pRec[i] = pItem->AddChild("オリジナルファイル情報");
    pRec[i]->AddChild("オリジナルファイル名", std::to_string(i).c_str());
  }
  // A child that is no record stands among the item's children, so the renumbering must work on an
  // item that holds more than records.
  pItem->AddChild("その他");
  CNodeList order(0);
  // The confirmed order is record 2, 0, 1; they get the numbers 1, 2, 3 and are moved to that
  // order inside the item.
  for (int i : {2, 0, 1}) order.AddTail(pRec[i]);
  doc->UpdateIndexOrgFile(&order);
  EXPECT_STREQ("1", AttOf(pRec[2], "no"));
  EXPECT_STREQ("3", AttOf(pRec[1], "no"));
  CNodeList sorted(0);
  ASSERT_EQ(3, pItem->GetChildNodes("オリジナルファイル情報", &sorted));
  EXPECT_EQ(pRec[2], sorted.GetObjectA(0));
  EXPECT_EQ(pRec[0], sorted.GetObjectA(1));
  EXPECT_EQ(pRec[1], sorted.GetObjectA(2));

  CNodeOb* pSecond = pBinder->AddChild("施工管理記録書情報");
  CNodeList items(0);
  items.AddTail(pSecond);
  items.AddTail(pItem);
  // The same for items of a binder: the list names the second one first, so it gets number 1 and
  // moves to the front.
  doc->UpdateIndexData("b_exam", &items);
  EXPECT_STREQ("1", AttOf(pSecond, "no"));
  EXPECT_STREQ("2", AttOf(pItem, "no"));
  CNodeList titles(0);
  ASSERT_EQ(2, pBinder->GetChildNodes("施工管理記録書情報", &titles));
  EXPECT_EQ(pSecond, titles.GetObjectA(0));
}

TEST_P(Mech, LedgerFilesAreCreatedAndAddedByTheirKind) {
  auto doc = DocWith(kAllBinders);
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), "d_ldr");
  // The ledger library's editor makes the file; closing it without a save
  // leaves no item behind.
  CString strCancelled;
  m_hook->AnswerDialog(IDD_DL_FACILITY, [](CDialog* p) { return AfxTestHook::Click(p, IDCANCEL); });
  // The file name decides which editor opens, 施設台帳 the facility one and 機器台帳 the equipment one.
  // The answer has to be queued before the call, since the dialog runs inside it.
  EXPECT_EQ(nullptr, doc->CreateHyodaiItem(pBinder, "施設台帳.xml", "台帳情報", strCancelled, CString(), 1, 0));
  EXPECT_EQ(0, pBinder->GetChildCnt());
  CString strCreated;
  m_hook->AnswerDialog(IDD_DL_FACILITY, SaveFilledLedger);
  CNodeOb* pItem = doc->CreateHyodaiItem(pBinder, "施設台帳.xml", "台帳情報", strCreated, CString(), 1, 0);
  // The recorded messages are gathered to go with a failed assertion, as they may tell why no item
  // was made.
  std::string shown;
  for (const AfxShownRecord& r : m_hook->Shown()) shown += r.text + "\n";
  ASSERT_NE(nullptr, pItem) << shown;
  EXPECT_EQ(1, mech::LedgerKind(Module(), strCreated));
  CString strSecond;
  m_hook->AnswerDialog(IDD_DL_EQUIPMENT, SaveFilledLedger);
  // A ledger made in the editor may be of the other kind than the title's first one. An equipment
  // ledger brought in as a file further down is refused for this same title.
  doc->CreateOrgFile(pItem, "機器台帳.xml", strSecond, 1, 0);
  EXPECT_EQ(2, mech::LedgerKind(Module(), strSecond));

  WriteBytes(m_dir + "/src/e.xml", kEquipment);
  WriteBytes(m_dir + "/src/x.xml", "neither\n");
  CStringArray files;
  files.Add(Win(m_dir + "/src/e.xml"));
  files.Add(Win(m_dir + "/src/x.xml"));
  CNodeList records(0);
  // Two files are offered, an equipment ledger and a file that is no ledger. Each is refused with
  // its own message, and the number of records must stay the same.
  int nBefore = pItem->GetChildNodes("オリジナルファイル情報", &records);
  doc->AddOrgFiles(pItem, &files, nullptr, 0, nullptr, 1, 0);
  CNodeList after(0);
  EXPECT_EQ(nBefore, pItem->GetChildNodes("オリジナルファイル情報", &after));
  EXPECT_EQ(1, Shown("機器台帳ファイルは取り込めません。"));
  EXPECT_EQ(1, Shown("x.xml は不正な台帳ファイルです。取り込めません。"));

  // Without the ledger library no ledger is created.
  UseLedgerLibrary(false);
  CString strNone;
  EXPECT_EQ(nullptr, doc->CreateHyodaiItem(pBinder, "台帳.xml", "台帳情報", strNone, CString(), 1, 0));
}

// The editor's answer of a user who fills the ledger and gives it the
// facility code (and, in an equipment ledger, the device code).
std::function<int(CDialog*)> SaveLedgerWithCodes(const char* pszFacility, const char* pszDevice = nullptr) {
  // The lambda copies the pointers and not the texts, so the codes passed in must live until the
  // dialog has run; string literals do.
  return [=](CDialog* p) {
    CDLData* pData = static_cast<CDLEditDlg*>(p)->m_pData;
    pData->SetRelatedNo(1);
    fullledger::Fill(pData->m_pManage, 1);
    fullledger::Fill(pData->m_pRelated, 1);
    // A std::function, because the lambda calls itself for the children and so needs a name it can
    // refer to.
    std::function<void(CDLItem*)> set = [&](CDLItem* pItem) {
      if (!pItem) return;
      if (pItem->m_strName == "施設コード") pItem->m_strValue = pszFacility;
      if (pszDevice && pItem->m_strName == "機器コード") pItem->m_strValue = pszDevice;
      if (CDLItemArray* pChildren = pItem->GetChildren())
        for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) set((*pChildren)[i]);
    };
    set(pData->m_pManage);
    return AfxTestHook::Click(p, IDC_DL_SAVE);
  };
}

std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // A command that fails without printing anything still gives a text that is not empty, so
    // comparing with "" also checks the exit status.
    if (pclose(f) != 0) out = "failed: " + out;
  }
  return out;
}

// A ledger's file records take the codes the user entered in the ledger,
// when they are made and again when the ledger is edited, unless the user
// typed codes of their own into the record; the delivered ledger index,
// valid against the installed DTD, carries what the records hold.
TEST_P(Mech, LedgerCodesFillItsFileRecordsAndReachTheLedgerIndex) {
  auto doc = DocWith(kAllBinders);
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), "d_ldr");
  CString strFirst, strSecond, strThird;
  m_hook->AnswerDialog(IDD_DL_FACILITY, SaveLedgerWithCodes("F0123"));
  CNodeOb* pItem = doc->CreateHyodaiItem(pBinder, "施設台帳.xml", "台帳情報", strFirst, CString(), 1, 0);
  ASSERT_NE(nullptr, pItem);
  m_hook->AnswerDialog(IDD_DL_FACILITY, SaveLedgerWithCodes("F0200"));
  doc->CreateOrgFile(pItem, "施設台帳.xml", strSecond, 1, 0);
  m_hook->AnswerDialog(IDD_DL_EQUIPMENT, SaveLedgerWithCodes("F0300", "PMSP01MP01DR01"));
  CNodeOb* pOther = doc->CreateHyodaiItem(pBinder, "機器台帳.xml", "台帳情報", strThird, CString(), 1, 0);
  ASSERT_NE(nullptr, pOther);
  CNodeList records(0);
  ASSERT_EQ(2, pItem->GetChildNodes("オリジナルファイル情報", &records));
  CNodeOb* pFirst = records.GetObjectA(0);
  CNodeOb* pSecond = records.GetObjectA(1);
  records.RemoveAll(0);
  CNodeOb* pThird = pOther->GetChild("オリジナルファイル情報");
  EXPECT_STREQ("F0123", TextAt(pFirst, "施設コード"));
  EXPECT_STREQ("F0200", TextAt(pSecond, "施設コード"));
  // The equipment ledger's facility; its device code has no place in a
  // ledger's record.
  EXPECT_STREQ("F0300", TextAt(pThird, "施設コード"));
  EXPECT_EQ(nullptr, pThird->GetChild("機器コード"));

  // The user types a code of their own into the second record (as the
  // page's edit stores it); then both ledgers get new codes in the editor.
  pSecond->SetChildText(CString("施設コード"), CString("U0999"));
  m_hook->AnswerDialog(IDD_DL_FACILITY, SaveLedgerWithCodes("F0456"));
  // The first record still holds the ledger's old code F0123 and follows the ledger to F0456. The
  // second holds U0999, which is not what its ledger had, and so keeps it although the ledger now
  // says F0457.
  doc->EditLedger(strFirst, DL_KIND_FACILITY);
  m_hook->AnswerDialog(IDD_DL_FACILITY, SaveLedgerWithCodes("F0457"));
  doc->EditLedger(strSecond, DL_KIND_FACILITY);
  EXPECT_STREQ("F0456", TextAt(pFirst, "施設コード"));
  EXPECT_STREQ("U0999", TextAt(pSecond, "施設コード"));

  // The delivered ledger index, fitted by the installed check configuration
  // (the tests' own one leaves the ledgers out).
  const std::string chk = ProgramDir() + "/MastSet/" + GetParam().prefix + "_xmlchk.cfg";
  const std::string kept = ReadBytes(chk);
  // Puts the configuration back in its destructor, so this also happens when an assertion leaves
  // the test early. Later tests in the process read the same file.
  struct Restore {
    std::string path, bytes;
    ~Restore() { WriteBytes(path, bytes); }
  } restore{chk, kept};
  // fs::copy_file refuses to write over an existing file unless told to, so the tests' own
  // configuration is removed first.
  fs::remove(chk);
  fs::copy_file(TestPath("MECH_BIN_DIR") + "/MastSet/" + GetParam().prefix + "_xmlchk.cfg", chk);
  fs::create_directories(Con());
  // The export entries are given just the construction number and not this document, so the tree
  // has to be in the construction's file before DLLInitOutXmlData runs.
  ASSERT_TRUE(CWriteXml(doc->GetTreeData(), CString()).WriteFile(Win(Con() + "/Dlv00001.dlv"), 0));
  CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
  RegSetCurDsn(none);
  RegSetKeys(role, key);
  RegSetDir(key, folder);
  auto pInit = reinterpret_cast<int (*)(long)>(::GetProcAddress(m_lib, "DLLInitOutXmlData"));
  auto pXml = reinterpret_cast<int (*)(CFile*, const char*)>(::GetProcAddress(m_lib, "DLLCreateXML"));
  auto pExit = reinterpret_cast<void (*)()>(::GetProcAddress(m_lib, "DLLExitOutXmlData"));
  ASSERT_TRUE(pInit && pXml && pExit);
  // The entries are used in this order: initialise for a construction, create the index of a
  // binder, leave. The file is closed before xmllint opens it by name.
  ASSERT_EQ(1, pInit(1));
  const std::string dlv = m_dir + "/delivery";
  fs::create_directories(dlv);
  CFile f;
  ASSERT_TRUE(f.Open(Win(dlv + "/DL.XML"), CFile::modeCreate | CFile::modeWrite));
  EXPECT_LT(0, pXml(&f, "d_ldr"));
  f.Close();
  pExit();
  // The DTD is put beside DL.XML, where a validating parser looks for a DTD named without a
  // folder.
  fs::copy_file(TestPath("MECH_BIN_DIR") + "/DTDFiles/" + GetParam().code + "/LDR01.DTD", dlv + "/LDR01.DTD");
  EXPECT_EQ("", Shell("xmllint --noout --valid --nonet '" + dlv + "/DL.XML' 2>&1"));
  // One code per record in the order of the index, with the user's U0999 in place of the ledger's
  // F0457. The path is a u8 literal because xmllint expects its arguments in UTF-8 whatever the
  // encoding of the other texts here.
  EXPECT_EQ("F0456 U0999 F0300 ",
            Shell(u8"xmllint --nonet --xpath '//台帳情報/オリジナルファイル情報/施設コード/text()' '" + dlv +
                "/DL.XML' | tr '\\n' ' '"));
}

TEST_P(Mech, ImportedLedgerItemsKeepOnlyLedgersOfTheFirstFilesKind) {
  fs::create_directories(m_dir + "/in");
  WriteBytes(m_dir + "/in/f.xml", kFacility);
  WriteBytes(m_dir + "/in/e.xml", kEquipment);
  WriteBytes(m_dir + "/in/x.xml", "none\n");
  std::unique_ptr<CNodeOb> binder(ParseXml(
      std::string(kXmlHead) +
      "<D台帳><台帳情報><オリジナルファイル情報><オリジナルファイル名>f.xml</オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><オリジナルファイル名>x.xml</オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><オリジナルファイル名>e.xml</オリジナルファイル名></オリジナルファイル情報>"
      "</台帳情報></D台帳>\r\n"));
  // No DL.XML is written. The records hold bare file names, and this path tells the check in which
  // folder they lie.
  CString strXml = Win(m_dir + "/in/DL.XML");
  // After the two checks one record of three is left: x.xml is no ledger at all, and e.xml is of
  // another kind than f.xml, the item's first file.
  EXPECT_EQ(1, CMechDoc::ChkLedgerImport(Module(), binder.get(), strXml, nullptr, 0));
  EXPECT_EQ(1, CMechDoc::ChkLedgerImportKind(Module(), binder.get(), strXml, nullptr, 0));
  CNodeList left(0);
  binder->GetChild(0)->GetChildNodes("オリジナルファイル情報", &left);
  ASSERT_EQ(1, left.GetCount());
  EXPECT_STREQ("f.xml", TextAt(left.GetObjectA(0), "オリジナルファイル名"));
}

// ---- Unentered items ------------------------------------------------------------------------

TEST_P(Mech, WholeConstructionCheckMeasuresNestedBindersByTheirOwnDefinition) {
  std::string binders = kAllBinders;
  // The empty b_device binder, which lies inside k_book, is replaced by one with two items: the
  // first has an empty 資料名, the second has it filled.
  binders.replace(binders.find("<B機器図 data_name=\"b_device\" item_type=\"binder\"/>"),
                  strlen("<B機器図 data_name=\"b_device\" item_type=\"binder\"/>"),
                  "<B機器図 data_name=\"b_device\" item_type=\"binder\"><機器図情報><資料名/></機器図情報>"
                  "<機器図情報><資料名>ポンプ</資料名></機器図情報></B機器図>");
  auto doc = DocWith(binders);
  ASSERT_NE(nullptr, doc->GetXmlChkData());
  CNoInpList found;
  EXPECT_EQ(0, doc->NoInpChk(&found));
  // One entry, for the empty 資料名 of the first item. The binders without items add nothing.
  EXPECT_EQ(1, found.GetSize());

  CDWordArray none;
  CNoInpList chosen;
  // No binder has the kind "facility", so there is nothing to measure: the call returns 0 as
  // before and the list stays empty.
  EXPECT_EQ(0, doc->NoInpChk("facility", none, &chosen));
  EXPECT_EQ(0, chosen.GetSize());
}

}  // namespace
