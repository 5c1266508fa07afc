// The building repair works module: the plug-in and its empty tree, the
// version conversion, the data items and original files with their limits,
// the deletion of an item's files, a delivery checked against the installed
// DTDs and read back, crafted deliveries, the partial import, the CSV list
// and the option file.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KitDeliveryTest.h"
#include "KitTestSupport.h"
#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D02RepraIO.h"
#include "DocUtil.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using kittest::AttOf;
using kittest::CopyKindFiles;
using kittest::WriteKindXmlAndDtd;
using kittest::ChildNames;
using kittest::Kids;
using kittest::Linux;
using kittest::Load;
using kittest::ReadBytes;
using kittest::StripEmpty;
using kittest::TextOf;
using kittest::TreeText;
using kittest::Win;
using kittest::WriteBytes;

// Sink for the progress calls of an import. A test points it at its own vector and sets it back to
// null before that vector goes out of scope. With null, Record still works and only drops its
// arguments.
std::vector<std::string>* g_calls = nullptr;
// Progress callback that lets the import run on: it returns 0, where StopAtMeetings returns -1 to
// stop. A call becomes "title|text|flag", so a name left out of the meetings binder is found as
// "打合せ簿|..\secret.pdf|0". The unnamed numbers are not kept.
int Record(long, CString title, CString text, int, int, int flag) {
  if (g_calls) g_calls->push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flag));
  return 0;
}
// Progress callback that plays a user's cancel. It lets other binders pass with 0 and answers -1
// once 打合せ簿 is announced, and ImportStart is then expected to hand back that -1.
int StopAtMeetings(long, CString title, CString, int, int, int) { return title == "打合せ簿" ? -1 : 0; }

// Only the address is used, as the last field of g_desc; the value is never read or set here.
int g_anchor;
CRuntimeClass* NoClass() { return nullptr; }
// Must hold at least as many entries as repra::Kinds reports, because the fill loop below runs to
// that count without comparing it with the array's length.
modkit::BinderDef g_defs[10];
// The initialiser fills g_defs as a side effect and yields the count, so both are ready before
// main. It calls repra::Kinds during static initialisation, which therefore must not depend on
// start-up work done in another source file.
int g_defCount = [] {
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) g_defs[i] = {kinds[i].element, kinds[i].dataName, nullptr};
  return n;
}();
// Description used by the tests that call modkit directly instead of through the DLL. It has to
// stand below g_defCount: dynamic initialisers of one source file run in order of definition, and
// above it the count would be read as 0. The three class entries return null because these tests
// open no window through it.
const modkit::ModuleDesc g_desc = {"REPRA", "repra", "Repra.dll", d02::kNewDlvVersion, NoClass, NoClass, NoClass,
                                   g_defs, g_defCount, modkit::NewWriter<COutXmlRepra>,
                                   modkit::LoadCheckTree<COutXmlRepra>, modkit::NewImporter<CInXmlTreeRepra>,
                                   &g_anchor};

// Element names in tree order, compared as a whole list with the binders of the empty tree and of
// an imported one. The order matters: index 7 is 完成図, the place that drawingf has in the
// document's own tables.
const char* const kBinders[] = {"施工計画書", "工程表",         "打合せ簿", "機材関係資料",     "施工関係資料",
                                "検査関係資料", "発生材関係資料", "完成図",   "保全に関する資料", "その他資料"};

// Gives each test a data folder of its own, host values, default options and a hook that records
// messages. The helpers build constructions through the document's own operations, so the trees
// and the files on disk agree. Paths are kept in Linux form here and turned with Win() where the
// module's code takes them.
class Repra : public ::testing::Test {
 protected:
  // The process number in the folder name keeps test programs that run side by side apart.
  // Removing the folder first clears what an aborted run with the same number may have left, which
  // would otherwise show up as name clashes or old data trees.
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    m_dir = (fs::temp_directory_path() / ("repra_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    // The registry folder ends in a backslash while the host's dataPath below does not; both name
    // the same data folder.
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 5;
    modkit::SetHostValuesForTest(&m_host);
    // The options are one shared object and several tests change them, so each test has to start
    // from the defaults.
    repra::Options().SetDefaults();
    // Created last, so the list of shown messages starts empty for the test, and dropped first in
    // TearDown.
    m_hook.reset(new AfxTestHook);
  }
  // Undoes SetUp from its end: the hook goes first, then the host values are withdrawn while
  // m_host still exists, and the folder is removed when nothing of the test needs it.
  void TearDown() override {
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  // The number is padded to five digits, so Con(5) ends in "/data/documents/Dlv00005". The folder
  // is not created here.
  std::string Con(int n) {
    char b[32];
    snprintf(b, sizeof b, "/data/documents/Dlv%05d", n);
    return m_dir + b;
  }
  std::string DlvFile(int n) {
    char b[32];
    snprintf(b, sizeof b, "/Dlv%05d.dlv", n);
    return Con(n) + b;
  }
  // Counts the messages since SetUp that contain the text, not those since the last call. A test
  // that checks the same message twice therefore expects a growing number, such as 2 and then 3 in
  // the limits test.
  int Shown(const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : m_hook->Shown())
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }
  // The name may contain a subfolder, as in "plan/main1.pdf". Calling it again with the same name
  // replaces the bytes, which is how the clash test offers a second A.pdf with other contents.
  std::string Source(const std::string& name, const std::string& bytes) {
    std::string path = m_dir + "/src/" + name;
    WriteBytes(path, bytes);
    return path;
  }

  // A document on a new construction's converted tree.
  std::unique_ptr<CRepraDoc> NewDoc(int con = 5) {
    // The number stays in m_host after the call, so later documents given m_host work on this
    // construction until NewDoc is called again.
    m_host.conNumber = con;
    auto doc = std::make_unique<CRepraDoc>();
    doc->SetHostValues(m_host);
    // The raw tree is handed on to the document below and is not freed here.
    CNodeOb* pTree = repra::EmptyTree(g_desc);
    // An empty output path means the conversion is done in memory only. It is needed because the
    // empty tree starts at version 2, whose binders still have item_type "tree" instead of
    // "binder".
    CFileConvertRepra(pTree, CString(), con, CString()).ConvertAndWrite();
    doc->SetTreeData(pTree);
    return doc;
  }
  // The kind must be a data name known to repra::FindKind, since the result is used without a null
  // check. The path starts at the root element dlvdata, unlike GetChild, which looks directly
  // below the root.
  static CNodeOb* Binder(CRepraDoc& doc, const char* kind) {
    return doc.GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") +
                                             repra::FindKind(kind)->element);
  }
  // Adds one item per file to a binder through the document's own operation.
  std::vector<CNodeOb*> AddItems(CRepraDoc& doc, const char* kind, const std::vector<std::string>& files) {
    CStringArray paths;
    for (const std::string& f : files) paths.Add(Win(f));
    CNodeList added(0);
    // Drawings have their own operations and element names, so the kind decides which pair of
    // document methods is used; AddOrgs makes the same choice.
    if (CString(kind) == "drawingf")
      doc.AddDrawingfFiles(Binder(doc, kind), &paths, kind, CString(), nullptr, 0, &added, 1);
    else
      doc.AddShiryouFiles(Binder(doc, kind), &paths, kind, CString(), nullptr, 0, &added, 1);
    // Holds the items that were really made, in order. A file that was skipped, refused by a limit
    // or used to overwrite an old one has no entry, so callers check the size before they index.
    // The nodes belong to the document's tree and must not be used after it is gone.
    std::vector<CNodeOb*> out;
    for (int i = 0; i < added.GetCount(); ++i) out.push_back(added.GetObjectA(i));
    return out;
  }
  // Returns nothing, so tests look at the item's children afterwards to see what was added.
  void AddOrgs(CRepraDoc& doc, CNodeOb* pItem, const char* kind, const std::vector<std::string>& files) {
    CStringArray paths;
    for (const std::string& f : files) paths.Add(Win(f));
    if (CString(kind) == "drawingf")
      doc.AddDrawingfOrgFiles(pItem, &paths, kind, nullptr, 0, nullptr, 1);
    else
      doc.AddShiryouOrgFiles(pItem, &paths, kind, nullptr, 0, nullptr, 1);
  }

  // A construction with two items in every binder, the first with two
  // originals, written as the construction's data tree file.
  void Plant(int con) {
    // NewDoc also sets the host's construction number, so the files copied by AddItems land in the
    // folder of the same construction whose tree is written at the end.
    auto doc = NewDoc(con);
    int n = 0;
    const repra::RepraKind* kinds = repra::Kinds(&n);
    for (int i = 0; i < n; ++i) {
      std::string k = kinds[i].dataName;
      // The contents name the kind and the file, as in "plan main 1", so a file copied under a
      // wrong name or into a wrong binder is noticed when the bytes are compared.
      std::vector<CNodeOb*> items = AddItems(
          *doc, kinds[i].dataName,
          {Source(k + "/main1.pdf", k + " main 1"), Source(k + "/main2.xls", k + " main 2")});
      // ASSERT macros return from the function they stand in, so this helper has to return void;
      // items[0] below is only reached when both items exist.
      ASSERT_EQ(2u, items.size()) << k;
      AddOrgs(*doc, items[0], kinds[i].dataName,
              {Source(k + "/org1.doc", k + " org 1"), Source(k + "/org2.jww", k + " org 2")});
    }
    ASSERT_TRUE(CWriteXml(doc->GetTreeData(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }

  // Writes a delivery as the delivery library does; the delivered names with
  // the bytes of their sources.
  std::map<std::string, std::string> Deliver(modkit::ModuleJobs& j, const std::string& out) {
    // Maps a delivered name with its folder to the source bytes, for example
    // "SALVAGE/SALVE001.PDF" to "salvage main 1"; originals have "ORG/" in between. The job must
    // have been opened with InitOutXmlData and still be open.
    std::map<std::string, std::string> files;
    // The two files of the delivery's root are not made by this module, so short substitutes are
    // written. The import needs them: without IDXC_B01.DTD the structure check refuses the folder.
    WriteBytes(out + "/INDEX_C.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><constdata/>");
    WriteBytes(out + "/IDXC_B01.DTD", "<!ELEMENT constdata ANY>");
    int n = 0;
    const repra::RepraKind* kinds = repra::Kinds(&n);
    for (int i = 0; i < n; ++i) {
      const repra::RepraKind& k = kinds[i];
      std::string folder = out + "/" + k.folder;
      WriteKindXmlAndDtd(j, k.dataName, folder + "/" + k.xml, folder + "/" + k.dtd);
      CopyKindFiles(j, k.dataName, folder, files, k.folder);
    }
    return files;
  }

  std::string m_dir;
  // Its address is given to modkit in SetUp and taken back in TearDown, so it has to live as long
  // as the test does.
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
};

// ---- The plug-in and the new tree ----------------------------------------------------------

TEST_F(Repra, PluginExportsTheEntriesAndBuildsAFlatTree) {
  // This test goes through the real DLL, where the others use g_desc, so it is the one that covers
  // the exported names and the resources.
  HMODULE lib = ::LoadLibrary("Repra.dll");
  ASSERT_NE(nullptr, lib) << "module Repra not found in the program folder";
  // GetProcAddress looks names up exactly as spelled. An entry that was renamed or dropped gives
  // null here, and the failure message carries its name.
  for (const char* e : {"DLLDocTemplate", "GetCriterion", "GetXmlChkFName", "DLLCloseFrame", "DLLRestoreWindow",
                        "DLLSetBC_MENU", "DLLStartProcess", "DLLGetEmptyDlvTree", "DLLInitOutXmlData",
                        "DLLExitOutXmlData", "DLLGetNameAry", "DLLGetPathAry", "DLLGetSizeAry", "DLLCreateXML",
                        "DLLCreateDTD", "DLLGetUnInpChkFlg", "DLLInitInXmlData", "DLLExitInXmlData",
                        "DLLChkStructure", "DLLCreateDir", "DLLImportStart", "DLLDeleteData"})
    EXPECT_NE(nullptr, ::GetProcAddress(lib, e)) << e;
  // The absence of this entry is part of what is checked: the module must not export it.
  EXPECT_EQ(nullptr, ::GetProcAddress(lib, "DLLSubFolderName"));
  // The casts below check nothing, so these types have to match the signatures of the exported
  // functions, including the CString returned by value.
  typedef CString (*PFN_Name)();
  typedef CNodeOb* (*PFN_Empty)();
  typedef int (*PFN_Restore)();
  EXPECT_EQ(CString("REPRA"), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetCriterion"))());
  EXPECT_EQ(CString("repra_xmlchk.cfg"), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetXmlChkFName"))());
  EXPECT_EQ(5, reinterpret_cast<PFN_Restore>(::GetProcAddress(lib, "DLLRestoreWindow"))());

  auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(lib, "DLLGetEmptyDlvTree"));
  // Each call has to build a new tree that the caller owns. If both calls gave the same object,
  // the two pointers would free it twice, hence the comparison of the addresses as well as of the
  // contents.
  std::unique_ptr<CNodeOb> pTree(empty()), pOther(empty());
  ASSERT_TRUE(pTree && pOther);
  EXPECT_NE(pTree.get(), pOther.get());
  EXPECT_EQ(TreeText(pTree.get()), TreeText(pOther.get()));
  CNodeOb* pManage = pTree->GetChild("manage_info");
  // A new tree starts at version 2 although the module works on version 6. Whoever uses it has to
  // convert it first, as NewDoc and OnOpenDocument do.
  EXPECT_EQ(CString("2"), TextOf(pManage, "dlv_version"));
  EXPECT_EQ(CString("REPRA"), TextOf(pManage, "criterion"));
  EXPECT_EQ(CString("7, 0, 1, 3"), TextOf(pManage, "dll_version"));
  CNodeOb* pList = pTree->GetChild("完成図書データ");
  EXPECT_EQ(std::vector<std::string>(std::begin(kBinders), std::end(kBinders)), ChildNames(pList));
  // The binders must follow the order of repra::Kinds, since index i is used for both. The
  // item_type "tree" is the state before conversion, which turns it into "binder".
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* b = pList->GetChild(i);
    EXPECT_EQ(CString(repra::Kinds(nullptr)[i].dataName), AttOf(b, "data_name"));
    EXPECT_EQ(CString("tree"), AttOf(b, "item_type"));
    EXPECT_EQ(0, b->GetChildCnt());
  }
  for (unsigned id : {19004u, 19001u}) {
    HRSRC h = ::FindResource(lib, MAKEINTRESOURCE(id), "SETTING_FILE");
    ASSERT_NE(nullptr, h) << id;
    // The size is passed explicitly because resource data need not end with a zero byte.
    std::string text(static_cast<const char*>(::LockResource(::LoadResource(lib, h))), ::SizeofResource(lib, h));
    EXPECT_NE(std::string::npos, text.find("criterion=\"REPRA\"")) << id;
    EXPECT_NE(std::string::npos, text.find("\"drawingf_instcode\"")) << id;
  }
  ::FreeLibrary(lib);
}

// ---- Conversion ----------------------------------------------------------------------------

TEST_F(Repra, ConversionBringsTreesToVersion6) {
  // Builds the smallest data file the conversion accepts here: the version fields it decides by
  // and the binders under test, put in as plain XML text.
  auto tree = [](const char* version, const char* dll, const char* binders) {
    return std::string("<dlvdata><manage_info><check_flg>0</check_flg><criterion>REPRA</criterion><dll_version>") +
           dll + "</dll_version><dlv_version>" + version + "</dlv_version></manage_info><完成図書データ>" + binders +
           "</完成図書データ></dlvdata>";
  };
  // The field written says whether a file is expected at the output path. ConvertAndWrite answers
  // 1 in every case of the table, so only the file shows whether anything was converted.
  struct Case {
    const char* label;
    std::string xml;
    bool written;
    std::function<void(CNodeOb*)> check;
  } cases[] = {
      {"version 3: only drawing items of 完成図 become titles",
       tree("3", "7, 0, 1, 3",
            "<完成図 data_name=\"drawingf\" item_type=\"tree\"><図面情報 item_type=\"data\"><図面オリジナルファイル情報/>"
            "</図面情報><資料情報 item_type=\"data\"/></完成図><工程表 data_name=\"schedule\" item_type=\"tree\">"
            "<資料情報 item_type=\"data\"><資料オリジナルファイル情報/></資料情報></工程表>"),
       true,
       [](CNodeOb* t) {
         // In 完成図 only 図面情報 turns from "data" into "hyoudai"; the 資料情報 beside it keeps "data".
         // Originals, which had no item_type before, get "orgfile".
         CNodeOb* d = t->GetChildByPath("dlvdata\\完成図書データ\\完成図");
         EXPECT_EQ(CString("binder"), AttOf(d, "item_type"));
         EXPECT_EQ(CString("hyoudai"), AttOf(Kids(d, "図面情報")[0], "item_type"));
         EXPECT_EQ(CString("orgfile"), AttOf(Kids(Kids(d, "図面情報")[0], "図面オリジナルファイル情報")[0], "item_type"));
         EXPECT_EQ(CString("data"), AttOf(Kids(d, "資料情報")[0], "item_type"));
         // In the other binders it is 資料情報 that becomes a title, so the rule depends on the binder
         // and not on the element name alone.
         CNodeOb* s = Kids(t->GetChildByPath("dlvdata\\完成図書データ\\工程表"), "資料情報")[0];
         EXPECT_EQ(CString("hyoudai"), AttOf(s, "item_type"));
         EXPECT_EQ(CString("orgfile"), AttOf(Kids(s, "資料オリジナルファイル情報")[0], "item_type"));
       }},
      {"version 4: only the version moves", tree("4", "7, 0, 1, 3", "<工程表 data_name=\"schedule\" item_type=\"x\"/>"),
       true,
       [](CNodeOb* t) {
         // The made-up value "x" would be replaced by "binder" if the step from version 3 ran on a
         // version 4 tree as well.
         EXPECT_EQ(CString("x"), AttOf(t->GetChildByPath("dlvdata\\完成図書データ\\工程表"), "item_type"));
       }},
      {"version 6 of 6504 runs the last step again", tree("6", "6, 5, 0, 4", ""), true,
       [](CNodeOb* t) { EXPECT_EQ(CString("7, 0, 1, 3"), TextOf(t->GetChild("manage_info"), "dll_version")); }},
      {"version 6 of 7013 stays", tree("6", "7, 0, 1, 3", ""), false, [](CNodeOb*) {}},
  };
  // For version 6 the dll_version decides: "6, 5, 0, 4" is older than "7, 0, 1, 3", so the last
  // step runs, the field is raised and the file is written. With "7, 0, 1, 3" already there,
  // nothing is written.
  for (const Case& c : cases) {
    const std::string in = m_dir + "/in.xml", out = m_dir + "/out.dlv";
    // All cases share one output path, so a file left by the case before would make the last case,
    // which expects none, fail.
    fs::remove(out);
    WriteBytes(in, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + c.xml);
    std::unique_ptr<CNodeOb> t(Load(in));
    ASSERT_TRUE(t) << c.label;
    // The converter changes the given tree in place, so the checks below read t itself; t keeps
    // ownership.
    CFileConvertRepra conv(t.get(), CString(), 5, Win(out));
    EXPECT_EQ(1, conv.ConvertAndWrite()) << c.label;
    EXPECT_EQ(CString("6"), TextOf(t->GetChild("manage_info"), "dlv_version")) << c.label;
    EXPECT_EQ(c.written, fs::exists(out)) << c.label;
    c.check(t.get());
  }

  // A new construction's tree, opened by the document.
  fs::create_directories(Con(5));
  // Written unconverted at version 2, so that opening it has something to convert. The checks
  // after opening look at both results: binders in memory and version 6 in the file.
  std::unique_ptr<CNodeOb> pNew(repra::EmptyTree(g_desc));
  ASSERT_TRUE(CWriteXml(pNew.get(), CString()).WriteFile(Win(DlvFile(5)), 0));
  {
    CRepraDoc doc;
    doc.SetHostValues(m_host);
    ASSERT_TRUE(doc.OnOpenDocument(Win(DlvFile(5))));
    CNodeOb* pList = doc.GetTreeData()->GetChild("完成図書データ");
    for (int i = 0; i < pList->GetChildCnt(); ++i) EXPECT_EQ(CString("binder"), AttOf(pList->GetChild(i), "item_type"));
  }
  EXPECT_NE(std::string::npos, ReadBytes(DlvFile(5)).find("<dlv_version>6</dlv_version>"));
}

// The output job converts the tree it loaded; the converted tree goes back
// to the file only under the construction's lock, and a failed write is
// reported while the job goes on with the converted copy.
TEST_F(Repra, ConvertedTreeIsWrittenBackOnlyUnderTheLock) {
  // Needs SUITE_BIN_DIR in the environment, since a std::string cannot be built from a null
  // pointer. The configuration is used by the writer at the end of the test.
  std::unique_ptr<CNodeOb> pChk(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/repra_xmlchk.cfg"));
  ASSERT_TRUE(pChk) << "the installed check configuration";
  const std::string file = DlvFile(5);
  // The first round runs with the lock free, the second while another process holds it. Both start
  // from a freshly written version 2 file, because the first round leaves version 6 behind.
  for (bool otherHolds : {false, true}) {
    std::unique_ptr<CNodeOb> pNew(repra::EmptyTree(g_desc));
    fs::create_directories(Con(5));
    ASSERT_TRUE(CWriteXml(pNew.get(), CString()).WriteFile(Win(file), 0));
    pid_t holder = 0;
    if (otherHolds) {
      const std::string ready = m_dir + "/ready";
      const std::string helper = TestPath("LOCK_HELPER");
      holder = fork();
      // The child does no more than start the helper. If that fails it leaves with _exit, so that
      // it does not run on as a second copy of the test program or clean up things the parent
      // still uses.
      if (holder == 0) {
        std::string win = static_cast<LPCTSTR>(Win(file));
        execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
              static_cast<char*>(nullptr));
        _exit(99);
      }
      // Waits up to 500 × 10 ms, that is five seconds, for the helper's sign that it has the lock.
      // Without the wait the job could start first, find the lock free and write the file.
      for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
      ASSERT_TRUE(fs::exists(ready));
    }
    modkit::ModuleJobs out;
    // A lock held elsewhere is no error for the job: it still answers 1 and works on the version 6
    // tree in memory. Only the file tells the rounds apart, with version 6 when the lock was free
    // and version 2 when it was not.
    ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5)) << otherHolds;
    EXPECT_EQ(CString("6"), TextOf(out.pOutTree->GetChild("manage_info"), "dlv_version")) << otherHolds;
    modkit::ExitOutXmlData(out);
    std::string onDisk = ReadBytes(file);
    if (otherHolds) {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>2</dlv_version>"));
      // SIGKILL gives the helper no chance to tidy up, so its lock file is removed by hand below,
      // after waitpid has made sure the process is gone.
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      fs::remove(Con(5) + "/Dlv00005.lck");
    } else {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>6</dlv_version>"));
    }
  }
  // The data tree file cannot be written (a folder stands in its place).
  fs::remove(file);
  // A folder under the file's name makes the write fail for every user, also for one whom file
  // permissions would not stop.
  fs::create_directories(file);
  std::unique_ptr<CNodeOb> pNew(repra::EmptyTree(g_desc));
  // The writer is made directly, since the job functions offer no view of WriteBackFailed. It
  // converts pNew in place, which is why pNew reads version 6 at the end although the save failed.
  COutXmlRepra writer(pNew.get(), Win(m_dir + "/data"), 5, pChk.get());
  writer.PrepareOutData();
  EXPECT_TRUE(writer.WriteBackFailed());
  EXPECT_EQ(1, Shown("変換したデータファイルを保存できませんでした"));
  EXPECT_EQ(CString("6"), TextOf(pNew->GetChild("manage_info"), "dlv_version"));
}

// ---- The document's tables --------------------------------------------------------------

TEST_F(Repra, DocumentTablesPathsAndCounts) {
  auto doc = NewDoc();
  // Ten kinds and a closing entry whose names are empty strings, at index 10.
  EXPECT_EQ(11, doc->GetDataCnt());
  EXPECT_STREQ("", doc->GetDataName()[10]);
  EXPECT_STREQ("", doc->GetDataNameJp()[10]);
  EXPECT_STREQ("drawingf", doc->GetDataName()[7]);
  EXPECT_STREQ("完成図", doc->GetDataNameJp()[7]);

  struct PathCase {
    const char* folder;
    const char* element;
    const char* expected;
  } paths[] = {
      {"C:\\dlv\\PLAN", "資料ファイル名", "C:\\dlv\\PLAN\\PLAN001.PDF"},
      {"C:\\dlv\\PLAN\\", "資料ファイル名", "C:\\dlv\\PLAN\\PLAN001.PDF"},
      {"C:\\dlv\\DRAWINGF", "図面ファイル名", "C:\\dlv\\DRAWINGF\\PLAN001.PDF"},
      {"C:\\dlv\\PLAN", "資料オリジナルファイル名", "C:\\dlv\\PLAN\\ORG\\PLAN001.PDF"},
      {"C:\\dlv\\DRAWINGF\\", "図面オリジナルファイル名", "C:\\dlv\\DRAWINGF\\ORG\\PLAN001.PDF"},
  };
  // A folder with or without a final backslash gives the same path, and the original-file elements
  // put ORG before the name. The kind passed is "plan" throughout, even with the DRAWINGF folder,
  // so the path follows the given folder and the node's element name.
  for (const PathCase& c : paths) {
    CNodeOb node(CString(c.element), nullptr);
    node.AddChild(CString("PLAN001.PDF"), static_cast<UINT>(CNodeOb::NODE_TEXT));
    EXPECT_EQ(CString(c.expected), doc->GetFilePathName(c.folder, "plan", &node)) << c.folder << " " << c.element;
  }

  CString name;
  EXPECT_EQ(0, doc->ExportXml("drawingf", Win(m_dir), nullptr, name));
  EXPECT_EQ(CString("DRAWINGF.XML"), name);
  EXPECT_EQ(0, doc->ExportDtd("salvage", Win(m_dir), nullptr, name));
  EXPECT_EQ(CString("SLVG_B01.DTD"), name);

  // Items and the name nodes of their files; the binder numbered on repair.
  CNodeOb* pPlan = Binder(*doc, "plan");
  // Makes two items, PLAN001.PDF and PLAN002.PDF, each with one original. Together with the
  // drawing added below these are the numbers behind the counts: three items, and four file names
  // in the plan binder.
  for (int i = 0; i < 2; ++i) {
    CNodeOb* p = pPlan->AddChild("資料情報");
    p->AddChild(CString("資料ファイル名"), CString("PLAN00") + char('1' + i) + ".PDF");
    p->AddChild("その他")->AddChild("予備");
    p->AddChild("資料オリジナルファイル情報")->AddChild(CString("資料オリジナルファイル名"), CString("PL.DOC"));
  }
  Binder(*doc, "drawingf")->AddChild("図面情報");
  // Counts items across all binders, 2 in plan and 1 in drawingf; originals do not count.
  EXPECT_EQ(3, doc->GetHyoudaiAllCnt());
  CNodeList list(0);
  // Two items with a main file and an original each give 2 × 2 = 4 nodes. They come item by item,
  // so index 1 is the original of the first item and not the second main file.
  EXPECT_EQ(4, doc->GetDataFileNodeList("plan", pPlan, &list));
  EXPECT_EQ(CString("資料オリジナルファイル名"), list.GetObjectA(1)->EleName());
  // A name that is no kind still gives the four nodes of the binder passed in. The list is used
  // again here, and the answer does not grow to 8.
  EXPECT_EQ(4, doc->GetDataFileNodeList("drawings", pPlan, &list));
  EXPECT_EQ(-1, doc->GetDataFileNodeList("plan", nullptr, &list));
  EXPECT_EQ(1, doc->RepairBinder(pPlan));
  std::vector<CNodeOb*> items = Kids(pPlan, "資料情報");
  // Numbers run within their own parent: the second item is 2, while its only original and its
  // only 予備 start again at 1.
  EXPECT_EQ(CString("2"), AttOf(items[1], "no"));
  EXPECT_EQ(CString("1"), AttOf(Kids(items[1], "資料オリジナルファイル情報")[0], "no"));
  EXPECT_EQ(CString("1"), AttOf(Kids(items[1]->GetChild("その他"), "予備")[0], "no"));

  CNodeOb* pList = doc->GetTreeData()->GetChild("完成図書データ");
  // Taking out a binder without items leaves the count at 3, and with the whole list gone the
  // count is 0, so a tree that lacks these elements is tolerated.
  pList->DelChild(pList->GetChild("工程表"), 1);
  EXPECT_EQ(3, doc->GetHyoudaiAllCnt());
  doc->GetTreeData()->DelChild(pList, 1);
  EXPECT_EQ(0, doc->GetHyoudaiAllCnt());
}

// ---- Items and original files ----------------------------------------------------------

TEST_F(Repra, ItemsTakeTheirDefaultsNumbersAndFolders) {
  auto doc = NewDoc();
  struct Case {
    const char* kind;
    const char* big;
    const char* small;
  } cases[] = {
      {"plan", "施工計画書", "総合施工計画書"},
      {"schedule", "工程表", "実施工程表"},
      {"meet", "打合せ簿", "工事打合せ記録"},
      {"material", "機材関係資料", "試験計画書(機材検査に伴うもの)"},
      {"process", "施工関係資料", "試験計画書(施工検査に伴うもの)"},
      {"inspect", "検査関係資料", "社内最終検査記録"},
      {"salvage", "発生材関係資料", "発生材調書"},
      {"maint", "保全に関する資料", "主要材料機器一覧表"},
      {"othrs", "契約関係書類", ""},
  };
  for (const Case& c : cases) {
    std::string k = c.kind;
    // The same file name is used for each kind without a clash, because each kind stores its files
    // in a folder of its own.
    std::vector<CNodeOb*> items = AddItems(*doc, c.kind, {Source(k + "/keikaku.pdf", "pdf of " + k)});
    ASSERT_EQ(1u, items.size()) << k;
    CNodeOb* p = items[0];
    EXPECT_EQ(CString("資料情報"), p->EleName());
    EXPECT_EQ(CString(c.big), TextOf(p, "資料大分類")) << k;
    EXPECT_EQ(CString(c.small), TextOf(p, "資料小分類")) << k;
    EXPECT_EQ(CString("keikaku"), TextOf(p, "資料名称")) << k;
    EXPECT_EQ(CString("hyoudai"), AttOf(p, "item_type"));
    // Folder numbers start at 00000 and item numbers at 1, so the two differ by one in a binder
    // filled in order.
    EXPECT_EQ(CString("00000"), AttOf(p, "folder_name"));
    EXPECT_EQ(CString("1"), AttOf(p, "no"));
    // The folder is the data name in capitals: "plan" gives documents\Dlv00005\PLAN\keikaku.pdf.
    // The stored path is relative to the data folder and uses backslashes.
    CString upper = c.kind;
    upper.MakeUpper();
    EXPECT_EQ(CString("documents\\Dlv00005\\") + upper + "\\keikaku.pdf", TextOf(p, "file_path"));
    EXPECT_EQ("pdf of " + k, ReadBytes(Con(5) + "/" + static_cast<LPCTSTR>(upper) + "/keikaku.pdf"));
    EXPECT_EQ(3u, Kids(p->GetChild("その他"), "予備").size());
  }

  // Drawings: the defaults only while they are on, numbers from the highest.
  repra::Options().m_strDrawfScale = "1/100";
  repra::Options().m_strDrawfFloor = "3";
  std::vector<CNodeOb*> d = AddItems(*doc, "drawingf", {Source("a.sfc", "a"), Source("b.SFC", "b")});
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(CString("1"), TextOf(d[0], "図面番号"));
  EXPECT_EQ(CString("2"), TextOf(d[1], "図面番号"));
  EXPECT_EQ(CString("1/100"), TextOf(d[0], "図面尺度"));
  EXPECT_EQ(CString("1"), TextOf(d[0], "電子成果物の有無"));
  // Leaves 1 and 7 as the numbers in use. The next drawing gets 7 + 1 = 8; counting the items
  // would give 3.
  d[1]->SetChildText("図面番号", "7");
  // Switching the defaults off clears scale and floor of new drawings. The drawing number and
  // 電子成果物の有無 are filled in all the same.
  repra::Options().m_bEnableDefDrawf = FALSE;
  std::vector<CNodeOb*> d3 = AddItems(*doc, "drawingf", {Source("c.sfc", "c")});
  ASSERT_EQ(1u, d3.size());
  EXPECT_EQ(CString("8"), TextOf(d3[0], "図面番号"));
  EXPECT_EQ(CString(""), TextOf(d3[0], "図面尺度"));
  EXPECT_EQ(CString(""), TextOf(d3[0], "階数"));
  EXPECT_EQ(CString("1"), TextOf(d3[0], "電子成果物の有無"));

  // Folder numbers fill the gaps first.
  CNodeOb* pMaint = Binder(*doc, "maint");
  // The binder already holds one item from the table above, with folder 00000. Moving it to 00002
  // frees the lower numbers: the next items take 00000 and 00001, then 00003, because 00002 is in
  // use.
  Kids(pMaint, "資料情報")[0]->DelAtt(CString("folder_name"), 1);
  Kids(pMaint, "資料情報")[0]->AddAtt(CString("folder_name"), CString("00002"));
  AddItems(*doc, "maint", {Source("m/x.pdf", "x")});
  std::vector<CNodeOb*> three = AddItems(*doc, "maint", {Source("m/y.pdf", "y"), Source("m/z.pdf", "z")});
  std::vector<std::string> folders;
  for (CNodeOb* p : Kids(pMaint, "資料情報")) folders.push_back(static_cast<LPCTSTR>(AttOf(p, "folder_name")));
  EXPECT_EQ((std::vector<std::string>{"00002", "00000", "00001", "00003"}), folders);

  // Originals go into the item's folder, numbered.
  AddOrgs(*doc, three[1], "maint", {Source("o/a.doc", "A"), Source("o/b.doc", "B")});
  // three[1] is the item with folder 00003, so its originals have to be found under MAINT/00003
  // with their names unchanged.
  std::vector<CNodeOb*> orgs = Kids(three[1], "資料オリジナルファイル情報");
  ASSERT_EQ(2u, orgs.size());
  EXPECT_EQ(CString("2"), AttOf(orgs[1], "no"));
  EXPECT_EQ(CString("b.doc"), TextOf(orgs[1], "資料オリジナルファイル名"));
  EXPECT_EQ("B", ReadBytes(Con(5) + "/MAINT/00003/b.doc"));
  EXPECT_EQ(0, Shown("error :"));
}

// A drawing whose file is an SXF file (".p21" or ".P21") is named after the
// drawing name of its title block; other files keep their file name.
TEST_F(Repra, DrawingNamesComeFromSxfTitleBlocks) {
  // A small drawing with two texts. The first starts at x 10 and is 20 wide, so it ends at 30,
  // where the second starts, 1.5 lower; the second holds the expected name. The sheet lists one
  // text directly and the other through an annotation, coordinates appear as 1., 30 and 98.5E0,
  // and one placement leaves its direction out as $, so the reader has to cope with each of these
  // forms.
  const std::string sxf =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\n"
      "FILE_NAME('d.p21','2026-01-05T10:00:00',('a'),('b'),'p','s','');\n"
      "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\nENDSEC;\nDATA;\n"
      "#1=CARTESIAN_POINT('',(10.0,100.0));\n#2=DIRECTION('',(1.,0.));\n#3=AXIS2_PLACEMENT_2D('',#1,#2);\n"
      "#4=PLANAR_EXTENT('',20.,5.);\n"
      "#5=TEXT_LITERAL_WITH_EXTENT('','\\X2\\56F39762540D\\X0\\',#3,'baseline left',.RIGHT.,#9,#4);\n"
      "#6=CARTESIAN_POINT('',(30,98.5E0));\n#7=AXIS2_PLACEMENT_2D('',#6,$);\n"
      "#8=TEXT_LITERAL('','\\X2\\5E73976256F3\\X0\\',#7,'baseline left',.RIGHT.,#9);\n"
      "#9=DRAUGHTING_PRE_DEFINED_TEXT_FONT('standard');\n#10=ANNOTATION_TEXT_OCCURRENCE('',(#11),#8);\n"
      "#11=PRESENTATION_STYLE_ASSIGNMENT(());\n#13=(GEOMETRIC_REPRESENTATION_CONTEXT(2) REPRESENTATION_CONTEXT('',''));\n"
      "#20=DRAWING_SHEET_REVISION('A1',(#5,#10),#13,'1');\nENDSEC;\nEND-ISO-10303-21;\n";
  auto doc = NewDoc();
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {{"A.P21", "平面図"}, {"B.p21", "平面図"}, {"C.P21x", "C"}, {"D.SFC", "D"}};
  // The contents are the same in all cases, so the extension alone decides. It is compared as a
  // whole and without regard to letter case: C.P21x is no SXF file here and keeps the name C.
  for (const Case& c : cases) {
    std::vector<CNodeOb*> items = AddItems(*doc, "drawingf", {Source(c.file, sxf)});
    ASSERT_EQ(1u, items.size()) << c.file;
    EXPECT_EQ(CString(c.name), TextOf(items[0], "図面名称")) << c.file;
  }
}

TEST_F(Repra, LimitsRefuseWithTheMessage) {
  auto doc = NewDoc();
  CNodeOb* pPlan = Binder(*doc, "plan");
  // Leaves room for exactly one of three files: 998 + 1 = 999. The other two are dropped with a
  // single message. Empty elements are enough, since the limit counts nodes.
  for (int i = 0; i < 998; ++i) pPlan->AddChild("資料情報");
  std::vector<CNodeOb*> added =
      AddItems(*doc, "plan", {Source("1.pdf", "1"), Source("2.pdf", "2"), Source("3.pdf", "3")});
  EXPECT_EQ(1u, added.size());
  EXPECT_EQ(1, Shown("999個以上は追加できません。"));

  CNodeOb* pMeet = Binder(*doc, "meet");
  // The limit of 359 applies to items made singly, from a template or as a new file. Both calls
  // then answer null and show the message, which gives the count of 2.
  for (int i = 0; i < 359; ++i) pMeet->AddChild("資料情報");
  CString strOut;
  EXPECT_EQ(nullptr, doc->AddShiryouFromTemplate(pMeet, Win(Source("t.doc", "t")), "new", strOut, "meet", "", 1));
  EXPECT_EQ(nullptr, doc->AddShiryouNewFile(pMeet, "new.txt", strOut, "meet", "", 1));
  EXPECT_EQ(2, Shown("359個以上は追加できません。"));
  EXPECT_EQ(1u, AddItems(*doc, "meet", {Source("4.pdf", "4")}).size());  // a batch goes on to 999

  // The one item that still fitted into the plan binder. Filled with 359 originals it refuses
  // another, which raises the message count of this test from 2 to 3 and leaves the children as
  // they were.
  CNodeOb* pItem = added[0];
  for (int i = 0; i < 359; ++i) pItem->AddChild("資料オリジナルファイル情報");
  AddOrgs(*doc, pItem, "plan", {Source("o.doc", "o")});
  EXPECT_EQ(3, Shown("359個以上は追加できません。"));
  EXPECT_EQ(359u, Kids(pItem, "資料オリジナルファイル情報").size());
}

// A name already in the kind's folder: 追加 takes the next free name, 上書き
// moves the old file to the trash and makes no second item, cancel skips.
TEST_F(Repra, NameClashesAddOverwriteOrSkip) {
  auto doc = NewDoc();
  ASSERT_EQ(1u, AddItems(*doc, "inspect", {Source("A.pdf", "first")}).size());
  struct Case {
    int button;
    size_t items;
    const char* stored;
  } cases[] = {{17001, 1, "A_01.pdf"}, {IDCANCEL, 0, nullptr}, {IDOK, 0, "A.pdf"}};
  // The order of the cases matters, as they share one folder: adding leaves A.pdf alone,
  // cancelling changes nothing, and only the last case replaces the first file. The overwrite
  // yields no new item because the existing one goes on naming A.pdf.
  for (const Case& c : cases) {
    // Queues the answer before the add, since the dialog opens inside that call. The lambda refers
    // to c, which stays valid because the answer is used within the same round.
    m_hook->AnswerDialog(17001, [&](CDialog* dlg) { return AfxTestHook::Click(dlg, c.button); });
    std::vector<CNodeOb*> added = AddItems(*doc, "inspect", {Source("A.pdf", "second")});
    EXPECT_EQ(c.items, added.size()) << c.button;
    if (c.stored) {
      EXPECT_EQ("second", ReadBytes(Con(5) + "/INSPECT/" + c.stored)) << c.button;
    }
  }
  // The first item and the one from 追加; neither cancel nor overwrite adds to them.
  EXPECT_EQ(2u, Kids(Binder(*doc, "inspect"), "資料情報").size());
  // The trash lies below XDG_DATA_HOME, so the variable has to be set for this check. The file is
  // looked for by its contents, because a trash may store it under another name.
  std::string trash = std::string(getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "") + "/Trash/files";
  bool found = false;
  for (auto& e : fs::recursive_directory_iterator(trash, fs::directory_options::skip_permission_denied))
    if (e.is_regular_file() && ReadBytes(e.path().string()) == "first") found = true;
  EXPECT_TRUE(found) << "the overwritten file is not in " << trash;
}

// One add of several files into a folder that holds some already: a name
// that differs only in letter case from a file of the folder, or from a
// file placed earlier in the same add, clashes (追加 gives the next free
// name); each new item takes the lowest free folder number.
TEST_F(Repra, BatchAddFindsClashesAndFreeFolderNumbers) {
  auto doc = NewDoc();
  std::vector<CNodeOb*> first =
      AddItems(*doc, "inspect", {Source("A.pdf", "first"), Source("x.pdf", "x"), Source("y.pdf", "y")});
  ASSERT_EQ(3u, first.size());
  // Leaves 00000, 00007 and 00002 in use, in that order. The three new items must therefore take
  // 00001, 00003 and 00004, and not go on from the highest number.
  first[1]->DelAtt(CString("folder_name"), 1);
  first[1]->AddAtt(CString("folder_name"), CString("00007"));
  int asked = 0;
  // Two answers for the two clashes expected: a.PDF against the stored A.pdf, and b.PDF against
  // B.pdf from the same add. B.pdf itself must not ask, which the counter shows.
  for (int i = 0; i < 2; ++i)
    m_hook->AnswerDialog(17001, [&](CDialog* dlg) {
      ++asked;
      return AfxTestHook::Click(dlg, 17001);
    });
  std::vector<CNodeOb*> added = AddItems(
      *doc, "inspect", {Source("a.PDF", "second"), Source("B.pdf", "b"), Source("b.PDF", "third")});
  ASSERT_EQ(3u, added.size());
  EXPECT_EQ(2, asked);
  // The suffix goes before the extension and the new file keeps its own letter case, so a.PDF
  // becomes a_01.PDF. The stored files must keep their bytes.
  const std::pair<const char*, const char*> stored[] = {
      {"A.pdf", "first"}, {"a_01.PDF", "second"}, {"B.pdf", "b"}, {"b_01.PDF", "third"}};
  for (const auto& f : stored) EXPECT_EQ(f.second, ReadBytes(Con(5) + "/INSPECT/" + f.first)) << f.first;
  std::vector<std::string> numbers;
  for (CNodeOb* p : added) numbers.push_back(static_cast<LPCTSTR>(AttOf(p, "folder_name")));
  EXPECT_EQ((std::vector<std::string>{"00001", "00003", "00004"}), numbers);
}

// An item's files are deleted only inside the construction's documents
// folder; a path that leads elsewhere keeps its file, its element and the
// item's own file.
TEST_F(Repra, DeletingAnItemsFilesStaysInsideTheConstruction) {
  // Real files stand at both places the last two cases point to. The path with parent steps begins
  // inside the construction but climbs from Dlv00005 over documents to the data folder, so
  // comparing the beginning of the text would not be enough to refuse it.
  WriteBytes(m_dir + "/data/outside.doc", "keep");
  WriteBytes(Con(4) + "/PLAN/other.doc", "keep too");
  struct Case {
    const char* label;
    const char* orgPath;
    int result;
    size_t left;
  } cases[] = {
      {"inside", "documents\\Dlv00005\\PLAN\\00000\\org.doc", 1, 0},
      {"gone already", "documents\\Dlv00005\\PLAN\\00000\\none.doc", 1, 0},
      {"parent steps", "documents\\Dlv00005\\..\\..\\outside.doc", 0, 1},
      {"another construction", "documents\\Dlv00004\\PLAN\\other.doc", 0, 1},
  };
  // Each case has its own document, and the construction's folder is removed at the end. A
  // main.pdf left behind would clash with the next one and open a dialog.
  for (const Case& c : cases) {
    auto doc = NewDoc();
    std::vector<CNodeOb*> items = AddItems(*doc, "plan", {Source("main.pdf", "main")});
    ASSERT_EQ(1u, items.size());
    WriteBytes(Con(5) + "/PLAN/00000/org.doc", "org");
    // The element is put in by hand, because adding a file through the document would always store
    // a path inside the construction.
    CNodeOb* pOrg = items[0]->AddChild("資料オリジナルファイル情報");
    pOrg->AddChild(CString("file_path"), CString(c.orgPath));
    // The answer 1 goes with the removal of the original's element and of the item's main file,
    // even if the original was already missing. The answer 0 means that all of them stay.
    EXPECT_EQ(c.result, doc->DelOrgFilePath(items[0])) << c.label;
    EXPECT_EQ(c.left, Kids(items[0], "資料オリジナルファイル情報").size()) << c.label;
    EXPECT_EQ(c.result == 1, !fs::exists(Con(5) + "/PLAN/main.pdf")) << c.label;
    fs::remove_all(Con(5));
  }
  EXPECT_EQ("keep", ReadBytes(m_dir + "/data/outside.doc"));
  EXPECT_EQ("keep too", ReadBytes(Con(4) + "/PLAN/other.doc"));
  EXPECT_EQ(0, Shown("オリジナルファイルの削除に失敗しました。"));
}

// ---- Delivery, names and import ------------------------------------------------------

TEST_F(Repra, DeliveryIsValidNamedAndReadsBack) {
  Plant(5);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5));
  // A copy of its own, since the job's tree is given up in ExitOutXmlData and the comparison comes
  // after that.
  std::unique_ptr<CNodeOb> pPrepared(out.pOutTree->GetChild("完成図書データ")->CreateClon());
  const std::string dlv = m_dir + "/delivery";
  std::map<std::string, std::string> files = Deliver(out, dlv);

  // Main files get a prefix and a three-digit item number, originals two letters, the item number
  // and their own number: the second original of item 1 in schedule is ORG\SC001_02.JWW. Originals
  // follow their main file, and the extension is put in capitals.
  struct Names {
    const char* kind;
    std::vector<std::string> names;
  } table[] = {
      {"plan", {"PLAN001.PDF", "ORG\\PL001_01.DOC", "ORG\\PL001_02.JWW", "PLAN002.XLS"}},
      {"schedule", {"SCHED001.PDF", "ORG\\SC001_01.DOC", "ORG\\SC001_02.JWW", "SCHED002.XLS"}},
      {"salvage", {"SALVE001.PDF", "ORG\\SA001_01.DOC", "ORG\\SA001_02.JWW", "SALVE002.XLS"}},
      {"drawingf", {"DRAWF001.PDF", "ORG\\DF001_01.DOC", "ORG\\DF001_02.JWW", "DRAWF002.XLS"}},
      {"maint", {"MAINT001.PDF", "ORG\\MA001_01.DOC", "ORG\\MA001_02.JWW", "MAINT002.XLS"}},
  };
  for (const Names& n : table) {
    CStringArray names;
    modkit::GetNameAry(out, &names, n.kind);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) got.push_back(static_cast<LPCTSTR>(names[i]));
    EXPECT_EQ(n.names, got) << n.kind;
  }
  CFile none;
  // The word drawings is no kind, the data name being drawingf. CreateXML refuses it with -1 while
  // CreateDTD answers 0; the file object is not even open.
  EXPECT_EQ(-1, modkit::CreateXML(out, &none, "drawings"));
  EXPECT_EQ(0, modkit::CreateDTD(out, &none, "drawings"));
  modkit::ExitOutXmlData(out);

  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) {
    // Checks each XML file against the DTD it names in its own folder, without fetching anything
    // from the network. The program xmllint has to be installed; a non-zero exit counts as a
    // failure.
    std::string cmd = "xmllint --noout --valid --nonet '" + dlv + "/" + kinds[i].folder + "/" + kinds[i].xml + "' 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << kinds[i].dataName;
  }

  // Into an empty construction.
  modkit::ModuleJobs in;
  // The steps of an import have to run in this order: open the job, check the folder, create the
  // directories, import, close the job. The lock is held from the opening to the closing.
  ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6));
  // The import builds in a folder of its own, under the construction's lock.
  EXPECT_TRUE(fs::exists(Con(6) + "/Dlv00006.lck"));
  ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
  ASSERT_EQ(1, modkit::CreateDir(in));
  // The separate folder repeats the layout below the data folder, here down to the folder of one
  // kind.
  EXPECT_TRUE(fs::is_directory(m_dir + "/data/documents/Dlv00006.import/documents/Dlv00006/SALVAGE"));
  ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), nullptr, 0));
  // The importer is asked while the job is still open, since it is reached through the job and
  // ExitInXmlData ends it.
  auto* pReader = dynamic_cast<CInXmlTreeRepra*>(in.pImporter);
  ASSERT_TRUE(pReader);
  EXPECT_EQ(0, pReader->LeftOut().GetSize());
  modkit::ExitInXmlData(in);
  EXPECT_FALSE(fs::exists(m_dir + "/data/documents/Dlv00006.import"));
  EXPECT_FALSE(fs::exists(Con(6) + "/Dlv00006.lck"));

  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(6)));
  ASSERT_TRUE(pRead);
  CNodeOb* pList = pRead->GetChild("完成図書データ");
  ASSERT_TRUE(pList);
  EXPECT_EQ(std::vector<std::string>(std::begin(kBinders), std::end(kBinders)), ChildNames(pList));
  std::vector<CNodeOb*> items = Kids(pList->GetChild("工程表"), "資料情報");
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(CString("2"), AttOf(items[1], "no"));
  EXPECT_EQ(CString("00001"), AttOf(items[1], "folder_name"));
  int nStored = 0;
  // Looks up every stored file among the delivered ones. The folder name is passed down from the
  // binder element, which is the level where FindKindByElement finds a kind. A std::function is
  // used because the lambda has to call itself.
  std::function<void(CNodeOb*, const std::string&)> walk = [&](CNodeOb* p, const std::string& folder) {
    for (int i = 0; i < p->GetChildCnt(); ++i) {
      CNodeOb* c = p->GetChild(i);
      if (c->EleName() == "file_path") {
        CString rel;
        c->GetChildText(&rel);
        std::string path = Linux(Win(m_dir + "/data") + "\\" + rel);
        std::string name = fs::path(path).filename().string();
        // Originals are stored under a folder number but delivered under ORG:
        // PLAN\00000\PL001_01.DOC is looked up as "PLAN/ORG/PL001_01.DOC". A file whose parent is
        // the kind's own folder is a main file.
        std::string key = folder + "/" + (fs::path(path).parent_path().filename().string() == folder ? "" : "ORG/") + name;
        ASSERT_TRUE(files.count(key)) << key;
        EXPECT_EQ(files[key], ReadBytes(path)) << key;
        ++nStored;
      } else {
        const repra::RepraKind* k = repra::FindKindByElement(c->EleName());
        walk(c, k ? k->folder : folder);
      }
    }
  };
  walk(pList, "");
  // The walk only checks files that the tree names; the count shows a delivered file that no
  // element refers to.
  EXPECT_EQ(static_cast<int>(files.size()), nStored);
  std::unique_ptr<CNodeOb> pCopy(pList->CreateClon());
  // Attributes, file paths and empty elements may differ between the tree that was sent and the
  // one read back, so both lose them before the texts are compared. What remains has to be equal.
  for (CNodeOb* p : {pPrepared.get(), pCopy.get()}) {
    DeleteAllAtt(p);
    DeleteFilePath(p);
    StripEmpty(p);
  }
  EXPECT_EQ(TreeText(pPrepared.get()), TreeText(pCopy.get()));
  // The whole round trip must run without a message; one that was shown is reported with its text.
  for (const auto& shown : m_hook->Shown()) ADD_FAILURE() << shown.text;
}

// Crafted deliveries: a folder without IDXC_B01.DTD is refused; names that
// lead out of the delivery are left out and named; a cancel writes nothing.
// The old documents stay in every case.
TEST_F(Repra, CraftedDeliveriesKeepTheOldDocuments) {
  Plant(5);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5));
  const std::string dlv = m_dir + "/delivery";
  Deliver(out, dlv);
  modkit::ExitOutXmlData(out);
  Plant(6);
  // The reference for the attempts on construction 6 below: after each of them the file must still
  // have exactly these bytes.
  const std::string oldTree = ReadBytes(DlvFile(6));
  {
    const std::string cut = m_dir + "/cut";
    fs::copy(dlv, cut, fs::copy_options::recursive);
    fs::remove(cut + "/IDXC_B01.DTD");
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6));
    EXPECT_EQ(0, modkit::ChkStructure(in, Win(cut)));
    // Needed after a refusal too, because construction 6 is opened again below and this job holds
    // its lock.
    modkit::ExitInXmlData(in);
  }
  {
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    // 打合せ簿 comes third among the binders, so the cancel arrives during the work and not before it.
    // The old tree survives because the import builds in its own folder.
    EXPECT_EQ(-1, modkit::ImportStart(in, Win(dlv), StopAtMeetings, 0));
    modkit::ExitInXmlData(in);
  }
  EXPECT_EQ(oldTree, ReadBytes(DlvFile(6)));
  // A meetings file cut short would come in as an empty binder: nothing is
  // taken in, and the file and line are named.
  {
    const std::string cut = m_dir + "/cutshort";
    fs::copy(dlv, cut, fs::copy_options::recursive);
    std::string meet = ReadBytes(cut + "/MEET/MEET.XML");
    ASSERT_GT(meet.size(), 200u);
    // Cuts at the first tag in the second half of the file. The text then ends between two
    // elements and not inside a Shift_JIS character, so the missing end tags are what is wrong
    // with it.
    WriteBytes(cut + "/MEET/MEET.XML", meet.substr(0, meet.find('<', meet.size() / 2)));  // at a tag
    std::vector<std::string> shown;
    EXPECT_EQ(0, kittest::ImportWithMessages(g_desc, 6, cut, &shown));
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].find("「MEET\\MEET.XML」 ")) << shown[0];
    EXPECT_NE(std::string::npos, shown[0].find(" 行目：XMLファイルの形式が正しくありません")) << shown[0];
    EXPECT_NE(std::string::npos, shown[0].find("完成図書は何も取り込んでいません。")) << shown[0];
  }
  EXPECT_EQ(oldTree, ReadBytes(DlvFile(6)));

  // A bad original costs only itself, so two items stay and the first has one of its two originals
  // left. A bad main file costs the whole item; the one that remains is the former second item,
  // which never had originals, hence 1 and 0.
  struct Case {
    const char* label;
    const char* element;  // the name element changed in the first item of 打合せ簿
    const char* name;
    size_t items;         // items of 打合せ簿 read
    size_t orgs;          // originals of its first item
  } cases[] = {
      {"original, parent step", "資料オリジナルファイル名", "..\\secret.pdf", 2, 1},
      {"original, absolute", "資料オリジナルファイル名", "C:\\secret.pdf", 2, 1},
      {"original, slash", "資料オリジナルファイル名", "../secret.pdf", 2, 1},
      {"main file, parent step", "資料ファイル名", "..\\secret.pdf", 1, 0},
      {"main file, root", "資料ファイル名", "\\secret.pdf", 1, 0},
  };
  for (const Case& c : cases) {
    const std::string bad = m_dir + "/crafted";
    // The copy needs a fresh target, as fs::copy reports an error for files that already exist.
    fs::remove_all(bad);
    fs::copy(dlv, bad, fs::copy_options::recursive);
    // From the MEET folder, ..\secret.pdf leads to a file that exists in the delivery's root. The
    // main file is thus refused for where its name leads and not because nothing is there.
    WriteBytes(m_dir + "/secret.pdf", "outside");
    WriteBytes(bad + "/secret.pdf", "outside the folder");
    std::unique_ptr<CNodeOb> root(Load(bad + "/MEET/MEET.XML"));
    ASSERT_TRUE(root) << c.label;
    CNodeOb* pItem = Kids(root.get(), "資料情報")[0];
    // The main name belongs to the item itself, the other to its second original; the first
    // original stays as it was and has to be imported.
    CNodeOb* pOwner = CString(c.element) == "資料ファイル名" ? pItem : Kids(pItem, "資料オリジナルファイル情報")[1];
    pOwner->SetChildText(c.element, c.name);
    ASSERT_TRUE(CWriteXml(root.get(), CString("MEET_B01.DTD")).WriteFile(Win(bad + "/MEET/MEET.XML"), 0));

    std::vector<std::string> calls;
    // Record writes to this vector until g_calls is set back to null below, before the vector's
    // scope ends.
    g_calls = &calls;
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 7)) << c.label;
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(bad))) << c.label;
    ASSERT_EQ(1, modkit::CreateDir(in)) << c.label;
    ASSERT_EQ(1, modkit::ImportStart(in, Win(bad), Record, 0)) << c.label;
    auto* pReader = dynamic_cast<CInXmlTreeRepra*>(in.pImporter);
    ASSERT_TRUE(pReader);
    ASSERT_EQ(1, pReader->LeftOut().GetSize()) << c.label;
    // The entry is the binder's name, a backslash and the name exactly as the delivery gave it,
    // for example 打合せ簿\..\secret.pdf.
    EXPECT_EQ(CString("打合せ簿\\") + c.name, pReader->LeftOut()[0]) << c.label;
    modkit::ExitInXmlData(in);
    g_calls = nullptr;
    bool named = false;
    for (const std::string& s : calls) named |= s == std::string("打合せ簿|") + c.name + "|0";
    EXPECT_TRUE(named) << c.label;
    std::unique_ptr<CNodeOb> pRead(Load(DlvFile(7)));
    ASSERT_TRUE(pRead) << c.label;
    std::vector<CNodeOb*> meets = Kids(pRead->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿"), "資料情報");
    ASSERT_EQ(c.items, meets.size()) << c.label;
    EXPECT_EQ(c.orgs, Kids(meets[0], "資料オリジナルファイル情報").size()) << c.label;
    // The file must not have been copied anywhere in the construction, under an original's folder
    // or beside the main files.
    for (auto& e : fs::recursive_directory_iterator(Con(7)))
      EXPECT_NE("secret.pdf", e.path().filename().string()) << c.label;
    fs::remove_all(Con(7));
  }
  EXPECT_EQ(oldTree, ReadBytes(DlvFile(6)));
}

// Chosen items of another delivery come into the open document's binder
// under free names; an import that stops early answers 0, names what it left
// out and leaves the binder and the folder as they were.
TEST_F(Repra, PartialImportTakesFreeNamesAndStopsCleanly) {
  auto doc = NewDoc();
  // Takes the name MATER001.PDF and the folder number 00000 before the import, so the incoming
  // item has to find others for both.
  ASSERT_EQ(1u, AddItems(*doc, "material", {Source("MATER001.PDF", "mine")}).size());
  const std::string src = m_dir + "/other/MATERIAL";
  WriteBytes(src + "/MATER001.PDF", "theirs");
  WriteBytes(src + "/ORG/MR001_01.DOC", "their org");
  WriteBytes(m_dir + "/other/secret.pdf", "outside");
  // Both items name the same main file, and only the second has an original that leads out of the
  // folder. The nodes picked from this tree belong to root, which has to outlive the imports.
  std::unique_ptr<CNodeOb> root(Load([&] {
    std::string p = m_dir + "/other/in.xml";
    WriteBytes(p, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<materialdata>"
                  "<資料情報><資料名称>取り込み</資料名称><資料ファイル名>MATER001.PDF</資料ファイル名>"
                  "<資料オリジナルファイル情報><資料オリジナルファイル名>MR001_01.DOC</資料オリジナルファイル名>"
                  "</資料オリジナルファイル情報></資料情報>"
                  "<資料情報><資料名称>外</資料名称><資料ファイル名>MATER001.PDF</資料ファイル名>"
                  "<資料オリジナルファイル情報><資料オリジナルファイル名>..\\secret.pdf</資料オリジナルファイル名>"
                  "</資料オリジナルファイル情報></資料情報></materialdata>\r\n");
    return p;
  }()));
  ASSERT_TRUE(root);
  std::vector<CNodeOb*> chosen = Kids(root.get(), "資料情報");
  CNodeOb* pBinder = Binder(*doc, "material");
  std::unique_ptr<CInXmlTreeRepra> reader(new CInXmlTreeRepra(5, Win(m_dir + "/data"), doc->GetXmlChkData()));

  CNodeList good(0);
  good.AddTail(chosen[0]);
  // The main file becomes MATER001_01.PDF because the document already has that name. The original
  // keeps its name, since the item's folder 00001 is new. g_calls is null in this test, so Record
  // just returns 0.
  EXPECT_EQ(1, reader->ImportPartData("material", Win(src), doc->GetTreeData(), &good, Record, 0));
  std::vector<CNodeOb*> items = Kids(pBinder, "資料情報");
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(CString("documents\\Dlv00005\\MATERIAL\\MATER001_01.PDF"), TextOf(items[1], "file_path"));
  EXPECT_EQ("theirs", ReadBytes(Con(5) + "/MATERIAL/MATER001_01.PDF"));
  EXPECT_EQ("mine", ReadBytes(Con(5) + "/MATERIAL/MATER001.PDF"));
  EXPECT_EQ(CString("00001"), AttOf(items[1], "folder_name"));
  EXPECT_EQ(CString("2"), AttOf(items[1], "no"));
  EXPECT_EQ("their org", ReadBytes(Con(5) + "/MATERIAL/00001/MR001_01.DOC"));

  // The first of the two items could be imported and would be MATER001_02.PDF. Because the second
  // stops the import, the first has to be undone too: the binder reads as before, and neither _02
  // nor _03 remains on disk.
  const std::string before = TreeText(pBinder);
  CNodeList both(0);
  both.AddTail(chosen[0]);
  both.AddTail(chosen[1]);
  reader.reset(new CInXmlTreeRepra(5, Win(m_dir + "/data"), doc->GetXmlChkData()));
  EXPECT_EQ(0, reader->ImportPartData("material", Win(src), doc->GetTreeData(), &both, Record, 0));
  ASSERT_EQ(1, reader->LeftOut().GetSize());
  EXPECT_EQ(CString("機材関係資料\\..\\secret.pdf"), reader->LeftOut()[0]);
  EXPECT_EQ(before, TreeText(Binder(*doc, "material")));
  EXPECT_FALSE(fs::exists(Con(5) + "/MATERIAL/MATER001_02.PDF"));
  EXPECT_FALSE(fs::exists(Con(5) + "/MATERIAL/MATER001_03.PDF"));
  EXPECT_EQ(1, Shown("error : CInXmlApart::ImportShiryouData"));

  // A full binder refuses.
  for (int i = 0; i < 357; ++i) Binder(*doc, "material")->AddChild("資料情報");
  reader.reset(new CInXmlTreeRepra(5, Win(m_dir + "/data"), doc->GetXmlChkData()));
  EXPECT_EQ(0, reader->ImportPartData("material", Win(src), doc->GetTreeData(), &good, nullptr, 0));
  EXPECT_EQ(1, Shown("359個以上は追加できません。"));
  // An unknown kind is answered with 0 as well.
  EXPECT_EQ(0, reader->ImportPartData("drawings", Win(src), doc->GetTreeData(), &good, nullptr, 0));
}

// ---- CSV ---------------------------------------------------------------------------------

// The CSV lists the names the delivery gives (SALVE…, the whole extension),
// the "(図面)" sizes of the files in the data folder, every field quoted; the
// document's tree keeps its own names.
TEST_F(Repra, CsvListsTheDeliveryNamesOfACopy) {
  auto doc = NewDoc();
  std::unique_ptr<CNodeOb> pCfg(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/repra_outputcsv.cfg"));
  ASSERT_TRUE(pCfg) << "the installed CSV definitions";
  // Builds an item by hand with old names in the tree and other names on disk. "OLD.PDF" or "old"
  // in the CSV would show that the list took the tree's names and not those of the delivery.
  // Originals go to folder 00000 whatever the item, so only one item of a kind may have some with
  // the same names.
  auto item = [&](const char* kind, const char* name, const char* file, const std::string& bytes,
                  std::vector<std::pair<const char*, std::string>> orgs) {
    const repra::RepraKind* k = repra::FindKind(kind);
    CNodeOb* p = Binder(*doc, kind)->AddChild(repra::ItemElement(k->drawing));
    p->AddChild(CString(k->drawing ? "図面名称" : "資料名称"), CString(name));
    if (!k->drawing) p->AddChild(CString("資料作成日"), CString("2010.03.01"));
    p->AddChild(CString(repra::NameElement(k->drawing)), CString("OLD.PDF"));
    p->AddChild(CString("file_path"), CString("documents\\Dlv00005\\") + k->folder + "\\" + file);
    WriteBytes(Con(5) + "/" + k->folder + "/" + file, bytes);
    for (auto& o : orgs) {
      CNodeOb* e = p->AddChild(repra::OrgElement(k->drawing));
      e->AddChild(CString(repra::OrgNameElement(k->drawing)), CString("old"));
      e->AddChild(CString("file_path"), CString("documents\\Dlv00005\\") + k->folder + "\\00000\\" + o.first);
      WriteBytes(Con(5) + "/" + k->folder + "/00000/" + o.first, o.second);
    }
  };
  // The title has quotation marks inside it, which a quoted field has to escape, and the
  // extensions docx, xlsx and tiff have four letters, which must not be cut to three.
  item("salvage", "発生材\"調書\"", "chousho.pdf", std::string(1500, 'x'),
       {{"chousho.docx", std::string(10, 'y')}, {"list.xlsx", std::string(2049, 'z')}});
  item("salvage", "処分記録", "shobun.tiff", "t", {});
  item("drawingf", "平面図", "hei.p21", std::string(3000, 'p'), {{"hei.dwg", "d"}});
  const std::string before = TreeText(doc->GetTreeData());

  struct Case {
    const char* kind;
    const char* fixture;
  } cases[] = {{"salvage", "repra_salvage.csv"}, {"drawingf", "repra_drawingf.csv"}};
  for (const Case& c : cases) {
    CNodeList columns(0);
    CNodeOb* pKind = pCfg->GetChildByPath(CString("csv\\outcsv_type\\") + c.kind);
    ASSERT_TRUE(pKind) << c.kind;
    // The columns follow the order of the configuration. The nodes stay part of pCfg, which
    // therefore has to live until the output is done.
    for (int i = 0; i < pKind->GetChildCnt(); ++i) columns.AddTail(pKind->GetChild(i));
    const std::string out = m_dir + "/" + c.kind + ".csv";
    COutCsvRepra csv;
    ASSERT_EQ(1, csv.OutPut(doc.get(), Win(out), c.kind, &columns)) << c.kind;
    // The comparison is by bytes, so encoding, quoting and line ends have to match the stored file
    // too.
    EXPECT_EQ(ReadBytes(TestPath("D02_TEST_DATA") + "/" + c.fixture), ReadBytes(out)) << c.kind;
  }
  EXPECT_EQ(before, TreeText(doc->GetTreeData()));
}

// ---- Options ---------------------------------------------------------------------------------

TEST_F(Repra, OptionFileRoundTripsAndIsWrittenOnlyWhenChanged) {
  // A reference to the shared object and not a copy: what is set here is what the module would use
  // until the next SetUp restores the defaults.
  COptionRepra& o = repra::Options();
  EXPECT_EQ(TRUE, o.m_bShowWnd);
  EXPECT_EQ(TRUE, o.m_bEnableDefData);
  EXPECT_EQ(TRUE, o.m_bEnableDefDrawf);
  EXPECT_EQ(CString("契約関係書類"), o.m_strOthrsBigGroup);
  EXPECT_TRUE(o.m_strOthrsSmall.IsEmpty());

  const std::string file = m_dir + "/data/dlvsetting/repra_option.xml";
  o.m_bEnablePath = TRUE;
  o.m_strDrawfPath = "C:\\図面";
  // The default here is 契約関係書類. Loading has to tell a key that is present but empty from one that
  // is missing, or the default would come back.
  o.m_strOthrsBigGroup = "";  // emptied by the user
  o.m_strMaintSmall = "保全記録";
  ASSERT_EQ(1, o.SaveOption(Win(file)));
  const std::string first = ReadBytes(file);
  struct stat st1;
  ASSERT_EQ(0, stat(file.c_str(), &st1));

  // Puts the defaults back so that the values checked after loading can only come from the file.
  o.SetDefaults();
  ASSERT_EQ(1, o.LoadOption(Win(file)));
  EXPECT_EQ(TRUE, o.m_bEnablePath);
  EXPECT_EQ(CString("C:\\図面"), o.m_strDrawfPath);
  EXPECT_EQ(CString(""), o.m_strOthrsBigGroup);
  EXPECT_EQ(CString("保全記録"), o.m_strMaintSmall);
  // Saving unchanged values must still answer 1. The equal inode number shows that no new file was
  // put in the place of the old one, which equal bytes alone would not show.
  ASSERT_EQ(1, o.SaveOption(Win(file)));
  EXPECT_EQ(first, ReadBytes(file));
  struct stat st2;
  ASSERT_EQ(0, stat(file.c_str(), &st2));
  EXPECT_EQ(st1.st_ino, st2.st_ino) << "an unchanged file is not written again";

  // A file of another standard, or a key it lacks, leaves the values.
  WriteBytes(m_dir + "/other.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                   "<option_data criterion=\"AQUOR\"><enable_path>FALSE</enable_path></option_data>\r\n");
  // The criterion is not REPRA, so the file is refused with 0. Its enable_path says FALSE, and the
  // later check that m_bEnablePath is still TRUE shows that nothing was taken from it.
  EXPECT_EQ(0, o.LoadOption(Win(m_dir + "/other.xml")));
  WriteBytes(m_dir + "/part.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                  "<option_data criterion=\"REPRA\"><show_wnd>FALSE</show_wnd></option_data>\r\n");
  // This file has a single key and still counts as loaded. Only m_bShowWnd changes; the others
  // keep the values set before and do not fall back to the defaults.
  EXPECT_EQ(1, o.LoadOption(Win(m_dir + "/part.xml")));
  EXPECT_EQ(TRUE, o.m_bEnablePath);
  EXPECT_EQ(FALSE, o.m_bShowWnd);
  EXPECT_EQ(CString("保全記録"), o.m_strMaintSmall);
}

}  // namespace
