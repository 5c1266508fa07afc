// The DTD 02 family through its table of modules: the plug-in's entries and
// resources, the empty tree and its conversion, the options file, the
// document's binders and code tables, the delivery names, a delivery with
// its index file checked against the installed DTDs and read back, and
// crafted deliveries.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "D02Convert.h"
#include "D02Doc.h"
#include "D02InXml.h"
#include "D02Module.h"
#include "D02Option.h"
#include "D02OutXml.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "KitDeliveryTest.h"
#include "KitTestSupport.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using namespace kittest;

// One row per module of the family.
struct ModuleCase {
  d02::ModuleIndex index;
  const char* word;  // the word in the module's names
  // Serves three checks: the answer of GetCriterion, the criterion attribute of the default lists,
  // and the text replaced in the options file to make it foreign.
  const char* code;
  const char* golden;      // the module's index file as a fixed clock writes it; null without one
  const char* spec;        // the 特記仕様書 binder
  const char* dtdVersion;  // DTD_version of the folder XMLs
  const char* meetDtd;     // the DTD the meeting XML names
  const char* newBinderType;  // item_type of a new tree's binders before the first opening
  const char* keepPlace;      // storage place of a new drawing item
  int meetTypes;              // entries of the meeting-record type list
  bool binderRepairKeepsName;   // the 特記仕様書 repair keeps 図面ファイル名
  const char* secondCheck;    // an other-document kind that counts on under CHK
  bool fixedOthrs;            // other-document kinds built in, not in the option file
  bool othrsFolder;           // the completion drawings may hold an OTHRS folder
};

// A row whose module has a technical information index must name a golden file, because the
// delivery test appends that pointer to a path without a null test.
const ModuleCase kModules[] = {
    {d02::kAquor, "Aquor", "AQUOR", "AQUOR_K.XML", "特記仕様書", "02", "MEET02.DTD", "binder", "成果品保存場所", 7,
     true, "段階確認書", false, false},
    {d02::kAgrin, "Agrin", "AGRIN", nullptr, "特別仕様書", "02_200304", "MEET02N.DTD", "binder", "成果物保存場所", 6,
     false, "段階確認書", false, true},
    {d02::kLandor, "Landor", "LANDOR", nullptr, "特記仕様書", "02", "MEET02.DTD", "binder", "成果品保存場所", 7, true,
     "段階確認書", false, false},
    {d02::kHarbo, "Harbo", "HARBO", nullptr, "特記仕様書", "02", "MEET02.DTD", "tree", "成果品保存場所", 7, true,
     "業務確認書", true, false},
};

// GoogleTest finds this by argument lookup and prints the module's word for a failing parameter
// instead of the bytes of the struct.
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }

// Becomes the last part of the test name, as in "Family/D02.DeliveryNamesFollowTheTable/Aquor".
// GoogleTest wants it unique and made of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

// Goes through a real file so that the tree comes from the same loader as a stored one. The text
// must hold a single root element, as the declaration is put in front here. The process number in
// the file name keeps test programs running side by side apart. The caller gets a raw pointer and
// usually puts it into a unique_ptr.
CNodeOb* Parse(const std::string& text) {
  std::string path = (fs::temp_directory_path() / ("d02parse_" + std::to_string(getpid()) + ".xml")).string();
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + text);
  CNodeOb* p = Load(path);
  fs::remove(path);
  return p;
}

// Makes the trees of two constructions comparable: stored paths carry the construction number,
// such as Dlv00005 against Dlv00006, and would differ even after a perfect round trip.
void Normalise(CNodeOb* p) {
  DeleteAllAtt(p);
  DeleteFilePath(p);
  StripEmpty(p);
}

// The progress callback is a plain function pointer and cannot capture, so it reaches the test's
// list through this global. Set it back to null before the list goes out of scope; null turns the
// recording off.
std::vector<std::string>* g_calls = nullptr;
// Joins the arguments to "title|text|flag". The tests look for flag 1 on a file taken in, as in
// "特記仕様書|SPEC01.PDF|1", and for flag 0 on one left out. Returning 0 lets the import go on.
int Record(long, CString title, CString text, int, int, int flag) {
  if (g_calls) g_calls->push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flag));
  return 0;
}
// Cancels at the first binder of a delivery.
const char* g_stopAt = "";
// The comparison is by text, so g_stopAt must equal the binder title exactly. The -1 returned here
// comes back as the result of ImportStart.
int StopAtFirstBinder(long, CString title, CString, int, int, int) { return title == g_stopAt ? -1 : 0; }

// The module's description as its plug-in states it, over the test's own
// copy of the family's classes (its clock and option object are the test's).
template <d02::ModuleIndex I>
void BindJobs(modkit::ModuleDesc& d) {
  d.newWriter = modkit::NewWriter<d02::COutXmlOf<I>>;
  d.loadCheckTree = modkit::LoadCheckTree<d02::COutXmlOf<I>>;
  d.newImporter = modkit::NewImporter<d02::CInXmlOf<I>>;
}

struct Family {
  // desc keeps a pointer to this array, so a copied Family would point into the one it was copied
  // from; the fixture holds it by unique_ptr. The constructor fills one entry per kind without a
  // bound check, so a module may have at most eight kinds.
  modkit::BinderDef defs[8];
  modkit::ModuleDesc desc;
  explicit Family(d02::ModuleIndex index) : desc() {
    int n = 0;
    const d02::Kind* kinds = d02::Kinds(d02::Module(index), &n);
    for (int i = 0; i < n; ++i) defs[i] = {kinds[i].element, kinds[i].dataName, nullptr};
    // Static because desc keeps its address after the constructor has returned.
    static const int anchor = 0;
    const d02::D02Module& m = d02::Module(index);
    desc = {m.criterion, m.prefix, m.moduleFile, d02::kNewDlvVersion, nullptr, nullptr, nullptr, defs, n,
            nullptr, nullptr, nullptr, &anchor};
    // BindJobs takes the index as a template argument, so the run-time value needs a case for each
    // module. A module added to kModules without a case here would have no writer or importer
    // bound.
    switch (index) {
      case d02::kAquor: BindJobs<d02::kAquor>(desc); break;
      case d02::kAgrin: BindJobs<d02::kAgrin>(desc); break;
      case d02::kLandor: BindJobs<d02::kLandor>(desc); break;
      case d02::kHarbo: BindJobs<d02::kHarbo>(desc); break;
      default: break;
    }
  }
};

// The golden index file and the expected 工期 "2003.04.01-2003.04.01" rest on this date, so a change
// here needs both renewed.
SYSTEMTIME FixedClock() {
  SYSTEMTIME st = {};
  st.wYear = 2003;
  st.wMonth = 4;
  st.wDay = 1;
  st.wHour = 9;
  st.wMinute = 5;
  st.wSecond = 7;
  return st;
}

// Gives each test an empty data folder, host values that point to it, a fixed clock, default
// options and the installed check configuration of its module. Construction writes a sample
// construction into that folder, Plant also stores its tree, and Deliver turns an output job into
// a delivery folder for the import tests.
class D02 : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    // Named after the process. The folder is cleared first, since an aborted run may have left one
    // under a process number that is now used again.
    m_dir = (fs::temp_directory_path() / ("d02kit_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    modkit::SetHostValuesForTest(&m_host);
    // The options object belongs to the module and outlives the fixture, so values changed by an
    // earlier test would otherwise still be set.
    Options().SetDefaults();
    m_clock = FixedClock();
    // The address of a member is handed over, here as with m_host above; TearDown therefore takes
    // both back before the fixture is destroyed.
    d02::SetClockForTest(&m_clock);
    m_family.reset(new Family(GetParam().index));
    // SUITE_BIN_DIR must be set, because a null result of getenv cannot be made into a
    // std::string.
    m_chk.reset(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/" +
                     static_cast<LPCTSTR>(d02::XmlChkFile(Module()))));
    ASSERT_TRUE(m_chk) << "the installed check configuration";
  }
  void TearDown() override {
    d02::SetClockForTest(nullptr);
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const d02::D02Module& Module() { return d02::Module(GetParam().index); }
  bool Tech() { return d02::HasTechIndex(Module()); }
  // The binders of a new tree in order.
  std::vector<std::string> Binders() {
    std::vector<std::string> out;
    // The index binder is not in the module's name table, so it is put in front here. This moves
    // the other binders one place: the 特記仕様書 is at 2 with the index and at 1 without.
    if (Tech()) out.push_back("技術情報インデックス");
    for (char** p = Module().dataNamesJp; (*p)[0]; ++p) out.push_back(*p);
    return out;
  }
  CD02Option& Options() { return d02::Options(Module()); }
  const modkit::ModuleDesc& Desc() { return m_family->desc; }
  std::string Setting(const char* suffix) {
    return m_dir + "/data/dlvsetting/" + static_cast<LPCTSTR>(d02::SetupFileName(Module(), suffix));
  }

  // The folder of a construction as the tests reach it on disk: Con(5) ends in
  // "/data/documents/Dlv00005". Rel writes the same place as a data tree stores it, relative to
  // the data folder and with backslashes, "documents\Dlv00005\".
  std::string Con(int n) {
    char b[32];
    snprintf(b, sizeof b, "/data/documents/Dlv%05d", n);
    return m_dir + b;
  }
  std::string Rel(int n, const std::string& rest) {
    char b[32];
    snprintf(b, sizeof b, "documents\\Dlv%05d\\", n);
    return b + rest;
  }

  // Adds the record and writes the file it points to, so both must name the same place. With
  // construction 5, "MEET", "00000" and "kyogi.pdf", file_path is
  // "documents\Dlv00005\MEET\00000\kyogi.pdf" and the bytes go to that path below the data folder.
  void Org(CNodeOb* pItem, int con, const std::string& kind, const char* folder, const char* nameEle,
           const char* name, const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, nameEle, name);
    Add(o, "file_path", Rel(con, kind + "\\" + folder + "\\" + name).c_str());
    WriteBytes(Con(con) + "/" + kind + "/" + folder + "/" + name, bytes);
  }
  // Files added with Org must use the folder_name given here, as their paths are built from the
  // folder argument and not from the title.
  CNodeOb* Title(CNodeOb* pBinder, const char* item, const char* folder, const char* nameEle, const char* name) {
    CNodeOb* t = Add(pBinder, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    Add(t, nameEle, name);
    return t;
  }
  // A drawing lies directly in its binder's folder, without a title folder between. The bytes
  // contain the file name, so files mixed up on the way would show in the byte comparison.
  CNodeOb* Drawing(CNodeOb* pBinder, int con, const std::string& kind, const char* title, const char* file) {
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    WriteBytes(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
    return d;
  }

  // A converted construction with items of every kind and a filled index.
  CNodeOb* Construction(int con) {
    CNodeOb* pTree = d02::EmptyTree(Desc());
    // EmptyTree gives a tree of version 2. It is converted before anything is added, so that the
    // items go into a tree of version 6 with its final binders.
    CFileConvertD02(Module(), pTree, CString(), con, CString()).ConvertAndWrite();
    auto bind = [&](const char* k) { return d02::FindKindNode(pTree, k); };
    if (Tech()) {
      CNodeOb* pInfo = bind("techinfo")->GetChild("インデックス情報");
      // The "3" for 保存期間1 is an index into the retention table, whose entry 3 is "10年,10年"; it is
      // not a number of years.
      for (const auto& v : {std::make_pair("作成年度", "2003"), std::make_pair("件名", "堰ゲート補修工事"),
                            std::make_pair("キーワード", "堰 ゲート"), std::make_pair("保存期間1", "3"),
                            std::make_pair("市町村1", "行田市")})
        pInfo->SetChildText(v.first, v.second);
    }
    Drawing(bind("drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21");
    Drawing(bind("drawings"), con, "DRAWINGS", "平面図", "C0PL002Z.P21");
    // This item gets no 図面ファイル名. The naming has to supply it and makes SPEC01.PDF of tokki.pdf.
    CNodeOb* s = Add(bind("spec"), "図面情報");
    s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Rel(con, "SPEC\\tokki.pdf").c_str());
    WriteBytes(Con(con) + "/SPEC/tokki.pdf", "tokki shiyousho");
    CNodeOb* m = Title(bind("meet"), "打合せ簿情報", "00000", "打合せ簿名称", "堰据付協議");
    Add(m, "打合せ簿種類", "協議");
    // Two records under one title, so that the second number of the delivery names, _01 and _02,
    // is exercised.
    Org(m, con, "MEET", "00000", "打合せ簿オリジナルファイル名", "kyogi.pdf", "meet pdf");
    Org(m, con, "MEET", "00000", "打合せ簿オリジナルファイル名", "kyogi.doc", "meet doc");
    CNodeOb* p = Title(bind("plan"), "施工計画書情報", "00000", "施工計画書名称", "全体計画");
    Org(p, con, "PLAN", "00000", "施工計画書オリジナルファイル名", "plan.doc", "plan doc");
    Drawing(bind("drawingf"), con, "DRAWINGF", "完成平面図", "C1PL001Z.P21");
    if (GetParam().othrsFolder) {
      // A further drawing file in the completion drawings' OTHRS folder.
      CNodeOb* f = Add(bind("drawingf"), "OTHRS");
      f->AddAtt(CString("data_name"), CString("othrs_folder"));
      f->AddAtt(CString("item_type"), CString("folder"));
      f->AddAtt(CString("folder_name"), CString("OTHRS"));
      Add(f, "othrs_jpname", "オリジナルフォルダ");
      CNodeOb* d = Add(f, "図面情報");
      d->AddAtt(CString("item_type"), CString("file"));
      Add(d, "file_path", Rel(con, "DRAWINGF\\OTHRS\\detail.dwg").c_str());
      WriteBytes(Con(con) + "/DRAWINGF/OTHRS/detail.dwg", "cad original");
    }
    CNodeOb* o = Title(bind("othrs"), "その他資料情報", "00000", "資料名", "段階確認");
    Add(o, "その他資料種類", "段階確認書");
    Org(o, con, "OTHRS", "00000", "その他資料オリジナルファイル名", "check.pdf", "check pdf");
    // Runs last so that the items added above are completed too. The caller owns the tree
    // returned.
    CExactTree(pTree, m_chk.get()).FillUp();
    return pTree;
  }

  // Construction has to come first: the files it writes create the construction's folder, into
  // which the tree file then goes. Jobs opened with the same number read this file.
  void Plant(int con) {
    std::unique_ptr<CNodeOb> pTree(Construction(con));
    char b[32];
    snprintf(b, sizeof b, "/Dlv%05d.dlv", con);
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(Con(con) + b), 0));
  }

  // Writes a delivery of the construction as the delivery library does:
  // each kind's XML and DTD, its files under their delivery names, the
  // index pair and the module's own index file. Returns the delivered names
  // with the bytes of their sources.
  std::map<std::string, std::string> Deliver(modkit::ModuleJobs& j, const std::string& out) {
    std::map<std::string, std::string> files;
    // These two are mere stubs. The DTD has to exist, as ChkStructure refuses a delivery folder
    // without it.
    WriteBytes(out + "/INDEX_C.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><constdata/>");
    WriteBytes(out + "/" + Module().indexDtd, "<!ELEMENT constdata ANY>");
    auto lists = [&](const char* kind, const std::string& folder) { CopyKindFiles(j, kind, folder, files); };
    int n = 0;
    const d02::Kind* kinds = d02::Kinds(Module(), &n);
    for (int i = 0; i < n; ++i) {
      const d02::Kind& k = kinds[i];
      std::string folder = out + "/" + k.folder;
      // A kind without an XML of its own, the 特記仕様書, is skipped here and has its files copied
      // after the loop.
      if (!k.xml) continue;
      fs::create_directories(folder);
      WriteKindXmlAndDtd(j, k.dataName, folder + "/" + k.xml, folder + "/" + k.dtd);
      lists(k.dataName, folder);
    }
    // The delivery names of this kind carry their own folder: "SPEC\SPEC01.PDF" under DRAWINGS
    // ends up as DRAWINGS/SPEC/SPEC01.PDF.
    lists("spec", out + "/DRAWINGS");
    if (Tech()) {
      CFile t;
      EXPECT_TRUE(t.Open(Win(out + "/" + Module().techIndexFile), CFile::modeCreate | CFile::modeWrite));
      EXPECT_LT(0, modkit::CreateXML(j, &t, d02::kTechKind));
      t.Close();
      CFile d;
      EXPECT_TRUE(d.Open(Win(out + "/" + d02::kTechDtd), CFile::modeCreate | CFile::modeWrite));
      EXPECT_LT(0, modkit::CreateDTD(j, &d, d02::kTechKind));
      d.Close();
    }
    return files;
  }

  std::string m_dir;
  modkit::HostValues m_host;
  SYSTEMTIME m_clock;
  std::unique_ptr<Family> m_family;
  std::unique_ptr<CNodeOb> m_chk;
};

INSTANTIATE_TEST_SUITE_P(Family, D02, ::testing::ValuesIn(kModules), CaseName);

// ---- The plug-in ------------------------------------------------------------------------

TEST_P(D02, PluginExportsTheEntriesAndBuildsTheEmptyTree) {
  // Loads the built module by its name, so this test covers the real plug-in and not the copy of
  // the classes linked into the test program.
  HMODULE lib = ::LoadLibrary((std::string(GetParam().word) + ".dll").c_str());
  ASSERT_NE(nullptr, lib) << "module " << GetParam().word << " not found in the program folder";
  for (const char* e : {"DLLDocTemplate", "GetCriterion", "GetXmlChkFName", "DLLCloseFrame", "DLLRestoreWindow",
                        "DLLSetBC_MENU", "DLLStartProcess", "DLLGetEmptyDlvTree", "DLLInitOutXmlData",
                        "DLLExitOutXmlData", "DLLGetNameAry", "DLLGetPathAry", "DLLGetSizeAry", "DLLCreateXML",
                        "DLLCreateDTD", "DLLGetUnInpChkFlg", "DLLInitInXmlData", "DLLExitInXmlData",
                        "DLLChkStructure", "DLLCreateDir", "DLLImportStart", "DLLDeleteData"})
    EXPECT_NE(nullptr, ::GetProcAddress(lib, e)) << e;
  EXPECT_EQ(nullptr, ::GetProcAddress(lib, "DLLSubFolderName"));
  typedef CString (*PFN_Name)();
  typedef CNodeOb* (*PFN_Empty)();
  EXPECT_EQ(CString(GetParam().code), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetCriterion"))());
  EXPECT_EQ(d02::XmlChkFile(Module()), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetXmlChkFName"))());

  std::unique_ptr<CNodeOb> pTree(reinterpret_cast<PFN_Empty>(::GetProcAddress(lib, "DLLGetEmptyDlvTree"))());
  ASSERT_TRUE(pTree);
  EXPECT_EQ(CString("2"), TextOf(pTree->GetChild("manage_info"), "dlv_version"));
  EXPECT_EQ(CString("7, 0, 1, 3"), TextOf(pTree->GetChild("manage_info"), "dll_version"));
  CNodeOb* pList = pTree->GetChild("完成図書データ");
  EXPECT_EQ(Binders(), ChildNames(pList));
  EXPECT_EQ(GetParam().spec, Binders()[Tech() ? 2 : 1]);
  // Starts behind the index binder, whose data_name is checked separately; newBinderType describes
  // the others. In Harbo these read "tree" until the conversion makes them "binder".
  for (int i = Tech() ? 1 : 0; i < pList->GetChildCnt(); ++i)
    EXPECT_EQ(CString(GetParam().newBinderType), AttOf(pList->GetChild(i), "item_type")) << i;
  if (Tech()) {
    CNodeOb* pInfo = pList->GetChild(0)->GetChild("インデックス情報");
    // The count before conversion. The conversion takes out the four retention categories, and the
    // conversion test then expects 38.
    EXPECT_EQ(42u, ChildNames(pInfo).size());
    EXPECT_EQ(CString("techinfo"), AttOf(pList->GetChild(0), "data_name"));
    // The module's own copy of the family reads the real clock.
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y.%m.%d", &local);
    EXPECT_EQ(CString(day) + "-" + day, TextOf(pInfo, "工期"));
  }
  // The tree came out of the library, so it is deleted while the library is still loaded.
  pTree.reset();

  // The default lists the document writes when the setting folder has none.
  for (unsigned id : {Module().historyResource, Module().candidateResource}) {
    HRSRC h = ::FindResource(lib, MAKEINTRESOURCE(id), "SETTING_FILE");
    ASSERT_NE(nullptr, h) << id;
    // Resource data need not end in a null character, so the length comes from SizeofResource.
    std::string text(static_cast<const char*>(::LockResource(::LoadResource(lib, h))), ::SizeofResource(lib, h));
    EXPECT_NE(std::string::npos, text.find(std::string("criterion=\"") + GetParam().code + "\"")) << id;
    // Only the general civil works module offers the completion drawings'
    // file name among its candidates.
    bool fileNameCandidate = std::string(GetParam().code) == "LANDOR" && id == Module().candidateResource;
    // Compared as two truth values, so the test fails both when the entry is missing where it
    // belongs and when it turns up in another list.
    EXPECT_EQ(fileNameCandidate, text.find("draw_filename") != std::string::npos) << id;
    EXPECT_EQ(std::string(GetParam().code) == "AQUOR", text.find("techinfo") != std::string::npos) << id;
  }
  ::FreeLibrary(lib);
}

// The construction term is the local calendar date: in a zone a day ahead of
// UTC it reads the next day.
TEST_P(D02, ConstructionTermIsTheLocalDate) {
  if (!Tech()) GTEST_SKIP() << "the module has no technical information index";
  // The fixture's fixed clock would hide the time zone, so this test goes back to the real one.
  d02::SetClockForTest(nullptr);
  const char* old = getenv("TZ");
  // A copy, because setenv may invalidate the text that getenv pointed to.
  std::string saved = old ? old : "";
  // In the POSIX form the sign counts westward, so -23 means 23 hours ahead of UTC: 01:30 UTC is
  // 00:30 on the next day there.
  setenv("TZ", "AHEAD-23", 1);
  tzset();
  std::time_t now = std::time(nullptr);
  std::tm local, utc;
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  char day[16];
  std::strftime(day, sizeof day, "%Y.%m.%d", &local);
  CString term = d02::TodayTerm();
  std::unique_ptr<CNodeOb> pTech(d02::CreateTechInfoNode());
  CString inNode = TextOf(pTech->GetChild("インデックス情報"), "工期");
  // The zone belongs to the whole process. It is put back before the checks and the possible skip,
  // so that later tests do not run in it.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(CString(day) + "-" + day, term);
  EXPECT_EQ(term, inNode);
  // From 00:00 to 00:59 UTC the zone reads 23:00 to 23:59 of the same day. The checks above still
  // hold then, but could not tell a local date from a UTC one, so the run is marked as skipped.
  if (local.tm_mday == utc.tm_mday) GTEST_SKIP() << "the two dates agree in the first hour of the UTC day";
}

// ---- Conversion ---------------------------------------------------------------------------

TEST_P(D02, ConversionBringsTreesToVersion6) {
  // Index elements of a version 6 tree, among them the four 保存大区分 and 保存中区分 elements. Two cases
  // below share them: with dll_version 6, 5, 0, 4 the four go, with another dll_version they stay.
  // dlv_version alone does not decide it.
  const std::string index5 =
      "<作成年度/><保存大区分コード>1</保存大区分コード><保存大区分名称/><保存中区分コード/><保存中区分名称/>"
      "<保存期間1>2</保存期間1><保存期間2>10年</保存期間2><工期/>";
  struct Case {
    const char* label;
    std::string tree;
    std::vector<std::string> binders;  // children of 完成図書データ after the conversion
    std::vector<std::string> index;    // children of インデックス情報
    bool rewritten;
  } cases[] = {
      {"version 0, both retention elements",
       "<manage_info><dlv_version>0</dlv_version></manage_info><完成図書データ><技術情報インデックス>"
       "<インデックス情報><保存種別>1</保存種別><保存期間>5年</保存期間></インデックス情報></技術情報インデックス>"
       "</完成図書データ>",
       {"技術情報インデックス"}, {"保存期間1", "保存期間2"}, true},
      {"version 0, retention kind only",
       "<manage_info><dlv_version>0</dlv_version></manage_info><完成図書データ><技術情報インデックス>"
       "<インデックス情報><保存種別>1</保存種別></インデックス情報></技術情報インデックス></完成図書データ>",
       {"技術情報インデックス"}, {"保存種別"}, true},
      {"version 4 without an index binder",
       "<manage_info><dlv_version>4</dlv_version></manage_info><完成図書データ><発注図面 data_name=\"drawings\"/>"
       "</完成図書データ>",
       {"技術情報インデックス", "発注図面"}, {}, true},
      {"version 6 of module 6.5.0.4",
       "<manage_info><dll_version>6, 5, 0, 4</dll_version><dlv_version>6</dlv_version></manage_info>"
       "<完成図書データ><技術情報インデックス><インデックス情報>" + index5 +
           "</インデックス情報></技術情報インデックス></完成図書データ>",
       {"技術情報インデックス"}, {"作成年度", "保存期間1", "保存期間2", "工期"}, true},
      {"version 6 of another module",
       "<manage_info><dll_version>7, 0, 1, 3</dll_version><dlv_version>6</dlv_version></manage_info>"
       "<完成図書データ><技術情報インデックス><インデックス情報>" + index5 +
           "</インデックス情報></技術情報インデックス></完成図書データ>",
       {"技術情報インデックス"},
       {"作成年度", "保存大区分コード", "保存大区分名称", "保存中区分コード", "保存中区分名称", "保存期間1", "保存期間2",
        "工期"},
       false},
  };
  const std::string file = m_dir + "/tree.dlv";
  for (const Case& c : cases) {
    if (!Tech()) break;  // the steps of the index binder
    // A marker: if the conversion writes the tree back, the file no longer reads "old". That is
    // how the rewritten column is checked.
    WriteBytes(file, "old");
    std::unique_ptr<CNodeOb> pTree(Parse("<dlvdata>" + c.tree + "</dlvdata>"));
    ASSERT_TRUE(pTree) << c.label;
    CFileConvertD02 conv(Module(), pTree.get(), Win(m_dir), 1, Win(file));
    // The result is 1 also when there was nothing to convert, as in the last case; 0 is kept for a
    // failed write.
    EXPECT_EQ(1, conv.ConvertAndWrite()) << c.label;
    EXPECT_EQ(c.rewritten, ReadBytes(file) != "old") << c.label;
    CNodeOb* pList = pTree->GetChild("完成図書データ");
    EXPECT_EQ(c.binders, ChildNames(pList)) << c.label;
    EXPECT_EQ(CString("6"), TextOf(pTree->GetChild("manage_info"), "dlv_version")) << c.label;
    CNodeOb* pTech = pList->GetChild("技術情報インデックス");
    // An empty list in the table means that the index elements of this case are not checked.
    if (!c.index.empty()) EXPECT_EQ(c.index, ChildNames(pTech->GetChild("インデックス情報"))) << c.label;
    // Trees from before layout 5 get the index binder's kind.
    if (c.tree.find("<dlv_version>6") == std::string::npos)
      EXPECT_EQ(CString("binder"), AttOf(pTech, "item_type")) << c.label;
  }

  // A tree of layout 3: the binders, the 特記仕様書 under the
  // module's own name among them, and their items get their kinds; only a
  // module with the index gets its binder.
  {
    // Builds the binder's element name from the table, because it is 特別仕様書 in Agrin and 特記仕様書
    // elsewhere; a conversion that knew one name would miss the other. The items must get three
    // different kinds: file for a drawing, hyoudai for a title and orgfile for the record below
    // it.
    const std::string spec = GetParam().spec;
    std::unique_ptr<CNodeOb> pTree(Parse(
        "<dlvdata><manage_info><dlv_version>3</dlv_version></manage_info><完成図書データ><発注図面><図面情報/></発注図面><" +
        spec + "><図面情報/></" + spec + "><打合せ簿><打合せ簿情報><オリジナルファイル情報/></打合せ簿情報></打合せ簿>"
        "</完成図書データ></dlvdata>"));
    ASSERT_TRUE(pTree);
    EXPECT_EQ(1, CFileConvertD02(Module(), pTree.get(), Win(m_dir), 1, CString()).ConvertAndWrite());
    CNodeOb* pList = pTree->GetChild("完成図書データ");
    std::vector<std::string> expected = {"発注図面", spec, "打合せ簿"};
    if (Tech()) expected.insert(expected.begin(), "技術情報インデックス");
    EXPECT_EQ(expected, ChildNames(pList));
    CNodeOb* pSpec = pList->GetChild(spec.c_str());
    EXPECT_EQ(CString("binder"), AttOf(pSpec, "item_type"));
    EXPECT_EQ(CString("file"), AttOf(pSpec->GetChild("図面情報"), "item_type"));
    CNodeOb* pMeet = pList->GetChild("打合せ簿")->GetChild("打合せ簿情報");
    EXPECT_EQ(CString("hyoudai"), AttOf(pMeet, "item_type"));
    EXPECT_EQ(CString("orgfile"), AttOf(pMeet->GetChild("オリジナルファイル情報"), "item_type"));
    EXPECT_EQ(CString("6"), TextOf(pTree->GetChild("manage_info"), "dlv_version"));
  }

  // A new construction: every binder is a binder, and the index keeps its
  // elements less the four retention categories.
  std::unique_ptr<CNodeOb> pNew(d02::EmptyTree(Desc()));
  EXPECT_EQ(1, CFileConvertD02(Module(), pNew.get(), Win(m_dir), 1, CString()).ConvertAndWrite());
  EXPECT_EQ(CString("6"), TextOf(pNew->GetChild("manage_info"), "dlv_version"));
  CNodeOb* pList = pNew->GetChild("完成図書データ");
  EXPECT_EQ(Binders(), ChildNames(pList));
  for (int i = 0; i < pList->GetChildCnt(); ++i)
    EXPECT_EQ(CString("binder"), AttOf(pList->GetChild(i), "item_type")) << i;
  if (Tech()) {
    CNodeOb* pInfo = pList->GetChild(0)->GetChild("インデックス情報");
    EXPECT_EQ(CString("data"), AttOf(pInfo, "item_type"));
    EXPECT_EQ(38u, ChildNames(pInfo).size());
    EXPECT_EQ(CString("2003.04.01-2003.04.01"), TextOf(pInfo, "工期"));
    EXPECT_TRUE(Kids(pInfo, "保存大区分コード").empty());
  }

  // A converted tree that cannot be written back is reported, and the file
  // stays as it was.
  std::unique_ptr<CNodeOb> pOld(d02::EmptyTree(Desc()));
  // A directory stands where the tree file should go, so the write fails whatever rights the test
  // runs with; a read-only file would not stop a privileged user.
  fs::create_directories(m_dir + "/taken/tree.dlv");
  CFileConvertD02 failing(Module(), pOld.get(), Win(m_dir), 1, Win(m_dir + "/taken/tree.dlv"));
  EXPECT_EQ(0, failing.ConvertAndWrite());
  EXPECT_TRUE(failing.WriteFailed());
  EXPECT_TRUE(fs::is_directory(m_dir + "/taken/tree.dlv"));
}

// ---- Options ---------------------------------------------------------------------------------

TEST_P(D02, OptionsRoundTripAndAreWrittenOnlyWhenChanged) {
  const std::string file = Setting("option.xml");
  CD02Option& o = Options();
  o.m_bEnablePath = TRUE;
  // The modules have different sets of folder keys, so the key is taken from the module itself.
  // The last one also shows that the list is stored to its end.
  const char* key = o.FolderKey(o.FolderKeyCount() - 1);  // the last folder key of the module
  *o.FolderOf(key) = "C:\\確認";
  o.m_strMeetMaker = "水資源";
  // Type and file name are parallel arrays and must grow together. In a module with configurable
  // kinds this is the fourth entry, index 3, after the three defaults.
  o.m_aryOthrsFileType.Add("写真");
  o.m_aryOthrsFileName.Add("PHO");
  ASSERT_EQ(1, o.SaveOption(Win(file)));
  const std::string saved = ReadBytes(file);
  struct stat before;
  ASSERT_EQ(0, stat(file.c_str(), &before));
  // A module with built-in kinds writes no list of them, and it has work_path, inspect_path and
  // check_path where the others have confirm_path.
  EXPECT_EQ(GetParam().fixedOthrs, saved.find("othrsfile_type") == std::string::npos);
  EXPECT_EQ(GetParam().fixedOthrs, saved.find("confirm_path") == std::string::npos);
  for (const char* k : {"work_path", "inspect_path", "check_path"})
    EXPECT_EQ(GetParam().fixedOthrs, saved.find(k) != std::string::npos) << k;

  // Wipes the values in memory, so that what is found after the load can only come from the file.
  o.SetDefaults();
  ASSERT_EQ(1, o.LoadOption(Win(file)));
  EXPECT_TRUE(o.m_bEnablePath);
  EXPECT_EQ(CString("C:\\確認"), *o.FolderOf(key));
  if (GetParam().fixedOthrs) {
    // The built-in kinds stay whatever the file says.
    ASSERT_EQ(5, o.m_aryOthrsFileName.GetSize());
    EXPECT_EQ(CString("業務確認書"), o.m_aryOthrsFileType[2]);
    EXPECT_EQ(CString("CHK"), o.m_aryOthrsFileName[4]);
  } else {
    ASSERT_EQ(4, o.m_aryOthrsFileName.GetSize());
    EXPECT_EQ(CString("PHO"), o.m_aryOthrsFileName[3]);
  }
  // Unchanged values leave the file alone; a change replaces it whole.
  ASSERT_EQ(1, o.SaveOption(Win(file)));
  struct stat after;
  ASSERT_EQ(0, stat(file.c_str(), &after));
  // The inode tells a file left alone from one replaced by an equal copy, which the byte
  // comparison below could not.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(saved, ReadBytes(file));
  o.m_strMeetMaker = "機構";
  ASSERT_EQ(1, o.SaveOption(Win(file)));
  EXPECT_NE(saved, ReadBytes(file));

  // A file of another standard leaves the values as they are.
  std::string foreign = saved;
  // Replaces the first occurrence of the module's code, so that the file names another standard
  // while the stored values stay valid.
  foreign.replace(foreign.find(GetParam().code), std::string(GetParam().code).size(), "OTHER");
  WriteBytes(m_dir + "/foreign.xml", foreign);
  o.SetDefaults();
  EXPECT_EQ(0, o.LoadOption(Win(m_dir + "/foreign.xml")));
  EXPECT_FALSE(o.m_bEnablePath);

  // The naming reads the file only while no document of the module is open.
  o.SetDefaults();
  // Stands in for an open document. The count belongs to the module and not to the fixture, so the
  // -1 below has to match it, or later tests would find the options file ignored.
  d02::CountDocument(Module(), 1);
  { CNamingFilesD02 naming(Module(), nullptr, Win(m_dir + "/data")); }
  EXPECT_FALSE(o.m_bEnablePath);
  d02::CountDocument(Module(), -1);
  // Puts back the file as first saved. With the count at zero again, the next naming reads it and
  // the flag turns on.
  WriteBytes(Setting("option.xml"), saved);
  { CNamingFilesD02 naming(Module(), nullptr, Win(m_dir + "/data")); }
  EXPECT_TRUE(o.m_bEnablePath);
}

// ---- Document ------------------------------------------------------------------------------

TEST_P(D02, DocumentChecksAndRepairsItsBinders) {
  // Catches the message boxes, so that a missing set-up file shows as a failure with its text
  // instead of stopping the run at a dialog.
  AfxTestHook hook;
  std::unique_ptr<CD02Doc> doc(new CD02Doc(Module()));
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;  // every set-up file is installed
  doc->SetHostValues(m_host);
  EXPECT_EQ(7, doc->GetDataCnt());
  // The binders of a tree: complete, without the last, the first two swapped.
  const std::vector<std::string> all = Binders();
  // Gives data_name to the index binder alone; the others have to be recognised by their element
  // names.
  auto text = [&](std::vector<std::string> names) {
    std::string t;
    for (const std::string& n : names) t += "<" + n + (n == "技術情報インデックス" ? " data_name=\"techinfo\"/>" : "/>");
    return t;
  };
  std::vector<std::string> shortOne(all.begin(), all.end() - 1), swapped = all;
  // Swaps the first two ordinary binders, places 1 and 2 with an index in front and 0 and 1
  // without, so the index binder itself stays first.
  std::swap(swapped[Tech() ? 1 : 0], swapped[Tech() ? 2 : 1]);
  struct Case {
    const char* label;
    std::vector<std::string> binders;
    int check;
    // The reordered tree fails the check, yet the correction leaves its order as it is: it adds
    // what is missing and does not sort.
    std::vector<std::string> corrected;
    const char* lastData;  // data_name of the binder at the last place afterwards
  } cases[] = {
      {"complete", all, 1, {}, ""},
      {"without その他資料", shortOne, 0, all, "othrs"},
      {"reordered", swapped, 0, swapped, ""},
  };
  for (const Case& c : cases) {
    doc->SetTreeData(Parse("<dlvdata><完成図書データ>" + text(c.binders) + "</完成図書データ></dlvdata>"));
    EXPECT_EQ(c.check, doc->ChkBinder()) << c.label;
    if (c.check) continue;
    doc->CorrectBinder();
    CNodeOb* pList = doc->GetTreeData()->GetChild("完成図書データ");
    EXPECT_EQ(c.corrected, ChildNames(pList)) << c.label;
    EXPECT_EQ(CString(c.lastData), AttOf(pList->GetChild(pList->GetChildCnt() - 1), "data_name")) << c.label;
  }
  // Empty binders: only the water agency module counts its index.
  doc->SetTreeData(d02::EmptyTree(Desc()));
  EXPECT_EQ(Tech() ? 1 : 0, doc->GetHyoudaiAllCnt());
  Add(d02::FindKindNode(doc->GetTreeData(), "meet"), "打合せ簿情報");
  EXPECT_EQ(Tech() ? 2 : 1, doc->GetHyoudaiAllCnt());

  // What differs by module: the storage place of new drawings, the meeting
  // types, which other documents are of the old layout, and the 特記仕様書 repair.
  struct Probe : CD02Doc {
    using CD02Doc::m_MeetTypeList;
  };
  EXPECT_EQ(CString(GetParam().keepPlace), doc->DrawKeepPlace());
  // The using declaration in Probe makes the protected member nameable, and the member pointer
  // still has the type of the class that declares it. It can therefore be applied to a plain
  // CD02Doc without casting the object to Probe.
  const CStringList& types = doc.get()->*(&Probe::m_MeetTypeList);
  EXPECT_EQ(GetParam().meetTypes, static_cast<int>(types.GetCount()));
  EXPECT_EQ(GetParam().meetTypes == 7, types.Find("提示") != nullptr);
  // Each module is asked about both layouts and must answer 1 for its own DTD_version alone.
  for (const char* version : {"02", "02_200304"}) {
    std::unique_ptr<CNodeOb> pOthrs(
        Parse(std::string("<その他資料 DTD_version=\"") + version + "\"><その他資料情報/></その他資料>"));
    EXPECT_EQ(std::string(version) == GetParam().dtdVersion ? 1 : 0, doc->ChkOldOthrsData(pOthrs.get())) << version;
  }
  CNodeOb* pSpec = d02::FindKindNode(doc->GetTreeData(), "spec");
  // Two items alike, so that the numbering shows: the second must come out as no 2. The repair
  // drops 図面名, keeps file_path, and keeps the file name where the table says so.
  for (int i = 0; i < 2; ++i) {
    CNodeOb* d = Add(pSpec, "図面情報");
    Add(d, "図面名", "特記");
    Add(d, "図面ファイル名", "SPEC01.PDF");
    Add(d, "file_path", "documents\\Dlv00001\\SPEC\\a.pdf");
  }
  EXPECT_EQ(1, doc->RepairBinder(pSpec));
  std::vector<CNodeOb*> specs = Kids(pSpec, "図面情報");
  ASSERT_EQ(2u, specs.size());
  EXPECT_EQ(CString("2"), AttOf(specs[1], "no"));
  EXPECT_TRUE(Kids(specs[1], "図面名").empty());
  EXPECT_EQ(GetParam().binderRepairKeepsName, !Kids(specs[1], "図面ファイル名").empty());
  EXPECT_EQ(1u, Kids(specs[1], "file_path").size());

  // Where a delivered file lies in an export folder.
  std::unique_ptr<CNodeOb> pFile(Parse("<f foldername=\"CHK\">CHK01_01.PDF</f>"));
  // The order of these calls matters. For othrs the folder comes from the foldername attribute,
  // which the call removes from the node; the next call, for meet, no longer finds it and answers
  // ORG. For spec there is no folder between, and the missing backslash after "C:\out" is put in.
  EXPECT_EQ(CString("C:\\out\\CHK\\CHK01_01.PDF"), doc->GetFilePathName("C:\\out\\", "othrs", pFile.get()));
  EXPECT_EQ(CString(), AttOf(pFile.get(), "foldername"));
  EXPECT_EQ(CString("C:\\out\\ORG\\CHK01_01.PDF"), doc->GetFilePathName("C:\\out\\", "meet", pFile.get()));
  EXPECT_EQ(CString("C:\\out\\CHK01_01.PDF"), doc->GetFilePathName("C:\\out", "spec", pFile.get()));

  // The code tables of the technical information pages, as installed, read
  // while another program reads one of them too.
  if (!Tech()) return;
  CFile reader;
  ASSERT_TRUE(reader.Open(doc->GetConfigPathName(CD02Doc::CodeTableFile(CD02Doc::kMunicipalities)),
                          CFile::modeRead | CFile::shareDenyWrite));
  doc->LoadCodeTables();
  reader.Close();
  const CStringArray& keep = doc->Codes(CD02Doc::kRetention);
  // Stops the test before keep[3] is read from a table that is too short.
  ASSERT_LE(4, keep.GetSize());
  EXPECT_EQ(CString("10年,10年"), keep[3]);  // 保存期間1 stores this index: the order never changes
  EXPECT_LT(1000, doc->Codes(CD02Doc::kMunicipalities).GetSize());
  for (int t = 0; t < CD02Doc::kCodeTableCount; ++t)
    EXPECT_LT(1, doc->Codes(static_cast<CD02Doc::CodeTable>(t)).GetSize()) << CD02Doc::CodeTableFile(
        static_cast<CD02Doc::CodeTable>(t));
}

// ---- Names ----------------------------------------------------------------------------------

TEST_P(D02, DeliveryNamesFollowTheTable) {
  std::unique_ptr<CNodeOb> pTree(Construction(1));
  auto bind = [&](const char* k) { return d02::FindKindNode(pTree.get(), k); };
  // Two more meetings numbered before the one of the construction, a second
  // stage check and a progress report.
  CNodeOb* pMeet = bind("meet");
  // The meeting that stands first in the tree gets number 3, and the two added behind it get 1 and
  // 2. M0003 in the expected names thus follows the no attribute and not the place in the tree.
  Kids(pMeet, "打合せ簿情報")[0]->AddAtt(CString("no"), CString("3"));
  for (const char* no : {"1", "2"}) Title(pMeet, "打合せ簿情報", "0000X", "打合せ簿名称", "前")->AddAtt(CString("no"), CString(no));
  Kids(bind("othrs"), "その他資料情報")[0]->AddAtt(CString("no"), CString("1"));
  CNodeOb* o = Title(bind("othrs"), "その他資料情報", "00001", "資料名", "二回目");
  o->AddAtt(CString("no"), CString("2"));
  // The kind differs by module, 業務確認書 in Harbo and 段階確認書 elsewhere, but both continue the CHK
  // count and give CHK02.
  Add(o, "その他資料種類", GetParam().secondCheck);
  Org(o, 1, "OTHRS", "00001", "その他資料オリジナルファイル名", "again.jpg", "jpg");
  CNodeOb* x = Title(bind("othrs"), "その他資料情報", "00002", "資料名", "報告");
  x->AddAtt(CString("no"), CString("3"));
  // Another kind has a prefix and a count of its own: the third document becomes PRG01 and not
  // PRG03.
  Add(x, "その他資料種類", "工事履行報告書");
  Org(x, 1, "OTHRS", "00002", "その他資料オリジナルファイル名", "r.xls", "xls");
  { CNamingFilesD02(Module(), pTree.get(), Win(m_dir + "/data")).NamingAll(); }

  // Lists the names of the file records in tree order. The two meetings added above have no
  // records and so add nothing to the list.
  auto names = [&](const char* kind, const char* item, const char* ele) {
    std::vector<std::string> out;
    for (CNodeOb* i : Kids(bind(kind), item))
      for (CNodeOb* r : Kids(i, "オリジナルファイル情報")) out.push_back(static_cast<LPCTSTR>(TextOf(r, ele)));
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"M0003_01.PDF", "M0003_02.DOC"}),
            names("meet", "打合せ簿情報", "打合せ簿オリジナルファイル名"));
  EXPECT_EQ((std::vector<std::string>{"PLA01_01.DOC"}), names("plan", "施工計画書情報", "施工計画書オリジナルファイル名"));
  EXPECT_EQ((std::vector<std::string>{"CHK01_01.PDF", "CHK02_01.JPG", "PRG01_01.XLS"}),
            names("othrs", "その他資料情報", "その他資料オリジナルファイル名"));
  EXPECT_EQ(CString("SPEC01.PDF"), TextOf(Kids(bind("spec"), "図面情報")[0], "図面ファイル名"));
  // Drawings keep the names they were given.
  CNodeOb* pBefore = bind("drawings")->CreateClon();
  // This time one binder is named, without a tree. The text of the binder before and after must be
  // equal.
  EXPECT_EQ(1, CNamingFilesD02(Module(), nullptr, Win(m_dir + "/data")).NamingData("drawings", bind("drawings")));
  EXPECT_EQ(TreeText(pBefore), TreeText(bind("drawings")));
  delete pBefore;
}

// ---- Delivery and import --------------------------------------------------------------------

// Every XML of a delivery is valid against the DTD beside it, the index file
// equals its fixture, and the delivery reads back into an empty construction
// as the same tree with byte-equal files.
TEST_P(D02, DeliveryIsValidAndReadsBack) {
  Plant(5);
  AfxTestHook hook;
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(Desc(), out, 5));
  // A copy, because the job's tree is not to be used after ExitOutXmlData, while the comparison at
  // the end of the test still needs the prepared names.
  std::unique_ptr<CNodeOb> pPrepared(out.pOutTree->GetChild("完成図書データ")->CreateClon());
  const std::string dlv = m_dir + "/delivery";
  std::map<std::string, std::string> files = Deliver(out, dlv);

  CStringArray names, paths;
  // Names and paths belong together by index: the first array holds the place in the delivery, the
  // second the source file that goes there.
  modkit::GetNameAry(out, &names, "spec");
  modkit::GetPathAry(out, &paths, "spec");
  ASSERT_EQ(1, names.GetSize());
  EXPECT_EQ(CString("SPEC\\SPEC01.PDF"), names[0]);
  EXPECT_EQ("tokki shiyousho", ReadBytes(Linux(paths[0])));
  modkit::GetNameAry(out, &names, "othrs");
  // The same array was filled for spec before. Size 1 shows that GetNameAry replaces the contents
  // instead of adding to them.
  ASSERT_EQ(1, names.GetSize());
  EXPECT_EQ(CString("ORG\\CHK01_01.PDF"), names[0]);
  modkit::GetNameAry(out, &names, "drawingf");
  ASSERT_EQ(GetParam().othrsFolder ? 2 : 1, names.GetSize());
  if (GetParam().othrsFolder) EXPECT_EQ(CString("OTHRS\\detail.dwg"), names[1]);
  // An unopened file is enough, since the 特記仕様書 has no XML or DTD to write: CreateXML answers -1
  // and CreateDTD 0.
  CFile none;
  EXPECT_EQ(-1, modkit::CreateXML(out, &none, "spec"));
  EXPECT_EQ(0, modkit::CreateDTD(out, &none, "spec"));
  if (!Tech()) EXPECT_EQ(0, modkit::CreateDTD(out, &none, d02::kTechKind));
  modkit::ExitOutXmlData(out);

  int n = 0;
  const d02::Kind* kinds = d02::Kinds(Module(), &n);
  for (int i = 0; i < n; ++i) {
    if (!kinds[i].xml) continue;
    // Needs xmllint on the path. With --valid it checks against the DTD the file names, which lies
    // beside it, and --nonet keeps it from fetching one.
    std::string cmd =
        "xmllint --noout --valid --nonet '" + dlv + "/" + kinds[i].folder + "/" + kinds[i].xml + "' 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << kinds[i].dataName;
  }
  // The folder XMLs are of the module's layout and name its DTD.
  const std::string meet = ReadBytes(dlv + "/MEET/MEET.XML");
  EXPECT_NE(std::string::npos, meet.find(std::string("DTD_version=\"") + GetParam().dtdVersion + "\"")) << meet;
  EXPECT_NE(std::string::npos, meet.find(std::string("\"") + GetParam().meetDtd + "\""));
  if (Tech()) {
    const std::string index = ReadBytes(dlv + "/" + Module().techIndexFile);
    // Compared byte for byte, which is possible because the fixture's clock is fixed.
    EXPECT_EQ(ReadBytes(TestPath("D02_TEST_DATA") + "/" + GetParam().golden), index);
    // Valid against the DTD it names, the viewer's text shipped for the code.
    EXPECT_NE(std::string::npos, index.find(std::string("SYSTEM \"") + d02::kTechDtd + "\""));
    EXPECT_EQ(ReadBytes(TestPath("VIEWER_AQUOR_K_DTD")),
              ReadBytes(dlv + "/" + d02::kTechDtd));
    EXPECT_EQ(0, system(("xmllint --noout --valid --nonet '" + dlv + "/" + Module().techIndexFile + "'").c_str()));
  }
  // Only six-character names with SPEC are 特記仕様書 files.
  WriteBytes(dlv + "/DRAWINGS/SPEC/SPECIAL.PDF", "not a SPEC file");

  // Into an empty construction.
  std::vector<std::string> calls;
  g_calls = &calls;
  modkit::ModuleJobs in;
  // The calls of an import in their order: open the job, check the folder, make the working
  // folder, import, close. Construction 6 has no stored tree yet.
  ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 6));
  ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
  ASSERT_EQ(1, modkit::CreateDir(in));
  ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), Record, 0));
  g_calls = nullptr;
  // The list of files left out belongs to the importer, so it is read before ExitInXmlData ends
  // the job.
  auto* pReader = dynamic_cast<CInXmlTreeD02*>(in.pImporter);
  ASSERT_TRUE(pReader);
  EXPECT_EQ(0, pReader->LeftOut().GetSize());
  bool specTold = false;
  for (const std::string& c : calls) specTold |= c == std::string(GetParam().spec) + "|SPEC01.PDF|1";
  EXPECT_TRUE(specTold);
  modkit::ExitInXmlData(in);
  // The working folder of the import has to be gone once the documents are in place.
  EXPECT_FALSE(fs::exists(m_dir + "/data/documents/Dlv00006.import"));

  std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
  ASSERT_TRUE(pRead);
  CNodeOb* pList = pRead->GetChild("完成図書データ");
  ASSERT_TRUE(pList);
  ExpectStoredAsDelivered(pList, m_dir + "/data", files);
  // SPECIAL.PDF was put beside SPEC01.PDF, and its seven characters must keep it out, so one item
  // remains.
  EXPECT_EQ(1u, Kids(pList->GetChild(GetParam().spec), "図面情報").size());
  EXPECT_EQ(GetParam().othrsFolder ? 1u : 0u, Kids(d02::FindKindNode(pRead.get(), "drawingf"), "OTHRS").size());
  // The comparison removes a binder and strips the tree, so it works on a copy and leaves the
  // loaded tree as it was.
  CNodeOb* pCopy = pList->CreateClon();
  // The 特記仕様書 files have no XML: their files come back alone
  // (counted above).
  for (CNodeOb* p : {pPrepared.get(), pCopy}) {
    if (CNodeOb* pSpec = p->GetChild(GetParam().spec)) p->DelChild(pSpec, 1);
    Normalise(p);
  }
  EXPECT_EQ(TreeText(pPrepared.get()), TreeText(pCopy));
  delete pCopy;
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;
}

// The output job converts a new construction's tree; the converted tree goes
// back to the file only while the job can take the construction's lock.
TEST_P(D02, ConvertedTreeIsWrittenBackOnlyUnderTheLock) {
  const std::string file = Con(5) + "/Dlv00005.dlv";
  // The tree is written anew in its version 2 form in both rounds; without that the second round
  // would start from the file converted in the first.
  for (bool otherHolds : {false, true}) {
    std::unique_ptr<CNodeOb> pNew(d02::EmptyTree(Desc()));
    fs::create_directories(Con(5));
    ASSERT_TRUE(CWriteXml(pNew.get(), CString()).WriteFile(Win(file), 0));
    pid_t holder = 0;
    // The lock has to be held by another process, as the job must meet it as somebody else's.
    if (otherHolds) {
      const std::string ready = m_dir + "/ready";
      fs::remove(ready);
      const std::string helper = TestPath("LOCK_HELPER");
      holder = fork();
      if (holder == 0) {
        std::string win = static_cast<LPCTSTR>(Win(file));
        execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the helper could not be started. _exit leaves without running the
        // parent's exit handlers in the forked copy.
        _exit(99);
      }
      // Waits for the helper to report the lock as taken, at most 500 times 10 ms, which is five
      // seconds. Without the wait the job might run before the lock exists.
      for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
      ASSERT_TRUE(fs::exists(ready));
    }
    modkit::ModuleJobs out;
    // Opening the job succeeds in both rounds, and its tree in memory is version 6 either way. The
    // lock decides only about the file.
    ASSERT_EQ(1, modkit::InitOutXmlData(Desc(), out, 5)) << otherHolds;
    EXPECT_EQ(CString("6"), TextOf(out.pOutTree->GetChild("manage_info"), "dlv_version")) << otherHolds;
    modkit::ExitOutXmlData(out);
    std::string onDisk = ReadBytes(file);
    if (otherHolds) {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>2</dlv_version>"));
      // SIGKILL leaves the helper no chance to remove its lock file, so the test does that itself
      // after collecting the process.
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      fs::remove(Con(5) + "/Dlv00005.lck");
    } else {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>6</dlv_version>"));
      EXPECT_FALSE(fs::exists(Con(5) + "/Dlv00005.lck"));
    }
  }
}

// The retention elements of a delivered index come in under their
// numbered names; names already numbered, or a kind alone, stay.
TEST_P(D02, DeliveredIndexTakesTheNumberedRetentionNames) {
  if (!Tech()) GTEST_SKIP() << "the module has no technical information index";
  struct Case {
    const char* label;
    const char* index;
    std::vector<std::string> read;
  } cases[] = {
      {"old names", "<保存種別>1</保存種別><保存期間>5年</保存期間>", {"保存期間1", "保存期間2"}},
      {"numbered names", "<保存期間1>1</保存期間1><保存期間2>5年</保存期間2>", {"保存期間1", "保存期間2"}},
      {"kind alone", "<保存種別>1</保存種別>", {"保存種別"}},
  };
  for (const Case& c : cases) {
    const std::string dlv = m_dir + "/index";
    WriteBytes(dlv + "/" + Module().techIndexFile,
               std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<indexdata><基礎情報/><インデックス情報>") +
                   c.index + "</インデックス情報></indexdata>\r\n");
    CInXmlTreeD02 reader(Module(), 6, Win(m_dir + "/data"), m_chk.get());
    // The result is not tested: this folder has no index DTD, so the check cannot succeed. The
    // call is needed all the same, because GetTechInfoData takes no folder and has to know it from
    // here.
    reader.ChkStructure(Win(dlv));
    std::unique_ptr<CNodeOb> pTech(reader.GetTechInfoData(nullptr, 0));
    ASSERT_TRUE(pTech) << c.label;
    EXPECT_EQ(c.read, ChildNames(pTech->GetChild("インデックス情報"))) << c.label;
    EXPECT_TRUE(Kids(pTech.get(), "基礎情報").empty()) << c.label;
  }
}

// Chosen items of another delivery come into the open document's binder
// with their files and new numbers; a record whose name leads out of the
// delivery is left out and named.
TEST_P(D02, PartialImportAddsChosenItemsAndNamesWhatItLeavesOut) {
  std::unique_ptr<CNodeOb> pTree(Construction(5));
  const std::string src = m_dir + "/other/MEET";
  WriteBytes(src + "/ORG/NEW.PDF", "new pdf");
  // The file really exists one step above the MEET folder, so the record is left out because of
  // its name and not because nothing is there.
  WriteBytes(m_dir + "/other/secret.pdf", "outside");
  std::unique_ptr<CNodeOb> root(Parse(
      "<meetdata><打合せ簿情報><シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
      "<打合せ簿名称>追加協議</打合せ簿名称>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>NEW.PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>..\\secret.pdf</打合せ簿オリジナルファイル名></オリジナルファイル情報>"
      "</打合せ簿情報></meetdata>"));
  ASSERT_TRUE(root);
  CNodeList items(0);
  // The list refers to a node inside root, so root has to live until the import is done.
  items.AddTail(Kids(root.get(), "打合せ簿情報")[0]);
  std::vector<std::string> calls;
  g_calls = &calls;
  CInXmlTreeD02 reader(Module(), 5, Win(m_dir + "/data"), m_chk.get());
  EXPECT_EQ(1, reader.ImportPartData("meet", Win(src), pTree.get(), &items, Record, 1));
  g_calls = nullptr;
  ASSERT_EQ(1, reader.LeftOut().GetSize());
  EXPECT_EQ(CString("打合せ簿\\..\\secret.pdf"), reader.LeftOut()[0]);
  bool named = false;
  for (const std::string& c : calls) named |= c == "打合せ簿|..\\secret.pdf|0";
  EXPECT_TRUE(named);
  std::vector<CNodeOb*> meets = Kids(d02::FindKindNode(pTree.get(), "meet"), "打合せ簿情報");
  ASSERT_EQ(2u, meets.size());
  EXPECT_EQ(CString("2"), AttOf(meets[1], "no"));
  std::vector<CNodeOb*> recs = Kids(meets[1], "オリジナルファイル情報");
  // The title comes in although one of its two records does not: the record is dropped alone.
  ASSERT_EQ(1u, recs.size());
  EXPECT_EQ("new pdf", ReadBytes(Linux(Win(m_dir + "/data") + "\\" + TextOf(recs[0], "file_path"))));
  // The index is no binder of separate items, so a partial import of it is refused.
  EXPECT_EQ(0, reader.ImportPartData("techinfo", Win(src), pTree.get(), &items, nullptr, 0));
}

// Crafted deliveries: a folder without the index DTD or the module's index
// file is refused; names leading out of the delivery are left out and
// named; a cancel writes nothing. The old documents stay in every case.
TEST_P(D02, CraftedDeliveriesKeepTheOldDocuments) {
  Plant(5);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(Desc(), out, 5));
  const std::string dlv = m_dir + "/delivery";
  Deliver(out, dlv);
  modkit::ExitOutXmlData(out);
  // Gives construction 6 documents of its own. The bytes of its tree file are the yardstick for
  // the failing imports below.
  Plant(6);
  const std::string oldTree = ReadBytes(Con(6) + "/Dlv00006.dlv");

  std::vector<std::string> required = {Module().indexDtd};
  if (Tech()) required.push_back(Module().techIndexFile);
  for (const std::string& missing : required) {
    const std::string cut = m_dir + "/cut";
    fs::remove_all(cut);
    // Starts from a fresh copy in each round, so that exactly one required file is missing.
    fs::copy(dlv, cut, fs::copy_options::recursive);
    fs::remove(cut + "/" + missing);
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 6));
    EXPECT_EQ(0, modkit::ChkStructure(in, Win(cut))) << missing;
    modkit::ExitInXmlData(in);
  }
  {
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    // The title of the binder that comes first in the module, the index where there is one, so
    // that the cancel falls before anything has been added to the new tree.
    g_stopAt = Tech() ? "技術情報インデックス" : "発注図面";
    EXPECT_EQ(-1, modkit::ImportStart(in, Win(dlv), StopAtFirstBinder, 0));
    EXPECT_EQ(0, in.pImporter->m_pNewTree->GetChild("完成図書データ")->GetChildCnt());
    modkit::DeleteData(in);
    modkit::ExitInXmlData(in);
  }
  EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
  // The new data tree file cannot be written: reported, and the old
  // documents stay.
  {
    AfxTestHook hook;
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    // Put in place after CreateDir and before ImportStart: a directory now stands where the new
    // tree file has to be written inside the working folder.
    fs::create_directories(m_dir + "/data/documents/Dlv00006.import/documents/Dlv00006/Dlv00006.dlv");
    EXPECT_EQ(0, modkit::ImportStart(in, Win(dlv), nullptr, 0));
    bool reported = false;
    for (const auto& shown : hook.Shown()) reported |= shown.text.find("取り込んだデータファイル") != std::string::npos;
    EXPECT_TRUE(reported);
    modkit::DeleteData(in);
    modkit::ExitInXmlData(in);
  }
  EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
  // A binder file that cannot be read would come in as an empty binder:
  // nothing is taken in, the old documents stay, and the file is named.
  {
    struct Bad {
      std::string file;
      std::string bytes;
      std::string told;
    };
    std::vector<Bad> bads = {
        {"MEET/MEET.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<meetdata>\r\n<打合せ簿情報>\r\n",
         "「MEET\\MEET.XML」 4 行目：XMLファイルの形式が正しくありません"}};
    if (Tech()) {
      std::string tech = ReadBytes(dlv + "/" + Module().techIndexFile);
      // Finds the first closing tag and goes back to the '>' before it, which ends the start tag
      // of that element; the bytes go in right behind it. The search works on Shift_JIS text
      // because '<' and '>' are below 0x40 and cannot be the second byte of a character.
      size_t at = tech.find("</");
      ASSERT_NE(std::string::npos, at);
      at = tech.rfind('>', at);
      ASSERT_NE(std::string::npos, at);
      tech.insert(at + 1, "\x85\x40");  // into the first item's text
      bads.push_back({Module().techIndexFile, tech, "Shift_JIS に割り当てのない文字コード 85 40 があります。"});
    }
    for (const Bad& b : bads) {
      SCOPED_TRACE(b.file);
      const std::string bad = m_dir + "/unreadable";
      fs::remove_all(bad);
      fs::copy(dlv, bad, fs::copy_options::recursive);
      WriteBytes(bad + "/" + b.file, b.bytes);
      std::vector<std::string> shown;
      EXPECT_EQ(0, kittest::ImportWithMessages(Desc(), 6, bad, &shown));
      // Exactly one message is expected, so an error reported twice fails as well.
      ASSERT_EQ(1u, shown.size());
      EXPECT_NE(std::string::npos, shown[0].find(b.told)) << shown[0];
      EXPECT_NE(std::string::npos, shown[0].find("完成図書は何も取り込んでいません。"));
      EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
    }
  }

  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"parent step", "..\\secret.pdf"}, {"parent step, slash", "../secret.pdf"}, {"absolute", "C:\\secret.pdf"},
      {"root", "\\secret.pdf"},          {"sub-folder", "SUB\\secret.pdf"},
  };
  for (const Case& c : cases) {
    const std::string bad = m_dir + "/crafted";
    fs::remove_all(bad);
    fs::copy(dlv, bad, fs::copy_options::recursive);
    // Files lie above the delivery, in its top folder and below MEET, so that relative names such
    // as "..\secret.pdf" and "SUB\secret.pdf" have something to find. An item left out is then
    // left out for its name.
    WriteBytes(m_dir + "/secret.pdf", "outside");
    WriteBytes(bad + "/secret.pdf", "outside the folder");
    WriteBytes(bad + "/MEET/SUB/secret.pdf", "below");
    std::unique_ptr<CNodeOb> root(Load(bad + "/MEET/MEET.XML"));
    ASSERT_TRUE(root) << c.label;
    // Changes the second record and leaves the first intact, so the import has something to take
    // in and must still succeed.
    CNodeOb* rec = Kids(Kids(root.get(), "打合せ簿情報")[0], "オリジナルファイル情報")[1];
    rec->SetChildText("打合せ簿オリジナルファイル名", c.name);
    ASSERT_TRUE(CWriteXml(root.get(), CString()).WriteFile(Win(bad + "/MEET/MEET.XML"), 0));

    std::vector<std::string> calls;
    g_calls = &calls;
    AfxTestHook hook;
    // The import reports what it left out in a message box; the answer is set beforehand so that
    // the run does not wait for a user.
    hook.AnswerMessageBox(IDOK);
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 7)) << c.label;
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(bad))) << c.label;
    ASSERT_EQ(1, modkit::CreateDir(in)) << c.label;
    ASSERT_EQ(1, modkit::ImportStart(in, Win(bad), Record, 0)) << c.label;
    auto* pReader = dynamic_cast<CInXmlTreeD02*>(in.pImporter);
    ASSERT_TRUE(pReader);
    ASSERT_EQ(1, pReader->LeftOut().GetSize()) << c.label;
    EXPECT_EQ(CString("打合せ簿\\") + c.name, pReader->LeftOut()[0]) << c.label;
    modkit::ExitInXmlData(in);
    g_calls = nullptr;
    // The user is told what was left out.
    ASSERT_EQ(1u, hook.Shown().size()) << c.label;
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(std::string("打合せ簿\\") + c.name)) << c.label;
    bool named = false;
    for (const std::string& s : calls) named |= s == std::string("打合せ簿|") + c.name + "|0";
    EXPECT_TRUE(named) << c.label;
    std::unique_ptr<CNodeOb> pRead(Load(Con(7) + "/Dlv00007.dlv"));
    ASSERT_TRUE(pRead) << c.label;
    CNodeOb* meet = Kids(d02::FindKindNode(pRead.get(), "meet"), "打合せ簿情報")[0];
    EXPECT_EQ(1u, Kids(meet, "オリジナルファイル情報").size()) << c.label;
    // Looks through the whole construction folder, as a copied file could also lie somewhere the
    // tree does not mention.
    for (auto& e : fs::recursive_directory_iterator(Con(7)))
      EXPECT_NE("secret.pdf", e.path().filename().string()) << c.label;
    // Each case imports into construction 7 and has to find it empty.
    fs::remove_all(Con(7));
  }

  // The 特記仕様書 listing: a link and a folder under a
  // 特記仕様書 file's name are left out and named, the plain file comes in.
  const std::string specs = m_dir + "/specs";
  fs::remove_all(specs);
  fs::copy(dlv, specs, fs::copy_options::recursive);
  // The target exists and can be read, so the link is refused for being a link. The folder below
  // tests the same for an entry that merely has the right name.
  fs::create_symlink(m_dir + "/secret.pdf", specs + "/DRAWINGS/SPEC/SPEC02.PDF");
  fs::create_directories(specs + "/DRAWINGS/SPEC/SPEC03.PDF");
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  modkit::ModuleJobs in;
  ASSERT_EQ(1, modkit::InitInXmlData(Desc(), in, 7));
  ASSERT_EQ(1, modkit::ChkStructure(in, Win(specs)));
  ASSERT_EQ(1, modkit::CreateDir(in));
  ASSERT_EQ(1, modkit::ImportStart(in, Win(specs), nullptr, 0));
  auto* pReader = dynamic_cast<CInXmlTreeD02*>(in.pImporter);
  ASSERT_TRUE(pReader);
  std::vector<std::string> left;
  for (INT_PTR i = 0; i < pReader->LeftOut().GetSize(); ++i) left.push_back(static_cast<LPCTSTR>(pReader->LeftOut()[i]));
  // The order of a directory listing is not fixed, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{std::string(GetParam().spec) + "\\SPEC02.PDF",
                                      std::string(GetParam().spec) + "\\SPEC03.PDF"}),
            left);
  modkit::ExitInXmlData(in);
  std::unique_ptr<CNodeOb> pRead(Load(Con(7) + "/Dlv00007.dlv"));
  ASSERT_TRUE(pRead);
  EXPECT_EQ(1u, Kids(d02::FindKindNode(pRead.get(), "spec"), "図面情報").size());
  // The link must not have been followed and its target stored under the link's name.
  for (auto& e : fs::recursive_directory_iterator(Con(7)))
    EXPECT_NE("SPEC02.PDF", e.path().filename().string());
}

}  // namespace
