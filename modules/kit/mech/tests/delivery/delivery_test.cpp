// Delivery of a mechanical-works construction and its import: every binder
// XML against the installed DTDs (xmllint), the file lists, a delivery read
// back into an empty construction, crafted deliveries, the construction's
// lock, the partial import and the CSV submit names.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DocUtil.h"
#include "ExactTree.h"
#include "KitDeliveryTest.h"
#include "KitTestSupport.h"
#include "MechInXml.h"
#include "MechModule.h"
#include "MechOutCsv.h"
#include "MechOutXml.h"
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

const mech::MechModule& Mekan() { return mech::Module(mech::kMekan16); }

using CTestOut = mech::COutXmlOf<mech::kMekan16>;
using CTestIn = mech::CInXmlOf<mech::kMekan16>;

// Each row gives the element name, the data_name and the element name of the parent binder, or
// null for a top one. Each parent stands before its children.
const modkit::BinderDef kBinders[] = {
    {"発注図面", "drawings", nullptr},           {"特記仕様書", "spec", "発注図面"},
    {"打合せ簿", "meet", nullptr},               {"施工計画書", "plan", nullptr},
    {"完成図書", "k_book", nullptr},             {"B実施仕様書", "b_spc", "完成図書"},
    {"B計算書", "b_check", "完成図書"},          {"B施工図面", "b_inst", "完成図書"},
    {"B機器図", "b_device", "完成図書"},         {"B施工管理記録書", "b_exam", "完成図書"},
    {"B取扱説明書", "b_manual", "完成図書"},     {"施工図", "k_draw", nullptr},
    {"D台帳", "d_ldr", "施工図"},                {"D実施仕様書", "d_spc", "施工図"},
    {"D計算書", "d_check", "施工図"},            {"D施工図面", "d_drawf", "施工図"},
    {"D機器図", "d_device", "施工図"},           {"D施工管理記録書", "d_exam", "施工図"},
    {"D取扱説明書", "d_manual", "施工図"},       {"その他資料", "othrs", nullptr},
};
// Only the address is used here, as the last field of the descriptor below.
const int kAnchor = 0;
// Ties the binder table to the writer and importer classes of this standard, so that the job
// functions called with it run the module's real code.
const modkit::ModuleDesc g_desc = {
    "MEKAN16", "mekan16", "Mekan16.dll", "5", nullptr, nullptr, nullptr, kBinders,
    static_cast<int>(sizeof kBinders / sizeof kBinders[0]), modkit::NewWriter<CTestOut>,
    modkit::LoadCheckTree<CTestOut>, modkit::NewImporter<CTestIn>, &kAnchor};

// Where each kind's XML lies in a delivery (spec has none: its files go to
// DRAWINGS\SPEC).
const std::pair<const char*, const char*> kXmlOf[] = {
    {"drawings", "DRAWINGS/DRAWINGS.XML"}, {"meet", "MEET/MEET.XML"},
    {"plan", "PLAN/PLAN.XML"},             {"b_spc", "K_BOOK/B_SPC/BS.XML"},
    {"b_check", "K_BOOK/B_CHECK/BC.XML"},  {"b_inst", "K_BOOK/B_INST/BI.XML"},
    {"b_device", "K_BOOK/B_DEVICE/BD.XML"}, {"b_exam", "K_BOOK/B_EXAM/BE.XML"},
    {"b_manual", "K_BOOK/B_MANUAL/BM.XML"}, {"d_ldr", "K_DRAW/D_LDR/DL.XML"},
    {"d_spc", "K_DRAW/D_SPC/DS.XML"},      {"d_check", "K_DRAW/D_CHECK/DC.XML"},
    {"d_drawf", "K_DRAW/D_DRAWF/D_DRAWF.XML"}, {"d_device", "K_DRAW/D_DEVICE/DD.XML"},
    {"d_exam", "K_DRAW/D_EXAM/DE.XML"},    {"d_manual", "K_DRAW/D_MANUAL/DM.XML"},
    {"othrs", "OTHRS/OTHRS.XML"},
};

// What a delivery and an import must agree on: the elements and their
// texts, without attributes, stored paths and elements left empty.
void Normalise(CNodeOb* p) {
  // Empty elements go last, so that anything the two steps before leave empty disappears as well.
  DeleteAllAtt(p);
  DeleteFilePath(p);
  StripEmpty(p);
}

// The callback has no other way to reach the test's data. It points at a vector on the stack of
// the running test and goes back to null before that vector ends.
std::vector<std::string>* g_calls = nullptr;
// Joins title, text and flag, as in "B実施仕様書|MISSING.PDF|0". The result 0 lets the import go on.
int Record(long, CString title, CString text, int, int, int flag) {
  if (g_calls) g_calls->push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flag));
  return 0;
}
// B計算書 is the second binder inside 完成図書, so B実施仕様書 has already come in when -1 cancels the import.
int StopAtSecondBook(long, CString title, CString, int, int, int) {
  return title == "B計算書" ? -1 : 0;
}

// Every test gets a data folder of its own, with the registry pointing at it, and the installed
// check configuration. The helpers build constructions in that folder and deliveries from them.
class MechDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    // The process number keeps test programs running side by side apart; the removal clears what
    // an earlier run with the same number left.
    m_dir = (fs::temp_directory_path() / ("mechdlv_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    // The jobs are given only a construction number, so they must find the data folder through
    // these registry entries.
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    // SUITE_BIN_DIR must be set in the environment: a string cannot be built from the null that
    // getenv returns without it.
    m_chk.reset(Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/mekan16_xmlchk.cfg"));
    ASSERT_TRUE(m_chk) << "the installed check configuration";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Number 5 gives "/data/documents/Dlv00005" below the test's folder.
  std::string Con(int n) {
    char b[32];
    snprintf(b, sizeof b, "/data/documents/Dlv%05d", n);
    return m_dir + b;
  }
  // The stored form of the same place: relative to the data folder, with backslashes, as
  // "documents\Dlv00005\" and the rest.
  std::string Rel(int n, const std::string& rest) {
    char b[32];
    snprintf(b, sizeof b, "documents\\Dlv%05d\\", n);
    return b + rest;
  }

  // An original-file record with its stored file.
  void Org(CNodeOb* pItem, int con, const std::string& kind, const char* folder, const char* name,
           const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, "オリジナルファイル名", name);
    Add(o, "オリジナルファイル作成ソフトバージョン情報", "WORD2003");
    Add(o, "オリジナルファイル内容", name);
    Add(o, "file_path", Rel(con, kind + "\\" + folder + "\\" + name).c_str());
    // The bytes differ from file to file, so the comparison after an import also notices files
    // that were swapped.
    WriteBytes(Con(con) + "/" + kind + "/" + folder + "/" + name, bytes);
  }
  // The item type marks the node as a titled item, and folder_name is the numbered folder its
  // files are stored in. Org must be given the same number.
  CNodeOb* Title(CNodeOb* pBinder, const char* item, const char* folder, const char* title) {
    CNodeOb* t = Add(pBinder, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    Add(t, "資料名", title);
    return t;
  }
  // Drawings lie directly in the binder's folder, with no numbered folder between. The file's
  // content holds its own name, so each one is different.
  CNodeOb* Drawing(CNodeOb* pBinder, int con, const std::string& kind, const char* title, const char* file) {
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "図面ファイル作成ソフトウェア名", "CADX 2");
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    WriteBytes(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
    return d;
  }

  // A construction with items in most kinds, laid out as the document
  // builds them (the check configuration fills in the empty elements).
  CNodeOb* Construction(int con) {
    // The caller owns the returned tree. The files are written to disk at once, but the tree
    // itself is saved only by Plant.
    CNodeOb* pTree = modkit::EmptyDlvTree(g_desc);
    auto bind = [&](const char* k) { return mech::FindKindNode(pTree, k); };
    Drawing(bind("drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21");
    Drawing(bind("drawings"), con, "DRAWINGS", "平面図", "C0PL002Z.P21");
    CNodeOb* s = Add(bind("spec"), "図面情報");
    s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Rel(con, "SPEC\\SPEC01.PDF").c_str());
    WriteBytes(Con(con) + "/SPEC/SPEC01.PDF", "SPEC file");
    CNodeOb* m = Add(bind("meet"), "打合せ簿情報");
    m->AddAtt(CString("item_type"), CString("hyoudai"));
    m->AddAtt(CString("folder_name"), CString("00000"));
    Add(m, "シリアル番号", "1");
    Add(m, "打合せ簿種類", "協議");
    Add(m, "打合せ簿名称", "ポンプ据付協議");
    Add(m, "発行日付", "2026-04-01");
    // Two originals of one item differ only in their extension, so the naming has to keep them
    // apart.
    Org(m, con, "MEET", "00000", "kyogi.pdf", "meet pdf");
    Org(m, con, "MEET", "00000", "kyogi.xls", "meet sheet");
    CNodeOb* p = Add(bind("plan"), "施工計画書情報");
    p->AddAtt(CString("item_type"), CString("hyoudai"));
    p->AddAtt(CString("folder_name"), CString("00000"));
    Add(p, "シリアル番号", "1");
    Add(p, "施工計画書名称", "全体計画");
    Org(p, con, "PLAN", "00000", "plan.doc", "plan doc");
    Org(Title(bind("b_spc"), "実施仕様書情報", "00000", "仕様書その1"), con, "B_SPC", "00000", "spec1.pdf", "s1");
    // With the single file of the first title, these two make the three names that the list of
    // b_spc must return.
    CNodeOb* t = Title(bind("b_spc"), "実施仕様書情報", "00001", "仕様書その2");
    Org(t, con, "B_SPC", "00001", "spec2a.pdf", "s2a");
    Org(t, con, "B_SPC", "00001", "spec2b.jpeg", "s2b");
    t = Title(bind("b_device"), "機器図情報", "00000", "ポンプ");
    Org(t, con, "B_DEVICE", "00000", "pump.dwg", "pump");
    // The device code is added to the record Org has just made, the first and only one of this
    // title.
    Add(Kids(t, "オリジナルファイル情報")[0], "機器コード", "P-01");
    Org(Title(bind("d_check"), "計算書情報", "00000", "強度計算"), con, "D_CHECK", "00000", "calc.xls", "calc");
    Drawing(bind("d_drawf"), con, "D_DRAWF", "据付図", "C0MD001Z.P21");
    CNodeOb* o = Add(bind("othrs"), "その他資料情報");
    o->AddAtt(CString("item_type"), CString("hyoudai"));
    o->AddAtt(CString("folder_name"), CString("00000"));
    Add(o, "シリアル番号", "1");
    Add(o, "資料名", "写真帳");
    Add(o, "その他資料種類", "その他");
    Org(o, con, "OTHRS", "00000", "photo.pdf", "photos");
    // Runs last, because it fills in elements of items that are already in the tree.
    CExactTreeMech(pTree, m_chk.get()).FillUpAll();
    return pTree;
  }

  // Saves the tree beside its files, for example as Dlv00005/Dlv00005.dlv. A second call writes
  // the construction afresh, which a test uses to undo a conversion.
  void Plant(int con) {
    std::unique_ptr<CNodeOb> pTree(Construction(con));
    char b[32];
    snprintf(b, sizeof b, "/Dlv%05d.dlv", con);
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(Con(con) + b), 0));
  }

  // Writes a delivery of the construction as the delivery library does:
  // each kind's XML and DTD, its files under their delivery names, and the
  // index pair. Returns the delivered names with the bytes of their sources.
  std::map<std::string, std::string> Deliver(modkit::ModuleJobs& j, const std::string& out) {
    std::map<std::string, std::string> files;
    // A minimal index pair: the content is only a root element and a declaration that allows
    // anything in it.
    WriteBytes(out + "/INDEX_C.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><constdata/>");
    WriteBytes(out + "/IND_MC01.DTD", "<!ELEMENT constdata ANY>");
    auto lists = [&](const char* kind, const std::string& folder) { CopyKindFiles(j, kind, folder, files); };
    for (const auto& x : kXmlOf) {
      std::string xml = out + "/" + x.second;
      std::string folder = fs::path(xml).parent_path().string();
      fs::create_directories(folder);
      // The row and its DTD can be used unchecked because the table leaves out spec, the one kind
      // without a DTD.
      const mech::KindOut* row = mech::FindKindOut(x.first);
      WriteKindXmlAndDtd(j, x.first, xml, folder + "/" + row->dtd);
      lists(x.first, folder);
    }
    // The names in this list begin with "SPEC\", so the files end up in DRAWINGS/SPEC.
    lists("spec", out + "/DRAWINGS");
    return files;
  }

  std::string m_dir;
  std::unique_ptr<CNodeOb> m_chk;
};

// Every binder XML of a delivery is valid against the DTD installed for the
// standard, and the delivery reads back into an empty construction as the
// same tree with byte-equal files; the old construction stays as it was.
TEST_F(MechDelivery, DeliveryIsValidAndReadsBackIntoAnEmptyConstruction) {
  Plant(5);
  // Collects every message box; the last line of the test turns each one into a failure, since a
  // good delivery has nothing to report.
  AfxTestHook hook;
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5));
  // Cloned while the job still runs, because the job's tree is not used after ExitOutXmlData. This
  // is the side that the tree read back is compared with.
  std::unique_ptr<CNodeOb> pPrepared(out.pOutTree->GetChild("完成図書データ")->CreateClon());
  const std::string dlv = m_dir + "/delivery";
  std::map<std::string, std::string> files = Deliver(out, dlv);

  // Lists of the kinds the owner's layout singles out.
  CStringArray names;
  modkit::GetNameAry(out, &names, "meet");
  ASSERT_EQ(2, names.GetSize());
  // Four characters: the three letters and the backslash.
  EXPECT_EQ(CString("ORG\\"), names[0].Left(4));
  modkit::GetNameAry(out, &names, "spec");
  ASSERT_EQ(1, names.GetSize());
  EXPECT_EQ(CString("SPEC\\"), names[0].Left(5));
  modkit::GetNameAry(out, &names, "b_spc");
  ASSERT_EQ(3, names.GetSize());
  // For this kind the names carry no folder at all.
  EXPECT_EQ(-1, names[0].Find('\\'));
  CFile none;
  // The file is not even open: the refusal has to come from the kind alone, before anything is
  // written.
  EXPECT_EQ(-1, modkit::CreateXML(out, &none, "spec"));
  EXPECT_EQ(0, modkit::CreateDTD(out, &none, "spec"));
  // A container is not a kind with output, so its list is empty.
  EXPECT_EQ(0, modkit::GetNameAry(out, &names, "k_book"));
  modkit::ExitOutXmlData(out);
  EXPECT_EQ(-1, modkit::GetUnInpChkFlg(out));  // no job: nothing was checked

  for (const auto& x : kXmlOf) {
    // With --valid each file is checked against the DTD it names, here the copy placed beside it,
    // and --nonet bars fetching one from elsewhere. The exit code is 0 only for a valid file.
    std::string cmd = "xmllint --noout --valid --nonet '" + dlv + "/" + x.second + "' 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << x.first;
  }
  // The drawings XML holds neither 特記仕様書 nor the folder of
  // original drawings, and no attribute but DTD_version.
  std::string drawings = ReadBytes(dlv + "/DRAWINGS/DRAWINGS.XML");
  EXPECT_EQ(std::string::npos, drawings.find("file_path"));
  EXPECT_EQ(std::string::npos, drawings.find("item_type"));

  // Into an empty construction.
  modkit::ModuleJobs in;
  // The job's calls build on each other in this order: start, check the structure, make the
  // folder, import, end. Construction 6 does not exist yet.
  ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6));
  ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
  ASSERT_EQ(1, modkit::CreateDir(in));
  ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), nullptr, 0));
  // The list of left-out names belongs to the importer, so it has to be read before the job ends.
  auto* pReader = dynamic_cast<CInXmlTreeMech*>(in.pImporter);
  ASSERT_TRUE(pReader);
  EXPECT_EQ(0, pReader->LeftOut().GetSize());
  modkit::ExitInXmlData(in);
  // Ending the job must clear away both the lock and the working folder.
  EXPECT_FALSE(fs::exists(Con(6) + "/Dlv00006.lck"));
  EXPECT_FALSE(fs::exists(m_dir + "/data/documents/Dlv00006.import"));

  // Read from disk again and not taken from memory, so that the writing is tested as well.
  std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
  ASSERT_TRUE(pRead);
  CNodeOb* pList = pRead->GetChild("完成図書データ");
  ASSERT_TRUE(pList);
  // Every stored file is the delivered one, byte for byte.
  ExpectStoredAsDelivered(pList, m_dir + "/data", files);
  // 特記仕様書 has no XML: its files come back alone
  // (counted above).
  CNodeOb* pCopy = pList->CreateClon();
  for (CNodeOb* p : {pPrepared.get(), pCopy}) {
    CNodeOb* pSpec = mech::FindKindNode(p->GetParentPtr() ? p->GetParentPtr() : p, "spec");
    // Both copies start at the binder list, where FindKindNode finds no further list below. The
    // path by element names then leads to the spec binder.
    if (!pSpec) pSpec = p->GetChild("発注図面") ? p->GetChild("発注図面")->GetChild("特記仕様書") : nullptr;
    if (pSpec) pSpec->GetParentPtr()->DelChild(pSpec, 1);
    Normalise(p);
  }
  // Compared as text, so a failure shows the place where the two trees part.
  EXPECT_EQ(TreeText(pPrepared.get()), TreeText(pCopy));
  delete pCopy;
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;
}

// The output job converts the tree; it writes the converted tree back only
// while it can take the construction's lock.
TEST_F(MechDelivery, ConvertedTreeIsWrittenBackOnlyUnderTheLock) {
  const std::string file = Con(5) + "/Dlv00005.dlv";
  struct Case {
    const char* name;
    bool otherHolds;
  } cases[] = {{"free", false}, {"held by a running program", true}};
  for (const Case& c : cases) {
    // Planted anew for each case: the first one leaves a converted file behind, and the second
    // must start from version 5 again.
    Plant(5);
    pid_t holder = 0;
    if (c.otherHolds) {
      const std::string ready = m_dir + "/ready";
      fs::remove(ready);
      const std::string helper = TestPath("LOCK_HELPER");
      // The lock has to be held by another living process, so a helper program is started for it.
      holder = fork();
      if (holder == 0) {
        std::string win = static_cast<LPCTSTR>(Win(file));
        execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the helper could not be started. _exit ends the child without running
        // the exit handlers and output buffers copied from the parent.
        _exit(99);
      }
      // Waits for the helper's sign that it holds the lock, at most 500 times 10 ms, about five
      // seconds.
      for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
      ASSERT_TRUE(fs::exists(ready)) << c.name;
    }
    modkit::ModuleJobs out;
    ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5)) << c.name;
    // In memory the tree is converted in both cases; only the file on disk depends on the lock.
    EXPECT_EQ("6", std::string(TextOf(out.pOutTree->GetChild("manage_info"), "dlv_version"))) << c.name;
    modkit::ExitOutXmlData(out);
    std::string onDisk = ReadBytes(file);
    if (c.otherHolds) {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>5</dlv_version>")) << c.name;
      // A killed holder cannot tidy up, so the test removes its lock file itself, after waitpid
      // has made sure that the process is gone.
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      fs::remove(Con(5) + "/Dlv00005.lck");
    } else {
      EXPECT_NE(std::string::npos, onDisk.find("<dlv_version>6</dlv_version>")) << c.name;
      // The job's own lock must be gone once it has written the tree back.
      EXPECT_FALSE(fs::exists(Con(5) + "/Dlv00005.lck")) << c.name;
    }
  }
}

// Crafted deliveries: names that lead out of the delivery, absolute and
// drive names, missing files. The entry is left out and named; nothing
// outside the delivery is read; the rest of the delivery comes in.
TEST_F(MechDelivery, UnsafeOrMissingNamesAreLeftOutAndNamed) {
  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"parent step", "..\\secret.pdf"},  {"parent step, slash", "../secret.pdf"},
      {"absolute", "C:\\secret.pdf"},      {"drive relative", "D:secret.pdf"},
      {"root", "\\secret.pdf"},            {"sub-folder", "SUB\\secret.pdf"},
      {"missing", "MISSING.PDF"},
  };
  // Each name is used twice, in a title of b_spc and in a drawing of d_drawf, next to one good
  // file.
  for (const Case& c : cases) {
    const std::string dlv = m_dir + "/crafted";
    // The delivery and the target are both removed, so no case sees files of the one before.
    fs::remove_all(dlv);
    fs::remove_all(Con(6));
    WriteBytes(dlv + "/INDEX_C.XML", "<constdata/>");
    WriteBytes(dlv + "/IND_MC01.DTD", "<!ELEMENT constdata ANY>");
    // Files of this name really exist outside the delivery, at its root and in two SUB folders.
    // "SUB\secret.pdf" does lead to a file below B_SPC, so leaving it out shows that the name is
    // refused and not that the file was missing.
    WriteBytes(m_dir + "/secret.pdf", "outside");
    WriteBytes(dlv + "/secret.pdf", "outside the folder");
    WriteBytes(dlv + "/K_BOOK/SUB/secret.pdf", "beside");
    WriteBytes(dlv + "/K_BOOK/B_SPC/SUB/secret.pdf", "below");
    WriteBytes(dlv + "/K_BOOK/B_SPC/GOOD.PDF", "good");
    std::unique_ptr<CNodeOb> root(new CNodeOb(CString("specdata"), nullptr));
    CNodeOb* item = Add(root.get(), "実施仕様書情報");
    Add(item, "資料名", "仕様書");
    // The good record stands before the refused one in the same title, to show that only the bad
    // one is dropped.
    Add(Add(item, "オリジナルファイル情報"), "オリジナルファイル名", "GOOD.PDF");
    Add(Add(item, "オリジナルファイル情報"), "オリジナルファイル名", c.name);
    ASSERT_TRUE(CWriteXml(root.get(), CString()).WriteFile(Win(dlv + "/K_BOOK/B_SPC/BS.XML"), 0));
    std::unique_ptr<CNodeOb> draw(new CNodeOb(CString("drawingdata"), nullptr));
    CNodeOb* d = Add(draw.get(), "図面情報");
    Add(d, "図面名", "据付図");
    Add(d, "図面ファイル名", c.name);
    ASSERT_TRUE(CWriteXml(draw.get(), CString()).WriteFile(Win(dlv + "/K_DRAW/D_DRAWF/D_DRAWF.XML"), 0));

    std::vector<std::string> calls;
    g_calls = &calls;
    AfxTestHook hook;
    // A message is expected here, so the hook must answer it.
    hook.AnswerMessageBox(IDOK);
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6)) << c.label;
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv))) << c.label;
    ASSERT_EQ(1, modkit::CreateDir(in)) << c.label;
    ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), Record, 0)) << c.label;
    auto* pReader = dynamic_cast<CInXmlTreeMech*>(in.pImporter);
    ASSERT_TRUE(pReader);
    // One entry from the title and one from the drawing.
    EXPECT_EQ(2, pReader->LeftOut().GetSize()) << c.label;
    modkit::ExitInXmlData(in);
    // The user is told what was left out.
    ASSERT_EQ(1u, hook.Shown().size()) << c.label;
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(std::string("B実施仕様書\\") + c.name)) << c.label;
    g_calls = nullptr;
    // The progress callback must have received the same name under its binder's title, with flag
    // 0.
    bool named = false;
    for (const std::string& s : calls) named |= s == std::string("B実施仕様書|") + c.name + "|0";
    EXPECT_TRUE(named) << c.label;

    std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
    ASSERT_TRUE(pRead) << c.label;
    CNodeOb* spc = mech::FindKindNode(pRead.get(), "b_spc");
    // The title itself stays and keeps the record of its good file.
    ASSERT_EQ(1u, Kids(spc, "実施仕様書情報").size()) << c.label;
    std::vector<CNodeOb*> recs = Kids(Kids(spc, "実施仕様書情報")[0], "オリジナルファイル情報");
    ASSERT_EQ(1u, recs.size()) << c.label;
    EXPECT_EQ(CString("GOOD.PDF"), TextOf(recs[0], "オリジナルファイル名"));
    EXPECT_EQ("good", ReadBytes(Con(6) + "/B_SPC/00000/GOOD.PDF"));
    // A drawing is nothing without its file, so here the whole item is missing.
    EXPECT_TRUE(Kids(mech::FindKindNode(pRead.get(), "d_drawf"), "図面情報").empty()) << c.label;
    // Walks the entire target folder, so a copy stored in an unexpected place would be noticed
    // too.
    for (auto& e : fs::recursive_directory_iterator(Con(6)))
      EXPECT_NE("secret.pdf", e.path().filename().string()) << c.label;
  }
}

// The input job keeps the old documents unless its import succeeded, and
// refuses, naming the holder, while a running program holds the lock.
TEST_F(MechDelivery, FailedOrRefusedImportKeepsTheOldDocuments) {
  Plant(5);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(g_desc, out, 5));
  const std::string dlv = m_dir + "/delivery";
  Deliver(out, dlv);
  modkit::ExitOutXmlData(out);
  // The target now has documents of its own, and its saved tree is the measure for all the blocks
  // below.
  Plant(6);
  const std::string oldTree = ReadBytes(Con(6) + "/Dlv00006.dlv");
  ASSERT_FALSE(oldTree.empty());

  // Cancelled at the second book binder: nothing is written, and the undo
  // removes only the new folder.
  {
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(g_desc, in, 6));
    // The lock is taken when the job starts, not when the import writes.
    EXPECT_TRUE(fs::exists(Con(6) + "/Dlv00006.lck"));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    // Cancelling gives -1, where an import that fails gives 0.
    EXPECT_EQ(-1, modkit::ImportStart(in, Win(dlv), StopAtSecondBook, 0));
    CNodeOb* pBook = in.pImporter->m_pNewTree->GetChild("完成図書データ")->GetChild("完成図書");
    ASSERT_TRUE(pBook);
    // The one child is B実施仕様書, taken in before the callback stopped the rest.
    EXPECT_EQ(1, pBook->GetChildCnt());
    // The undo has to run while the job still exists, because it needs to know the folder the job
    // made.
    modkit::DeleteData(in);
    modkit::ExitInXmlData(in);
    EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
    EXPECT_EQ("s1", ReadBytes(Con(6) + "/B_SPC/00000/spec1.pdf"));
    EXPECT_FALSE(fs::exists(Con(6) + "/Dlv00006.lck"));
  }
  // A binder file that cannot be read would come in as an empty binder:
  // nothing is taken in, the old documents stay, and the file is named.
  {
    const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
    struct Bad {
      const char* what;
      const char* file;
      std::string bytes;
      const char* told;
    } bads[] = {
        {"a book binder cut short", "K_BOOK/B_SPC/BS.XML", head + "<specdata>\r\n<実施仕様書情報>\r\n<資料名>仕様",
         "「K_BOOK\\B_SPC\\BS.XML」 4 行目：XMLファイルの形式が正しくありません"},
        {"a drawing name with an unassigned code", "K_DRAW/D_DRAWF/D_DRAWF.XML",
         head + "<drawingdata>\r\n<図面情報>\r\n<図面名>据\xEB\x40付図</図面名>\r\n</図面情報>\r\n</drawingdata>\r\n",
         "「D_DRAWF.XML」 4 行目 「図面情報」 図面名：Shift_JIS に割り当てのない文字コード EB 40 があります。"},
    };
    for (const Bad& b : bads) {
      SCOPED_TRACE(b.what);
      const std::string bad = m_dir + "/bad";
      fs::remove_all(bad);
      // The rest of the delivery stays good, so the one overwritten file must be what stops the
      // import.
      fs::copy(dlv, bad, fs::copy_options::recursive);
      WriteBytes(bad + "/" + b.file, b.bytes);
      std::vector<std::string> shown;
      EXPECT_EQ(0, ImportWithMessages(g_desc, 6, bad, &shown));
      // One message names the file and also says that nothing was taken in.
      ASSERT_EQ(1u, shown.size());
      EXPECT_NE(std::string::npos, shown[0].find(b.told)) << shown[0];
      EXPECT_NE(std::string::npos, shown[0].find("完成図書は何も取り込んでいません。"));
      EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
      EXPECT_EQ("s1", ReadBytes(Con(6) + "/B_SPC/00000/spec1.pdf"));
    }
  }
  // Another workstation holds the construction open.
  {
    const std::string ready = m_dir + "/ready";
    const std::string helper = TestPath("LOCK_HELPER");
    pid_t holder = fork();
    if (holder == 0) {
      std::string file = Con(6) + "/Dlv00006.dlv";
      std::string win = static_cast<LPCTSTR>(Win(file));
      execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
            static_cast<char*>(nullptr));
      _exit(99);
    }
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
    ASSERT_TRUE(fs::exists(ready));
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    modkit::ModuleJobs in;
    // A refused start gives 0 and shows who holds the construction.
    EXPECT_EQ(0, modkit::InitInXmlData(g_desc, in, 6));
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("[WS02]suzuki"));
    // The later calls must cope with a job that was not started and simply return 0.
    EXPECT_EQ(0, modkit::ChkStructure(in, Win(dlv)));  // no job
    // Ending the refused job must leave the other holder's lock file alone; it is read back below.
    modkit::ExitInXmlData(in);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(oldTree, ReadBytes(Con(6) + "/Dlv00006.dlv"));
    EXPECT_EQ("[WS02]suzuki", ReadBytes(Con(6) + "/Dlv00006.lck"));
  }
}

// The partial import keeps nine files of an item; a name it must refuse
// stops it and leaves the binder and the construction's folder as they were.
TEST_F(MechDelivery, PartialImportStopsCleanly) {
  // The tree stays in memory; on disk there are only its files.
  std::unique_ptr<CNodeOb> pTree(Construction(5));
  const std::string src = m_dir + "/src";
  std::unique_ptr<CNodeOb> other(new CNodeOb(CString("specdata"), nullptr));
  CNodeOb* big = Add(other.get(), "実施仕様書情報");
  Add(big, "資料名", "十二ファイル");
  // Twelve files, three more than an item can take in a partial import.
  for (int i = 1; i <= 12; ++i) {
    std::string name = "F" + std::to_string(i) + ".PDF";
    Add(Add(big, "オリジナルファイル情報"), "オリジナルファイル名", name.c_str());
    WriteBytes(src + "/" + name, name);
  }
  CNodeOb* bad = Add(other.get(), "実施仕様書情報");
  Add(bad, "資料名", "不正");
  // The first file of this item is good and the second is refused, so the stop comes when copying
  // may already have begun.
  Add(Add(bad, "オリジナルファイル情報"), "オリジナルファイル名", "F1.PDF");
  Add(Add(bad, "オリジナルファイル情報"), "オリジナルファイル名", "..\\F2.PDF");

  CNodeOb* spc = mech::FindKindNode(pTree.get(), "b_spc");
  // Taken before any import, as the measure for the cases that must change nothing.
  const std::string before = TreeText(spc);
  struct Case {
    const char* label;
    const char* kind;
    std::vector<CNodeOb*> items;
    int result;
  } cases[] = {
      {"twelve files", "b_spc", {big}, 1},
      {"refused name", "b_spc", {big, bad}, 0},
      {"unknown kind", "k_book", {big}, 0},
  };
  for (Case& c : cases) {
    // Each case works on its own copy, so the items of a successful import do not reach the next
    // case.
    std::unique_ptr<CNodeOb> work(pTree->CreateClon());
    CNodeList items(0);
    for (CNodeOb* p : c.items) items.AddTail(p);
    // One reader for one partial import, as the document makes it.
    CInXmlTreeMech reader(Mekan(), 5, Win(m_dir + "/data"), m_chk.get());
    AfxTestHook hook;
    // Only the refused name shows a message; the unknown kind is turned down silently.
    if (c.result == 0 && std::string(c.kind) == "b_spc") hook.AnswerMessageBox(IDOK);
    std::vector<std::string> files;
    // Listed afresh for each case, because the files that the first case stored stay on disk.
    for (auto& e : fs::recursive_directory_iterator(Con(5))) files.push_back(e.path().string());
    EXPECT_EQ(c.result, reader.ImportPartData(c.kind, Win(src), work.get(), &items, nullptr, 0)) << c.label;
    // Empties the list but must leave the nodes alive: they belong to the other tree, and the next
    // case uses them again.
    items.RemoveAll(0);
    CNodeOb* binder = mech::FindKindNode(work.get(), "b_spc");
    if (c.result == 1) {
      std::vector<CNodeOb*> titles = Kids(binder, "実施仕様書情報");
      // Two titles were there already, so the new one is third, which is also the number it must
      // carry.
      ASSERT_EQ(3u, titles.size()) << c.label;
      EXPECT_EQ(9u, Kids(titles[2], "オリジナルファイル情報").size()) << c.label;
      EXPECT_EQ(CString("3"), AttOf(titles[2], "no"));
    } else {
      EXPECT_EQ(before, TreeText(binder)) << c.label;
      std::vector<std::string> now;
      for (auto& e : fs::recursive_directory_iterator(Con(5))) now.push_back(e.path().string());
      // What the first item copied before the stop is taken back.
      if (std::string(c.kind) == "b_spc") {
        // Even the first, accepted item of the refused import must leave no file behind.
        EXPECT_EQ(files.size(), now.size()) << c.label;
      }
    }
  }
}

// Submit names of the CSV list: item number in three digits, file number
// as long as it needs, the extension in capitals and at most four
// characters with its dot.
TEST(MechCsv, SubmitNamesAndColumns) {
  // The dot counts towards the four characters, so ".jpeg" becomes ".JPE". A file without an
  // extension ends after its number, and with two dots in a name the last one decides: "y.z.Doc"
  // gives ".DOC".
  struct Case {
    const char* prefix;
    int item, file;
    const char* path;
    const char* expected;
  } cases[] = {
      {"BD", 2, 1, "documents\\Dlv00001\\B_DEVICE\\00001\\a.pdf", "BD002_1.PDF"},
      {"BD", 2, 2, "documents\\Dlv00001\\B_DEVICE\\00001\\b.jpeg", "BD002_2.JPE"},
      {"BD", 2, 3, "documents\\Dlv00001\\B_DEVICE\\00001\\noext", "BD002_3"},
      {"DM", 120, 10, "x\\y.z.Doc", "DM120_10.DOC"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.expected), COutCsvMech::GetBinderFileName(c.prefix, c.item, c.file, c.path)) << c.expected;

  CNodeOb binder(CString("B実施仕様書"), nullptr);
  binder.AddAtt(CString("data_name"), CString("b_spc"));
  // A title without files still counts as item 1, which is why the names below begin at BS002.
  Add(&binder, "実施仕様書情報");
  CNodeOb* two = Add(&binder, "実施仕様書情報");
  CNodeOb* one = Add(&binder, "実施仕様書情報");
  // The second title gets two records and the third one. The largest number of files in a title is
  // therefore 2, and the third title's only file is BS003_1.
  for (CNodeOb* p : {two, two, one}) {
    CNodeOb* o = Add(p, "オリジナルファイル情報");
    Add(o, "オリジナルファイル名", "old.pdf");
    Add(o, "file_path", "documents\\Dlv00001\\B_SPC\\00001\\file.pdf");
  }
  COutCsvMech csv;
  EXPECT_EQ(2, csv.GetMaxOrgFileCnt(&binder));
  EXPECT_EQ(1, csv.CreateOrgFileName(&binder));
  EXPECT_EQ(CString("BS002_2.PDF"), TextOf(Kids(two, "オリジナルファイル情報")[1], "オリジナルファイル名"));
  EXPECT_EQ(CString("BS003_1.PDF"), TextOf(Kids(one, "オリジナルファイル情報")[0], "オリジナルファイル名"));
  CNodeOb ledger(CString("D台帳"), nullptr);
  ledger.AddAtt(CString("data_name"), CString("d_ldr"));
  CNodeOb* o = Add(Add(&ledger, "台帳情報"), "オリジナルファイル情報");
  Add(o, "オリジナルファイル名", "DLI01_01.XML");
  // The call succeeds for a ledger, too, but the file keeps the name it had.
  EXPECT_EQ(1, csv.CreateOrgFileName(&ledger));
  EXPECT_EQ(CString("DLI01_01.XML"), TextOf(o, "オリジナルファイル名"));
  // These nodes have no data_name, so the line's element must be found from the element name
  // alone; for 特記仕様書 there is none.
  CNodeOb drawf(CString("D施工図面"), nullptr), spec(CString("特記仕様書"), nullptr);
  EXPECT_EQ(CString("図面情報"), csv.GetLineDataName(&drawf));
  EXPECT_EQ(CString(), csv.GetLineDataName(&spec));
}

}  // namespace
