// A construction of each DTD 02 module delivered through the photo delivery
// library and read back through its import, on the engine under test: every
// delivered XML against the DTD beside it, the documents read into another
// construction as the same tree with byte-equal files, and crafted
// deliveries refused or read safely with the old documents kept.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ApiDialogs.h"
#include "Construction.h"
#include "CopyDlg.h"
#include "D02Doc.h"
#include "D02Module.h"
#include "ModuleHost.h"
#include "D02OutXml.h"
#include "DocUtil.h"
#include "Enterprise.h"
#include "ExactTree.h"
#include "NodeOb.h"
#include "PeResource.h"
#include "PhotoExport.h"
#include "ReadXml.h"
#include "Settings.h"
#include "Wizard.h"
#include "WriteXml.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "fixture.h"

namespace fs = std::filesystem;
using namespace pet;

namespace {

struct ModuleCase {
  const char* word;         // the module's file word
  d02::ModuleIndex index;   // its row of the family
  int standard;             // the construction's applied standard (fixture number)
  int choice;               // its place in the standard choice of an import, when one is offered
  const char* folderXmls;   // the folder XMLs' DTD_version
};
const ModuleCase kModules[] = {
    {"Aquor", d02::kAquor, 3, 0, "02"},
    {"Agrin", d02::kAgrin, 2, 0, "02_200304"},
    {"Landor", d02::kLandor, 0, 0, "02"},
    {"Harbo", d02::kHarbo, 1, 1, "02"},
    {"Voltra", d02::kVoltra, 6, 0, "02"},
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

// The documents of a tree as the comparison sees them: the 特記仕様書
// files have no XML of their own (their files come back alone and
// are compared as files).
std::string Documents(CNodeOb* pTree, const char* spec) {
  std::unique_ptr<CNodeOb> p(pTree->GetChild("完成図書データ")->CreateClon());
  if (CNodeOb* pSpec = p->GetChild(spec)) p->DelChild(pSpec, 1);
  DeleteAllAtt(p.get());
  DeleteFilePath(p.get());
  StripEmpty(p.get());
  return TreeText(p.get());
}

class D02EndToEnd : public kittest::EndToEnd {
 protected:
  D02EndToEnd() : EndToEnd("d02dlv") {}
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(std::get<0>(GetParam()));
    // The program folder leaves the general civil works module to the photo
    // library's test module: the module under test is put in.
    const std::string lib = std::string("lib") + M().word + ".so";
    program.Put(lib, program.oldBin + "/" + lib);
    ASSERT_NO_FATAL_FAILURE(Open(Row().prefix, M().word));
  }

  const ModuleCase& M() const { return kModules[std::get<1>(GetParam())]; }
  const d02::D02Module& Row() const { return d02::Module(M().index); }
  const char* Spec() const { return d02::SpecBinder(Row()); }
  void Org(CNodeOb* pItem, long con, const std::string& kind, const char* nameEle, const char* name,
           const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, nameEle, name);
    Add(o, "file_path", Rel(con, kind + "\\00000\\" + name).c_str());
    WriteText(Con(con) + "/" + kind + "/00000/" + name, bytes);
  }
  CNodeOb* Title(CNodeOb* pBinder, const char* item, const char* nameEle, const char* title) {
    CNodeOb* t = Add(pBinder, item);
    t->AddAtt(CString("folder_name"), CString("00000"));
    Add(t, nameEle, title);
    return t;
  }
  void Drawing(CNodeOb* pBinder, long con, const std::string& kind, const char* title, const char* file) {
    CNodeOb* d = Add(pBinder, "図面情報");
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    WriteText(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
  }

  // A new construction's documents as the module lays them out (the output
  // job converts the tree), with items in every binder.
  void Plant(long con) {
    using PFN_Empty = CNodeOb* (*)();
    auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
    ASSERT_NE(nullptr, empty);
    std::unique_ptr<CNodeOb> pTree(empty());
    ASSERT_TRUE(pTree);
    auto bind = [&](const char* k) { return d02::FindKindNode(pTree.get(), k); };
    Drawing(bind("drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21");
    Drawing(bind("drawings"), con, "DRAWINGS", "平面図", "C0PL002Z.P21");
    CNodeOb* s = Add(bind("spec"), "図面情報");
    Add(s, "file_path", Rel(con, "SPEC\\tokki.pdf").c_str());
    WriteText(Con(con) + "/SPEC/tokki.pdf", "tokki shiyousho");
    CNodeOb* m = Title(bind("meet"), "打合せ簿情報", "打合せ簿名称", "据付協議");
    Add(m, "打合せ簿種類", "協議");
    Org(m, con, "MEET", "打合せ簿オリジナルファイル名", "kyogi.pdf", "meet pdf");
    Org(m, con, "MEET", "打合せ簿オリジナルファイル名", "kyogi.xls", "meet sheet");
    CNodeOb* p = Title(bind("plan"), "施工計画書情報", "施工計画書名称", "全体計画");
    Org(p, con, "PLAN", "施工計画書オリジナルファイル名", "plan.doc", "plan doc");
    Drawing(bind("drawingf"), con, "DRAWINGF", "完成平面図", "C1PL001Z.P21");
    CNodeOb* o = Title(bind("othrs"), "その他資料情報", "資料名", "段階確認");
    Add(o, "その他資料種類", "段階確認書");
    Org(o, con, "OTHRS", "その他資料オリジナルファイル名", "check.pdf", "check pdf");
    // The electrical module's facility documents: an item with two files.
    if (CNodeOb* pFacility = bind("facility")) {
      CNodeOb* f = Title(pFacility, "設備図書情報", "設備図書名称", "受変電設備取扱説明書");
      Org(f, con, "FACILITY", "設備図書オリジナルファイル名", "manual.pdf", "manual pdf");
      Org(f, con, "FACILITY", "設備図書オリジナルファイル名", "wiring.doc", "wiring doc");
    }
    CExactTree(pTree.get(), chk.get()).FillUp();
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }

  long NewConstruction(const char* name) {
    long con = db->Construction(M().standard, name);
    PhotoSpec photo;
    photo.file = "jpg";
    photo.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"堰"},
                    {u8"写真タイトル", u8"据付状況"}, {u8"撮影年月日", "20260415"}};
    db->Photo(con, db->Box(con, db->RootBox(con), u8"堰"), photo);
    return con;
  }

  int Deliver(long con) { return EndToEnd::Deliver(con, Row().criterion); }
  // A new construction takes the module's standard where the user is asked
  // to choose.
  int Import(const std::string& folder, long& target, const std::vector<std::pair<int, const char*>>& answers) {
    return EndToEnd::Import(folder, target, answers, M().choice);
  }
};

TEST_P(D02EndToEnd, DeliveryIsValidAndReadsBackIntoAnotherConstruction) {
  long source = NewConstruction(u8"往復工事");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  // Every folder the index names is a folder of the delivery.
  EXPECT_EQ("", Lines(IndexFoldersNotOnDisk(out.path)));

  std::vector<std::string> xml = XmlFiles(out.path);
  for (const char* must : {"INDEX_C.XML", "DRAWINGS/DRAWINGS.XML", "MEET/MEET.XML", "PLAN/PLAN.XML",
                           "DRAWINGF/DRAWINGF.XML", "OTHRS/OTHRS.XML"})
    EXPECT_NE(xml.end(), std::find(xml.begin(), xml.end(), out.path + "/" + must)) << must;
  // Every XML against the DTD beside it, the water agency's technical
  // information index among them.
  if (Row().techIndexFile) {
    EXPECT_NE(xml.end(), std::find(xml.begin(), xml.end(), out.path + "/" + Row().techIndexFile));
    EXPECT_TRUE(fs::exists(out.path + "/" + d02::kTechDtd));
  }
  for (const auto& [f, complaint] : XmlLintEach(xml)) EXPECT_EQ("", complaint) << f;
  EXPECT_NE(std::string::npos,
            ReadText(out.path + "/MEET/MEET.XML").find(std::string("DTD_version=\"") + M().folderXmls + "\""));
  std::vector<std::string> files = Tree(out.path);
  for (const char* must : {"DRAWINGS/C0PL001Z.P21", "DRAWINGS/SPEC/SPEC01.PDF", "MEET/ORG/M0001_01.PDF",
                           "MEET/ORG/M0001_02.XLS", "PLAN/ORG/PLA01_01.DOC", "OTHRS/ORG/CHK01_01.PDF",
                           "DRAWINGF/C1PL001Z.P21"})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), must)) << must << " in\n" << Lines(files);
  if (d02::FindKind(Row(), "facility")) {
    EXPECT_EQ("", XmlLint(out.path + "/FACILITY/FACILITY.XML"));
    for (const char* must : {"FACILITY/ORG/FCL01_01.PDF", "FACILITY/ORG/FCL01_02.DOC"})
      EXPECT_NE(files.end(), std::find(files.begin(), files.end(), must)) << must << " in\n" << Lines(files);
  }

  // The output job converted the stored tree (nobody else held it).
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  CString version;
  pSource->GetChild("manage_info")->GetChildText(CString("dlv_version"), &version);
  EXPECT_EQ(CString("6"), version);
  COutXmlD02 prepared(Row(), pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  Rename(source, u8"元工事");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target,
                      {{IDYES, "工事名『"}, {IDOK, "完成図書提出データの読込みは正常に終了しました"}}))
      << Shown();
  ASSERT_NE(source, target);
  // The new construction is of the module's standard, read by the module.
  ASSERT_NE(nullptr, db->Open(target));
  EXPECT_EQ(CString(Row().criterion), db->Open(target)->GetCriterionName());
  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
  ASSERT_TRUE(pRead) << Shown();
  EXPECT_EQ(Documents(pSource.get(), Spec()), Documents(pRead.get(), Spec()));
  std::vector<std::string> stored = StoredFiles(pRead->GetChild("完成図書データ"), Data());
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()), stored);
  EXPECT_EQ(d02::FindKindNode(pSource.get(), "facility") ? 10u : 8u, stored.size());
}

// Crafted deliveries into a construction that has documents: names that
// lead out of the delivery are left out while the rest comes in; a delivery
// without its index DTD is refused and keeps the documents.
TEST_P(D02EndToEnd, CraftedDeliveriesAreRefusedOrReadSafely) {
  long source = NewConstruction(u8"細工工事");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  Rename(source, u8"細工元");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target, {{IDYES, "工事名『"}, {IDOK, "正常に終了しました"}})) << Shown();
  ImportCraftedCopies(target, "MEET/MEET.XML", "打合せ簿オリジナルファイル名", Row().indexDtd, M().choice, [&](CNodeOb* pRead) {
    CNodeOb* meet = d02::FindKindNode(pRead, "meet");
    ASSERT_TRUE(meet);
    CNodeList items(0);
    ASSERT_EQ(1, meet->GetChildNodes("打合せ簿情報", &items));
    CNodeList records(0);
    EXPECT_EQ(1, items.GetObjectA(0)->GetChildNodes("オリジナルファイル情報", &records));
    EXPECT_EQ(d02::FindKindNode(pRead, "facility") ? 9u : 7u, StoredFiles(pRead->GetChild("完成図書データ"), Data()).size());
  });
}

// Each binder XML of the delivery goes back through the document
// program's data import into a new construction: nothing for the checks to
// mend, every record with its items and original files.
TEST_P(D02EndToEnd, EachBinderXmlReadsBackThroughTheDataImport) {
  long source = NewConstruction(u8"個別受入元");
  Plant(source);
  ASSERT_EQ(1, Deliver(source)) << Shown();
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  COutXmlD02 prepared(Row(), pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  long target = NewConstruction(u8"個別受入先");
  using PFN_Empty = CNodeOb* (*)();
  auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  ASSERT_NE(nullptr, empty);
  fs::create_directories(Con(target));
  modkit::HostValues host;
  host.dataPath = Win(Data());
  host.settingPath = Win(Data());
  host.conNumber = target;
  CD02Doc doc(Row());
  doc.SetHostValues(host);
  doc.SetTreeData(empty());
  ASSERT_TRUE(doc.GetTreeData());
  int nBinders = 0;
  for (const kittest::BinderRead& r : kittest::ReadEachBinderBack(doc, out.path)) {
    SCOPED_TRACE(r.xml);
    ++nBinders;
    EXPECT_EQ("", r.findings);
    EXPECT_GT(r.records, 0);
    EXPECT_EQ(r.records, r.imported);
  }
  EXPECT_EQ(d02::FindKind(Row(), "facility") ? 7 : 6, nBinders);
  EXPECT_EQ(Documents(pSource.get(), Spec()), Documents(doc.GetTreeData(), Spec()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(doc.GetTreeData()->GetChild("完成図書データ"), Data()));
}

INSTANTIATE_TEST_SUITE_P(Modules, D02EndToEnd,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0, 1, 2, 3, 4)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                                      testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index)) +
                                  "_" + kModules[std::get<1>(info.param)].word;
                         });

}  // namespace
