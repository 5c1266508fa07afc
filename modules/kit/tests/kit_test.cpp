// Standard modules built from the kit, in a folder that stands for the
// program folder: how the hosts find and bind them, the empty data tree, the
// output and input jobs through the exported entries, the window entries on
// the frame of the calling construction, and the module's own resources.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <win/elfexports.h>
#include <win/module.h>
#include <win/pathmap.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "DLLwrapper.h"
#include "KitDoc.h"
#include "KitTestSupport.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "NxSingleDocTemplate.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "test_paths.h"
#include "file_size_limit.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

typedef int (*PFN_Init)(long);
typedef void (*PFN_Exit)();
typedef int (*PFN_Lists)(CStringArray*, const char*);
typedef int (*PFN_Sizes)(CDWordArray*, const char*);
typedef int (*PFN_Write)(CFile*, const char*);
typedef int (*PFN_Flag)();
typedef int (*PFN_SubFolders)(CStringArray*, CStringArray*);
typedef int (*PFN_Check)(CString);
typedef int (*PFN_Import)(CString, int (*)(long, CString, CString, int, int, int), long);
typedef int (*PFN_Setting)(UINT, CString*);

std::string ModulePath(const char* name) { return TestPath("KIT_MODULE_DIR") + "/lib" + name + ".so"; }

using kittest::ReadBytes;
using kittest::TreeText;
using kittest::WriteBytes;

// A loaded module and its entries by name.
class Module {
 public:
  explicit Module(const char* name) : m_w(CString(win::ToWindowsPath(ModulePath(name)).c_str())) {}
  template <class F>
  F Entry(const char* name) {
    return m_w.m_hModule ? reinterpret_cast<F>(::GetProcAddress(m_w.m_hModule, name)) : nullptr;
  }
  DLLwrapper m_w;
};

// The program folder is the folder of the test modules; the data folder is
// the test's own.
class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("SUITE_BIN_DIR");
    m_oldBin = old ? old : "";
    setenv("SUITE_BIN_DIR", TestPath("KIT_MODULE_DIR").c_str(), 1);
    m_dir = (fs::temp_directory_path() / ("modkit_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    CString none = "", role = "Picture", key = "Pic", folder = (win::ToWindowsPath(m_dir + "/data") + "\\").c_str();
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    if (m_oldBin.empty())
      unsetenv("SUITE_BIN_DIR");
    else
      setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
  }
  std::string ConFolder(int n) {
    char buf[32];
    snprintf(buf, sizeof buf, "/data/documents/Dlv%05d", n);
    return m_dir + buf;
  }
  // A construction's data tree with one construction plan and its file.
  void PlantConstruction(int n) {
    char rel[64];
    snprintf(rel, sizeof rel, "documents\\Dlv%05d\\PLAN\\00000\\x.doc", n);
    WriteBytes(ConFolder(n) + "/PLAN/00000/x.doc", "plan file");
    std::string tree =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><check_flg>1</check_flg>"
        "<criterion>KITA</criterion></manage_info><完成図書データ>"
        "<施工計画書 data_name=\"plan\" item_type=\"binder\"><施工計画書情報 no=\"1\">"
        "<シリアル番号>1</シリアル番号><施工計画書名称>基礎工の計画</施工計画書名称><オリジナルファイル情報>"
        "<file_path>" +
        std::string(rel) +
        "</file_path><施工計画書オリジナルファイル名>PLA01_01.DOC</施工計画書オリジナルファイル名></オリジナルファイル情報>"
        "</施工計画書情報></施工計画書><その他資料 data_name=\"othrs\" item_type=\"binder\"><サブフォルダ情報>"
        "<その他サブフォルダ名>SUB01</その他サブフォルダ名><その他サブフォルダ日本語名>写真帳</その他サブフォルダ日本語名>"
        "</サブフォルダ情報></その他資料></完成図書データ></dlvdata>\r\n";
    char name[32];
    snprintf(name, sizeof name, "/Dlv%05d.dlv", n);
    WriteBytes(ConFolder(n) + name, tree);
  }
  std::string m_oldBin, m_dir;
};

}  // namespace

// The hosts pick modules by the symbol table before loading any: the
// document program only those with the template and the window entries it
// requires, the delivery and conversion libraries all with a standard code.
TEST_F(Kit, SymbolTablesShowWhatEachModuleExports) {
  auto names = [](std::vector<std::string> paths) {
    std::string s;
    for (const std::string& p : paths) s += fs::path(p).filename().string() + " ";
    return s;
  };
  const std::string dir = TestPath("KIT_MODULE_DIR");
  EXPECT_EQ("libKitModA.so libKitModB.so libKitModC.so libKitModD.so ",
            names(win::LibrariesExporting(dir, {"GetCriterion"})));
  EXPECT_EQ("libKitModA.so libKitModB.so libKitModD.so ", names(win::LibrariesExporting(dir, {"DLLDocTemplate"})));
  EXPECT_EQ("libKitModA.so libKitModB.so ",
            names(win::LibrariesExporting(dir, {"DLLDocTemplate", "DLLGetEmptyDlvTree", "DLLSetBC_MENU",
                                                "DLLRestoreWindow", "DLLCloseFrame"})));
  EXPECT_EQ("libKitModA.so libKitModD.so ", names(win::LibrariesExporting(dir, {"DLLStartProcess"})));
  // The full set, and nothing of the kit's own code beside it.
  const char* all[] = {"DLLDocTemplate",    "GetCriterion",       "GetXmlChkFName",    "DLLCloseFrame",
                       "DLLRestoreWindow",  "DLLSetBC_MENU",      "DLLStartProcess",   "DLLGetEmptyDlvTree",
                       "DLLInitOutXmlData", "DLLExitOutXmlData",  "DLLGetNameAry",     "DLLGetPathAry",
                       "DLLGetSizeAry",     "DLLCreateXML",       "DLLCreateDTD",      "DLLGetUnInpChkFlg",
                       "DLLInitInXmlData",  "DLLExitInXmlData",   "DLLChkStructure",   "DLLCreateDir",
                       "DLLImportStart",    "DLLDeleteData",      "DLLSubFolderName"};
  for (const char* name : all) EXPECT_TRUE(win::FileExportsFunction(ModulePath("KitModA").c_str(), name)) << name;
  EXPECT_FALSE(win::FileExportsFunction(ModulePath("KitModA").c_str(), "_ZN6modkit11DocTemplateERKNS_10ModuleDescE"));
  EXPECT_FALSE(win::FileExportsFunction(ModulePath("KitModC").c_str(), "DLLInitOutXmlData"));
}

// The file is read by its headers and symbol tables only: cut short at any
// point, it answers as the whole image cut there does, and its exports are
// found only while its tables are whole.
TEST_F(Kit, CutLibrariesAnswerAsTheirImages) {
  std::ifstream in(ModulePath("KitModA"), std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 4096u);
  const std::string cut = m_dir + "/libCut.so";
  const size_t sizes[] = {0, 10, 64, 200, image.size() / 3, image.size() / 2, image.size() - 1, image.size()};
  for (size_t n : sizes) {
    std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(part.data()),
                                                                 static_cast<std::streamsize>(n));
    for (const char* name : {"DLLDocTemplate", "GetCriterion", "NoSuchEntry"})
      EXPECT_EQ(win::ElfExportsFunction(part, name), win::FileExportsFunction(cut.c_str(), name)) << n << " " << name;
  }
  // The last one written is the whole library.
  EXPECT_FALSE(win::FileExportsFunction(cut.c_str(), "NoSuchEntry"));
  EXPECT_TRUE(win::FileExportsFunction(cut.c_str(), "DLLDocTemplate"));
  // Half of it has lost its section headers.
  std::vector<uint8_t> half(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2));
  EXPECT_FALSE(win::ElfExportsFunction(half, "DLLDocTemplate"));
}

TEST_F(Kit, LoaderBindsTheKitEntries) {
  struct Case {
    const char* name;
    const char* entries;  // the loader's fourteen, in its order
    const char* code;
  };
  const Case cases[] = {
      {"KitModA", "11111110011111", "KITA"},
      {"KitModB", "11110110011111", "KITB"},
      {"KitModC", "01000000000000", "KITC"},
      {"KitModD", "11111100011111", "KITD"},
  };
  for (const Case& c : cases) {
    Module m(c.name);
    ASSERT_NE(nullptr, m.m_w.m_hModule) << c.name;
    const DLLwrapper& w = m.m_w;
    const bool set[] = {w.DLLDocTemplate != nullptr,     w.GetCriterion != nullptr,   w.DLLRestoreWindow != nullptr,
                        w.DLLSetBC_MENU != nullptr,      w.DLLStartProcess != nullptr, w.DLLCloseFrame != nullptr,
                        w.DLLGetEmptyDlvTree != nullptr, w.DLLInitXmlData != nullptr, w.DLLExitXmlData != nullptr,
                        w.DLLGetNameAry != nullptr,      w.DLLGetPathAry != nullptr,  w.DLLGetSizeAry != nullptr,
                        w.DLLCreateXML != nullptr,       w.DLLCreateDTD != nullptr};
    std::string pattern;
    for (bool b : set) pattern += b ? '1' : '0';
    EXPECT_EQ(c.entries, pattern) << c.name;
    EXPECT_EQ(CString(c.code), w.GetCriterion()) << c.name;
  }
  Module a("KitModA");
  auto chk = a.Entry<CString (*)()>("GetXmlChkFName");
  ASSERT_NE(nullptr, chk);
  EXPECT_EQ(CString("kita_xmlchk.cfg"), chk());
}

// The template carries the module's classes and records the module's own
// file; the module's resources are reached from its own instance, and the
// caller's resource handle is back once the template is made.
TEST_F(Kit, TemplateAndOwnResources) {
  Module a("KitModA");
  HINSTANCE hBefore = AfxGetResourceHandle();
  CNxSingleDocTemplate* pTemplate = a.m_w.DLLDocTemplate();
  ASSERT_NE(nullptr, pTemplate);
  EXPECT_EQ(hBefore, AfxGetResourceHandle());
  EXPECT_EQ(CString("KITA"), pTemplate->GetCriterionName());
  EXPECT_EQ(25004u, pTemplate->GetResourceID());
  EXPECT_EQ(win::ToWindowsPath(ModulePath("KitModA")), std::string((LPCTSTR)pTemplate->GetFileName()));
  EXPECT_EQ(a.m_w.m_hModule, pTemplate->GetModuleInstance());
  delete pTemplate;
  // The module's resources join the host's chain: found from the host too.
  EXPECT_EQ(a.m_w.m_hModule, AfxFindResourceHandle(MAKEINTRESOURCE(9000), "SETTING_FILE"));

  Module b("KitModB");
  auto settingA = a.Entry<PFN_Setting>("KitSettingFile");
  auto settingB = b.Entry<PFN_Setting>("KitSettingFile");
  ASSERT_NE(nullptr, settingA);
  ASSERT_NE(nullptr, settingB);
  CString text;
  EXPECT_EQ(1, settingA(9000, &text));
  EXPECT_EQ(ReadBytes(std::string(getenv("SUITE_TEST_DATA") ? getenv("SUITE_TEST_DATA") : "") + "/settinga.txt"),
            std::string((LPCTSTR)text, text.GetLength()));
  EXPECT_EQ(1, settingB(9000, &text));
  EXPECT_EQ("history B\r\n", std::string((LPCTSTR)text, text.GetLength()));
  EXPECT_EQ(0, settingA(9001, &text));
  EXPECT_TRUE(text.IsEmpty());
}

// Each module's tree names its own code and the version its own version
// block stores, blanks after the commas included; two calls give two trees.
TEST_F(Kit, EmptyTreeOfEachModule) {
  const std::pair<const char*, const char*> cases[] = {{"KitModA", "KITA\0007, 0, 1, 3"},
                                                       {"KitModB", "KITB\0002, 5, 0, 9"}};
  for (const auto& c : cases) {
    Module m(c.first);
    ASSERT_NE(nullptr, m.m_w.DLLGetEmptyDlvTree);
    CNodeOb* p1 = m.m_w.DLLGetEmptyDlvTree();
    CNodeOb* p2 = m.m_w.DLLGetEmptyDlvTree();
    ASSERT_NE(nullptr, p1);
    ASSERT_NE(p1, p2);
    std::string code = c.second, version = c.second + code.size() + 1;
    std::string expected = "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" + code +
                           "</criterion><dll_version>" + version +
                           "</dll_version><dlv_version>5</dlv_version></manage_info><完成図書データ>"
                           "<発注図面 data_name=\"drawings\" item_type=\"binder\"><特記仕様書 data_name=\"spec\" "
                           "item_type=\"binder\"/></発注図面><打合せ簿 data_name=\"meet\" item_type=\"binder\"/>"
                           "<施工計画書 data_name=\"plan\" item_type=\"binder\"/><その他資料 data_name=\"othrs\" "
                           "item_type=\"binder\"/></完成図書データ></dlvdata>";
    std::string t1 = TreeText(p1);
    // Line ends and the indentation after them left out.
    std::string flat;
    bool lineStart = false;
    for (char ch : t1) {
      if (ch == '\r' || ch == '\n') {
        lineStart = true;
      } else if (!(lineStart && (ch == ' ' || ch == '\t'))) {
        lineStart = false;
        flat += ch;
      }
    }
    EXPECT_EQ(expected, flat) << c.first;
    delete p1;
    EXPECT_EQ(t1, TreeText(p2)) << c.first;
    delete p2;
  }
}

// One output job through the entries: the file lists, the binder XML and
// the DTD, written as the delivery library writes them and judged by
// xmllint; then the input job reads the delivery back into the construction.
TEST_F(Kit, OutputJobWritesAValidBinderAndTheInputJobReadsItBack) {
  PlantConstruction(7);
  Module a("KitModA");
  auto init = a.Entry<PFN_Init>("DLLInitOutXmlData");
  auto exit = a.Entry<PFN_Exit>("DLLExitOutXmlData");
  auto sizes = a.Entry<PFN_Sizes>("DLLGetSizeAry");
  auto flag = a.Entry<PFN_Flag>("DLLGetUnInpChkFlg");
  auto subs = a.Entry<PFN_SubFolders>("DLLSubFolderName");
  ASSERT_TRUE(init && exit && sizes && flag && subs);

  EXPECT_EQ(0, init(0));
  EXPECT_EQ(0, init(8));  // no data tree file
  ASSERT_EQ(1, init(7));
  CStringArray names, paths;
  CDWordArray bytes;
  EXPECT_EQ(1, a.m_w.DLLGetNameAry(&names, "plan"));
  EXPECT_EQ(1, a.m_w.DLLGetPathAry(&paths, "plan"));
  EXPECT_EQ(1, sizes(&bytes, "plan"));
  EXPECT_EQ(0, a.m_w.DLLGetNameAry(nullptr, "plan"));
  ASSERT_EQ(1, names.GetSize());
  ASSERT_EQ(1, paths.GetSize());
  ASSERT_EQ(1, bytes.GetSize());
  EXPECT_EQ(CString("ORG\\PLA01_01.DOC"), names[0]);
  EXPECT_EQ(9u, bytes[0]);
  EXPECT_EQ(1, flag());
  // The other documents' sub-folders; a missing array counts -1 and the
  // other is still filled (the delivery library asks for the Japanese names
  // only).
  CStringArray sub, subJp;
  EXPECT_EQ(1, subs(&sub, &subJp));
  ASSERT_EQ(1, sub.GetSize());
  ASSERT_EQ(1, subJp.GetSize());
  EXPECT_EQ(CString("SUB01"), sub[0]);
  EXPECT_EQ(CString("写真帳"), subJp[0]);
  subJp.RemoveAll();
  EXPECT_EQ(-1, subs(nullptr, &subJp));
  EXPECT_EQ(1, subJp.GetSize());

  // The delivery as the delivery library lays it out.
  std::string out = m_dir + "/out";
  fs::create_directories(out + "/PLAN/ORG");
  {
    CFile xml, dtd;
    ASSERT_TRUE(xml.Open(win::ToWindowsPath(out + "/PLAN/PLAN.XML").c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(dtd.Open(win::ToWindowsPath(out + "/PLAN/PLAN03.DTD").c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_GT(a.m_w.DLLCreateXML(&xml, "plan"), 0);
    EXPECT_GT(a.m_w.DLLCreateDTD(&dtd, "plan"), 0);
  }
  std::string source = win::ToLinuxPath((LPCTSTR)paths[0]);
  EXPECT_EQ("plan file", ReadBytes(source));
  fs::copy_file(source, out + "/PLAN/ORG/PLA01_01.DOC");
  EXPECT_EQ(ReadBytes(TestPath("KIT_DTD_DIR") + "/TERRAK/PLAN03.DTD"), ReadBytes(out + "/PLAN/PLAN03.DTD"));
  EXPECT_EQ(0, system(("xmllint --noout --valid --nonet '" + out + "/PLAN/PLAN.XML'").c_str()));

  // A closed job answers nothing and leaves the arrays alone.
  exit();
  EXPECT_EQ(0, a.m_w.DLLGetNameAry(&names, "plan"));
  EXPECT_EQ(1, names.GetSize());
  EXPECT_EQ(-1, flag());  // nothing was checked, which the delivery library takes as a failed check
  EXPECT_EQ(0, subs(&sub, &subJp));
  CFile none;
  EXPECT_EQ(0, a.m_w.DLLCreateXML(&none, "plan"));
  exit();  // twice is harmless

  // The input job: the old documents of the construction stay until an
  // import has succeeded; the job holds the construction's lock.
  auto inInit = a.Entry<PFN_Init>("DLLInitInXmlData");
  auto inExit = a.Entry<PFN_Exit>("DLLExitInXmlData");
  auto check = a.Entry<PFN_Check>("DLLChkStructure");
  auto mkdir = a.Entry<PFN_Flag>("DLLCreateDir");
  auto import = a.Entry<PFN_Import>("DLLImportStart");
  ASSERT_TRUE(inInit && inExit && check && mkdir && import);
  EXPECT_EQ(0, inInit(0));
  EXPECT_TRUE(fs::exists(ConFolder(7)));
  EXPECT_EQ(0, check(win::ToWindowsPath(out).c_str()));  // no input job open
  ASSERT_EQ(1, inInit(7));
  EXPECT_EQ("plan file", ReadBytes(ConFolder(7) + "/PLAN/00000/x.doc"));
  EXPECT_TRUE(fs::exists(ConFolder(7) + "/Dlv00007.lck"));
  EXPECT_EQ(0, check(win::ToWindowsPath(m_dir + "/nothing").c_str()));
  EXPECT_EQ(1, check(win::ToWindowsPath(out).c_str()));
  EXPECT_EQ(1, mkdir());
  EXPECT_EQ(1, import(win::ToWindowsPath(out).c_str(), nullptr, 0));
  inExit();
  EXPECT_FALSE(fs::exists(ConFolder(7) + "/Dlv00007.lck"));
  EXPECT_FALSE(fs::exists(ConFolder(7) + "/PLAN/00000/x.doc"));
  std::string tree = ReadBytes(ConFolder(7) + "/Dlv00007.dlv");
  EXPECT_NE(std::string::npos, tree.find("<施工計画書名称>基礎工の計画</施工計画書名称>")) << tree;
  EXPECT_NE(std::string::npos, tree.find("<criterion>KITA</criterion>")) << tree;
  EXPECT_EQ("plan file", ReadBytes(ConFolder(7) + "/PLAN/00000/PLA01_01.DOC"));
  EXPECT_EQ(0, import(win::ToWindowsPath(out).c_str(), nullptr, 0));  // closed again

  // A delivered file whose contents cannot be written (a limit on file sizes
  // stands in for a full disk) ends the import, which names it; the
  // construction keeps what it had, and nothing of the try is left.
  WriteBytes(out + "/PLAN/ORG/PLA01_01.DOC", std::string(200000, 'b'));
  ASSERT_EQ(1, inInit(7));
  ASSERT_EQ(1, check(win::ToWindowsPath(out).c_str()));
  ASSERT_EQ(1, mkdir());
  AfxTestHook hook;
  dbms_testing::FileSizeLimit limit(100000);
  ASSERT_TRUE(limit.Set());
  int r = import(win::ToWindowsPath(out).c_str(), nullptr, 0);
  limit.Lift();
  EXPECT_EQ(0, r);
  inExit();
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("PLAN\\ORG\\PLA01_01.DOC")) << hook.Shown()[0].text;
  EXPECT_EQ(tree, ReadBytes(ConFolder(7) + "/Dlv00007.dlv"));
  EXPECT_EQ("plan file", ReadBytes(ConFolder(7) + "/PLAN/00000/PLA01_01.DOC"));
  EXPECT_FALSE(fs::exists(m_dir + "/data/documents/Dlv00007.import"));
  EXPECT_FALSE(fs::exists(ConFolder(7) + "/Dlv00007.lck"));
}

// A delivery opens a short output job per kind and per file. The prepared
// tree of one job serves the next while the data tree file, the check
// configuration, the option file and the files the tree names are unchanged
// (size and time); a change to any of them prepares the tree again.
TEST_F(Kit, OutputJobsKeepThePreparedTreeUntilItsInputsChange) {
  PlantConstruction(5);
  Module a("KitModA");
  auto init = a.Entry<PFN_Init>("DLLInitOutXmlData");
  auto exit = a.Entry<PFN_Exit>("DLLExitOutXmlData");
  ASSERT_TRUE(init && exit);
  std::string log = m_dir + "/data/prepared.log";
  auto preparations = [&] {
    std::string s = ReadBytes(log);
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
  };
  auto job = [&] {
    CStringArray names;
    EXPECT_EQ(1, init(5));
    a.m_w.DLLGetNameAry(&names, "plan");
    exit();
    return names.GetSize() == 1 ? std::string(static_cast<LPCTSTR>(names[0])) : std::string();
  };
  auto touch = [](const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  };
  // A ledger binder beside the plans: the module reads its files while it
  // names them.
  std::string dlv = ConFolder(5) + "/Dlv00005.dlv";
  std::string tree = ReadBytes(dlv);
  std::string ledger = ConFolder(5) + "/D_LDR/00000/l.xml";
  WriteBytes(ledger, "<ledger/>");
  tree.insert(tree.find("</完成図書データ>"),
              "<施工図 data_name=\"k_draw\" item_type=\"binder\"><D台帳 data_name=\"d_ldr\" item_type=\"binder\">"
              "<台帳情報><オリジナルファイル情報><file_path>documents\\Dlv00005\\D_LDR\\00000\\l.xml</file_path>"
              "</オリジナルファイル情報></台帳情報></D台帳></施工図>");
  WriteBytes(dlv, tree);
  EXPECT_EQ("ORG\\PLA01_01.DOC", job());
  EXPECT_EQ("ORG\\PLA01_01.DOC", job());
  EXPECT_EQ(1, preparations());

  size_t at = tree.find("PLA01_01.DOC");
  ASSERT_NE(std::string::npos, at);
  tree.replace(at, 12, "PLA01_02.DOC");  // the same size: only the time tells
  WriteBytes(dlv, tree);
  touch(dlv);
  EXPECT_EQ("ORG\\PLA01_02.DOC", job());
  EXPECT_EQ(2, preparations());

  struct {
    const char* what;
    std::function<void()> change;
  } inputs[] = {
      {"option file created", [&] { WriteBytes(m_dir + "/data/dlvsetting/kita_option.xml", "<option_data/>"); }},
      {"option file changed", [&] { touch(m_dir + "/data/dlvsetting/kita_option.xml"); }},
      {"ledger file changed", [&] { WriteBytes(ledger, "<ledger kind=\"1\"/>"); }},
      {"ledger file removed", [&] { fs::remove(ledger); }},
  };
  int expected = 2;
  // Stored files outside the ledgers are only listed: they prepare nothing.
  WriteBytes(ConFolder(5) + "/PLAN/00000/x.doc", "a longer plan file");
  job();
  EXPECT_EQ(expected, preparations());
  for (auto& input : inputs) {
    input.change();
    job();
    EXPECT_EQ(++expected, preparations()) << input.what;
    job();
    EXPECT_EQ(expected, preparations()) << input.what << ", then unchanged";
  }
  // Another construction is prepared afresh.
  PlantConstruction(6);
  EXPECT_EQ(1, init(6));
  exit();
  EXPECT_EQ(expected + 1, preparations());
}

// Each module keeps its own jobs, even with several loaded at once.
TEST_F(Kit, JobsBelongToTheirModule) {
  PlantConstruction(3);
  Module a("KitModA"), b("KitModB");
  auto initA = a.Entry<PFN_Init>("DLLInitOutXmlData");
  auto exitA = a.Entry<PFN_Exit>("DLLExitOutXmlData");
  ASSERT_TRUE(initA && exitA);
  ASSERT_EQ(1, initA(3));
  CStringArray names;
  EXPECT_EQ(0, b.m_w.DLLGetNameAry(&names, "plan"));
  EXPECT_EQ(1, a.m_w.DLLGetNameAry(&names, "plan"));
  exitA();
}

namespace {

// A construction thread: an object on the GUI thread whose main window is
// its own frame, running the body while it is the current thread.
class CConThread : public CWinThread {
 public:
  explicit CConThread(std::function<void(CMainFrameBase*)> body) : m_body(std::move(body)) { m_bAutoDelete = FALSE; }
  BOOL InitInstance() override {
    auto* pFrame = new CMainFrameBase;
    if (pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(5, 5, 105, 105))) {
      m_pMainWnd = pFrame;
      m_body(pFrame);
    }
    return FALSE;
  }
  int ExitInstance() override { return 0; }
  std::function<void(CMainFrameBase*)> m_body;
};

}  // namespace

// The window entries act on the frame of the thread that calls them, and do
// nothing on a thread without one.
TEST_F(Kit, WindowEntriesActOnTheCallersFrame) {
  Module a("KitModA");
  std::atomic<int> restored{0};
  std::thread worker([&] {
    a.m_w.DLLSetBC_MENU();
    a.m_w.DLLStartProcess();
    a.m_w.DLLCloseFrame();
    restored = a.m_w.DLLRestoreWindow();
  });
  worker.join();
  EXPECT_EQ(SW_SHOW, restored.load());

  HWND hFrame = nullptr;
  CConThread thread([&](CMainFrameBase* pFrame) {
    hFrame = pFrame->GetSafeHwnd();
    EXPECT_EQ(nullptr, ::GetMenu(hFrame));
    a.m_w.DLLSetBC_MENU();
    HMENU hMenu = ::GetMenu(hFrame);
    ASSERT_NE(nullptr, hMenu);
    EXPECT_GT(::GetMenuItemCount(hMenu), 0);
    a.m_w.DLLSetBC_MENU();  // a second menu replaces the first
    EXPECT_NE(nullptr, ::GetMenu(hFrame));
    int show = a.m_w.DLLRestoreWindow();
    EXPECT_TRUE(show == SW_SHOWNORMAL || show == SW_SHOWMAXIMIZED) << show;
    a.m_w.DLLStartProcess();
    a.m_w.DLLCloseFrame();
    EXPECT_FALSE(::IsWindow(hFrame));
  });
  thread.CreateThread();
  EXPECT_NE(nullptr, hFrame);
}

// A binder's file of the data export replaces the old one only when it was
// written whole: a write that gives nothing or fails midway leaves the old
// file, and no temporary is left beside it.
TEST_F(Kit, BinderFileReplacesTheOldOneOnlyWhenWritten) {
  const std::string folder = m_dir + "/export";
  const std::string file = folder + "/MEET.XML";
  struct Case {
    const char* what;
    std::function<int(CFile*)> write;
    int result;
    const char* left;
  } cases[] = {
      {"written", [](CFile* f) { f->Write("<new/>", 6); return 1; }, 1, "<new/>"},
      {"nothing", [](CFile*) { return 0; }, 0, "<old/>"},
      {"failed midway",
       [](CFile* f) -> int {
         f->Write("<cut", 4);
         AfxThrowFileException(CFileException::diskFull);
       },
       0, "<old/>"},
  };
  for (const Case& c : cases) {
    WriteBytes(file, "<old/>");
    EXPECT_EQ(c.result, modkit::WriteBinderFile(kittest::Win(folder), "MEET.XML", c.write)) << c.what;
    EXPECT_EQ(c.left, kittest::ReadBytes(file)) << c.what;
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(1, entries) << c.what;
  }
}
