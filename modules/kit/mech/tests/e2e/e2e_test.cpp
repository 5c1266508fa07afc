// A mechanical-works construction of the photo database delivered through
// the photo delivery library and read back through its import, for both
// modules of the family, on the engine under test: every delivered XML
// against the DTD beside it, the documents read into an empty construction
// as the same tree with byte-equal files, and crafted deliveries refused or
// read safely.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ApiDialogs.h"
#include "AssetLedgerApi.h"
#include "Construction.h"
#include "CopyDlg.h"
#include "DataImportDlg.h"
#include "DocUtil.h"
#include "Enterprise.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "MechDoc.h"
#include "MechModule.h"
#include "MechOutXml.h"
#include "NodeOb.h"
#include "PeResource.h"
#include "PhotoExport.h"
#include "ReadXml.h"
#include "Settings.h"
#include "Wizard.h"
#include "WriteXml.h"
#include "edelres/EdelResId.h"
#include "fixture.h"
#include "fullledger.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;
using namespace pet;

namespace {

struct ModuleCase {
  const char* word;          // the module's file word
  mech::ModuleIndex index;   // its row of the family
  const char* standardName;  // the construction's applied standard (UTF-8)
};
const ModuleCase kModules[] = {
    {"Mekan16", mech::kMekan16, u8"国土交通省(機械設備工事H16)"},
    {"AgrinMekan17", mech::kAgrinMekan17, u8"農林水産省(機械設備H17)"},
};

using kittest::Add;
using kittest::IndexFoldersNotOnDisk;
using kittest::Lines;
using kittest::StoredFiles;
using kittest::StripEmpty;
using kittest::Linux;
using kittest::Load;
using kittest::TreeText;
using kittest::Win;

// The documents of a tree as the comparison sees them: 特記仕様書 has no
// XML of its own (its files come back alone and are compared as files).
std::string Documents(CNodeOb* pTree) {
  std::unique_ptr<CNodeOb> p(pTree->GetChild("完成図書データ")->CreateClon());
  if (CNodeOb* pOrder = p->GetChild("発注図面"))
    if (CNodeOb* pSpec = pOrder->GetChild("特記仕様書")) pOrder->DelChild(pSpec, 1);
  DeleteAllAtt(p.get());
  DeleteFilePath(p.get());
  StripEmpty(p.get());
  return TreeText(p.get());
}

// A program that holds a construction's lock as another workstation would,
// until it is killed.
struct LockHolder {
  pid_t pid = 0;
  bool Take(const std::string& dlvFile, const std::string& ready) {
    fs::remove(ready);
    const std::string helper = TestPath("LOCK_HELPER");
    pid = fork();
    if (pid == 0) {
      std::string win = win::ToWindowsPath(dlvFile);
      execl(helper.c_str(), helper.c_str(), "take", win.c_str(), "[WS02]suzuki", "/", ready.c_str(),
            static_cast<char*>(nullptr));
      _exit(99);
    }
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
    return fs::exists(ready);
  }
  ~LockHolder() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

class MechEndToEnd : public kittest::EndToEnd {
 protected:
  MechEndToEnd() : EndToEnd("mechdlv") {}
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(std::get<0>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Open(Row().prefix, M().word));
  }

  const ModuleCase& M() const { return kModules[std::get<1>(GetParam())]; }
  const mech::MechModule& Row() const { return mech::Module(M().index); }
  // An original-file record with its stored file.
  void Org(CNodeOb* pItem, long con, const std::string& kind, const char* folder, const char* name,
           const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, "オリジナルファイル名", name);
    Add(o, "オリジナルファイル作成ソフトバージョン情報", "WORD2003");
    Add(o, "オリジナルファイル内容", name);
    Add(o, "file_path", Rel(con, kind + "\\" + folder + "\\" + name).c_str());
    WriteText(Con(con) + "/" + kind + "/" + folder + "/" + name, bytes);
  }
  CNodeOb* Title(CNodeOb* pBinder, const char* item, const char* folder, const char* title) {
    CNodeOb* t = Add(pBinder, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    if (title) Add(t, "資料名", title);
    return t;
  }
  void Drawing(CNodeOb* pBinder, long con, const std::string& kind, const char* title, const char* file) {
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "図面ファイル作成ソフトウェア名", "CADX 2");
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    WriteText(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
  }

  // The construction's documents as its module lays them out, in the data
  // layout before the current one (the output job converts it), with items
  // in the binders of every part of the tree and a facility ledger.
  void Plant(long con) {
    using PFN_Empty = CNodeOb* (*)();
    auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
    ASSERT_NE(nullptr, empty);
    std::unique_ptr<CNodeOb> pTree(empty());
    ASSERT_TRUE(pTree);
    pTree->GetChild("manage_info")->SetChildText(CString("dlv_version"), CString("4"));
    auto bind = [&](const char* k) { return mech::FindKindNode(pTree.get(), k); };
    Drawing(bind("drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21");
    Drawing(bind("drawings"), con, "DRAWINGS", "平面図", "C0PL002Z.P21");
    CNodeOb* s = Add(bind("spec"), "図面情報");
    s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Rel(con, "SPEC\\SPEC01.PDF").c_str());
    WriteText(Con(con) + "/SPEC/SPEC01.PDF", "tokki shiyousho");
    CNodeOb* m = Title(bind("meet"), "打合せ簿情報", "00000", nullptr);
    Add(m, "シリアル番号", "1");
    Add(m, "打合せ簿種類", "協議");
    Add(m, "打合せ簿名称", "ポンプ据付協議");
    Add(m, "発行日付", "2026-04-01");
    Org(m, con, "MEET", "00000", "kyogi.pdf", "meet pdf");
    Org(m, con, "MEET", "00000", "kyogi.xls", "meet sheet");
    CNodeOb* p = Title(bind("plan"), "施工計画書情報", "00000", nullptr);
    Add(p, "シリアル番号", "1");
    Add(p, "施工計画書名称", "全体計画");
    Org(p, con, "PLAN", "00000", "plan.doc", "plan doc");
    Org(Title(bind("b_spc"), "実施仕様書情報", "00000", "仕様書その1"), con, "B_SPC", "00000", "spec1.pdf", "s1");
    CNodeOb* t = Title(bind("b_spc"), "実施仕様書情報", "00001", "仕様書その2");
    Org(t, con, "B_SPC", "00001", "spec2a.pdf", "s2a");
    Org(t, con, "B_SPC", "00001", "spec2b.jpeg", "s2b");
    t = Title(bind("b_device"), "機器図情報", "00000", "ポンプ");
    Org(t, con, "B_DEVICE", "00000", "pump.dwg", "pump");
    t->GetChild("オリジナルファイル情報")->InsertChild(CString("機器コード"), CString("P-01"), 4);
    Org(Title(bind("d_check"), "計算書情報", "00000", "強度計算"), con, "D_CHECK", "00000", "calc.xls", "calc");
    Drawing(bind("d_drawf"), con, "D_DRAWF", "据付図", "C0MD001Z.P21");
    // A facility ledger the ledger library writes under the module's
    // settings: delivered with its own DTD and the ledger DTD beside it.
    t = Title(bind("d_ldr"), "台帳情報", "00000", "施設台帳");
    const std::string ledger = Con(con) + "/D_LDR/00000/facility.xml";
    fs::create_directories(fs::path(ledger).parent_path());
    ASSERT_TRUE(fullledger::Make(DL_KIND_FACILITY, Row().ledgerCriterion, 1, win::ToWindowsPath(ledger)));
    CNodeOb* l = Add(t, "オリジナルファイル情報");
    Add(l, "オリジナルファイル名", "facility.xml");
    Add(l, "オリジナルファイル作成ソフトバージョン情報", "LEDGER 1");
    Add(l, "オリジナルファイル内容", "施設台帳");
    Add(l, "file_path", Rel(con, "D_LDR\\00000\\facility.xml").c_str());
    CNodeOb* o = Title(bind("othrs"), "その他資料情報", "00000", nullptr);
    Add(o, "シリアル番号", "1");
    Add(o, "資料名", "写真帳");
    Add(o, "その他資料種類", "その他");
    Org(o, con, "OTHRS", "00000", "photo.pdf", "photos");
    CExactTreeMech(pTree.get(), chk.get()).FillUpAll();
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }

  long NewConstruction(const char* name) {
    long con = db->Construction(10, name);
    db->SetConstructionField(con, "CON_TEKIYO", M().standardName);
    PhotoSpec photo;
    photo.file = "jpg";
    photo.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"機械設備"},
                    {u8"写真タイトル", u8"据付状況"}, {u8"撮影年月日", "20260415"}};
    db->Photo(con, db->Box(con, db->RootBox(con), u8"機械設備"), photo);
    return con;
  }

  // A document of the construction holding the module's empty tree, as a
  // new construction's document program opens it.
  void OpenEmpty(CMechDoc& doc, long target) {
    using PFN_Empty = CNodeOb* (*)();
    auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
    ASSERT_NE(nullptr, empty);
    fs::create_directories(Con(target));
    MechHostValues host;
    host.dataPath = Win(Data());
    host.settingPath = Win(Data());
    host.conNumber = target;
    doc.SetHostValues(host);
    doc.SetTreeData(empty());
  }

  int Deliver(long con) { return EndToEnd::Deliver(con, Row().criterion); }
  // Both standards of the mechanical works are offered for a new
  // construction, in the order of the standards list: the user picks the
  // module's.
  int Import(const std::string& folder, long& target, const std::vector<std::pair<int, const char*>>& answers) {
    return EndToEnd::Import(folder, target, answers, std::get<1>(GetParam()));
  }
};

TEST_P(MechEndToEnd, DeliveryIsValidAndReadsBackIntoAnEmptyConstruction) {
  long source = NewConstruction(u8"機械往復");
  // The library's check before a delivery: no documents yet, then the
  // module's flag of a tree whose check has not run.
  EXPECT_EQ(-1, XmlLibChecks(db->Open(source))) << Shown();
  Plant(source);
  EXPECT_EQ(0, XmlLibChecks(db->Open(source))) << Shown();
  ASSERT_EQ(1, Deliver(source)) << Shown();
  // Every folder the index names is a folder of the delivery.
  EXPECT_EQ("", Lines(IndexFoldersNotOnDisk(out.path)));

  // Every XML of the delivery against the DTD beside it.
  std::vector<std::string> xml = XmlFiles(out.path);
  for (const char* must : {"INDEX_C.XML", "DRAWINGS/DRAWINGS.XML", "MEET/MEET.XML", "PLAN/PLAN.XML",
                           "K_BOOK/B_SPC/BS.XML", "K_BOOK/B_DEVICE/BD.XML", "K_DRAW/D_CHECK/DC.XML",
                           "K_DRAW/D_DRAWF/D_DRAWF.XML", "OTHRS/OTHRS.XML"})
    EXPECT_NE(xml.end(), std::find(xml.begin(), xml.end(), out.path + "/" + must)) << must;
  for (const auto& [f, complaint] : XmlLintEach(xml)) EXPECT_EQ("", complaint) << f;
  std::vector<std::string> files = Tree(out.path);
  for (const char* must : {"DRAWINGS/C0PL001Z.P21", "DRAWINGS/SPEC/SPEC01.PDF", "K_BOOK/B_SPC/BS002_2.JPE",
                           "K_DRAW/D_DRAWF/C0MD001Z.P21", "K_DRAW/D_LDR/DLI001_1.XML", "K_DRAW/D_LDR/I001_01.DTD",
                           "K_DRAW/D_LDR/DLI01.DTD"})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), must)) << must << " in\n" << Lines(files);

  // The output job converted the stored tree (nobody else held it).
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  CString version;
  pSource->GetChild("manage_info")->GetChildText(CString("dlv_version"), &version);
  EXPECT_EQ(CString("6"), version);
  // What the delivery was made from: the stored tree with its delivered
  // names, fitted to the check configuration.
  COutXmlMech prepared(Row(), pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  // The source goes by another name: the delivery names a construction
  // that does not exist yet.
  Rename(source, u8"機械元");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target,
                      {{IDYES, "工事名『"}, {IDOK, "完成図書提出データの読込みは正常に終了しました"}}))
      << Shown();
  ASSERT_NE(source, target);
  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
  ASSERT_TRUE(pRead) << Shown();
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  std::vector<std::string> stored = StoredFiles(pRead->GetChild("完成図書データ"), Data());
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()), stored);
  EXPECT_EQ(14u, stored.size());
  EXPECT_FALSE(fs::exists(Con(target) + "/" + fs::path(DlvFile(target)).stem().string() + ".lck"));
}

// Crafted deliveries into a construction that has documents: names that
// lead out of the delivery, absolute and drive names and missing files are
// left out while the rest comes in; a delivery without its index DTD and a
// construction another program holds are refused and keep the documents.
// The library's check before a completion-documents delivery: a record
// of a sub-binder (the second 実施仕様書) whose title was blanked is one
// row, by the sub-binder the tree shows, the record's place in its list and
// the item; the record with its title is not.
TEST_P(MechEndToEnd, CheckBeforeADeliveryNamesTheBlankedRecordOfASubBinder) {
  long source = NewConstruction(u8"機械点検");
  ASSERT_NO_FATAL_FAILURE(Plant(source));
  std::unique_ptr<CNodeOb> pTree(Load(DlvFile(source)));
  ASSERT_TRUE(pTree);
  CNodeOb* pSpec = mech::FindKindNode(pTree.get(), "b_spc");
  ASSERT_TRUE(pSpec);
  CNodeList records(0);
  pSpec->GetChildNodes(CString("実施仕様書情報"), &records);
  ASSERT_EQ(2, records.GetSize());
  CNodeOb* pTitle = records.GetObjectA(1)->GetChild("資料名");
  ASSERT_TRUE(pTitle);
  pTitle->DelAllChild(1);
  ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(source)), 0));

  CStringArray rows;
  int n = XmlLibInputCheck(db->Open(source), &rows);
  ASSERT_GT(n, 0) << Shown();
  ASSERT_EQ(n, rows.GetSize());
  const CString blanked = pSpec->EleName() + "\t2\t\t資料名\t";
  int named = 0;
  std::string all;
  for (int i = 0; i < rows.GetSize(); ++i) {
    all += pet::Utf8(std::string(rows[i])) + "\n";
    if (rows[i].Find(blanked) == 0) ++named;
    EXPECT_EQ(-1, rows[i].Find("仕様書その1")) << "a complete record is listed";
  }
  EXPECT_EQ(1, named) << all;
}

TEST_P(MechEndToEnd, CraftedDeliveriesAreRefusedOrReadSafely) {
  long source = NewConstruction(u8"機械細工");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  Rename(source, u8"細工元");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target, {{IDYES, "工事名『"}, {IDOK, "正常に終了しました"}})) << Shown();
  WriteText(fs::path(out.path).parent_path().string() + "/secret.pdf", "outside the delivery");

  const std::vector<std::pair<int, const char*>> again = {
      {IDYES, "工事名『"}, {IDYES, "既に同名の工事が存在します"}, {IDYES, "本当に実行してもよろしいですか"}};
  struct Case {
    const char* what;
    const char* name;      // the first delivered name of B実施仕様書, or null
    bool dropIndexDtd;
    bool held;
    int result;
    const char* message;   // what the refusal shows, or null
  };
  const Case cases[] = {
      {"parent step", "..\\..\\secret.pdf", false, false, 1, nullptr},
      {"parent step, slash", "../../secret.pdf", false, false, 1, nullptr},
      {"absolute", "C:\\secret.pdf", false, false, 1, nullptr},
      {"drive relative", "D:secret.pdf", false, false, 1, nullptr},
      {"root", "\\secret.pdf", false, false, 1, nullptr},
      {"missing file", "MISSING.PDF", false, false, 1, nullptr},
      {"no index DTD", nullptr, true, false, 0, "ファイル構成"},
      {"held by another program", nullptr, false, true, 0, "[WS02]suzuki"},
  };
  const std::string crafted = fs::path(out.path).parent_path().string() + "/" +
                              fs::path(out.path).filename().string() + "_crafted";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(crafted);
    fs::copy(out.path, crafted, fs::copy_options::recursive);
    std::string bs = crafted + "/K_BOOK/B_SPC/BS.XML";
    std::string xmlText = ReadText(bs);
    std::string first;
    if (c.name) {
      const std::string open = "<オリジナルファイル名>";
      size_t at = xmlText.find(open);
      ASSERT_NE(std::string::npos, at);
      at += open.size();
      size_t end = xmlText.find('<', at);
      first = xmlText.substr(at, end - at);
      xmlText.replace(at, end - at, c.name);
      WriteText(bs, xmlText);
    }
    if (c.dropIndexDtd) fs::remove(crafted + "/IND_MC01.DTD");
    const std::string before = ReadText(DlvFile(target));
    LockHolder holder;
    if (c.held) ASSERT_TRUE(holder.Take(DlvFile(target), crafted + ".ready"));

    std::vector<std::pair<int, const char*>> answers = again;
    if (c.message) answers.push_back({IDOK, c.message});
    if (!c.result) answers.push_back({IDOK, ""});
    answers.push_back({IDOK, c.result ? "正常に終了しました" : "処理は中断されました"});
    long into = target;
    EXPECT_EQ(c.result, Import(crafted, into, answers)) << Shown();
    EXPECT_EQ(target, into);
    std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
    ASSERT_TRUE(pRead);
    if (!c.result) {
      // The documents stay as they were.
      EXPECT_EQ(before, ReadText(DlvFile(target)));
      EXPECT_TRUE(WasShown(c.message)) << Shown();
      continue;
    }
    // The refused entry is left out, the rest of its item comes in.
    CNodeOb* spc = mech::FindKindNode(pRead.get(), "b_spc");
    ASSERT_TRUE(spc);
    CNodeList items(0);
    ASSERT_EQ(2, spc->GetChildNodes("実施仕様書情報", &items));
    CNodeList records(0);
    EXPECT_EQ(0, items.GetObjectA(0)->GetChildNodes("オリジナルファイル情報", &records));
    CNodeList second(0);
    EXPECT_EQ(2, items.GetObjectA(1)->GetChildNodes("オリジナルファイル情報", &second));
    for (auto& e : fs::recursive_directory_iterator(Data()))
      EXPECT_NE("secret.pdf", e.path().filename().string()) << e.path();
    EXPECT_EQ(13u, StoredFiles(pRead->GetChild("完成図書データ"), Data()).size());
  }
}

// ---- A delivery killed at any moment ----------------------------------------------------

// A delivery written by a child process that is killed at a random moment
// while it writes: every XML left in its folder is whole, and an index
// stands only beside every file of the whole delivery.
class MechKilledDelivery : public MechEndToEnd {};

// Run as a child process by the test below: plants a construction, says
// where it delivers, delivers once, says so and waits to be killed.
TEST_P(MechKilledDelivery, DISABLED_DeliverUntilKilled) {
  const char* ready = std::getenv("MECH_KILL_READY");
  ASSERT_NE(nullptr, ready);
  long con = NewConstruction(u8"機械中断");
  Plant(con);
  auto announce = [](const std::string& file, const std::string& text) {
    WriteText(file + ".part", text);
    fs::rename(file + ".part", file);
  };
  announce(ready, out.path);
  int result = Deliver(con);
  announce(std::string(ready) + ".done", std::to_string(result));
  for (;;) pause();
}

// Whether the folder holds nothing (or is not there).
bool Empty(const std::string& folder) {
  std::error_code ec;
  bool empty = fs::is_empty(folder, ec);
  return ec || empty;
}

// The files of a delivery folder (relative) with their sizes.
std::map<std::string, uintmax_t> FileSizes(const std::string& folder) {
  std::map<std::string, uintmax_t> sizes;
  for (const std::string& f : Tree(folder)) sizes[f] = fs::file_size(folder + "/" + f);
  return sizes;
}

TEST_P(MechKilledDelivery, KilledDeliveryLeavesNoTornFiles) {
  const int kRounds = std::getenv("MECH_KILL_ROUNDS") ? std::atoi(std::getenv("MECH_KILL_ROUNDS")) : 40;
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::mt19937 rng(69);
  std::map<std::string, uintmax_t> whole;  // the files of a delivery that ran to its end
  double span = 0;                         // seconds from the child's start of the delivery to its end
  double first = 0;                        // ... to its first folder
  int torn = 0, indexWithoutFiles = 0, complete = 0, cut = 0, noIndex = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The child's scratch folders (its database, program folder and
    // delivery) lie below a folder of the round's own, gone with it.
    const std::string scratch = out.path + "/round" + std::to_string(round);
    fs::create_directories(scratch);
    const std::string ready = scratch + "/ready";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TMPDIR", scratch.c_str(), 1);
      setenv("MECH_KILL_READY", ready.c_str(), 1);
      // The child lays out a program folder of its own from the build's.
      setenv("SUITE_BIN_DIR", program.oldBin.c_str(), 1);
      execl(self, self, "--gtest_also_run_disabled_tests",
            "--gtest_filter=*MechKilledDelivery.DISABLED_DeliverUntilKilled*", static_cast<char*>(nullptr));
      _exit(127);
    }
    auto waitFor = [&](const std::string& file) {
      for (int i = 0; i < 24000 && !fs::exists(file); ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
          pid = 0;
          return false;
        }
        usleep(5000);
      }
      return fs::exists(file);
    };
    bool started = waitFor(ready);
    auto begun = std::chrono::steady_clock::now();
    if (started && round == 0) {
      // The first delivery runs to its end: what a whole one holds, when
      // its first folder appears and how long it takes.
      const std::string folder = ReadText(ready);
      for (int i = 0; i < 120000 && !fs::exists(ready + ".done"); ++i) {
        if (first == 0 && !Empty(folder))
          first = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        usleep(500);
      }
      EXPECT_TRUE(fs::exists(ready + ".done"));
      span = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    } else if (started) {
      // The kills fall while the delivery writes: at a random moment after
      // its first folder appeared, up to a little past its end.
      const std::string folder = ReadText(ready);
      for (int i = 0; i < 120000 && Empty(folder) && !fs::exists(ready + ".done"); ++i) usleep(200);
      std::uniform_real_distribution<double> at(0.0, (span - first) * 1.1);
      usleep(static_cast<useconds_t>(at(rng) * 1e6));
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(started) << "the delivering child did not start";
    const std::string delivered = ReadText(ready);
    ASSERT_FALSE(delivered.empty());
    if (round == 0) {
      ASSERT_EQ("1", ReadText(ready + ".done"));
      whole = FileSizes(delivered);
      ASSERT_TRUE(whole.count("INDEX_C.XML"));
      ASSERT_TRUE(whole.count("OTHRS/OTHRS.XML"));
    }
    // Every XML there is whole, as xmllint reads it.
    bool roundTorn = false;
    for (const std::string& xml : XmlFiles(delivered)) {
      std::string complaint = kittest::XmlLintComplaint(xml);
      if (!complaint.empty()) {
        roundTorn = true;
        ADD_FAILURE() << xml << ": " << complaint;
      }
    }
    torn += roundTorn;
    // An index stands only beside the whole delivery.
    std::map<std::string, uintmax_t> now = FileSizes(delivered);
    if (now.count("INDEX_C.XML")) {
      bool all = true;
      for (const auto& [name, size] : whole) {
        auto it = now.find(name);
        if (it == now.end() || it->second != size) {
          all = false;
          ADD_FAILURE() << "the index stands without " << name << " whole";
        }
      }
      if (all) ++complete; else ++indexWithoutFiles;
    } else if (now.empty()) {
      ++noIndex;
    } else {
      ++cut;
    }
    fs::remove_all(scratch);
  }
  std::printf("[ kills ] %d rounds (delivery %.2f s, writing from %.2f s): %d torn XML, %d index without its files; %d whole, "
              "%d cut before the index, %d killed before any file\n",
              kRounds, span, first, torn, indexWithoutFiles, complete - 1, cut, noIndex);
  EXPECT_EQ(0, torn);
  EXPECT_EQ(0, indexWithoutFiles);
  // The kills fell into the writing, or the test saw nothing.
  EXPECT_GT(cut, 0);
}

INSTANTIATE_TEST_SUITE_P(Mekan16, MechKilledDelivery,
                         testing::Values(std::make_tuple(dbms::Engine::SQLite, 0)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>&) {
                           return std::string("SQLite_Mekan16");
                         });

// Each binder XML of the delivery goes back through the document
// program's data import into a new construction: nothing for the checks to
// mend, every record with its items and original files.
TEST_P(MechEndToEnd, EachBinderXmlReadsBackThroughTheDataImport) {
  long source = NewConstruction(u8"機械個別元");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  COutXmlMech prepared(Row(), pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  long target = NewConstruction(u8"機械個別先");
  CMechDoc doc(Row());
  OpenEmpty(doc, target);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(doc.GetTreeData());
  int nBinders = 0;
  // The ledger check reads the ledger files beside the chosen XML.
  auto chosen = [&doc](const std::string&, const CString& xml) { doc.SetImportFilePath(xml); };
  for (const kittest::BinderRead& r : kittest::ReadEachBinderBack(doc, out.path, chosen)) {
    SCOPED_TRACE(r.xml);
    ++nBinders;
    EXPECT_EQ("", r.findings);
    EXPECT_GT(r.records, 0);
    EXPECT_EQ(r.records, r.imported);
  }
  EXPECT_EQ(10, nBinders);
  EXPECT_EQ(Documents(pSource.get()), Documents(doc.GetTreeData()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(doc.GetTreeData()->GetChild("完成図書データ"), Data()));
}

// The ledger binder's import dialog reads the ledger files beside the XML
// the user chose, whichever window is active meanwhile: with another window
// in front the ledger's original file is kept, not taken for "neither an
// equipment nor a facility ledger" and dropped.
TEST_P(MechEndToEnd, TheLedgerImportKeepsItsOriginalsWhileAnotherWindowIsActive) {
  long source = NewConstruction(u8"台帳元");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  std::string ledgerXml;
  for (auto& e : fs::recursive_directory_iterator(out.path))
    if (e.path().filename() == "DL.XML") ledgerXml = e.path().string();
  ASSERT_FALSE(ledgerXml.empty());

  long target = NewConstruction(u8"台帳先");
  CMechDoc doc(Row());
  OpenEmpty(doc, target);
  ASSERT_FALSE(HasFatalFailure());
  CNodeOb* pBinder = mech::FindKindNode(doc.GetTreeData(), "d_ldr");
  ASSERT_TRUE(pBinder);

  CDataImportDlg dlg(pBinder);
  dlg.m_pDoc = &doc;
  hook.Clear();
  AfxFileAnswer file;
  file.paths.push_back(win::ToWindowsPath(ledgerXml));
  hook.AnswerFileDialog(file);
  std::string log;
  hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
    auto settle = [&] {
      for (int i = 0; i < 20000 && dlg.IsRunning(); ++i) {
        AfxPumpPendingMessages();
        usleep(500);
      }
      for (int i = 0; i < 20; ++i) AfxPumpPendingMessages();
    };
    // Another window of the desktop comes to the front.
    auto* other = new CFrameWnd;
    other->Create(nullptr, "other");
    other->ShowWindow(SW_SHOW);
    other->SetForegroundWindow();
    AfxPumpPendingMessages();
    EXPECT_NE(d, CWnd::GetActiveWindow());
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    settle();
    AfxTestHook::Click(d, IDOK);
    settle();
    log = pet::Utf8(AfxTestHook::GetText(d, IDC_EDEL_IMPORT_MESSAGE));
    other->DestroyWindow();
    return IDCANCEL;
  });
  dlg.DoModal();
  CNodeOb* pItem = mech::FindKindNode(doc.GetTreeData(), "d_ldr")->GetChild("台帳情報");
  ASSERT_TRUE(pItem) << log;
  EXPECT_TRUE(pItem->GetChild("オリジナルファイル情報")) << log;
}

INSTANTIATE_TEST_SUITE_P(Modules, MechEndToEnd,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                                      testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index)) +
                                  "_" + kModules[std::get<1>(info.param)].word;
                         });

}  // namespace
