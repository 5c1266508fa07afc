// Constructions of the 2004-2005 family's modules delivered through the photo
// delivery library and read back through its import, on the engine under
// test: the documents take the folder set their module's import asks for
// (the electrical ones INDEX_EC.XML and the facility documents), every
// delivered XML is valid against the DTD it names, and the module's import
// takes the delivery back as the same tree with byte-equal files, also into
// a new construction, which takes the standard the delivery was made under.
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
#include "Enterprise.h"
#include "D03Doc.h"
#include "D03Module.h"
#include "ModuleHost.h"
#include "D03OutXml.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "NodeOb.h"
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

// A module under test with what its constructions and drawings are made of.
struct Case {
  d03::ModuleIndex module;
  const char* standard;   // the standards list's key of its constructions (CP932)
  const char* workType;   // a standard work type of the module and its name (CP932)
  const char* workName;
  d03::ModuleIndex owner; // the 2004 module whose folder set its deliveries share
};
const Case kCases[] = {
    {d03::kAgrinVoltra17, "農林水産省(電気通信設備H16)", "3", "電源設備", d03::kVoltra16},
    {d03::kAgrinTerrak, "農林水産省(一般土木H16)", "501", "ほ場整備", d03::kTerrak},
    {d03::kHarboTerrak, "国土交通省港湾局(H16)", "1", "道路改良", d03::kTerrak},
    // The owners of the folder sets, read back binder by binder only.
    {d03::kVoltra16, "国土交通省(電気通信設備H16)", "3", "無停電電源設備", d03::kVoltra16},
    {d03::kTerrak, "国土交通省(一般土木H16)", "1", "道路改良", d03::kTerrak},
};

// The documents of a tree as the comparison sees them: 特記仕様書 has no
// XML of its own (its files come back alone and are compared as files),
// and the delivery numbers the other documents' files afresh.
void DropOthrsSerials(CNodeOb* p) {
  for (int i = p->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = p->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (p->EleName() == "オリジナルファイル情報" && c->EleName() == "シリアル番号")
      p->DelChild(c, 1);
    else
      DropOthrsSerials(c);
  }
}
std::string Documents(CNodeOb* pTree) {
  std::unique_ptr<CNodeOb> p(pTree->GetChild("完成図書データ")->CreateClon());
  if (CNodeOb* pSpec = p->GetChild("特記仕様書")) p->DelChild(pSpec, 1);
  DeleteAllAtt(p.get());
  DeleteFilePath(p.get());
  DropOthrsSerials(p.get());
  StripEmpty(p.get());
  return TreeText(p.get());
}

class D03EndToEnd : public kittest::EndToEnd {
 protected:
  D03EndToEnd() : EndToEnd("d03dlv") {}
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(std::get<0>(GetParam()));
    // The whole family, as installed: several of its standards share a
    // folder set.
    for (int i = 0; i < d03::kModuleCount; ++i) {
      const std::string lib = std::string("lib") + d03::Module(d03::ModuleIndex(i)).word + ".so";
      program.Put(lib, program.oldBin + "/" + lib);
    }
    ASSERT_NO_FATAL_FAILURE(Open(M().prefix, M().word));
  }
  const Case& C() const { return kCases[std::get<1>(GetParam())]; }
  const d03::D03Module& M() const { return d03::Module(C().module); }

  CNodeOb* Binder(CNodeOb* pTree, const char* kind) {
    CNodeOb* pList = pTree->GetChild("完成図書データ");
    for (int i = 0; pList && i < pList->GetChildCnt(); ++i)
      if (kittest::AttOf(pList->GetChild(i), "data_name") == kind) return pList->GetChild(i);
    return nullptr;
  }
  CNodeOb* Titled(CNodeOb* pParent, const char* item, const char* folder) {
    CNodeOb* t = Add(pParent, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    return t;
  }
  void Org(CNodeOb* pItem, long con, const std::string& folder, const std::string& prefix, const char* name,
           const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, (prefix + "オリジナルファイル名").c_str(), name);
    Add(o, (prefix + "オリジナルファイル日本語名").c_str(), name);
    Add(o, (prefix + "オリジナルファイル作成ソフトバージョン情報").c_str(), "WORD2003");
    Add(o, "オリジナルファイル内容", "内容");
    Add(o, "file_path", Rel(con, folder + "\\" + name).c_str());
    std::string linux = folder;
    std::replace(linux.begin(), linux.end(), '\\', '/');
    WriteText(Con(con) + "/" + linux + "/" + name, bytes);
  }
  void Drawing(CNodeOb* pBinder, long con, const std::string& kind, const char* title, const char* file) {
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "作成者名", "設計室");
    Add(d, "縮尺", "1:100");
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    Add(d, "対象工種-数値", C().workType);
    Add(d, "対象工種-概要", C().workName);
    Add(Add(d, "基準点情報"), "測地系", "01");
    WriteText(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
  }

  // The empty tree of the module at the current layout as the data tree
  // file of a construction.
  void Empty(long con) {
    std::unique_ptr<CNodeOb> pTree = EmptyTree("6");
    ASSERT_TRUE(pTree);
    fs::create_directories(Con(con));
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }

  // A construction at the current layout with items in every binder, the
  // facility documents among them.
  void Plant(long con) {
    std::unique_ptr<CNodeOb> pTree = EmptyTree("6");
    ASSERT_TRUE(pTree);

    Drawing(Binder(pTree.get(), "drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21");
    Drawing(Binder(pTree.get(), "drawingf"), con, "DRAWINGF", "完成平面図", "C1PL001Z.P21");
    CNodeOb* s = Add(Binder(pTree.get(), "spec"), "図面情報");
    s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Rel(con, "SPEC\\SPEC01.PDF").c_str());
    WriteText(Con(con) + "/SPEC/SPEC01.PDF", "tokki shiyousho");
    CNodeOb* m = Titled(Binder(pTree.get(), "meet"), "打合せ簿情報", "00000");
    Add(m, "シリアル番号", "1");
    Add(m, "打合せ簿種類", "協議");
    Add(m, "打合せ簿名称", "着手協議");
    Add(m, "発行日付", "2026-04-01");
    Org(m, con, "MEET\\00000", "打合せ簿", "kyogi.pdf", "meet pdf");
    CNodeOb* p = Titled(Binder(pTree.get(), "plan"), "施工計画書情報", "00000");
    Add(p, "シリアル番号", "1");
    Add(p, "施工計画書名称", "全体計画");
    Org(p, con, "PLAN\\00000", "施工計画書", "plan.doc", "plan doc");
    CNodeOb* sub = Add(Binder(pTree.get(), "othrs"), "サブフォルダ情報");
    sub->AddAtt(CString("data_name"), CString("sub_folder"));
    sub->AddAtt(CString("item_type"), CString("folder"));
    sub->AddAtt(CString("folder_name"), CString("00000"));
    sub->AddAtt(CString("othrs_fname"), CString("PRG"));
    Add(sub, "その他サブフォルダ名", "ORG001");
    Add(sub, "その他サブフォルダ日本語名", "工事履行報告書");
    CNodeOb* doc = Titled(sub, "その他資料情報", "00000");
    Add(doc, "資料名", "四月報告");
    Org(doc, con, "OTHRS\\00000\\00000", "", "report.pdf", "report");
    for (int i = 0; i < (M().facility ? 2 : 0); ++i) {
      const char* folder = i ? "00001" : "00000";
      CNodeOb* f = Titled(Binder(pTree.get(), "facility"), "設備図書情報", folder);
      Add(f, "シリアル番号", "0");
      Add(f, "設備図書名称", i ? "受変電設備" : "非常用発電機");
      Org(f, con, std::string("FACILITY\\") + folder, "設備図書", "panel.jpeg", i ? "panel two" : "panel one");
      if (i) Org(f, con, "FACILITY\\00001", "設備図書", "wiring.pdf", "wiring");
    }
    CExactTree(pTree.get(), chk.get()).FillUp();
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(DlvFile(con)), 0));
  }

  long NewConstruction(const char* name) {
    long con = db->Construction(0, name);
    CConstruction* c = db->Open(con);
    if (c) c->SetTekiyoKijyun(C().standard);
    PhotoSpec photo;
    photo.file = "jpg";
    photo.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"据付"},
                    {u8"写真タイトル", u8"据付状況"}, {u8"撮影年月日", "20260415"}};
    db->Photo(con, db->Box(con, db->RootBox(con), u8"電源設備"), photo);
    return con;
  }

  // A planted construction delivered, with its tree as the delivery wrote
  // it (the output job numbers the documents' files afresh).
  std::unique_ptr<CNodeOb> Delivered(const char* name, long* pSource = nullptr) {
    long source = NewConstruction(name);
    Plant(source);
    if (HasFatalFailure()) return nullptr;
    EXPECT_EQ(1, Deliver(source, M().criterion)) << Shown();
    std::unique_ptr<CNodeOb> pTree(Load(DlvFile(source)));
    if (!pTree) return nullptr;
    COutXmlD03 prepared(M(), pTree.get(), Win(Data()), static_cast<int>(source), chk.get());
    EXPECT_EQ(1, prepared.PrepareOutData());
    if (pSource) *pSource = source;
    return pTree;
  }
  // Reads the delivery into a new construction; its number, or -1.
  long IntoANewConstruction() {
    long target = -1;
    EXPECT_EQ(1, Import(out.path, target, {{IDYES, "提出データを読み込みます"}, {IDOK, "正常に終了しました"}}, 0))
        << Shown();
    return target;
  }
  CString CriterionOf(long con) {
    CConstruction* c = db->Open(con);
    return c ? c->GetCriterionName() : CString("(none)");
  }
};

std::string Text(CNodeOb* p, const char* path) {
  CNodeOb* e = p ? p->GetChildByPath(path) : nullptr;
  CString text;
  if (e) e->GetChildText(&text);
  return std::string(text);
}

// The documents' delivery takes the folder set its module's import asks
// for, not the photo delivery's set of the construction's standard number:
// the index pair and, for the electrical modules, the facility documents
// with their DTD; every XML is valid against the DTD it names, and the
// import reads it back.
TEST_P(D03EndToEnd, DeliveryHoldsTheFacilityDocumentsAndReadsBack) {
  long source = 0;
  std::unique_ptr<CNodeOb> pSource(Delivered(u8"往復工事", &source));
  ASSERT_TRUE(pSource) << Shown();
  // Every folder the index names is a folder of the delivery.
  EXPECT_EQ("", Lines(IndexFoldersNotOnDisk(out.path)));

  const std::string draw = M().drawDtd;
  std::vector<std::string> must = {M().indexXml, M().indexDtd, "DRAWINGS/DRAWINGS.XML", "DRAWINGS/" + draw,
                                   "MEET/MEET.XML", "MEET/MEET03.DTD", "PLAN/PLAN.XML", "PLAN/PLAN03.DTD",
                                   "DRAWINGF/DRAWINGF.XML", "DRAWINGF/" + draw, "OTHRS/OTHRS.XML",
                                   "OTHRS/OTHRS03.DTD", "OTHRS/ORG001/PRG01_01.PDF", "DRAWINGS/SPEC/SPEC01.PDF"};
  if (M().facility)
    must.insert(must.end(), {"FACILITY/FACILITY.XML", "FACILITY/FCL03.DTD", "FACILITY/ORG/FCL01_01.JPEG",
                             "FACILITY/ORG/FCL02_01.JPEG", "FACILITY/ORG/FCL02_02.PDF"});
  std::vector<std::string> files = Tree(out.path);
  for (const std::string& f : must)
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), f)) << f << " in\n" << Lines(files);
  const char* otherIndex = std::string(M().indexXml) == "INDEX_C.XML" ? "INDEX_EC.XML" : "INDEX_C.XML";
  EXPECT_EQ(files.end(), std::find(files.begin(), files.end(), otherIndex)) << Lines(files);
  std::vector<std::string> xml = XmlFiles(out.path);
  EXPECT_GE(xml.size(), M().facility ? 8u : 7u) << Lines(xml);
  for (const auto& [f, complaint] : XmlLintEach(xml)) EXPECT_EQ("", complaint) << f;

  // Into another construction of the same standard, through the module:
  // the documents as the delivery named them.
  long target = NewConstruction(u8"受入工事");
  ASSERT_EQ(1, Import(out.path, target, {{IDYES, "現在編集中の工事"}, {IDOK, "正常に終了しました"}}, 0)) << Shown();
  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
  ASSERT_TRUE(pRead) << Shown();
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(pRead->GetChild("完成図書データ"), Data()));
  if (M().facility) {
    CNodeOb* pFacility = Binder(pRead.get(), "facility");
    ASSERT_TRUE(pFacility);
    EXPECT_EQ(2, pFacility->GetChildCnt());
  }
}

// Several standards share a folder set, so its index DTD does not tell which
// one a delivery was made under; a new construction takes the one the
// delivered drawings state (the applied standard their module writes), and
// that standard's module reads the documents back.
TEST_P(D03EndToEnd, ANewConstructionTakesTheStandardTheDeliveryWasMadeUnder) {
  long source = 0;
  std::unique_ptr<CNodeOb> pSource(Delivered(u8"新規受入工事", &source));
  ASSERT_TRUE(pSource) << Shown();
  Rename(source, u8"元の工事");

  long target = IntoANewConstruction();
  ASSERT_GT(target, 0) << Shown();
  EXPECT_EQ(CString(M().criterion), CriterionOf(target));
  std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
  ASSERT_TRUE(pRead) << Shown();
  EXPECT_EQ(M().criterion, Text(pRead.get(), "dlvdata\\manage_info\\criterion"));
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(pRead->GetChild("完成図書データ"), Data()));

  // The same folders stating the standard whose own set it is are that
  // standard's.
  Rename(target, u8"一度目の受入");
  const d03::D03Module& owner = d03::Module(C().owner);
  for (const char* binder : {"DRAWINGS/DRAWINGS.XML", "DRAWINGF/DRAWINGF.XML"}) {
    std::string path = out.path + "/" + binder;
    std::string text = ReadText(path);
    std::string from = std::string(">") + M().standard + "<", to = std::string(">") + owner.standard + "<";
    size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << binder;
    WriteText(path, text.replace(at, from.size(), to));
  }
  long other = IntoANewConstruction();
  ASSERT_GT(other, 0) << Shown();
  EXPECT_EQ(CString(owner.criterion), CriterionOf(other));
}

// Each binder XML of a delivery the suite wrote goes back through the
// document program's data import into a new construction: the structure,
// contents and file checks find nothing to mend, and every record comes
// back with its items, attributes and original files.
class D03ReadBack : public D03EndToEnd {};

TEST_P(D03ReadBack, EachBinderXmlReadsBackThroughTheDataImport) {
  long source = 0;
  std::unique_ptr<CNodeOb> pSource(Delivered(u8"個別受入元", &source));
  ASSERT_TRUE(pSource) << Shown();
  long target = NewConstruction(u8"個別受入先");
  ASSERT_NO_FATAL_FAILURE(Empty(target));
  modkit::HostValues host;
  host.dataPath = Win(Data());
  host.settingPath = Win(Data());
  host.conNumber = target;
  CD03Doc doc(M());
  doc.SetHostValues(host);
  doc.SetTreeData(Load(DlvFile(target)));
  ASSERT_TRUE(doc.GetTreeData());
  for (const kittest::BinderRead& r : kittest::ReadEachBinderBack(doc, out.path)) {
    SCOPED_TRACE(r.xml);
    EXPECT_EQ("", r.findings);
    EXPECT_GT(r.records, 0);
    EXPECT_EQ(r.records, r.imported);
  }
  std::unique_ptr<CNodeOb> pRead(doc.GetTreeData()->CreateClon());
  EXPECT_EQ(Documents(pSource.get()), Documents(pRead.get()));
  EXPECT_EQ(StoredFiles(pSource->GetChild("完成図書データ"), Data()),
            StoredFiles(pRead->GetChild("完成図書データ"), Data()));
}

INSTANTIATE_TEST_SUITE_P(Modules, D03EndToEnd,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0, 1, 2)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                                      testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index)) +
                                  "_" + d03::Module(kCases[std::get<1>(info.param)].module).word;
                         });
INSTANTIATE_TEST_SUITE_P(Modules, D03ReadBack,
                         testing::Combine(testing::ValuesIn(dbms_testing::TestEngines()), testing::Values(0, 1, 2, 3, 4)),
                         [](const testing::TestParamInfo<std::tuple<dbms::Engine, int>>& info) {
                           return dbms_testing::EngineName(
                                      testing::TestParamInfo<dbms::Engine>(std::get<0>(info.param), info.index)) +
                                  "_" + d03::Module(kCases[std::get<1>(info.param)].module).word;
                         });

}  // namespace
