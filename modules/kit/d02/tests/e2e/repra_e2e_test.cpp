// The building repair works module from the program folder, driven through
// the photo delivery library's delivery and import on the engine under
// test: a new construction's documents in all ten binders are delivered in
// the module's own folders (every XML valid against the DTD beside it, the
// files under the module's names) and read back into another construction
// as the same tree with byte-equal files.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Construction.h"
#include "D02RepraDoc.h"
#include "D02RepraIO.h"
#include "ModuleHost.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "NodeOb.h"
#include "PhotoExport.h"
#include "WriteXml.h"
#include "fixture.h"

namespace fs = std::filesystem;
using namespace pet;

namespace {

using kittest::Add;
using kittest::IndexFoldersNotOnDisk;
using kittest::Lines;
using kittest::Load;
using kittest::StoredFiles;
using kittest::StripEmpty;
using kittest::TreeText;
using kittest::Win;

constexpr int kRepraStandard = 7;  // 国土交通省(営繕工事) of the fixture's table

std::string Documents(CNodeOb* pTree) {
  std::unique_ptr<CNodeOb> p(pTree->GetChild("完成図書データ")->CreateClon());
  DeleteAllAtt(p.get());
  DeleteFilePath(p.get());
  StripEmpty(p.get());
  return TreeText(p.get());
}

class RepraEndToEnd : public kittest::EndToEnd {
 protected:
  RepraEndToEnd() : EndToEnd("repradlv") {}
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(std::get<0>(GetParam()));
    program.Put("libRepra.so", program.oldBin + "/libRepra.so");
    ASSERT_NO_FATAL_FAILURE(Open("repra", "Repra"));
  }

  // A new construction's tree as the module makes it (layout 2; the output
  // job converts it), with one item in every binder: a main file and two
  // originals in the item's folder. `blanked`: the kind whose document has
  // no 資料名称 text.
  void Plant(long con, const char* blanked = nullptr) {
    using PFN_Empty = CNodeOb* (*)();
    auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
    ASSERT_NE(nullptr, empty);
    std::unique_ptr<CNodeOb> pTree(empty());
    ASSERT_TRUE(pTree);
    int n = 0;
    const repra::RepraKind* kinds = repra::Kinds(&n);
    for (int i = 0; i < n; ++i) {
      const repra::RepraKind& k = kinds[i];
      CNodeOb* pBinder = pTree->GetChildByPath(CString("dlvdata\\完成図書データ\\") + k.element);
      ASSERT_NE(nullptr, pBinder) << k.element;
      CNodeOb* pItem = Add(pBinder, repra::ItemElement(k.drawing));
      pItem->AddAtt(CString("folder_name"), CString("00000"));
      const std::string folder = k.folder;
      if (k.drawing) {
        Add(pItem, "図面名称", "一階平面図");
        Add(pItem, "図面番号", "1");
        Add(pItem, "電子成果物の有無", "1");
      } else {
        Add(pItem, "資料大分類", k.element);
        const bool blank = blanked && std::string(blanked) == k.element;
        Add(pItem, "資料名称", blank ? "" : (folder + " main").c_str());
        Add(pItem, "資料作成日", "2026-04-15");
      }
      Add(pItem, "file_path", Rel(con, folder + "\\main.pdf").c_str());
      WriteText(Con(con) + "/" + folder + "/main.pdf", folder + " main file");
      for (const char* org : {"source.doc", "sheet.xls"}) {
        CNodeOb* pOrg = Add(pItem, repra::OrgElement(k.drawing));
        Add(pOrg, repra::OrgNameElement(k.drawing), org);
        Add(pOrg, "file_path", Rel(con, folder + "\\00000\\" + org).c_str());
        WriteText(Con(con) + "/" + folder + "/00000/" + org, folder + " original " + org);
      }
    }
    CExactTree(pTree.get(), chk.get()).FillUp();
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }
};

TEST_P(RepraEndToEnd, DeliveryIsValidNamedAndReadsBackIntoAnotherConstruction) {
  long source = db->Construction(kRepraStandard, u8"改修工事");
  Plant(source);
  ASSERT_EQ(1, Deliver(source, "REPRA")) << Shown();
  // Every folder the index names is a folder of the delivery.
  EXPECT_EQ("", Lines(IndexFoldersNotOnDisk(out.path)));

  // The index and the ten folders, each XML against the DTD beside it.
  std::vector<std::string> xml = XmlFiles(out.path);
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  std::vector<std::string> must = {"INDEX_C.XML"};
  for (int i = 0; i < n; ++i) must.push_back(std::string(kinds[i].folder) + "/" + kinds[i].xml);
  for (const std::string& m : must)
    EXPECT_NE(xml.end(), std::find(xml.begin(), xml.end(), out.path + "/" + m)) << m << " in\n" << Lines(xml);
  for (const auto& [f, complaint] : XmlLintEach(xml)) EXPECT_EQ("", complaint) << f;
  EXPECT_NE(std::string::npos, ReadText(out.path + "/INDEX_C.XML").find("IDXC_B01.DTD"));
  EXPECT_NE(std::string::npos, ReadText(out.path + "/SALVAGE/SALVAGE.XML").find("DTD_version=\"01\""));

  // The files under the module's names: the long prefix for the main file,
  // the short one in ORG for the originals.
  std::vector<std::string> files = Tree(out.path);
  for (const char* name : {"PLAN/PLAN001.PDF", "PLAN/ORG/PL001_01.DOC", "PLAN/ORG/PL001_02.XLS",
                           "SCHEDULE/SCHED001.PDF", "SALVAGE/SALVE001.PDF", "SALVAGE/ORG/SA001_02.XLS",
                           "DRAWINGF/DRAWF001.PDF", "DRAWINGF/ORG/DF001_01.DOC", "OTHRS/OTHRS001.PDF"})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), name)) << name << " in\n" << Lines(files);
  EXPECT_EQ("SALVAGE main file", ReadText(out.path + "/SALVAGE/SALVE001.PDF"));

  // The output job converted the stored tree (nobody else held it).
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  CString version;
  pSource->GetChild("manage_info")->GetChildText(CString("dlv_version"), &version);
  EXPECT_EQ(CString("6"), version);
  COutXmlRepra prepared(pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  Rename(source, u8"改修元");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target, {{IDYES, "工事名『"}, {IDOK, "完成図書提出データの読込みは正常に終了しました"}},
                      0))
      << Shown();
  ASSERT_NE(source, target);
  ASSERT_NE(nullptr, db->Open(target));
  EXPECT_EQ(CString("REPRA"), db->Open(target)->GetCriterionName());
  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
  ASSERT_TRUE(pRead) << Shown();
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  std::vector<std::string> stored = StoredFiles(pRead->GetChild("完成図書データ"), Data());
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()), stored);
  EXPECT_EQ(30u, stored.size());
}

// Crafted deliveries into a construction that has documents: original-file
// names that lead out of the delivery are left out while the rest comes in;
// a delivery without its index DTD is refused and keeps the documents.
// The library's check before a completion-documents delivery, on a tree
// of the module's first layout (which the output job converts): the one
// document whose 資料名称 was blanked is named by its binder, its place in
// the list and the item.
TEST_P(RepraEndToEnd, CheckBeforeADeliveryNamesTheBlankedDocument) {
  long source = db->Construction(kRepraStandard, u8"改修点検");
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  const repra::RepraKind* k = nullptr;
  for (int i = 0; i < n && !k; ++i)
    if (!kinds[i].drawing) k = &kinds[i];
  ASSERT_TRUE(k);
  ASSERT_NO_FATAL_FAILURE(Plant(source, k->element));

  CStringArray rows;
  ASSERT_GT(XmlLibInputCheck(db->Open(source), &rows), 0) << Shown();
  const CString blanked = CString(k->element) + "\t1\t\t資料名称\t";
  std::string all;
  int named = 0;
  for (int i = 0; i < rows.GetSize(); ++i) {
    all += Utf8(std::string(rows[i])) + "\n";
    if (rows[i].Find(blanked) == 0) ++named;
  }
  EXPECT_EQ(1, named) << all;
}

TEST_P(RepraEndToEnd, CraftedDeliveriesAreRefusedOrReadSafely) {
  long source = db->Construction(kRepraStandard, u8"細工工事");
  Plant(source);
  ASSERT_EQ(1, Deliver(source, "REPRA")) << Shown();
  Rename(source, u8"細工元");
  long target = -1;
  ASSERT_EQ(1, Import(out.path, target, {{IDYES, "工事名『"}, {IDOK, "正常に終了しました"}}, 0)) << Shown();
  ImportCraftedCopies(target, "SALVAGE/SALVAGE.XML", "資料オリジナルファイル名", "IDXC_B01.DTD", 0, [&](CNodeOb* pRead) {
    // The salvage item came in with the one original that stays inside.
    CNodeOb* pItem = pRead->GetChildByPath("dlvdata\\完成図書データ\\発生材関係資料\\資料情報");
    ASSERT_TRUE(pItem);
    CNodeList records(0);
    EXPECT_EQ(1, pItem->GetChildNodes("資料オリジナルファイル情報", &records));
    EXPECT_EQ(29u, StoredFiles(pRead->GetChild("完成図書データ"), Data()).size());
  });
}

// Each of the ten binder XMLs goes back through the document program's
// data import into a new construction: nothing for the checks to mend,
// every item with its main file and originals.
TEST_P(RepraEndToEnd, EachBinderXmlReadsBackThroughTheDataImport) {
  long source = db->Construction(kRepraStandard, u8"個別改修元");
  Plant(source);
  ASSERT_EQ(1, Deliver(source, "REPRA")) << Shown();
  std::unique_ptr<CNodeOb> pSource(Load(DlvFile(source)));
  ASSERT_TRUE(pSource);
  COutXmlRepra prepared(pSource.get(), Win(Data()), static_cast<int>(source), chk.get());
  ASSERT_EQ(1, prepared.PrepareOutData());

  long target = db->Construction(kRepraStandard, u8"個別改修先");
  using PFN_Empty = CNodeOb* (*)();
  auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  ASSERT_NE(nullptr, empty);
  fs::create_directories(Con(target));
  modkit::HostValues host;
  host.dataPath = Win(Data());
  host.settingPath = Win(Data());
  host.conNumber = target;
  CRepraDoc doc;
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
  EXPECT_EQ(10, nBinders);
  std::unique_ptr<CNodeOb> pRead(doc.GetTreeData()->CreateClon());
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(pRead->GetChild("完成図書データ"), Data()));
}

INSTANTIATE_TEST_SUITE_P(Modules, RepraEndToEnd, testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                               testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index));
                         });

}  // namespace
