// The 2004-2005 family, all five modules through one table: the modules'
// entries and resources, the document's set-up files and options, new
// constructions, the version conversion with its lock rules, the checks,
// the naming of original files, the construction kinds of drawings and the
// facility documents.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <win/pathmap.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "D03Convert.h"
#include "D03Doc.h"
#include "D03Frame.h"
#include "D03Module.h"
#include "D03Option.h"
#include "KitTestSupport.h"
#include "ModuleHost.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using namespace kittest;

// One row per module, holding what the shared tests expect of it. The three lists are compared as
// whole strings with text the tests build in a loop, so the order of the entries, the single
// spaces and the space after the last entry all count.
struct ModuleCase {
  d03::ModuleIndex index;
  const char* word;
  const char* code;
  // Starts the names of the module's set-up files and of its explanation and check tables. It
  // can't be derived from word: AgrinTerrak's prefix is agrinterrak17, with a number the word
  // lacks.
  const char* prefix;
  // True where the module has a seventh binder, 設備図書, after the six common ones. It also decides
  // whether facility_path is an option key and whether the row takes part in the D03Facility
  // tests.
  bool facility;
  int explainMessages;       // messages when the explanation file is missing
  const char* subFolders;    // default sub-folders of a new construction: name/folder_name/othrs_fname
  const char* standardHits;  // work-type numbers of the fixture found in contype.cfg
  const char* addedHits;     // numbers taken from the added work types
};

// Two rows have facility set, and the instantiation of D03Facility counts on exactly that number.
const ModuleCase kModules[] = {
    {d03::kAgrinVoltra17, "AgrinVoltra17", "AGRINVOLTRA17", "agrinvoltra17", true, 1,
     "工事履行報告書/00000/PRG 段階確認書/00001/CHK ", "1 5 10 ", "150 599 600 601 999 "},
    {d03::kVoltra16, "Voltra16", "VOLTRA16", "voltra16", true, 1, "工事履行報告書/00000/PRG 段階確認書/00001/CHK ",
     "1 5 10 11 25 ", "150 599 600 601 999 "},
    {d03::kTerrak, "Terrak", "TERRAK", "terrak", false, 2, "工事履行報告書/00000/PRG 段階確認書/00001/CHK ",
     "1 5 10 11 25 26 35 ", "150 599 600 601 999 "},
    {d03::kAgrinTerrak, "AgrinTerrak", "AGRINTERRAK", "agrinterrak17", false, 2,
     "工事履行報告書/00000/PRG 段階確認書/00001/CHK ", "501 505 510 511 ", "600 601 999 "},
    {d03::kHarboTerrak, "HarboTerrak", "HARBOTERRAK", "harboterrak", false, 2,
     "業務確認書/00000/CHK 検査書/00001/CHK 履行報告書/00002/PRG ", "1 5 10 11 25 26 35 501 505 510 511 520 ",
     "601 999 "},
};

// googletest finds this by argument lookup and prints the word in failure messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }
// The result becomes part of the test name, where googletest accepts only letters, digits and
// underscores, so a new row's word must keep to these.
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

// Goes through a temporary file because the loader takes a path. The process id in the name keeps
// test programs running side by side apart; within one process the same name is used again by each
// call. The caller owns the tree that is returned, and gets null when the text can't be loaded.
CNodeOb* ParseXml(const std::string& text) {
  std::string path = (fs::temp_directory_path() / ("d03parse_" + std::to_string(getpid()) + ".xml")).string();
  WriteBytes(path, text);
  CXmlSax sax;
  CNodeOb* p = sax.LoadFile(Win(path), false) ? sax.DetachEleOb() : nullptr;
  fs::remove(path);
  return p;
}

// The file of a file_path text (relative to the data folder).
std::string DataFile(const std::string& dir, const CString& strRel) {
  // The path is joined in its Windows form first, since file_path texts use backslashes, and then
  // turned into a Linux path as a whole.
  CString strWin = Win(dir + "/data") + "\\" + strRel;
  return win::ToLinuxPath(static_cast<LPCTSTR>(strWin));
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// The defaults are the versions a fully converted tree carries. Tests that need an older
// construction pass "1" or "2" for dlv, and empty strings stand for elements that are present
// without a value. The binders text goes in as it is, so it must be well-formed XML.
std::string TreeText(const char* code, const std::string& binders, const char* dlv = "6",
                     const char* dll = "7, 0, 1, 3") {
  return std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" + code +
         "</criterion><dll_version>" + dll + "</dll_version><dlv_version>" + dlv +
         "</dlv_version></manage_info><完成図書データ>" + binders + "</完成図書データ></dlvdata>\r\n";
}

// The flat binders of a construction of the module, empty.
std::string Binders(const ModuleCase& m, const char* itemType = "binder") {
  // The rows come from the module's own table, so the count and order of binders follow the
  // module. Callers choose the item type to suit the layout they need: "tree" for layout 2, or a
  // marker such as "x" that shows whether a conversion step has replaced it.
  std::string s;
  int n = 0;
  const d03::BinderRow* rows = d03::Binders(d03::Module(m.index), &n);
  // Several tests search for this exact text, for example <その他資料 data_name="othrs"
  // item_type="tree"/>, and replace as many characters as it has. A change to the attribute order,
  // the spacing or the closing must be made there too.
  for (int i = 0; i < n; ++i)
    s += std::string("<") + rows[i].element + " data_name=\"" + rows[i].dataName + "\" item_type=\"" + itemType +
         "\"/>";
  return s;
}

// A compact picture of the element names and data names of a tree's binders.
std::string BinderShape(CNodeOb* pRoot) {
  // Gives one entry per binder, such as "打合せ簿[meet,binder,0] ", where the number is the count of
  // direct children. The path starts with the name of the root itself, as GetChildByPath expects
  // here. A null root or a missing binder list gives an empty string, so a comparison fails
  // instead of crashing.
  std::string s;
  CNodeOb* pList = pRoot ? pRoot->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i) {
    CNodeOb* b = pList->GetChild(i);
    s += std::string(b->EleName()) + "[" + std::string(AttOf(b, "data_name")) + "," +
         std::string(AttOf(b, "item_type")) + "," + std::to_string(b->GetChildCnt()) + "] ";
  }
  return s;
}

// Builds a private program folder the first time it is called and returns the same one afterwards.
// It belongs to the process, not to a test, so a test that changes something in it has to put it
// back.
std::string ProgramDir() {
  static std::string dir = [] {
    std::string d = (fs::temp_directory_path() / ("d03kit_prog_" + std::to_string(getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d);
    // Copied, while the libraries and versions are linked: tests delete and rewrite files below
    // MastSet, and through a link that would hit the test data itself.
    fs::copy(TestPath("D03_TEST_DATA") + "/MastSet", d + "/MastSet", fs::copy_options::recursive);
    fs::create_directory_symlink(TestPath("D03_BIN_DIR") + "/versions", d + "/versions");
    for (const ModuleCase& m : kModules) {
      std::string lib = std::string("/lib") + m.word + ".so";
      fs::create_symlink(TestPath("D03_BIN_DIR") + lib, d + lib);
    }
    // SetUp calls this function before AfxWinInit and LoadLibrary, so the variable is set by the
    // time modules are looked up.
    setenv("SUITE_BIN_DIR", d.c_str(), 1);
    // The path is put together again instead of using dir. atexit takes a plain function, so the
    // lambda can't capture, and the handler is registered before dir is fully constructed, which
    // means it runs after dir has been destroyed.
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("d03kit_prog_" + std::to_string(getpid()))); });
    return d;
  }();
  return dir;
}

// The framework expects one application object. As a global it exists before main runs, and so
// before the first AfxWinInit in SetUp.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("D03KitTest") {}
};
CTestApp theApp;

// Gives each test the loaded module, an empty data folder, host values for construction number 1,
// default options and a fresh record of the messages shown. The helpers below work on these, so a
// test starts from the same state whatever ran before it.
class D03 : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    m_lib = ::LoadLibrary((std::string(GetParam().word) + ".dll").c_str());
    ASSERT_NE(nullptr, m_lib) << "module " << GetParam().word << " not found in the program folder";
    m_dir = (fs::temp_directory_path() / ("d03kit_" + std::to_string(getpid()))).string();
    // Clears what an earlier run with the same process id may have left, so that a first start
    // really finds no set-up files.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // The address of a member is handed over here, so TearDown passes null before the fixture is
    // destroyed.
    modkit::SetHostValuesForTest(&m_host);
    // The options are reached by reference through d03::Options and are not part of the fixture,
    // so values set by one test would otherwise show up in the next.
    Options().SetDefaults();
    m_hook.reset(new AfxTestHook);
  }
  // googletest calls this also when an ASSERT in SetUp has failed, hence the test of m_lib. The
  // library goes after the hook and the host values; documents, frames and views are locals of the
  // test bodies and have been destroyed by then, while their code was still loaded.
  void TearDown() override {
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    if (m_lib) ::FreeLibrary(m_lib);
    fs::remove_all(m_dir);
  }

  const d03::D03Module& Module() { return d03::Module(GetParam().index); }
  CD03Option& Options() { return d03::Options(Module()); }
  // Names a set-up file of the module in the setting folder, for example voltra16_history.xml for
  // "history.xml".
  std::string Setting(const char* suffix) { return m_dir + "/data/dlvsetting/" + GetParam().prefix + "_" + suffix; }
  // The folder of construction 1, matching m_host.conNumber and the 1 passed to the converters.
  // SetUp doesn't create it, so it comes into being when a test writes its first file there.
  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::unique_ptr<CD03Doc> NewDoc() { return std::unique_ptr<CD03Doc>(new CD03Doc(Module())); }
  // Makes a document around a tree in memory without opening a file, so no version conversion
  // stands between the given binders and the test. The tree from ParseXml is handed to the
  // document and not freed here.
  std::unique_ptr<CD03Doc> DocWith(const std::string& binders) {
    auto doc = NewDoc();
    doc->SetHostValues(m_host);
    doc->SetTreeData(ParseXml(TreeText(GetParam().code, binders)));
    return doc;
  }
  // Counts messages that contain the text, not occurrences: a message with the text twice counts
  // once. It covers the time since m_hook was last set, which is why some tests replace the hook
  // halfway to start again from zero.
  int Shown(const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : m_hook->Shown())
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }

  HMODULE m_lib = nullptr;
  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
};

INSTANTIATE_TEST_SUITE_P(Family, D03, ::testing::ValuesIn(kModules), CaseName);

// ---- The module's entries and its own resources ----------------------------------------

TEST_P(D03, EmptyTreeHasTheFlatBindersAndTheModuleValues) {
  // GetProcAddress returns an untyped address, so these types have to agree with the exported
  // functions by hand; the compiler can't notice a difference.
  typedef CNodeOb* (*PFN_Empty)();
  typedef CString (*PFN_Name)();
  typedef int (*PFN_Flag)();
  typedef int (*PFN_Sub)(CStringArray*, CStringArray*);
  auto pEmpty = reinterpret_cast<PFN_Empty>(::GetProcAddress(m_lib, "DLLGetEmptyDlvTree"));
  auto pCriterion = reinterpret_cast<PFN_Name>(::GetProcAddress(m_lib, "GetCriterion"));
  auto pChk = reinterpret_cast<PFN_Name>(::GetProcAddress(m_lib, "GetXmlChkFName"));
  auto pFlag = reinterpret_cast<PFN_Flag>(::GetProcAddress(m_lib, "DLLGetUnInpChkFlg"));
  auto pSub = reinterpret_cast<PFN_Sub>(::GetProcAddress(m_lib, "DLLSubFolderName"));
  ASSERT_TRUE(pEmpty && pCriterion && pChk && pFlag && pSub);
  EXPECT_STREQ(GetParam().code, pCriterion());
  EXPECT_EQ(std::string(GetParam().prefix) + "_xmlchk.cfg", std::string(pChk()));

  // Each call has to build a new tree. Both results are owned here, so one shared tree would be
  // deleted twice.
  std::unique_ptr<CNodeOb> a(pEmpty()), b(pEmpty());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  std::string expected = "発注図面[drawings,binder,0] 特記仕様書[spec,binder,0] 打合せ簿[meet,binder,0] "
                         "施工計画書[plan,binder,0] 完成図面[drawingf,binder,0] その他資料[othrs,binder,0] ";
  if (GetParam().facility) expected += "設備図書[facility,binder,0] ";
  EXPECT_EQ(expected, BinderShape(a.get()));
  EXPECT_EQ(BinderShape(a.get()), BinderShape(b.get()));
  // A new tree starts at layout 2, although its dll_version is already the current one. Opening
  // the construction brings it up to 6 in the same way as an old one.
  EXPECT_STREQ("2", TextAt(a.get(), "dlvdata\\manage_info\\dlv_version"));
  EXPECT_STREQ(GetParam().code, TextAt(a.get(), "dlvdata\\manage_info\\criterion"));
  EXPECT_STREQ("7, 0, 1, 3", TextAt(a.get(), "dlvdata\\manage_info\\dll_version"));

  // Without an output job nothing was checked and no sub-folder is known.
  EXPECT_EQ(-1, pFlag());
  CStringArray names;
  // The entry put in beforehand shows that the call leaves the caller's list alone: it must be
  // neither emptied nor added to. The second list may be null.
  names.Add("left over");
  EXPECT_EQ(0, pSub(&names, nullptr));
  EXPECT_EQ(1, names.GetSize());
}

TEST_P(D03, TheTemplateMakesTheModulesOwnDocument) {
  typedef CDocTemplate* (*PFN_Template)();
  auto pTemplateEntry = reinterpret_cast<PFN_Template>(::GetProcAddress(m_lib, "DLLDocTemplate"));
  ASSERT_NE(nullptr, pTemplateEntry);
  std::unique_ptr<CDocTemplate> tmpl(pTemplateEntry());
  ASSERT_TRUE(tmpl && tmpl->m_pDocClass);
  std::string docClass = std::string("C") + GetParam().word + "Doc";
  EXPECT_EQ(docClass, tmpl->m_pDocClass->m_lpszClassName);
  std::unique_ptr<CDocument> doc(dynamic_cast<CDocument*>(tmpl->m_pDocClass->CreateObject()));
  ASSERT_NE(nullptr, doc);
  auto* pDoc = dynamic_cast<CD03Doc*>(doc.get());
  ASSERT_NE(nullptr, pDoc);
  // The count is one more than the number of binders: 7 binders give 8 with facility documents, 6
  // give 7 without.
  EXPECT_EQ(GetParam().facility ? 8 : 7, pDoc->GetDataCnt());
  EXPECT_TRUE(doc->OnNewDocument());  // no data tree file from a host: a new construction
  EXPECT_EQ(1, Shown((docClass + "::OnNewDocument()\n新規工事作成").c_str()));

  // The frame and the view the template names are the module's own; the
  // view is a scroll view that shows nothing (the frame builds the panes).
  ASSERT_TRUE(tmpl->m_pFrameClass && tmpl->m_pViewClass);
  EXPECT_EQ(std::string("CMainFrame") + GetParam().word, tmpl->m_pFrameClass->m_lpszClassName);
  EXPECT_EQ(std::string("C") + GetParam().word + "View", tmpl->m_pViewClass->m_lpszClassName);
  // Creating the object through its runtime class and comparing GetRuntimeClass afterwards proves
  // that the module's own class is made, and not just the shared base that the dynamic_cast would
  // also accept.
  std::unique_ptr<CObject> frame(tmpl->m_pFrameClass->CreateObject());
  ASSERT_NE(nullptr, frame);
  EXPECT_NE(nullptr, dynamic_cast<CD03Frame*>(frame.get()));
  EXPECT_EQ(tmpl->m_pFrameClass, frame->GetRuntimeClass());
  std::unique_ptr<CObject> view(tmpl->m_pViewClass->CreateObject());
  ASSERT_NE(nullptr, view);
  EXPECT_NE(nullptr, dynamic_cast<CScrollView*>(view.get()));
  EXPECT_EQ(tmpl->m_pViewClass, view->GetRuntimeClass());
}

// ---- Set-up files ---------------------------------------------------------------------------

TEST_P(D03, FirstStartWritesTheListsFromTheModule) {
  {
    auto doc = NewDoc();
    ASSERT_NE(nullptr, doc->GetHistoryData());
    ASSERT_NE(nullptr, doc->GetCandidateData());
    std::string src = TestPath("D03_MODULE_SOURCES") + "/" + GetParam().word;
    // Compared byte for byte with the module's source file, so the list must reach the disk
    // without being parsed and written anew in a different form.
    EXPECT_EQ(ReadBytes(src + "/history.xml"), ReadBytes(Setting("history.xml")));
    EXPECT_EQ(ReadBytes(src + "/candidate.xml"), ReadBytes(Setting("candidate.xml")));
    std::string history = ReadBytes(Setting("history.xml"));
    // cfg_version 1 is the state after the upgrade that the next test provokes, so a list written
    // on first start must not go through it.
    EXPECT_NE(std::string::npos, history.find(std::string("criterion=\"") + GetParam().code + "\" cfg_version=\"1\""));
    EXPECT_EQ(GetParam().facility, history.find("facility_jpfilename") != std::string::npos);
    EXPECT_EQ(std::string::npos, history.find("othrs_subjpname"));  // no upgrade ran
  }
  EXPECT_EQ(0, Shown("図書設定ファイル"));
}

TEST_P(D03, OldListsGainTheSubFolderNameEntry) {
  std::string code = GetParam().code;
  // The two files are old in different ways: the history has no cfg_version at all, the candidates
  // have "0". Both must end at "1". Creating and destroying one document is enough to trigger the
  // upgrade, and what is examined is read back from disk.
  WriteBytes(Setting("history.xml"), std::string(kXmlHead) + "<history_list criterion=\"" + code +
                                         "\"><history_data data_name=\"othrs\"/></history_list>\r\n");
  WriteBytes(Setting("candidate.xml"), std::string(kXmlHead) + "<candidate_list criterion=\"" + code +
                                           "\" cfg_version=\"0\"><candidate_data data_name=\"meet\"/>"
                                           "<candidate_data data_name=\"othrs\"/></candidate_list>\r\n");
  { auto doc = NewDoc(); }
  std::unique_ptr<CNodeOb> history(ParseXml(ReadBytes(Setting("history.xml"))));
  std::unique_ptr<CNodeOb> candidate(ParseXml(ReadBytes(Setting("candidate.xml"))));
  ASSERT_TRUE(history && candidate);
  EXPECT_STREQ("1", AttOf(history.get(), "cfg_version"));
  EXPECT_STREQ("othrs_subjpname", AttOf(history->GetChildByPath("history_list\\history_data\\history"), "name"));
  EXPECT_STREQ("1", AttOf(candidate.get(), "cfg_version"));
  // The second candidate_data, othrs. The first, meet, is there to show at the end that it stays
  // empty.
  CNodeOb* pOthrs = candidate->GetChild(1);
  ASSERT_TRUE(pOthrs);
  CNodeOb* pCand = pOthrs->GetChild("candidate");
  ASSERT_TRUE(pCand);
  EXPECT_STREQ("othrs_subjpname", AttOf(pCand, "name"));
  ASSERT_EQ(2, pCand->GetChildCnt());
  CString a, b;
  pCand->GetChild(0)->GetChildText(&a);
  pCand->GetChild(1)->GetChildText(&b);
  EXPECT_STREQ("工事履行報告書", a);
  EXPECT_STREQ("段階確認書", b);
  // Candidates are numbered from 1, so the second one carries 2.
  EXPECT_STREQ("2", AttOf(pCand->GetChild(1), "no"));
  EXPECT_EQ(0, candidate->GetChild(0)->GetChildCnt());  // only the other documents gain it
}

TEST_P(D03, AMissingExplanationFileIsReportedByTheModulesRule) {
  // The file lies in the program folder that the tests of a process share. It is saved, removed
  // and written back, and only an EXPECT stands in between, so a failed check can't skip the
  // restoring.
  std::string path = ProgramDir() + "/MastSet/" + GetParam().prefix + "_explain.cfg";
  std::string saved = ReadBytes(path);
  fs::remove(path);
  {
    auto doc = NewDoc();
    EXPECT_EQ(nullptr, doc->GetExplainData());
  }
  WriteBytes(path, saved);
  // The same missing file gives one message in the modules with facility documents and two in the
  // others, as explainMessages says.
  EXPECT_EQ(GetParam().explainMessages, Shown("図書設定ファイルが存在しません"));
}

// ---- Options ----------------------------------------------------------------------------------

TEST_P(D03, OptionFileRoundTripKeepsEveryKeyInOrder) {
  // Sets four values of different kinds, among them two Japanese texts, and leaves the rest at
  // their defaults. The facility path is set in every module, although some must not save it.
  CD03Option& o = Options();
  o.m_strMeetMaker = "山田";
  o.m_bEnablePath = TRUE;
  o.m_strDrawfConKind = "舗装";
  o.m_strFacilityPath = "C:\\fcl";
  std::string path = Setting("option.xml");
  ASSERT_EQ(1, o.SaveOption(Win(path)));
  std::string text = ReadBytes(path);
  size_t at = text.find(std::string("<option_data criterion=\"") + GetParam().code + "\"");
  ASSERT_NE(std::string::npos, at);
  // The order is part of the check. Each search starts where the previous key was found, so a key
  // standing too early in the file isn't found again and the ASSERT names it.
  const char* const kKeys[] = {
      "enable_path",     "add_path",      "drawings_path",  "spec_path",        "meet_path",
      "instruct_path",   "assent_path",   "confer_path",    "submit_path",      "bring_path",
      "report_path",     "notice_path",   "plan_path",      "drawingf_path",    "othrs_path",
      "constreport_path", "confirm_path", "facility_path",  "enable_meet",      "meet_maker",
      "meet_submig",     "meet_type",     "othrs_type",     "draws_drawer",     "draws_scale",
      "drawf_drawer",    "drawf_scale",   "filepage_path",  "fileadd_preview",  "show_wnd",
      "othrsfile_type",  "othrsfile_name", "othrsfolder_name", "draws_conkindnum", "draws_conkind",
      "drawf_conkindnum", "drawf_conkind"};
  int nKeys = 0;
  for (const char* key : kKeys) {
    bool bFacility = std::string(key) == "facility_path";
    // A key may be written with content or as an empty element. When one form is absent, find
    // returns npos, the largest size_t value, so the minimum picks the form that exists, and npos
    // remains only when both are missing.
    size_t next = std::min(text.find(std::string("<") + key + ">", at), text.find(std::string("<") + key + "/>", at));
    if (bFacility && !GetParam().facility) {
      EXPECT_EQ(std::string::npos, text.find("facility_path"));
      continue;
    }
    ASSERT_NE(std::string::npos, next) << key;
    at = next;
    ++nKeys;
  }
  // Catches the opposite error: a key the module knows but the list above doesn't. With facility
  // documents 37 keys are expected, otherwise 36.
  EXPECT_EQ(nKeys, o.KeyCount());
  EXPECT_NE(std::string::npos, text.find("<othrsfile_name>\r\n\t\t<data>OTH</data>"));

  // Back to the defaults first, so the values checked below can only have come from the file.
  o.SetDefaults();
  ASSERT_EQ(1, o.LoadOption(Win(path)));
  EXPECT_STREQ("山田", o.m_strMeetMaker);
  EXPECT_TRUE(o.m_bEnablePath);
  EXPECT_STREQ("舗装", o.m_strDrawfConKind);
  // A module without facility documents didn't save the path, so after the reset and the load it
  // is empty.
  EXPECT_STREQ(GetParam().facility ? "C:\\fcl" : "", o.m_strFacilityPath);

  // Saving the same values leaves the file as it is.
  struct stat before, after;
  ASSERT_EQ(0, stat(path.c_str(), &before));
  ASSERT_EQ(1, o.SaveOption(Win(path)));
  ASSERT_EQ(0, stat(path.c_str(), &after));
  // An equal inode number shows that the file was not replaced by a new one, which comparing the
  // text alone would miss.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(text, ReadBytes(path));
}

// ---- New constructions and the version conversion -----------------------------------------

std::string SubFolders(CNodeOb* pRoot) {
  // Writes each sub-folder in the form ModuleCase::subFolders uses. An attribute that isn't there
  // leaves its place empty, as in "検査書/00005/ " for a folder without an othrs_fname.
  std::string s;
  CNodeOb* pOthrs = pRoot ? pRoot->GetChildByPath("dlvdata\\完成図書データ\\その他資料") : nullptr;
  for (int i = 0; pOthrs && i < pOthrs->GetChildCnt(); ++i) {
    CNodeOb* p = pOthrs->GetChild(i);
    s += std::string(TextAt(p, "その他サブフォルダ日本語名")) + "/" + std::string(AttOf(p, "folder_name")) + "/" +
         std::string(AttOf(p, "othrs_fname")) + " ";
  }
  return s;
}

TEST_P(D03, ANewConstructionIsConvertedAndGetsItsDefaultSubFolders) {
  std::string path = Con() + "/Dlv00001.dlv";
  std::string text = TreeText(GetParam().code, Binders(GetParam()), "2");
  std::string fresh = text;
  // The attribute on the root is all that distinguishes the two cases. The 9 is the length of
  // "<dlvdata>".
  fresh.replace(fresh.find("<dlvdata>"), 9, "<dlvdata new_file=\"true\">");
  struct Case {
    const char* label;
    std::string file;
    std::string expected;
  } cases[] = {
      {"new", fresh, GetParam().subFolders},
      {"opened before", text, ""},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.file);
    m_host.dlvFilePath = Win(path);
    auto doc = NewDoc();
    ASSERT_TRUE(doc->OnOpenDocument(Win(path))) << c.label;
    EXPECT_EQ(c.expected, SubFolders(doc->GetTreeData())) << c.label;
    // The mark is removed by opening, so a later open doesn't treat the construction as new again.
    EXPECT_STREQ("", AttOf(doc->GetTreeData(), "new_file"));
    // Written back at layout 6 before the sub-folders were added.
    std::unique_ptr<CNodeOb> written(ParseXml(ReadBytes(path)));
    EXPECT_STREQ("6", TextAt(written.get(), "dlvdata\\manage_info\\dlv_version")) << c.label;
    // Only the first 40 bytes are compared. They end long before the other documents' binder,
    // whose child count differs for a new construction: the sub-folders are in memory but not yet
    // in the file.
    EXPECT_EQ(BinderShape(doc->GetTreeData()).substr(0, 40), BinderShape(written.get()).substr(0, 40));
  }
  if (GetParam().index == d03::kHarboTerrak) {
    // A sub-folder of that name already there is not made twice.
    auto doc = DocWith(
        "<その他資料 data_name=\"othrs\" item_type=\"binder\"><サブフォルダ情報 data_name=\"sub_folder\" "
        "item_type=\"folder\" folder_name=\"00005\"><その他サブフォルダ日本語名>検査書</その他サブフォルダ日本語名>"
        "</サブフォルダ情報></その他資料>");
    // The folder already there keeps its number 00005 and gains no othrs_fname. The other two take
    // the numbers they have in the default list, 00000 and 00002, so 00001 stays free instead of
    // being given to the next one.
    doc->AddNewConstructionFolders();
    EXPECT_EQ("検査書/00005/ 業務確認書/00000/CHK 履行報告書/00002/PRG ", SubFolders(doc->GetTreeData()));
  }
}

// A construction at layout 2: its other documents lie flat in the binder,
// each item's files in the item's folder below OTHRS.
std::string LayoutTwo(const ModuleCase& m) {
  // Starts from the module's own binders and replaces the empty ones that need content. The length
  // replaced is that of the empty element as Binders writes it; if the text were not found,
  // replace would throw std::out_of_range.
  std::string binders = Binders(m, "tree");
  std::string othrs =
      "<その他資料 data_name=\"othrs\" item_type=\"tree\">"
      "<その他資料情報 folder_name=\"00000\" item_type=\"data\"><その他サブフォルダ日本語名>工事履行報告書"
      "</その他サブフォルダ日本語名><オリジナルファイル情報><file_path>documents\\Dlv00001\\OTHRS\\00000\\a.pdf"
      "</file_path></オリジナルファイル情報></その他資料情報>"
      "<その他資料情報 folder_name=\"00001\" item_type=\"data\"><その他サブフォルダ日本語名>写真"
      "</その他サブフォルダ日本語名><オリジナルファイル情報><file_path>documents\\Dlv00001\\OTHRS\\00001\\b.doc"
      "</file_path></オリジナルファイル情報></その他資料情報></その他資料>";
  binders.replace(binders.find("<その他資料"), std::string("<その他資料 data_name=\"othrs\" item_type=\"tree\"/>").size(),
                  othrs);
  if (m.facility) {
    std::string fcl =
        "<設備図書 data_name=\"facility\" item_type=\"tree\"><設備図書情報 folder_name=\"00000\" item_type=\"data\">"
        "<オリジナルファイル情報/></設備図書情報></設備図書>";
    binders.replace(binders.find("<設備図書"), std::string("<設備図書 data_name=\"facility\" item_type=\"tree\"/>").size(),
                    fcl);
  }
  // The dll_version is an older one too, so a test can see that the conversion updates both
  // version elements.
  return TreeText(m.code, binders, "2", "6, 5, 0, 6");
}

// The other documents' items below their sub-folders, with the files' paths.
std::string OthrsPlaces(CNodeOb* pRoot) {
  // Works for both layouts, which is how tests tell them apart. After regrouping, the binder's
  // children are sub-folders and the items below them are listed with their paths. At layout 2 the
  // children are the items themselves, with no items below, so the brackets stay empty.
  std::string s;
  CNodeOb* pOthrs = pRoot ? pRoot->GetChildByPath("dlvdata\\完成図書データ\\その他資料") : nullptr;
  for (int i = 0; pOthrs && i < pOthrs->GetChildCnt(); ++i) {
    CNodeOb* pSub = pOthrs->GetChild(i);
    s += std::string(pSub->EleName()) + ":" + std::string(TextAt(pSub, "その他サブフォルダ日本語名")) + "(";
    for (int k = 0; k < pSub->GetChildCnt(); ++k) {
      CNodeOb* pItem = pSub->GetChild(k);
      if (pItem->EleName() != "その他資料情報") continue;
      s += std::string(TextAt(pItem, "オリジナルファイル情報\\file_path")) + ";";
    }
    s += ") ";
  }
  return s;
}

// The item folders 00000 and 00001 lay directly below OTHRS, so the new sub-folders take the next
// free numbers, 00002 and 00003. Each item keeps its own folder number below its sub-folder:
// 00001\b.doc becomes 00003\00001\b.doc.
const char kMovedPlaces[] =
    "サブフォルダ情報:工事履行報告書(documents\\Dlv00001\\OTHRS\\00002\\00000\\a.pdf;) "
    "サブフォルダ情報:写真(documents\\Dlv00001\\OTHRS\\00003\\00001\\b.doc;) ";
const char kFlatPlaces[] = "その他資料情報:工事履行報告書() その他資料情報:写真() ";

// Writes the two files whatever the tree says, so a test can pass a tree that names no files and
// still see that nothing was moved. Their contents, A and B, identify them at a new place.
void PlantLayoutTwo(const std::string& con, const std::string& tree) {
  WriteBytes(con + "/Dlv00001.dlv", tree);
  WriteBytes(con + "/OTHRS/00000/a.pdf", "A");
  WriteBytes(con + "/OTHRS/00001/b.doc", "B");
}

TEST_P(D03, OpeningALayoutTwoConstructionConvertsItAndMovesTheFiles) {
  std::string path = Con() + "/Dlv00001.dlv";
  PlantLayoutTwo(Con(), LayoutTwo(GetParam()));
  m_host.dlvFilePath = Win(path);
  auto doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(Win(path)));
  CNodeOb* pTree = doc->GetTreeData();
  EXPECT_STREQ("6", TextAt(pTree, "dlvdata\\manage_info\\dlv_version"));
  EXPECT_STREQ("7, 0, 1, 3", TextAt(pTree, "dlvdata\\manage_info\\dll_version"));
  EXPECT_EQ(kMovedPlaces, OthrsPlaces(pTree));
  EXPECT_EQ("A", ReadBytes(Con() + "/OTHRS/00002/00000/a.pdf"));
  EXPECT_EQ("B", ReadBytes(Con() + "/OTHRS/00003/00001/b.doc"));
  // The item's old folder has to go, not just its file.
  EXPECT_FALSE(fs::exists(Con() + "/OTHRS/00000"));
  std::unique_ptr<CNodeOb> written(ParseXml(ReadBytes(path)));
  EXPECT_EQ(kMovedPlaces, OthrsPlaces(written.get()));
  // Layout 2 had "tree" here. In the facility binder the conversion types every level: the binder,
  // its titles as hyoudai and their file records as orgfile.
  EXPECT_STREQ("binder", AttOf(pTree->GetChildByPath("dlvdata\\完成図書データ\\発注図面"), "item_type"));
  if (GetParam().facility) {
    CNodeOb* pItem = pTree->GetChildByPath("dlvdata\\完成図書データ\\設備図書\\設備図書情報");
    EXPECT_STREQ("binder", AttOf(pItem ? pItem->GetParentPtr() : nullptr, "item_type"));
    EXPECT_STREQ("hyoudai", AttOf(pItem, "item_type"));
    EXPECT_STREQ("orgfile", AttOf(pItem ? pItem->GetChild("オリジナルファイル情報") : nullptr, "item_type"));
  }
}

TEST_P(D03, OthersFilesMoveOnlyUnderTheConstructionsLock) {
  std::string path = Con() + "/Dlv00001.dlv";
  std::string lock = Con() + "/Dlv00001.lck";
  std::string emptyOthrs = TreeText(GetParam().code, Binders(GetParam(), "tree"), "2");
  const std::string ready = m_dir + "/ready";
  struct Case {
    const char* label;
    bool held;           // a helper process holds the construction
    bool movesFiles;
    // The result expected of ConvertForOutput: 1 when the output can go on, 0 when it must stop.
    int result;
    bool written;
    const char* dlvAfter;
    const char* places;  // empty: not looked at
  } cases[] = {
      {"free", false, true, 1, true, "6", kMovedPlaces},
      {"held, files to move", true, true, 0, false, "2", nullptr},
      {"held, nothing to move", true, false, 1, false, "6", nullptr},
  };
  for (const Case& c : cases) {
    fs::remove_all(Con());
    std::string tree = c.movesFiles ? LayoutTwo(GetParam()) : emptyOthrs;
    PlantLayoutTwo(Con(), tree);
    fs::remove(ready);
    pid_t holder = 0;
    if (c.held) {
      const std::string helper = TestPath("LOCK_HELPER");
      // The lock is taken by a separate program, so the conversion meets a holder that is really
      // another process. The holder's name and the path of the ready file are passed to it.
      holder = fork();
      if (holder == 0) {
        std::string win = static_cast<LPCTSTR>(Win(path));
        execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the atexit handlers, which in this copy of
        // the test process have no business running.
        _exit(99);
      }
      // Waits up to 500 times 10 ms, five seconds, for the helper to report. Without waiting, the
      // conversion could run before the lock is taken and the case would test nothing.
      for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
      ASSERT_TRUE(fs::exists(ready)) << c.label;
    }
    m_hook.reset(new AfxTestHook);
    std::unique_ptr<CNodeOb> pTree(ParseXml(tree));
    EXPECT_EQ(c.result, d03::ConvertForOutput(Module(), pTree.get(), m_host.dataPath, 1)) << c.label;
    if (c.result == 1) {
      EXPECT_STREQ("6", TextAt(pTree.get(), "dlvdata\\manage_info\\dlv_version")) << c.label;
    }
    if (c.places) {
      EXPECT_EQ(c.places, OthrsPlaces(pTree.get())) << c.label;
    }
    // Any difference from the planted text counts as written, so a refused conversion must leave
    // the file identical to the last byte.
    EXPECT_EQ(c.written, ReadBytes(path) != tree) << c.label;
    std::unique_ptr<CNodeOb> written(ParseXml(ReadBytes(path)));
    EXPECT_STREQ(c.written ? "6" : "2", TextAt(written.get(), "dlvdata\\manage_info\\dlv_version")) << c.label;
    // Without the lock no file moved.
    EXPECT_EQ(!c.held, !fs::exists(Con() + "/OTHRS/00000/a.pdf")) << c.label;
    // A refusal shows exactly one message, and it names the holder; in the other cases the holder
    // isn't mentioned.
    EXPECT_EQ(c.result == 0 ? 1 : 0, Shown("[WS02]suzuki")) << c.label;
    if (c.held) {
      // SIGKILL leaves the helper no chance to tidy up, so the lock file is still there to look
      // at. It must hold the holder's text unchanged: the conversion has neither taken it over nor
      // deleted it. waitpid collects the ended process.
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      EXPECT_EQ("[WS02]suzuki", ReadBytes(lock)) << c.label;
    } else {
      EXPECT_FALSE(fs::exists(lock)) << c.label;  // the job's own lock went with the job
    }
  }

  // A document opened read-only leaves the files where they are and its
  // tree at layout 5, and writes nothing.
  fs::remove_all(Con());
  PlantLayoutTwo(Con(), LayoutTwo(GetParam()));
  m_host.dlvFilePath = Win(path);
  // Tells the document that somebody else has the construction, without a real lock. The steps up
  // to layout 5 change only the tree, so they still run in memory; the last one, which would move
  // files, is left out.
  m_host.lockedByOther = 1;
  auto doc = NewDoc();
  ASSERT_TRUE(doc->OnOpenDocument(Win(path)));
  EXPECT_STREQ("5", TextAt(doc->GetTreeData(), "dlvdata\\manage_info\\dlv_version"));
  EXPECT_EQ(kFlatPlaces, OthrsPlaces(doc->GetTreeData()));
  EXPECT_EQ(LayoutTwo(GetParam()), ReadBytes(path));
  EXPECT_EQ("A", ReadBytes(Con() + "/OTHRS/00000/a.pdf"));
}

TEST_P(D03, AConvertedTreeThatCannotBeWrittenIsReported) {
  std::string tree = TreeText(GetParam().code, Binders(GetParam(), "tree"), "2");
  std::string target = m_dir + "/taken";
  fs::create_directories(target + "/inside");  // a folder where the file should go
  // The tree names no files of other documents, so the failure comes from the writing alone and
  // there is nothing to move back.
  std::unique_ptr<CNodeOb> pTree(ParseXml(tree));
  CFileConvertD03 conv(Module(), pTree.get(), m_host.dataPath, 1);
  EXPECT_EQ(-1, conv.Run(Win(target)));
  // Run reports -1 for the failed write, yet Ran is true, because the conversion steps themselves
  // had been carried out.
  EXPECT_TRUE(conv.Ran());
  EXPECT_EQ(1, Shown(static_cast<LPCTSTR>(Win(target))));
  EXPECT_TRUE(fs::is_directory(target + "/inside"));
}

// The regrouping has moved the files when the tree cannot be written: the
// files go back to the places the tree on disk names, the sub-folders made
// for them go, and the tree in memory is the one on disk.
TEST_P(D03, ATreeWriteThatFailsAfterTheRegroupingPutsTheFilesBack) {
  std::string path = Con() + "/Dlv00001.dlv";
  PlantLayoutTwo(Con(), LayoutTwo(GetParam()));
  // Puts a folder with content in the place of the tree file just planted, so the write must fail,
  // but only after the files have been moved.
  fs::remove(path);
  fs::create_directories(path + "/inside");  // a folder where the tree should go
  m_hook.reset(new AfxTestHook);
  std::unique_ptr<CNodeOb> pTree(ParseXml(LayoutTwo(GetParam())));
  EXPECT_EQ(0, d03::ConvertForOutput(Module(), pTree.get(), m_host.dataPath, 1));
  EXPECT_EQ(1, Shown("Dlv00001.dlv"));
  EXPECT_STREQ("2", TextAt(pTree.get(), "dlvdata\\manage_info\\dlv_version"));
  // This shows that the grouping was undone, but not the paths, since items directly in the binder
  // are listed without them. The loop below checks the paths.
  EXPECT_EQ(kFlatPlaces, OthrsPlaces(pTree.get()));
  EXPECT_EQ("A", ReadBytes(Con() + "/OTHRS/00000/a.pdf"));
  EXPECT_EQ("B", ReadBytes(Con() + "/OTHRS/00001/b.doc"));
  EXPECT_FALSE(fs::exists(Con() + "/OTHRS/00002"));
  EXPECT_FALSE(fs::exists(Con() + "/OTHRS/00003"));
  // Every file the tree names is where it says.
  int named = 0;
  CNodeOb* pOthrs = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  for (int i = 0; pOthrs && i < pOthrs->GetChildCnt(); ++i) {
    CNodeOb* pOrg = pOthrs->GetChild(i)->GetChild("オリジナルファイル情報");
    CString strRel;
    if (!pOrg || !pOrg->GetChildText(CString("file_path"), &strRel)) continue;
    std::string rel = static_cast<LPCTSTR>(strRel);
    // A file_path is relative to the data folder and written with backslashes. The construction's
    // part is cut off and the slashes turned so the rest can be looked up below Con():
    // documents\Dlv00001\OTHRS\00000\a.pdf becomes OTHRS/00000/a.pdf.
    ASSERT_EQ(0u, rel.find("documents\\Dlv00001\\")) << rel;
    rel = rel.substr(std::string("documents\\Dlv00001\\").size());
    std::replace(rel.begin(), rel.end(), '\\', '/');
    EXPECT_TRUE(fs::is_regular_file(Con() + "/" + rel)) << rel;
    ++named;
  }
  // Records without a path are passed over in the loop, so this makes sure both files really were
  // checked.
  EXPECT_EQ(2, named);
  // Written afterwards, the tree converts and the files move as usual.
  fs::remove_all(path);
  // The same tree object is used again. That it now converts completely shows that the failed
  // attempt left nothing half done in memory or on disk.
  EXPECT_EQ(1, d03::ConvertForOutput(Module(), pTree.get(), m_host.dataPath, 1));
  EXPECT_EQ(kMovedPlaces, OthrsPlaces(pTree.get()));
  EXPECT_EQ("A", ReadBytes(Con() + "/OTHRS/00002/00000/a.pdf"));
}

TEST_P(D03, OldKindElementsAreRenamedAndTheTerrakStepsNeedManageInfo) {
  std::string binders = Binders(GetParam(), "x");
  // An item in the form of layout 1, with the old element その他資料種類. The type "x" on the other
  // binders is no real type; it shows whether the step has set its own.
  binders.replace(binders.find("<その他資料"), std::string("<その他資料 data_name=\"othrs\" item_type=\"x\"/>").size(),
                  "<その他資料 data_name=\"othrs\"><その他資料情報><その他資料種類 a=\"1\">写真</その他資料種類>"
                  "</その他資料情報></その他資料>");
  std::string noManage = TreeText(GetParam().code, binders, "1");
  // Cuts everything from the start of manage_info up to the binder list, which leaves a tree
  // without any version information.
  noManage.erase(noManage.find("<manage_info>"), noManage.find("<完成図書データ>") - noManage.find("<manage_info>"));
  for (bool bManage : {true, false}) {
    std::unique_ptr<CNodeOb> pTree(ParseXml(bManage ? TreeText(GetParam().code, binders, "1") : noManage));
    CFileConvertD03 conv(Module(), pTree.get(), m_host.dataPath, 1, false);
    // Calls the one step directly, so the result isn't mixed with what later steps do to the same
    // elements.
    conv.Convert1to2();
    CNodeOb* pItem = pTree->GetChildByPath("dlvdata\\完成図書データ\\その他資料\\その他資料情報");
    // With manage_info every module converts. Without it, a module whose convertNeedsManageInfo is
    // set leaves the tree alone: the old element stays and the type is still "x".
    bool bConverted = bManage || !Module().convertNeedsManageInfo;
    EXPECT_EQ(bConverted, pItem->GetChild("その他サブフォルダ日本語名") != nullptr) << bManage;
    EXPECT_STREQ(bConverted ? "tree" : "x", AttOf(pTree->GetChildByPath("dlvdata\\完成図書データ\\発注図面"), "item_type"));
  }
}

// Version elements that are there but empty are filled by the conversion,
// not given a second pair beside them: every step runs on the first open,
// and the next opens leave the one pair alone. A tree that earlier opens
// left with extra pairs keeps only the first, filled.
TEST_P(D03, EmptyVersionElementsAreFilledAndEveryStepRuns) {
  std::string path = Con() + "/Dlv00001.dlv";
  std::string empty = TreeText(GetParam().code, Binders(GetParam(), "x"), "", "");
  std::string doubled = empty;
  // Adds a second pair behind the empty one, with a current dll_version and an older layout
  // number, inside manage_info; 14 is the length of the closing tag. The extra values must not
  // survive beside the first pair.
  doubled.replace(doubled.find("</manage_info>"), 14,
                  "<dll_version>7, 0, 1, 3</dll_version><dlv_version>1</dlv_version></manage_info>");
  for (const std::string& text : {empty, doubled}) {
    WriteBytes(path, text);
    m_host.dlvFilePath = Win(path);
    // The second round opens what the first one wrote, so an element added on every open would
    // show up as a count of 2.
    for (int open = 1; open <= 2; ++open) {
      auto doc = NewDoc();
      ASSERT_TRUE(doc->OnOpenDocument(Win(path))) << open;
      CNodeOb* pInfo = doc->GetTreeData()->GetChildByPath("dlvdata\\manage_info");
      ASSERT_NE(nullptr, pInfo);
      EXPECT_EQ(1u, Kids(pInfo, "dll_version").size()) << open;
      EXPECT_EQ(1u, Kids(pInfo, "dlv_version").size()) << open;
      EXPECT_STREQ("6", TextOf(pInfo, "dlv_version")) << open;
      EXPECT_STREQ("7, 0, 1, 3", TextOf(pInfo, "dll_version")) << open;
      // The step from 3 to 4 gave the binders their type.
      EXPECT_STREQ("binder", AttOf(doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面"), "item_type"));
      // The file on disk, as xmllint reads it.
      EXPECT_EQ("1", XmlLintXPath(path, "count(/dlvdata/manage_info/dll_version)")) << open;
      EXPECT_EQ("1", XmlLintXPath(path, "count(/dlvdata/manage_info/dlv_version)")) << open;
      EXPECT_EQ("6", XmlLintXPath(path, "string(/dlvdata/manage_info/dlv_version)")) << open;
      EXPECT_EQ("7, 0, 1, 3", XmlLintXPath(path, "string(/dlvdata/manage_info/dll_version)")) << open;
    }
  }
}

// ---- Checks ---------------------------------------------------------------------------------

TEST_P(D03, ChecksGiveTheExpectedFindings) {
  struct Case {
    const char* label;
    const char* kind;  // binder data_name
    std::string item;  // one item of the binder
    const char* target;  // path below the item of the checked element
    const char* found;   // path below the item of the finding's node; null: none
    const char* message;
  };
  // Builds one drawing with its reference point. The text for rect serves as system number, X and
  // Y alike, since these cases need the plane coordinates either all present or all empty.
  auto draw = [](const char* type, const char* geo, const char* lat, const char* lon, const char* rect) {
    return std::string("<図面情報><図面ファイル名 図面種類=\"") + type + "\">a.p21</図面ファイル名><基準点情報><測地系>" +
           geo + "</測地系><緯度経度><基準点情報緯度>" + lat + "</基準点情報緯度><基準点情報経度>" + lon +
           "</基準点情報経度></緯度経度><平面直角座標><基準点情報平面直角座標系番号>" + rect +
           "</基準点情報平面直角座標系番号><基準点情報平面直角座標X座標>" + rect +
           "</基準点情報平面直角座標X座標><基準点情報平面直角座標Y座標>" + rect +
           "</基準点情報平面直角座標Y座標></平面直角座標></基準点情報></図面情報>";
  };
  // Builds a drawing with one new layer. An empty argument leaves the element in place without
  // text, which is the state the check has to notice.
  auto layer = [](const char* abbr, const char* summary) {
    return std::string("<図面情報><新規レイヤ><新規レイヤ-略語>") + abbr + "</新規レイヤ-略語><新規レイヤ-概要>" +
           summary + "</新規レイヤ-概要></新規レイヤ></図面情報>";
  };
  const char* kPos = "「位置図」「平面図」「一般図」の場合は、必ず「緯度経度」または「平面直角座標」を記入してください";
  const char* kFmt = "度(3桁以内)分(2桁)秒(2桁)の形式になっていません。";
  const char* kLat = "日本の緯度は北緯：20°25′14″～45°33′19″です";
  const char* kLon = "日本の経度は東経：122°55′59″～153°59′12″です";
  const char* kFile = "図面ファイル名";
  const char* kLatEle = "基準点情報\\緯度経度\\基準点情報緯度";
  const char* kLonEle = "基準点情報\\緯度経度\\基準点情報経度";
  // Angles have seven digits, three for degrees and two each for minutes and seconds: 0453319 is
  // 45°33′19″ and still allowed, 0453320 is one second too far. Six digits fail on form, whatever
  // their value. The limits apply under system 00; under 01 any seven digits pass, and without a
  // system even "1" does. Kinds PL, GV and LC need a complete position, so a latitude alone is not
  // enough, while ST needs none.
  const Case cases[] = {
      {"PL latitude only", "drawings", draw("PL", "00", "0353000", "", ""), kFile, kFile, kPos},
      {"PL both", "drawings", draw("PL", "00", "0353000", "1393000", ""), kFile, nullptr, nullptr},
      {"GV plane", "drawingf", draw("GV", "00", "", "", "9"), kFile, nullptr, nullptr},
      {"LC nothing, completion", "drawingf", draw("LC", "00", "", "", ""), kFile, kFile, kPos},
      {"other kind", "drawings", draw("ST", "00", "", "", ""), kFile, nullptr, nullptr},
      {"latitude in range", "drawings", draw("PL", "00", "0353000", "", ""), kLatEle, nullptr, nullptr},
      {"latitude six digits", "drawings", draw("PL", "00", "353000", "", ""), kLatEle, kLatEle, kFmt},
      {"latitude upper bound", "drawings", draw("PL", "00", "0453320", "", ""), kLatEle, kLatEle, kLat},
      {"latitude last north", "drawings", draw("PL", "00", "0453319", "", ""), kLatEle, nullptr, nullptr},
      {"latitude first south", "drawings", draw("PL", "00", "0202514", "", ""), kLatEle, nullptr, nullptr},
      {"latitude south of it", "drawingf", draw("PL", "00", "0202513", "", ""), kLatEle, kLatEle, kLat},
      {"longitude lower bound", "drawings", draw("PL", "00", "", "1225558", ""), kLonEle, kLonEle, kLon},
      {"longitude last east", "drawings", draw("PL", "00", "", "1535912", ""), kLonEle, nullptr, nullptr},
      {"system 01 any seven", "drawings", draw("PL", "01", "9999999", "", ""), kLatEle, nullptr, nullptr},
      {"system 01 short", "drawings", draw("PL", "01", "99999", "", ""), kLatEle, kLatEle, kFmt},
      {"no system", "drawings", draw("PL", "", "1", "1", ""), kLatEle, nullptr, nullptr},
      {"summary only", "drawings", layer("", "道路"), "新規レイヤ", "新規レイヤ\\新規レイヤ-略語",
       "概要\"道路\"に対する略語が入力されていません。"},
      {"abbreviation only", "drawings", layer("RD", ""), "新規レイヤ", "新規レイヤ\\新規レイヤ-概要",
       "略語\"RD\"に対する概要が入力されていません。"},
      {"layer pair", "drawingf", layer("RD", "道路"), "新規レイヤ", nullptr, nullptr},
      {"upper missing", "meet",
       "<打合せ簿情報 folder_name=\"00000\"><シリアル番号 上位打合せ簿シリアル番号=\"00009\">1</シリアル番号>"
       "</打合せ簿情報>",
       "シリアル番号", "シリアル番号", "上位の打合せ簿がありません。"},
      {"lower missing", "meet",
       "<打合せ簿情報 folder_name=\"00000\"><シリアル番号 上位打合せ簿シリアル番号=\"00001\" "
       "下位打合せ簿シリアル番号=\"00009\">1</シリアル番号></打合せ簿情報>",
       "シリアル番号", "シリアル番号", "下位の打合せ簿がありません。"},
      {"both missing", "meet",
       "<打合せ簿情報 folder_name=\"00000\"><シリアル番号 上位打合せ簿シリアル番号=\"00008\" "
       "下位打合せ簿シリアル番号=\"00009\">1</シリアル番号></打合せ簿情報>",
       "シリアル番号", "シリアル番号", "上位・下位の打合せ簿がありません。"},
      {"both found", "meet",
       "<打合せ簿情報 folder_name=\"00000\"><シリアル番号 上位打合せ簿シリアル番号=\"00001\" "
       "下位打合せ簿シリアル番号=\"00000\">1</シリアル番号></打合せ簿情報>",
       "シリアル番号", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The check recognises the kind by data_name, so the element can simply be called b. The added
    // record with folder_name 00001 gives the links in the meeting cases a second record to find;
    // 00008 and 00009 never exist.
    std::string binder = std::string("<b data_name=\"") + c.kind + "\">" + c.item +
                         "<打合せ簿情報 folder_name=\"00001\"/></b>";
    std::unique_ptr<CNodeOb> pBinder(ParseXml(std::string(kXmlHead) + binder + "\r\n"));
    ASSERT_TRUE(pBinder) << c.label;
    CNodeOb* pItem = pBinder->GetChild(0);
    // GetChildByPath wants the path to begin with the node's own name, so that is put in front of
    // the path below the item.
    CNodeOb* pTarget = pItem->GetChildByPath(pItem->EleName() + "\\" + c.target);
    ASSERT_TRUE(pTarget) << c.label;
    CNoInpChkD03 chk(nullptr, nullptr);
    std::unique_ptr<NOINPCHK_DATA> found(chk.ExceptionChk("name", pBinder.get(), pTarget));
    if (!c.found) {
      EXPECT_EQ(nullptr, found.get()) << c.label << ": " << (found ? found->szMessage : "");
      continue;
    }
    ASSERT_NE(nullptr, found.get()) << c.label;
    EXPECT_STREQ(c.message, found->szMessage) << c.label;
    // The finding has to point at the element the user must fill in, which isn't always the one
    // checked: for a layer with a summary only, the layer is checked and its empty abbreviation is
    // reported.
    EXPECT_EQ(pItem->GetChildByPath(pItem->EleName() + "\\" + c.found), found->pNode[0]) << c.label;
  }
}

// ---- Construction kinds, deletion, places ------------------------------------------------------

TEST_P(D03, WorkTypesComeFromContypeOrTheAddedWorkTypesByTheModulesRanges) {
  // The numbers lie on both sides of the modules' range limits, such as 35 and 36, 510 and 511,
  // 520 and 521, 600 and 601. 0 and 1000 belong to no module's range.
  const int kNumbers[] = {0, 1, 5, 10, 11, 25, 26, 35, 36, 150, 501, 505, 510, 511, 520, 521, 599, 600, 601, 999, 1000};
  std::string common = "<共通情報>";
  // 1000 is defined as an added work type like the others, so its absence from every addedHits
  // comes from the range and not from a missing entry.
  for (int n : {150, 599, 600, 601, 999, 1000})
    common += "<追加工種><追加対象工種-数値>" + std::to_string(n) + "</追加対象工種-数値><追加対象工種-概要>追加" +
              std::to_string(n) + "</追加対象工種-概要></追加工種>";
  common += "</共通情報>";
  std::string standard, added;
  for (int n : kNumbers) {
    // A new document for each number, so that a summary set for one number can't be taken for the
    // result of the next.
    auto doc = DocWith("<発注図面 data_name=\"drawings\" item_type=\"binder\">" + common +
                       "<図面情報><対象工種-数値>" + std::to_string(n) + "</対象工種-数値></図面情報></発注図面>");
    CNodeOb* pDraw = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\図面情報");
    // The call succeeds even for a number found nowhere, such as 0; it then just adds nothing.
    ASSERT_EQ(1, doc->SetConType(pDraw, "試験基準"));
    CNodeList summaries(0);
    pDraw->GetChildNodes("対象工種-概要", &summaries);
    // The two sources leave their result in different places: names from contype.cfg become child
    // elements of the drawing, the name of an added work type becomes an attribute on it.
    CString strAdded = AttOf(pDraw, "対象工種-概要");
    if (summaries.GetCount()) {
      standard += std::to_string(n) + " ";
      CString first;
      summaries.GetObjectA(0)->GetChildText(&first);
      EXPECT_EQ("工種" + std::to_string(n), std::string(first));
      EXPECT_EQ(n == 5 ? 2 : 1, summaries.GetCount()) << n;  // every matching entry of the standard's section
    }
    if (!strAdded.IsEmpty()) {
      added += std::to_string(n) + " ";
      EXPECT_EQ("追加" + std::to_string(n), std::string(strAdded));
    }
  }
  EXPECT_EQ(GetParam().standardHits, standard);
  EXPECT_EQ(GetParam().addedHits, added);

  std::string cfg = ProgramDir() + "/MastSet/contype.cfg";
  std::string saved = ReadBytes(cfg);
  // Repeats the lookup with a fresh document and returns how many names came from the table.
  // Nothing is defined as an added work type here, so the table is the sole source.
  auto Summaries = [&](int n) {
    auto doc = DocWith("<発注図面 data_name=\"drawings\"><図面情報><対象工種-数値>" + std::to_string(n) +
                       "</対象工種-数値></図面情報></発注図面>");
    CNodeOb* pDraw = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\図面情報");
    EXPECT_EQ(1, doc->SetConType(pDraw, "試験基準"));
    CNodeList summaries(0);
    return pDraw->GetChildNodes("対象工種-概要", &summaries);
  };
  // A table changed while the program runs is read again: entry 5 moved.
  if ((" " + std::string(GetParam().standardHits)).find(" 5 ") != std::string::npos) {
    std::string moved = saved;
    // Goes on behind the place just changed. The new text ="55" doesn't match the search, so the
    // loop ends after the last entry.
    for (size_t at = 0; (at = moved.find("=\"5\"", at)) != std::string::npos; at += 4) moved.replace(at, 4, "=\"55\"");
    ASSERT_NE(saved, moved);
    WriteBytes(cfg, moved);
    EXPECT_EQ(0, Summaries(5));
    WriteBytes(cfg, saved);
    EXPECT_EQ(2, Summaries(5));
  }

  // Without contype.cfg: reported, nothing added.
  fs::remove(cfg);
  auto doc = DocWith("<発注図面 data_name=\"drawings\"><図面情報><対象工種-数値>5</対象工種-数値></図面情報></発注図面>");
  CNodeOb* pDraw = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\図面情報");
  EXPECT_EQ(0, doc->SetConType(pDraw, "試験基準"));
  // The table is put back before the results are checked, because later tests of this process use
  // the same copy.
  WriteBytes(cfg, saved);
  EXPECT_EQ(nullptr, pDraw->GetChild("対象工種-概要"));
  EXPECT_EQ(1, Shown("図書設定ファイルが存在しません"));
}

TEST_P(D03, ImportedRecordsGetTheStandardsOwnElementNamesAndEachChangeIsReported) {
  auto doc = DocWith(Binders(GetParam()));
  struct Case {
    const char* kind;
    const char* prefix;
  } cases[] = {{"meet", "打合せ簿"}, {"plan", "施工計画書"}};
  for (const Case& c : cases) {
    std::unique_ptr<CNodeOb> binder(ParseXml(
        std::string(kXmlHead) + "<b><item><オリジナルファイル情報><オリジナルファイル名>a.doc</オリジナルファイル名>"
                                "<オリジナルファイル作成ソフトバージョン情報>W1</オリジナルファイル作成ソフトバージョン情報>"
                                "</オリジナルファイル情報></item></b>\r\n"));
    // The callback is a plain function pointer, so the lambda can't capture a local. A static
    // variable is reachable without capturing, but it keeps its text from one round and test to
    // the next and has to be cleared.
    static std::string s_log;
    s_log.clear();
    auto log = [](long, CString, CString strText, int, int, int) {
      s_log += static_cast<LPCTSTR>(strText);
      return 0;
    };
    doc->ChkDataStructure(c.kind, binder.get(), log, 0, 0, 0);
    std::string name = std::string(c.prefix) + "オリジナルファイル名";
    std::string version = std::string(c.prefix) + "オリジナルファイル作成ソフトバージョン情報";
    // The generic element has been renamed with the prefix of its kind, and its text is kept:
    // オリジナルファイル名 becomes 打合せ簿オリジナルファイル名 for meetings and 施工計画書オリジナルファイル名 for plans.
    EXPECT_STREQ("a.doc", TextAt(binder.get(), ("item\\オリジナルファイル情報\\" + name).c_str())) << c.kind;
    EXPECT_STREQ("W1", TextAt(binder.get(), ("item\\オリジナルファイル情報\\" + version).c_str())) << c.kind;
    EXPECT_NE(std::string::npos, s_log.find("a.docの<オリジナルファイル名>を<" + name + ">に変更しました。")) << s_log;
    EXPECT_NE(std::string::npos, s_log.find("W1の<オリジナルファイル作成ソフトバージョン情報>を<" + version + ">に変更しました。"))
        << s_log;
  }
}

// The data import of chosen records: a file whose name is refused or that
// is not there is left out, and each one is named in the caller's log.
TEST_P(D03, ChosenRecordsImportNamesTheFilesLeftOut) {
  auto doc = DocWith(Binders(GetParam()));
  const std::string src = m_dir + "/src";
  fs::create_directories(src + "/ORG");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // import reads it. It is the only one of the three named files that exists as a source.
  std::ofstream(src + "/ORG/GOOD.PDF") << "good";
  std::unique_ptr<CNodeOb> loaded(ParseXml(
      std::string(kXmlHead) +
      "<meetdata><打合せ簿情報><シリアル番号>1</シリアル番号><打合せ簿名称>協議</打合せ簿名称>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>GOOD.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>..\\secret.pdf</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>GONE.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
      "</打合せ簿情報></meetdata>\r\n"));
  ASSERT_TRUE(loaded);
  CNodeList items(0);
  // The list refers to a record that still belongs to the loaded tree, which frees it at the end
  // of the test.
  items.AddTail(loaded->GetChild("打合せ簿情報"));
  static std::string s_log;
  s_log.clear();
  auto log = [](long, CString, CString strText, int, int, int) {
    s_log += static_cast<LPCTSTR>(strText);
    return 0;
  };
  // Files that are left out don't make the import fail: the record comes in, the result is 1, and
  // the log is where the caller learns of the gaps.
  EXPECT_EQ(1, doc->DataImport("meet", Win(src), &items, log, 0));
  items.RemoveAll(0);
  EXPECT_NE(std::string::npos, s_log.find("取り込めませんでした: 打合せ簿\\..\\secret.pdf")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("取り込めませんでした: 打合せ簿\\GONE.PDF")) << s_log;
  EXPECT_EQ(std::string::npos, s_log.find("取り込めませんでした: 打合せ簿\\GOOD.PDF")) << s_log;
  CNodeOb* pBinder = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  ASSERT_TRUE(pBinder);
  CNodeOb* pLast = pBinder->GetChild(pBinder->GetChildCnt() - 1);
  int kept = 0;
  // Counts the file records of the imported item, which stands last in the binder. The comparison
  // yields 0 or 1, so kept ends at 1: records for the two refused files must not remain.
  for (int i = 0; i < pLast->GetChildCnt(); ++i) kept += pLast->GetChild(i)->EleName() == "オリジナルファイル情報";
  EXPECT_EQ(1, kept);
}

TEST_P(D03, DeletingAMeetingRecordRemovesTheLinksToIt) {
  // Three records linked in a ring. The links give the folder_name of the other record and not its
  // serial number, so the middle record, serial 2, is referred to as 00001.
  auto doc = DocWith(
      "<打合せ簿 data_name=\"meet\" item_type=\"binder\">"
      "<打合せ簿情報 folder_name=\"00000\"><シリアル番号 下位打合せ簿シリアル番号=\"00001\">1</シリアル番号></打合せ簿情報>"
      "<打合せ簿情報 folder_name=\"00001\"><シリアル番号 上位打合せ簿シリアル番号=\"00000\" "
      "下位打合せ簿シリアル番号=\"00002\">2</シリアル番号></打合せ簿情報>"
      "<打合せ簿情報 folder_name=\"00002\"><シリアル番号 上位打合せ簿シリアル番号=\"00001\" "
      "下位打合せ簿シリアル番号=\"00000\">3</シリアル番号></打合せ簿情報></打合せ簿>");
  CNodeOb* pBinder = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  CNodeList items(0);
  items.AddTail(pBinder->GetChild(1));
  doc->DelChildOrgFileNode(pBinder, &items);
  ASSERT_EQ(2, pBinder->GetChildCnt());
  CNodeOb* a = pBinder->GetChild(0)->GetChild("シリアル番号");
  // After the deletion the former third record is at index 1.
  CNodeOb* c = pBinder->GetChild(1)->GetChild("シリアル番号");
  EXPECT_STREQ("", AttOf(a, "下位打合せ簿シリアル番号"));
  EXPECT_STREQ("", AttOf(c, "上位打合せ簿シリアル番号"));
  EXPECT_STREQ("00000", AttOf(c, "下位打合せ簿シリアル番号"));  // a link to another record stays
}

TEST_P(D03, TablesCountsAndDeliveredPlaces) {
  auto doc = DocWith(Binders(GetParam()));
  EXPECT_EQ(1, doc->ChkBinder());
  // The table ends with an empty name, not with a null pointer, so the loop looks at the first
  // character. The six common kinds come first with othrs at index 5; facility, where there is
  // one, follows it.
  char** names = doc->GetDataName();
  int n = 0;
  while (names[n][0]) ++n;
  EXPECT_EQ(doc->GetDataCnt() - 1, n);
  EXPECT_STREQ("othrs", names[5]);

  std::string swapped = Binders(GetParam());
  std::string specBinder = "<特記仕様書 data_name=\"spec\" item_type=\"binder\"/>";
  // Moves one binder to the end. All binders are still present, so the 0 shows that ChkBinder
  // looks at their order as well.
  swapped.erase(swapped.find(specBinder), specBinder.size());
  swapped += specBinder;
  EXPECT_EQ(0, DocWith(swapped)->ChkBinder());

  std::string counted = Binders(GetParam());
  counted.replace(counted.find(specBinder), specBinder.size(),
                  "<特記仕様書 data_name=\"spec\"><図面情報/><図面情報/><図面情報/></特記仕様書>");
  counted.replace(counted.find("<打合せ簿 data_name=\"meet\" item_type=\"binder\"/>"),
                  std::string("<打合せ簿 data_name=\"meet\" item_type=\"binder\"/>").size(),
                  "<打合せ簿 data_name=\"meet\"><打合せ簿情報/><打合せ簿情報/></打合せ簿>");
  // The three drawings in spec aren't counted, the two meeting records are.
  EXPECT_EQ(2, DocWith(counted)->GetHyoudaiAllCnt());

  std::unique_ptr<CNodeOb> sub(ParseXml(std::string(kXmlHead) +
                                        "<サブフォルダ情報><その他サブフォルダ名>ORG001</その他サブフォルダ名>"
                                        "<その他資料情報><オリジナルファイル情報><オリジナルファイル名>PRG01_01.PDF"
                                        "</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
                                        "</サブフォルダ情報>\r\n"));
  // For othrs the delivered folder is not fixed but read from the sub-folder above the file
  // record, here ORG001. The node therefore has to sit in a tree, while the loose node below is
  // enough for the other kinds.
  CNodeOb* pOthrsName = sub->GetChildByPath("サブフォルダ情報\\その他資料情報\\オリジナルファイル情報\\オリジナルファイル名");
  std::unique_ptr<CNodeOb> file(new CNodeOb(CString("x"), nullptr));
  file->AddChild(CString("a.pdf"), static_cast<UINT>(CNodeOb::NODE_TEXT));
  struct Case {
    const char* kind;
    CNodeOb* node;
    const char* place;
  } cases[] = {
      {"facility", file.get(), "D:\\dlv\\ORG\\a.pdf"},
      {"meet", file.get(), "D:\\dlv\\ORG\\a.pdf"},
      {"spec", file.get(), "D:\\dlv\\a.pdf"},
      {"drawingf", file.get(), "D:\\dlv\\a.pdf"},
      {"othrs", pOthrsName, "D:\\dlv\\ORG001\\PRG01_01.PDF"},
      {"", file.get(), ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.place, doc->GetFilePathName("D:\\dlv\\", c.kind, c.node)) << c.kind;
}

// ---- Facility documents: naming and limits ----------------------------------------------------

const ModuleCase* FacilityModules() {
  // The instantiation below takes a pair of pointers, so the rows must stand next to each other
  // and stay put. The vector is static and filled once, on the first call, so a later call can't
  // move the data an earlier pointer refers to.
  static std::vector<ModuleCase> v;
  if (v.empty())
    for (const ModuleCase& m : kModules)
      if (m.facility) v.push_back(m);
  return v.data();
}

// Adds nothing to the fixture. It is a suite of its own so that its tests run just for the modules
// with facility documents; the tests written for D03 are not repeated here.
class D03Facility : public D03 {};
// The 2 is the number of rows in kModules with facility set and has to change together with them.
INSTANTIATE_TEST_SUITE_P(Family, D03Facility, ::testing::ValuesIn(FacilityModules(), FacilityModules() + 2), CaseName);

// Gives each title as its serial number, a colon and its file names in the order of the tree, so a
// reordering of the records shows up as well.
std::string FacilityNames(CNodeOb* pBinder) {
  std::string s;
  for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    s += std::string(TextAt(pItem, "シリアル番号")) + ":";
    for (int k = 0; k < pItem->GetChildCnt(); ++k)
      if (pItem->GetChild(k)->EleName() == "オリジナルファイル情報")
        s += std::string(TextAt(pItem->GetChild(k), "設備図書オリジナルファイル名")) + ",";
    s += " ";
  }
  return s;
}

TEST_P(D03Facility, FacilityFilesAreNamedBySerialAndNumberInNumberOrder) {
  auto record = [](const char* no, const char* path) {
    return std::string("<オリジナルファイル情報 no=\"") + no + "\"><設備図書オリジナルファイル名>x</設備図書オリジナルファイル名>"
           "<file_path>documents\\Dlv00001\\FACILITY\\" + path + "</file_path></オリジナルファイル情報>";
  };
  std::string items;
  for (int i = 1; i <= 100; ++i) {
    std::string body;
    // The record numbered 2 stands first on purpose. After naming, number 1 comes first: b.xls
    // becomes FCL03_01.XLS and a.pdf FCL03_02.PDF.
    if (i == 3) body = record("2", "a.pdf") + record("1", "b.xls");
    if (i == 1) body = record("1", "page.html") + record("2", "noext");
    if (i == 100) body = record("1", "z.doc");
    items += "<設備図書情報 no=\"" + std::to_string(i) + "\"><シリアル番号>0</シリアル番号>" + body + "</設備図書情報>";
  }
  std::string tree = TreeText(GetParam().code, "<設備図書 data_name=\"facility\" item_type=\"binder\">" + items + "</設備図書>");
  std::unique_ptr<CNodeOb> pTree(ParseXml(tree));
  std::string first, second;
  // The second run starts from the names and serials the first one gave, and must arrive at the
  // same ones.
  for (std::string* out : {&first, &second}) {
    CNamingFilesD03 naming(Module(), pTree.get(), m_host.dataPath);
    EXPECT_EQ(1, naming.NamingAll());
    *out = FacilityNames(pTree->GetChildByPath("dlvdata\\完成図書データ\\設備図書"));
  }
  EXPECT_EQ(first, second);
  // A name is made of FCL, the serial in two characters, an underscore, the file's number in two
  // digits and the extension in capitals. noext has no extension and becomes FCL01_02. Titles
  // without files, such as 2, still get their serial.
  EXPECT_EQ(0u, first.find("1:FCL01_01.HTML,FCL01_02, 2: 3:FCL03_01.XLS,FCL03_02.PDF, 4: ")) << first;
  // From 100 on the first character is a letter, so 100 is written A0. A letter and a digit reach
  // as far as Z9, which is 359.
  EXPECT_NE(std::string::npos, first.find(" 100:FCLA0_01.DOC, ")) << first;

  // A serial that two characters cannot hold gives no name rather than a
  // name given twice.
  CNodeOb* pFirst = pTree->GetChildByPath("dlvdata\\完成図書データ\\設備図書\\設備図書情報");
  CNodeList records(0);
  records.AddTail(pFirst->GetChild("オリジナルファイル情報"));
  CNamingFilesD03 beyond(Module(), nullptr, m_host.dataPath);
  // 360 is the first serial beyond Z9. The call returns 0, the record keeps the name it had, and
  // one message is shown, the only one in this test so far.
  EXPECT_EQ(0, beyond.NamingFacilityFile(360, &records));
  EXPECT_STREQ("FCL01_01.HTML", TextAt(records.GetObjectA(0), "設備図書オリジナルファイル名"));
  EXPECT_EQ(1u, m_hook->Shown().size());

  // Other documents take their numbers from the records' own numbers.
  std::unique_ptr<CNodeOb> files(ParseXml(std::string(kXmlHead) + "<i>" + record("3", "a.pdf") + record("1", "b") + "</i>\r\n"));
  CNodeList list(0);
  for (int i = 0; i < files->GetChildCnt(); ++i) list.AddTail(files->GetChild(i));
  CNamingFilesD03 naming(Module(), nullptr, m_host.dataPath);
  EXPECT_EQ(1, naming.NamingOthrsFile(2, "PRG", &list, "設備図書オリジナルファイル名"));
  // The name takes the record's number 3 although there are just two records: gaps aren't closed,
  // and the record stays in its place in front of number 1.
  EXPECT_STREQ("PRG02_03.PDF", TextAt(files->GetChild(0), "設備図書オリジナルファイル名"));
  EXPECT_STREQ("PRG02_01", TextAt(files->GetChild(1), "設備図書オリジナルファイル名"));
}

TEST_P(D03Facility, FacilityItemsAndTheirFilesStopAtTheirLimits) {
  std::string items;
  // 359 titles are the limit, in line with the highest serial that fits into a file name.
  for (int i = 0; i < 359; ++i) items += "<設備図書情報/>";
  auto full = DocWith("<設備図書 data_name=\"facility\" item_type=\"binder\">" + items + "</設備図書>");
  CNodeOb* pFull = full->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\設備図書");
  CString created;
  // Both ways of adding a title are tried on the full binder. Each one must refuse, leave the
  // count at 359 and show one message of its own.
  EXPECT_EQ(nullptr, full->AddFacilityItem(pFull, "b.pdf", "", created, "", 1));
  full->CreateFacilityItem(pFull, "c.pdf", created, "", 1);
  EXPECT_EQ(359, pFull->GetChildCnt());
  EXPECT_EQ(2u, m_hook->Shown().size());

  // A new title: its file, its record, its その他 and its corrected name.
  m_hook.reset(new AfxTestHook);
  auto doc = DocWith(Binders(GetParam()));
  CNodeOb* pBinder = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\設備図書");
  doc->CreateFacilityItem(pBinder, "設備１.pdf", created, "", 1);
  ASSERT_EQ(1, pBinder->GetChildCnt());
  CNodeOb* pItem = pBinder->GetChild(0);
  EXPECT_STREQ("hyoudai", AttOf(pItem, "item_type"));
  EXPECT_STREQ("00000", AttOf(pItem, "folder_name"));
  // The title is the file name without its extension and with the full-width digit １ turned into a
  // plain 1. The record's file name keeps the spelling it was given.
  EXPECT_STREQ("設備1", TextAt(pItem, "設備図書名称"));
  // The serial stays at 0 until the files are named; only the folder number is given at this
  // point.
  EXPECT_STREQ("0", TextAt(pItem, "シリアル番号"));
  EXPECT_STREQ("設備１.pdf", TextAt(pItem, "オリジナルファイル情報\\設備図書オリジナルファイル名"));
  EXPECT_STREQ("設備1", TextAt(pItem, "オリジナルファイル情報\\オリジナルファイル内容"));
  EXPECT_TRUE(fs::is_regular_file(DataFile(m_dir, TextAt(pItem, "オリジナルファイル情報\\file_path"))));
  CNodeOb* pOther = pItem->GetChild("その他");
  ASSERT_NE(nullptr, pOther);
  EXPECT_EQ(5, pOther->GetChildCnt());
  EXPECT_EQ(0u, m_hook->Shown().size());

  // 358 records: of three files one more is taken, then the limit's message.
  for (int i = 1; i < 358; ++i) pItem->AddChild("オリジナルファイル情報");
  ASSERT_EQ(358, static_cast<int>([&] {
              CNodeList l(0);
              return pItem->GetChildNodes("オリジナルファイル情報", &l);
            }()));
  CStringArray paths;
  for (const char* f : {"x.pdf", "y.pdf", "z.pdf"}) {
    WriteBytes(m_dir + "/src/" + f, f);
    paths.Add(Win(m_dir + "/src/" + f));
  }
  CNodeList added(0);
  // x.pdf takes the last place. The other two are refused together with a single message, not one
  // for each file.
  doc->AddOrgFiles(pItem, &paths, nullptr, 0, &added, 1);
  EXPECT_EQ(1, added.GetCount());
  EXPECT_EQ(1u, m_hook->Shown().size());
  CNodeList records(0);
  pItem->GetChildNodes("オリジナルファイル情報", &records);
  EXPECT_EQ(359, records.GetCount());
  EXPECT_STREQ("359", AttOf(records.GetObjectA(358), "no"));
}

TEST_P(D03Facility, AFailedCopyWhileAddingTitlesStopsAndNamesTheFile) {
  auto doc = DocWith(Binders(GetParam()));
  CNodeOb* pBinder = doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\設備図書");
  WriteBytes(m_dir + "/src/one.pdf", "1");
  WriteBytes(m_dir + "/src/three.pdf", "3");
  CStringArray paths;
  // missing.pdf is never written, so the copy fails at the second of three paths. three.pdf does
  // exist, so its absence from the binder shows that the work stopped at the failure and didn't
  // just skip one file.
  for (const char* f : {"one.pdf", "missing.pdf", "three.pdf"}) paths.Add(Win(m_dir + "/src/" + f));
  doc->AddFacilityItems(pBinder, &paths, "", nullptr, 0, nullptr, 1);
  ASSERT_EQ(2, pBinder->GetChildCnt());  // the title of the failed copy stays, without a file
  CNodeOb* pRecord = pBinder->GetChild(0)->GetChild("オリジナルファイル情報");
  ASSERT_NE(nullptr, pRecord);
  EXPECT_EQ(nullptr, pBinder->GetChild(1)->GetChild("オリジナルファイル情報"));
  EXPECT_EQ(1, Shown("ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。"));
  EXPECT_EQ(1, Shown("missing.pdf"));
  // The file added before the failure remains, with its content, at the place its record names.
  EXPECT_EQ("1", ReadBytes(DataFile(m_dir, TextAt(pRecord, "file_path"))));
}

}  // namespace
