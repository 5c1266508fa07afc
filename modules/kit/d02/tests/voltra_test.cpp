// The electrical equipment module of the DTD 02 family and its facility
// documents (設備図書): the plug-in and its new construction, the item and
// original-file operations of the document, the delivery names and their
// limit, FACILITY.XML checked against the installed DTD and read back, the
// CSV list, and deliveries that are not what they claim.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KitDeliveryTest.h"
#include "KitTestSupport.h"
#include "D02Convert.h"
#include "D02FacilityDoc.h"
#include "D02InXml.h"
#include "D02Module.h"
#include "D02Option.h"
#include "D02OutCsv.h"
#include "D02OutXml.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using kittest::Add;
using kittest::CopyKindFiles;
using kittest::ExpectStoredAsDelivered;
using kittest::WriteKindXmlAndDtd;
using kittest::AttOf;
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

// These three names nest: a kItem element in the facility binder holds one kOrg record for each
// original file, and the record holds the file's name under kName.
const char kOrg[] = "オリジナルファイル情報";
const char kItem[] = "設備図書情報";
const char kName[] = "設備図書オリジナルファイル名";

const d02::D02Module& M() { return d02::Module(d02::kVoltra); }

// Record is a plain function and can't capture a test's local list, so the list is reached through
// this pointer. Whoever sets it puts it back to null before the list goes out of scope.
std::vector<std::string>* g_calls = nullptr;
// Passed to ImportStart as its message callback. Title, text and flag are joined with bars so that
// a test can compare a whole call as one string, such as 設備図書|GONE.PDF|0.
int Record(long, CString title, CString text, int, int, int flag) {
  if (g_calls) g_calls->push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flag));
  return 0;
}

// Every file below a folder, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& dir) {
  std::set<std::string> out;
  // recursive_directory_iterator throws on a folder that does not exist, so a missing folder is
  // answered with an empty set.
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
  return out;
}

// Gives each test a fresh data folder, module defaults, a descriptor for the import and export
// jobs and the check configuration. The helpers build a tree together with the files it names, so
// that a file_path in the tree leads to real bytes on disk.
class Voltra : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    // The process id keeps test programs that run side by side apart. Tests within one process
    // share the path, which is why it is cleared before use as well as in TearDown.
    m_dir = (fs::temp_directory_path() / ("d02voltra_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    // The trash that an overwritten file goes to, on the test's file system.
    fs::create_directories(m_dir + "/home");
    // Moves the user's data folder, and with it the trash, below m_dir, where
    // FacilityItemsAndTheirOriginalFiles looks for the overwritten file.
    setenv("XDG_DATA_HOME", (m_dir + "/home").c_str(), 1);
    // The registered folder ends in a backslash, while the paths put into m_host below do not.
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // The address of a member goes in here, so TearDown has to take it out again before the
    // fixture is destroyed.
    modkit::SetHostValuesForTest(&m_host);
    // The options outlive a test: the first test sets m_strFacilityPath and reads it back through
    // a second call of Options. Setting the defaults here keeps that from reaching the next test.
    d02::Options(M()).SetDefaults();
    int n = 0;
    const d02::Kind* kinds = d02::Kinds(M(), &n);
    // m_defs has eight places, so Kinds may give at most eight entries; a module with more kinds
    // needs a larger array.
    for (int i = 0; i < n; ++i) m_defs[i] = {kinds[i].element, kinds[i].dataName, nullptr};
    // Static because m_desc keeps its address after SetUp has returned; a plain local would leave
    // a dangling pointer.
    static const int anchor = 0;
    // The same descriptor serves both directions: InitOutXmlData and InitInXmlData take it, as
    // does EmptyTree. The template arguments bind the writer, the tree check and the importer to
    // kVoltra.
    m_desc = {M().criterion, M().prefix, M().moduleFile, d02::kNewDlvVersion, nullptr, nullptr, nullptr, m_defs, n,
              modkit::NewWriter<d02::COutXmlOf<d02::kVoltra>>, modkit::LoadCheckTree<d02::COutXmlOf<d02::kVoltra>>,
              modkit::NewImporter<d02::CInXmlOf<d02::kVoltra>>, &anchor};
    // SUITE_BIN_DIR must be set, because a std::string can't be built from the null that getenv
    // gives otherwise. Construction and the partial import use this tree later, so a failed load
    // ends the test here.
    m_chk.reset(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/voltra_xmlchk.cfg"));
    ASSERT_TRUE(m_chk) << "the installed check configuration";
  }
  void TearDown() override {
    // Withdrawn first, while m_host still exists.
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  // The folder of a construction as a Linux path, its number padded to five digits: Con(5) ends in
  // /data/documents/Dlv00005.
  std::string Con(int n) {
    char b[32];
    snprintf(b, sizeof b, "/data/documents/Dlv%05d", n);
    return m_dir + b;
  }
  // The same folder in the form a file_path has in the tree: Windows separators and relative to
  // the data folder. Rel(1, "a.pdf") gives documents\Dlv00001\a.pdf.
  std::string Rel(int n, const std::string& rest) {
    char b[32];
    snprintf(b, sizeof b, "documents\\Dlv%05d\\", n);
    return b + rest;
  }
  // The way back from Rel: puts the data folder in front of the record's file_path and turns the
  // result into a Linux path that the file functions can open.
  std::string Stored(CNodeOb* pRecord) { return Linux(Win(m_dir + "/data") + "\\" + TextOf(pRecord, "file_path")); }

  // Adds the record and writes its file in one step. The file_path and the path on disk are built
  // from the same con, kind, folder and name, so they can't drift apart.
  void Org(CNodeOb* pItem, int con, const std::string& kind, const char* folder, const char* nameEle,
           const char* name, const std::string& bytes) {
    CNodeOb* o = Add(pItem, kOrg);
    Add(o, nameEle, name);
    Add(o, "file_path", Rel(con, kind + "\\" + folder + "\\" + name).c_str());
    WriteBytes(Con(con) + "/" + kind + "/" + folder + "/" + name, bytes);
  }
  // Makes an item that owns a folder. The folder given here must be the one later given to Org, or
  // folder_name and the records' paths disagree.
  CNodeOb* Title(CNodeOb* pBinder, const char* item, const char* folder, const char* nameEle, const char* name) {
    CNodeOb* t = Add(pBinder, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    Add(t, nameEle, name);
    return t;
  }
  // Builds a facility item with its children in the order the document itself uses: serial number,
  // name, the original-file records, then その他. The files keep the order of the list, and the
  // delivery numbers follow that order.
  CNodeOb* Facility(CNodeOb* pBinder, int con, const char* folder, const char* name,
                    const std::vector<std::pair<const char*, std::string>>& files) {
    CNodeOb* t = Title(pBinder, kItem, folder, "シリアル番号", "0");
    Add(t, "設備図書名称", name);
    for (const auto& f : files) {
      Org(t, con, "FACILITY", folder, kName, f.first, f.second);
      // Org returns nothing, so the record it has just added is fetched as the item's last child.
      // Nothing may be added to the item between the two calls.
      Add(t->GetChild(t->GetChildCnt() - 1), "オリジナルファイル内容", "内容");
    }
    CNodeOb* o = Add(t, "その他");
    Add(o, "請負者説明文", "据付後の取扱説明");
    return t;
  }

  // A converted construction with items of every kind, two facility items
  // among them (the second with three files).
  CNodeOb* Construction(int con) {
    // The caller gets a bare pointer: Plant and the partial import hold it in a unique_ptr, other
    // tests hand it to a document with SetTreeData.
    CNodeOb* pTree = d02::EmptyTree(m_desc);
    // The empty tree is converted before any item is added, so the items below are written in the
    // converted form and carry their item_type from the start.
    CFileConvertD02(M(), pTree, CString(), con, CString()).ConvertAndWrite();
    auto bind = [&](const char* k) { return d02::FindKindNode(pTree, k); };
    CNodeOb* d = Add(bind("drawings"), "図面情報");
    // A drawing is a single file: its file_path sits on the item itself. The title items further
    // down have it on each original-file record instead.
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", "受変電設備配置図");
    Add(d, "図面ファイル名", "E0PL001Z.P21");
    Add(d, "file_path", Rel(con, "DRAWINGS\\E0PL001Z.P21").c_str());
    WriteBytes(Con(con) + "/DRAWINGS/E0PL001Z.P21", "drawing");
    CNodeOb* m = Title(bind("meet"), "打合せ簿情報", "00000", "打合せ簿名称", "受電協議");
    Add(m, "打合せ簿種類", "協議");
    Org(m, con, "MEET", "00000", "打合せ簿オリジナルファイル名", "kyogi.pdf", "meet pdf");
    CNodeOb* p = Title(bind("plan"), "施工計画書情報", "00000", "施工計画書名称", "全体計画");
    Org(p, con, "PLAN", "00000", "施工計画書オリジナルファイル名", "plan.doc", "plan doc");
    CNodeOb* f = Add(bind("drawingf"), "図面情報");
    f->AddAtt(CString("item_type"), CString("file"));
    Add(f, "図面名", "受変電設備完成図");
    Add(f, "図面ファイル名", "E1PL001Z.P21");
    Add(f, "file_path", Rel(con, "DRAWINGF\\E1PL001Z.P21").c_str());
    WriteBytes(Con(con) + "/DRAWINGF/E1PL001Z.P21", "final drawing");
    CNodeOb* o = Title(bind("othrs"), "その他資料情報", "00000", "資料名", "段階確認");
    Add(o, "その他資料種類", "段階確認書");
    Org(o, con, "OTHRS", "00000", "その他資料オリジナルファイル名", "check.pdf", "check pdf");
    Facility(bind("facility"), con, "00000", "受変電設備取扱説明書", {{"manual.pdf", "manual pdf"}});
    // Three files with different extensions, one of them four letters long. In the delivery they
    // become FCL02_01.PDF, FCL02_02.JPEG and FCL02_03.DOC.
    Facility(bind("facility"), con, "00001", "監視制御装置",
             {{"spec.pdf", "spec pdf"}, {"panel.jpeg", "panel jpeg"}, {"wiring.doc", "wiring doc"}});
    // Works from the check configuration loaded in SetUp, so m_chk must be set before a
    // construction is built.
    CExactTree(pTree, m_chk.get()).FillUp();
    return pTree;
  }

  void Plant(int con) {
    // Stores the tree as Dlv<number>.dlv inside the construction's own folder, beside the files
    // that Construction wrote, so that a job can open it by number alone. A failed ASSERT leaves
    // only this function; the calling test goes on.
    std::unique_ptr<CNodeOb> pTree(Construction(con));
    char b[32];
    snprintf(b, sizeof b, "/Dlv%05d.dlv", con);
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(Con(con) + b), 0));
  }

  // A delivery written as the delivery library writes it: each kind's XML
  // and DTD and its files under their delivery names, and the index pair.
  std::map<std::string, std::string> Deliver(modkit::ModuleJobs& j, const std::string& out) {
    std::map<std::string, std::string> files;
    // The import's structure check needs the index pair by name: CraftedDeliveriesAndFailedCopies
    // renames INDE_C01.DTD and the folder is refused.
    WriteBytes(out + "/INDEX_C.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><constdata/>");
    WriteBytes(out + "/INDE_C01.DTD", "<!ELEMENT constdata ANY>");
    int n = 0;
    const d02::Kind* kinds = d02::Kinds(M(), &n);
    for (int i = 0; i < n; ++i) {
      const d02::Kind& k = kinds[i];
      // A kind without an XML has no folder of its own in the delivery; its files go to DRAWINGS.
      std::string folder = out + "/" + (k.xml ? k.folder : "DRAWINGS");
      if (k.xml) WriteKindXmlAndDtd(j, k.dataName, folder + "/" + k.xml, folder + "/" + k.dtd);
      // The map is filled across all kinds and returned, so that the read-back test can compare
      // the stored files with what was delivered.
      CopyKindFiles(j, k.dataName, folder, files);
    }
    return files;
  }

  // Imports a delivery folder into a construction through the input job.
  int Import(int con, const std::string& dlv, CStringArray* pLeftOut = nullptr) {
    modkit::ModuleJobs in;
    // The result tells the stages apart: -10 when the job can't be set up, -20 when the structure
    // check or the folder creation fails, otherwise whatever ImportStart returns, with 1 for
    // success.
    if (modkit::InitInXmlData(m_desc, in, con) != 1) return -10;
    // The order matters: a delivery that fails ChkStructure never reaches CreateDir, so the
    // construction already there is not touched.
    int r = modkit::ChkStructure(in, Win(dlv)) == 1 && modkit::CreateDir(in) == 1
                ? modkit::ImportStart(in, Win(dlv), Record, 0)
                : -20;
    // The list is copied out before ExitInXmlData, because the reader belongs to the job that ends
    // there.
    if (pLeftOut)
      if (auto* pReader = dynamic_cast<CInXmlTreeD02*>(in.pImporter)) pLeftOut->Copy(pReader->LeftOut());
    modkit::ExitInXmlData(in);
    return r;
  }

  // Callers that want to see messages shown while the document is set up create their AfxTestHook
  // before calling this.
  std::unique_ptr<CD02FacilityDoc> NewDoc() {
    std::unique_ptr<CD02FacilityDoc> doc(new CD02FacilityDoc(M()));
    doc->SetHostValues(m_host);
    return doc;
  }

  std::string m_dir;
  modkit::HostValues m_host;
  // m_desc points into this array, so it has to live as long as the descriptor does.
  modkit::BinderDef m_defs[8];
  modkit::ModuleDesc m_desc{};
  std::unique_ptr<CNodeOb> m_chk;
};

// ---- The plug-in and a new construction -------------------------------------------------------

TEST_F(Voltra, PluginBuildsSevenBindersAndNewConstructionsConvertToVersion6) {
  HMODULE lib = ::LoadLibrary("Voltra.dll");
  ASSERT_NE(nullptr, lib) << "module Voltra not found in the program folder";
  for (const char* e : {"DLLDocTemplate", "GetCriterion", "GetXmlChkFName", "DLLCloseFrame", "DLLRestoreWindow",
                        "DLLSetBC_MENU", "DLLStartProcess", "DLLGetEmptyDlvTree", "DLLInitOutXmlData",
                        "DLLExitOutXmlData", "DLLGetNameAry", "DLLGetPathAry", "DLLGetSizeAry", "DLLCreateXML",
                        "DLLCreateDTD", "DLLGetUnInpChkFlg", "DLLInitInXmlData", "DLLExitInXmlData",
                        "DLLChkStructure", "DLLCreateDir", "DLLImportStart", "DLLDeleteData"})
    EXPECT_NE(nullptr, ::GetProcAddress(lib, e)) << e;
  // This entry point must stay absent; adding it to the module's exports breaks the test.
  EXPECT_EQ(nullptr, ::GetProcAddress(lib, "DLLSubFolderName"));
  typedef CString (*PFN_Name)();
  typedef CNodeOb* (*PFN_Empty)();
  EXPECT_EQ(CString("VOLTRA"), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetCriterion"))());
  EXPECT_EQ(CString("voltra_xmlchk.cfg"), reinterpret_cast<PFN_Name>(::GetProcAddress(lib, "GetXmlChkFName"))());
  std::unique_ptr<CNodeOb> pTree(reinterpret_cast<PFN_Empty>(::GetProcAddress(lib, "DLLGetEmptyDlvTree"))());
  ASSERT_TRUE(pTree);
  CNodeOb* pManage = pTree->GetChild("manage_info");
  EXPECT_EQ(CString("VOLTRA"), TextOf(pManage, "criterion"));
  // A new construction starts at version 2 and is brought to 6 by CFileConvertD02 further down, so
  // both ends of the conversion are checked on the same tree.
  EXPECT_EQ(CString("2"), TextOf(pManage, "dlv_version"));
  EXPECT_EQ(CString("7, 0, 1, 3"), TextOf(pManage, "dll_version"));
  const std::vector<std::string> binders = {"発注図面", "特記仕様書", "打合せ簿", "施工計画書",
                                            "完成図面", "その他資料", "設備図書"};
  EXPECT_EQ(binders, ChildNames(pTree->GetChild("完成図書データ")));
  EXPECT_EQ(CString("facility"), AttOf(pTree->GetChild("完成図書データ")->GetChild(6), "data_name"));
  for (unsigned id : {18014u, 18015u}) {
    HRSRC h = ::FindResource(lib, MAKEINTRESOURCE(id), "SETTING_FILE");
    ASSERT_NE(nullptr, h) << id;
    // Resource data has no terminating zero, so the length must come from SizeofResource.
    std::string text(static_cast<const char*>(::LockResource(::LoadResource(lib, h))), ::SizeofResource(lib, h));
    EXPECT_NE(std::string::npos, text.find("criterion=\"VOLTRA\"")) << id;
    EXPECT_NE(std::string::npos, text.find("name=\"facility_name\"")) << id;
  }

  // The new tree becomes version 6 with no index binder; an older tree's
  // facility items get their item types in the step from 3 to 4.
  CFileConvertD02(M(), pTree.get(), CString(), 1, CString()).ConvertAndWrite();
  // pManage was fetched before the conversion and now shows the new version: the converter works
  // on the tree in place.
  EXPECT_EQ(CString("6"), TextOf(pManage, "dlv_version"));
  EXPECT_EQ(binders, ChildNames(pTree->GetChild("完成図書データ")));
  std::unique_ptr<CNodeOb> pOld;
  {
    const std::string path = m_dir + "/v3.xml";
    // A small version 3 tree with one facility item and no item_type anywhere. The expectations
    // below therefore see only types that the conversion added: binder, hyoudai and orgfile.
    WriteBytes(path,
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><criterion>VOLTRA</criterion>"
               "<dll_version/><dlv_version>3</dlv_version></manage_info><完成図書データ><設備図書 data_name=\"facility\">"
               "<設備図書情報><設備図書名称>盤</設備図書名称><オリジナルファイル情報/></設備図書情報></設備図書>"
               "</完成図書データ></dlvdata>\r\n");
    pOld.reset(Load(path));
  }
  ASSERT_TRUE(pOld);
  CFileConvertD02(M(), pOld.get(), CString(), 1, CString()).ConvertAndWrite();
  CNodeOb* pBinder = d02::FindKindNode(pOld.get(), "facility");
  EXPECT_EQ(CString("binder"), AttOf(pBinder, "item_type"));
  EXPECT_EQ(CString("hyoudai"), AttOf(pBinder->GetChild(0), "item_type"));
  EXPECT_EQ(CString("orgfile"), AttOf(pBinder->GetChild(0)->GetChild(kOrg), "item_type"));
  EXPECT_EQ(CString("6"), TextOf(pOld->GetChild("manage_info"), "dlv_version"));
  // The conversion must not add an index binder to an old tree either.
  EXPECT_TRUE(Kids(pOld->GetChild("完成図書データ"), "技術情報インデックス").empty());
  ::FreeLibrary(lib);

  // The document's tables and the option file's folder of the kind.
  AfxTestHook hook;
  auto doc = NewDoc();
  // The hook was created before the document, so a message shown during its construction is
  // recorded and reported here as a failure.
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;  // every set-up file is installed
  EXPECT_EQ(8, doc->GetDataCnt());
  EXPECT_EQ(CString("facility"), CString(doc->GetDataName()[6]));
  EXPECT_EQ(0, doc->GetHyoudaiAllCnt());
  doc->SetTreeData(d02::EmptyTree(m_desc));
  EXPECT_EQ(1, doc->ChkBinder());  // seven binders, no index in front
  CNodeOb* pList = doc->GetTreeData()->GetChild("完成図書データ");
  // Takes out one binder so that ChkBinder has something to refuse; CorrectBinder must then
  // restore it in its place, with its data_name.
  pList->DelChild(pList->GetChild("設備図書"), 1);
  EXPECT_EQ(0, doc->ChkBinder());
  doc->CorrectBinder();
  EXPECT_EQ(binders, ChildNames(pList));
  EXPECT_EQ(CString("facility"), AttOf(pList->GetChild(6), "data_name"));
  doc->SetTreeData(Construction(1));
  EXPECT_EQ(7, doc->GetHyoudaiAllCnt());  // two drawings, a meeting, a plan, a document, two facility items
  d02::Options(M()).m_strFacilityPath = "C:\\fcl";
  std::string text = static_cast<LPCTSTR>(d02::Options(M()).OptionText());
  ASSERT_NE(std::string::npos, text.find("facility_path"));
  // The facility folder has a fixed place in the option text, after confirm_path and before
  // enable_meet.
  EXPECT_LT(text.find("confirm_path"), text.find("facility_path"));
  EXPECT_LT(text.find("facility_path"), text.find("enable_meet"));
}

// ---- Items and their original files ----------------------------------------------------------

TEST_F(Voltra, FacilityItemsAndTheirOriginalFiles) {
  AfxTestHook hook;
  auto doc = NewDoc();
  doc->SetTreeData(d02::EmptyTree(m_desc));
  CNodeOb* pBinder = d02::FindKindNode(doc->GetTreeData(), "facility");
  ASSERT_TRUE(pBinder);
  const std::string src = m_dir + "/src";
  // missing.pdf and gone.xls, which are used below, are left out of this folder on purpose so that
  // their copies fail.
  WriteBytes(src + "/book.xls", "template");
  WriteBytes(src + "/a.pdf", "a pdf");
  WriteBytes(src + "/c.pdf", "c pdf");
  WriteBytes(src + "/x.doc", "x doc");
  WriteBytes(src + "/y.jpeg", "y jpeg");

  CString path;
  // Only the last extension is taken off for the item's name: report.final.pdf gives the name
  // report.final and an empty file report.final.pdf.
  doc->CreateFacilityHyodai(pBinder, "report.final.pdf", path, CString(), 1);
  // With a template the file takes the template's extension, while the item keeps the name as
  // given: report.pdf made from book.xls is stored as report.xls.
  ASSERT_TRUE(doc->TempFacilityHyodai(pBinder, "report.pdf", Win(src + "/book.xls"), path, CString(), 1));
  CStringArray drop;
  // The missing file stands between two good ones: a.pdf becomes an item, missing.pdf fails, and
  // c.pdf is not reached. With the two items made before, that makes three.
  for (const char* f : {"a.pdf", "missing.pdf", "c.pdf"}) drop.Add(Win(src + "/" + f));
  doc->AddFacilityHyodai(pBinder, &drop, CString(), nullptr, 0, nullptr, 1);
  // Starts with a value, so that an empty string afterwards proves the call cleared it.
  CString none = "unset";
  EXPECT_EQ(nullptr, doc->TempFacilityHyodai(pBinder, "gone.pdf", Win(src + "/gone.xls"), none, CString(), 1));
  EXPECT_TRUE(none.IsEmpty()) << "a template that was not copied gives no path to open";

  // The file that could not be copied takes its item with it and stops
  // the drop; the items made before stay.
  std::vector<CNodeOb*> items = Kids(pBinder, kItem);
  ASSERT_EQ(3u, items.size());
  struct Made {
    const char* name;
    const char* file;
    const char* bytes;
  } made[] = {{"report.final", "report.final.pdf", ""}, {"report.pdf", "report.xls", "template"}, {"a", "a.pdf", "a pdf"}};
  for (size_t i = 0; i < items.size(); ++i) {
    CNodeOb* t = items[i];
    EXPECT_EQ(CString(made[i].name), TextOf(t, "設備図書名称")) << i;
    EXPECT_EQ(std::to_string(i + 1), std::string(AttOf(t, "no"))) << i;
    EXPECT_EQ((std::vector<std::string>{"シリアル番号", "設備図書名称", kOrg, "その他"}), ChildNames(t)) << i;
    CNodeOb* rec = t->GetChild(kOrg);
    EXPECT_EQ((std::vector<std::string>{kName, "設備図書オリジナルファイル作成ソフトバージョン情報", "オリジナルファイル内容",
                                        "file_path"}),
              ChildNames(rec))
        << i;
    EXPECT_EQ(CString(made[i].file), TextOf(rec, kName)) << i;
    EXPECT_EQ(made[i].bytes, ReadBytes(Stored(rec))) << i;
    CNodeOb* other = t->GetChild("その他");
    EXPECT_EQ((std::vector<std::string>{"請負者説明文", "発注者説明文", "予備", "予備", "予備"}), ChildNames(other)) << i;
    std::vector<CNodeOb*> spares = Kids(other, "予備");
    for (size_t k = 0; k < spares.size(); ++k) EXPECT_EQ(std::to_string(k + 1), std::string(AttOf(spares[k], "no")));
  }
  bool named = false;
  // Both parts must be in the same message: the text of the failure and the name of the file it
  // concerns.
  for (const auto& shown : hook.Shown())
    named |= shown.text.find("ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。") != std::string::npos &&
             shown.text.find("missing.pdf") != std::string::npos;
  EXPECT_TRUE(named);
  // Counts the entries directly in FACILITY: one folder for each of the three items, and none left
  // from missing.pdf or gone.xls.
  EXPECT_EQ(3u, std::distance(fs::directory_iterator(Con(1) + "/FACILITY"), fs::directory_iterator()))
      << "the failed item's folder stays behind";

  // More files for the third item, then a new order.
  CNodeOb* pItem = items[2];
  CStringArray more;
  more.Add(Win(src + "/x.doc"));
  more.Add(Win(src + "/y.jpeg"));
  CNodeList added(0);
  doc->AddFacilityOrgFiles(pItem, &more, nullptr, 0, &added, 1);
  EXPECT_EQ(2, added.GetCount());
  std::vector<CNodeOb*> recs = Kids(pItem, kOrg);
  ASSERT_EQ(3u, recs.size());
  CNodeList order(0);
  // The records stand as a.pdf, x.doc, y.jpeg. Taking them as 2, 0, 1 asks for y.jpeg, a.pdf,
  // x.doc, and the no attributes must be numbered anew from 1 in that order.
  for (int k : {2, 0, 1}) order.AddTail(recs[k]);
  doc->UpdateIndexFacilityOrgFile(&order);
  // Empties only the list; the records stay in the item and are read on the next lines.
  order.RemoveAll(0);
  std::vector<std::string> names;
  for (CNodeOb* r : Kids(pItem, kOrg)) names.push_back(std::string(AttOf(r, "no")) + ":" + static_cast<LPCTSTR>(TextOf(r, kName)));
  EXPECT_EQ((std::vector<std::string>{"1:y.jpeg", "2:a.pdf", "3:x.doc"}), names);
  // Moving the records must not push them in front of the item's own leading fields.
  EXPECT_EQ("シリアル番号", ChildNames(pItem)[0]);
  EXPECT_EQ("設備図書名称", ChildNames(pItem)[1]);

  // A new file of a name the item has, answered 上書き: the old file goes
  // to the trash and no second record is made.
  CNodeOb* pFirst = items[0];
  const std::string stored = Stored(pFirst->GetChild(kOrg));
  // Gives the old file contents that can be recognised, since the new file is empty and the one in
  // the trash is looked for by its bytes.
  WriteBytes(stored, "work of a day");
  {
    // A hook of its own for the one call that asks about the clash; the block ends it as soon as
    // the question has been answered.
    AfxTestHook clash;
    clash.AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    CString out;
    doc->CreateFacilityOrgFile(pFirst, "report.final.pdf", out, 1);
  }
  EXPECT_EQ(1u, Kids(pFirst, kOrg).size());
  EXPECT_EQ("", ReadBytes(stored));
  bool trashed = false;
  if (fs::exists(m_dir + "/home/Trash/files"))
    for (auto& e : fs::directory_iterator(m_dir + "/home/Trash/files")) trashed |= ReadBytes(e.path().string()) == "work of a day";
  EXPECT_TRUE(trashed) << "the overwritten file is not in the trash";

  // Deleting records: a file already gone takes its record all the same; a
  // record whose path leads out of the construction deletes nothing there.
  WriteBytes(m_dir + "/data/documents/outside.txt", "keep");
  CNodeOb* pOut = Add(pItem, kOrg);
  Add(pOut, kName, "outside.txt");
  // Resolves to data/documents/outside.txt, one level above the construction's folder, where a
  // real file waits that must survive.
  Add(pOut, "file_path", "documents\\Dlv00001\\..\\outside.txt");
  // Read again after the reorder and the added record: 0 is y.jpeg, 1 a.pdf, 2 x.doc, 3 the
  // outside record. Deleting 0, 1 and 3 covers a normal file, one already gone and one out of
  // bounds, and leaves x.doc.
  recs = Kids(pItem, kOrg);
  fs::remove(Stored(recs[1]));
  const std::string kept = Stored(recs[2]);
  CNodeList del(0);
  for (int k : {0, 1, 3}) del.AddTail(recs[k]);
  // Taken as text beforehand, because the record can't be asked for its path once it has been
  // deleted.
  const std::string first = Stored(recs[0]);
  doc->DelFacilityOrgFile(pItem, &del);
  del.RemoveAll(0);
  EXPECT_EQ(1u, Kids(pItem, kOrg).size());
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ("keep", ReadBytes(m_dir + "/data/documents/outside.txt"));
}

// ---- Delivery names ---------------------------------------------------------------------------

// FCL<item>_<file> with the two-character numbers of the delivery and the
// whole extension; past Z9 (359) no name is given and the binder is named.
TEST_F(Voltra, FacilityNamesAndTheirLimit) {
  // Numbers up to 99 are plain digits; from 100 the first character is a letter. 100 is A0, and 26
  // letters with ten digits each add 260 numbers, so Z9 is 99 + 260 = 359 and 360 has no form
  // left.
  struct Case {
    const char* label;
    int items;      // items in the binder; the last one has the files
    int files;      // files of the last item
    const char* ext;
    std::vector<std::string> names;  // of the last item's files; empty when refused
  } cases[] = {
      {"first", 1, 1, ".pdf", {"FCL01_01.PDF"}},
      {"second item, three files", 2, 3, ".pdf", {"FCL02_01.PDF", "FCL02_02.PDF", "FCL02_03.PDF"}},
      {"four-letter extension", 1, 1, ".jpeg", {"FCL01_01.JPEG"}},
      {"hundredth item", 100, 1, ".doc", {"FCLA0_01.DOC"}},
      {"last number", 359, 1, ".xls", {"FCLZ9_01.XLS"}},
      {"one item too many", 360, 1, ".pdf", {}},
  };
  for (const Case& c : cases) {
    // A new hook for each case keeps the refusal message of one from counting for another.
    AfxTestHook hook;
    std::unique_ptr<CNodeOb> pBinder(new CNodeOb(CString("設備図書"), nullptr));
    pBinder->AddAtt(CString("data_name"), CString("facility"));
    for (int i = 0; i < c.items; ++i) {
      CNodeOb* t = Add(pBinder.get(), kItem);
      t->AddAtt(CString("no"), CString(std::to_string(i + 1).c_str()));
      // The condition on i gives files to the last item only; the items before it just use up
      // numbers. The records get a file_path and no name, so a name found afterwards was set by
      // NamingData, with the extension taken from the path and put in capitals.
      for (int f = 0; i == c.items - 1 && f < c.files; ++f)
        Add(Add(t, kOrg), "file_path", ("documents\\Dlv00001\\FACILITY\\00000\\f" + std::to_string(f) + c.ext).c_str());
    }
    CNamingFilesD02(M(), nullptr, Win(m_dir + "/data")).NamingData("facility", pBinder.get());
    std::vector<std::string> names;
    for (CNodeOb* r : Kids(pBinder->GetChild(c.items - 1), kOrg))
      if (!TextOf(r, kName).IsEmpty()) names.push_back(static_cast<LPCTSTR>(TextOf(r, kName)));
    EXPECT_EQ(c.names, names) << c.label;
    bool refused = false;
    for (const auto& shown : hook.Shown()) refused |= shown.text.find("「設備図書」") != std::string::npos;
    // A refusal must show in both ways or in neither: no name set, and a message that names the
    // binder.
    EXPECT_EQ(c.names.empty(), refused) << c.label;
  }
}

// The CSV list gives the names the delivery gives, whole extensions
// included, and leaves the document's tree as it was.
TEST_F(Voltra, CsvListsTheDeliveredNames) {
  auto doc = NewDoc();
  doc->SetTreeData(Construction(1));
  CNodeOb* pBinder = d02::FindKindNode(doc->GetTreeData(), "facility");
  // Delivery names are worked out for the list, so the binder is kept as text and compared at the
  // end to show that none were written into the open document.
  const std::string before = TreeText(pBinder);
  std::unique_ptr<CNodeOb> pCfg(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/voltra_outputcsv.cfg"));
  ASSERT_TRUE(pCfg);
  CNodeOb* pKind = pCfg->GetChildByPath("csv\\outcsv_type\\facility");
  ASSERT_TRUE(pKind);
  CNodeList columns(0);
  // The columns come from the installed configuration, in its order; the nodes still belong to
  // pCfg, and the list is only emptied after use.
  for (CNodeOb* c : Kids(pKind, "i")) columns.AddTail(c);
  const std::string out = m_dir + "/FACILITY.CSV";
  COutCsvD02 csv(M());
  EXPECT_EQ(1, csv.OutPut(doc.get(), Win(out), "facility", &columns));
  columns.RemoveAll(0);
  // Compared byte for byte, so encoding, line ends and quoting count as well as the values.
  EXPECT_EQ(ReadBytes(TestPath("D02_TEST_DATA") + "/voltra_facility.csv"), ReadBytes(out));
  EXPECT_EQ(before, TreeText(pBinder));
}

// ---- Delivery and import ----------------------------------------------------------------------

// Every XML of the delivery, FACILITY.XML included, is valid against the
// DTD beside it; the delivery reads back into an empty construction as the
// same tree with byte-equal files.
TEST_F(Voltra, DeliveryIsValidAndReadsBack) {
  Plant(5);
  AfxTestHook hook;
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(m_desc, out, 5));
  // A copy, because the job's tree is not available after ExitOutXmlData, while the comparison
  // comes only after the import.
  std::unique_ptr<CNodeOb> pPrepared(out.pOutTree->GetChild("完成図書データ")->CreateClon());
  const std::string dlv = m_dir + "/delivery";
  std::map<std::string, std::string> files = Deliver(out, dlv);
  CStringArray names;
  modkit::GetNameAry(out, &names, "facility");
  std::vector<std::string> got;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) got.push_back(static_cast<LPCTSTR>(names[i]));
  EXPECT_EQ((std::vector<std::string>{"ORG\\FCL01_01.PDF", "ORG\\FCL02_01.PDF", "ORG\\FCL02_02.JPEG",
                                      "ORG\\FCL02_03.DOC"}),
            got);
  CFile none;
  // The spec kind has no XML, so the answer must be -1; the CFile passed in was never opened.
  EXPECT_EQ(-1, modkit::CreateXML(out, &none, "spec"));
  modkit::ExitOutXmlData(out);

  int n = 0;
  const d02::Kind* kinds = d02::Kinds(M(), &n);
  for (int i = 0; i < n; ++i) {
    if (!kinds[i].xml) continue;
    std::string cmd =
        "xmllint --noout --valid --nonet '" + dlv + "/" + kinds[i].folder + "/" + kinds[i].xml + "' 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << kinds[i].dataName;
  }
  std::string facility = ReadBytes(dlv + "/FACILITY/FACILITY.XML");
  EXPECT_NE(std::string::npos, facility.find("<!DOCTYPE facilitydata SYSTEM \"FCL01.DTD\">"));
  // The path and folder entries serve the stored construction only and must not get into the
  // delivered XML.
  EXPECT_EQ(std::string::npos, facility.find("file_path"));
  EXPECT_EQ(std::string::npos, facility.find("folder_name"));

  CStringArray leftOut;
  // Construction 6 was not planted, so what is read back can only come from the delivery.
  ASSERT_EQ(1, Import(6, dlv, &leftOut));
  EXPECT_EQ(0, leftOut.GetSize());
  std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
  ASSERT_TRUE(pRead);
  CNodeOb* pList = pRead->GetChild("完成図書データ");
  ExpectStoredAsDelivered(pList, m_dir + "/data", files);
  // The stripping below removes the file paths, so it works on a copy; the check of the stored
  // files above needs them.
  std::unique_ptr<CNodeOb> pCopy(pList->CreateClon());
  // Both trees lose what may rightly differ before they are compared: the spec binder, which no
  // XML carries, the attributes, the file paths, which name different constructions, and empty
  // elements.
  for (CNodeOb* p : {pPrepared.get(), pCopy.get()}) {
    if (CNodeOb* pSpec = p->GetChild("特記仕様書")) p->DelChild(pSpec, 1);
    DeleteAllAtt(p);
    DeleteFilePath(p);
    StripEmpty(p);
  }
  EXPECT_EQ(TreeText(pPrepared.get()), TreeText(pCopy.get()));
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;
}

// A folder of another standard (no INDE_C01.DTD) is refused; names in
// FACILITY.XML that lead out of the delivery, files that are not there and
// empty names are left out and named, the rest of the item comes in, and
// no file is copied that the tree does not name.
TEST_F(Voltra, CraftedDeliveriesAndFailedCopies) {
  Plant(5);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(m_desc, out, 5));
  const std::string dlv = m_dir + "/delivery";
  Deliver(out, dlv);
  modkit::ExitOutXmlData(out);
  Plant(6);
  // Construction 6 already exists here, so that a refused import can be shown to leave its tree
  // byte for byte as it was.
  const std::string oldTree = ReadBytes(Con(6) + "/Dlv00006.dlv");

  {
    const std::string other = m_dir + "/other";
    fs::copy(dlv, other, fs::copy_options::recursive);
    fs::rename(other + "/INDE_C01.DTD", other + "/INDE_C02.DTD");
    EXPECT_EQ(-20, Import(6, other));
    EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
  }

  const std::string bad = m_dir + "/crafted";
  fs::copy(dlv, bad, fs::copy_options::recursive);
  WriteBytes(m_dir + "/secret.pdf", "outside");
  // The delivered files lie in FACILITY/ORG, so ..\secret.pdf from there leads to this file. It
  // really exists, so the record is left out because of its path and not because a file is
  // missing.
  WriteBytes(bad + "/FACILITY/secret.pdf", "beside the XML");
  std::unique_ptr<CNodeOb> root(Load(bad + "/FACILITY/FACILITY.XML"));
  ASSERT_TRUE(root);
  // The second item has three files. The first two names are spoiled and a record with an empty
  // name is added, so only wiring.doc is still good.
  std::vector<CNodeOb*> recs = Kids(Kids(root.get(), kItem)[1], kOrg);
  ASSERT_EQ(3u, recs.size());
  recs[0]->SetChildText(kName, "..\\secret.pdf");
  recs[1]->SetChildText(kName, "GONE.PDF");
  CNodeOb* pEmpty = Add(Kids(root.get(), kItem)[1], kOrg);
  Add(pEmpty, kName);
  ASSERT_TRUE(CWriteXml(root.get(), CString()).WriteFile(Win(bad + "/FACILITY/FACILITY.XML"), 0));

  std::vector<std::string> calls;
  g_calls = &calls;
  CStringArray leftOut;
  // Files that are left out do not fail the import; it still answers 1.
  EXPECT_EQ(1, Import(7, bad, &leftOut));
  g_calls = nullptr;
  // Three records are bad but only two are listed: the one with the empty name is dropped without
  // an entry. Each entry is the binder's name, a backslash and the file name as it stands in the
  // XML.
  ASSERT_EQ(2, leftOut.GetSize());
  EXPECT_EQ(CString("設備図書\\..\\secret.pdf"), leftOut[0]);
  EXPECT_EQ(CString("設備図書\\GONE.PDF"), leftOut[1]);
  bool named = false;
  for (const std::string& c : calls) named |= c == "設備図書|GONE.PDF|0";
  EXPECT_TRUE(named);

  std::unique_ptr<CNodeOb> pRead(Load(Con(7) + "/Dlv00007.dlv"));
  ASSERT_TRUE(pRead);
  std::vector<CNodeOb*> items = Kids(d02::FindKindNode(pRead.get(), "facility"), kItem);
  ASSERT_EQ(2u, items.size());
  std::vector<CNodeOb*> came = Kids(items[1], kOrg);
  ASSERT_EQ(1u, came.size());
  EXPECT_EQ("wiring doc", ReadBytes(Stored(came[0])));
  std::set<std::string> named_in_tree;
  for (CNodeOb* t : items)
    for (CNodeOb* r : Kids(t, kOrg)) named_in_tree.insert(fs::relative(Stored(r), Con(7) + "/FACILITY").string());
  // Equality works both ways: each file the tree names is on disk, and nothing lies in FACILITY
  // that the tree does not name.
  EXPECT_EQ(named_in_tree, FilesBelow(Con(7) + "/FACILITY"));
  for (auto& e : fs::recursive_directory_iterator(Con(7))) EXPECT_NE("secret.pdf", e.path().filename().string());

  // Chosen items of a delivery into the open document: a file that is not
  // there is named and its record left out.
  std::unique_ptr<CNodeOb> pTree(Construction(5));
  CNodeList chosen(0);
  chosen.AddTail(Kids(root.get(), kItem)[1]);
  // The number must match the construction pTree was built for, since the copied files go there.
  // The reader is new, so its list of left-out files starts empty.
  CInXmlTreeD02 reader(M(), 5, Win(m_dir + "/data"), m_chk.get());
  // Takes the kind's own folder, not the delivery's root, and the chosen nodes from the XML
  // spoiled above.
  EXPECT_EQ(1, reader.ImportPartData("facility", Win(bad + "/FACILITY"), pTree.get(), &chosen, nullptr, 0));
  chosen.RemoveAll(0);
  EXPECT_EQ(2, reader.LeftOut().GetSize());
  std::vector<CNodeOb*> now = Kids(d02::FindKindNode(pTree.get(), "facility"), kItem);
  ASSERT_EQ(3u, now.size());
  // The construction already had two facility items, so the imported one is added behind them as
  // number 3.
  EXPECT_EQ(CString("3"), AttOf(now[2], "no"));
  ASSERT_EQ(1u, Kids(now[2], kOrg).size());
  EXPECT_EQ("wiring doc", ReadBytes(Stored(Kids(now[2], kOrg)[0])));
}

}  // namespace
