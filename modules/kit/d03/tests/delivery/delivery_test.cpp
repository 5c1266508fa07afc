// Delivery of a construction of each module of the 2004-2005 family and its
// import: every binder XML against the installed DTDs (xmllint), the
// drawings' common information, the work types of imported drawings, the
// index pair a delivery must hold, crafted deliveries, the facility reader
// that meets a file it cannot copy, and the CSV lists.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "D03InXml.h"
#include "D03Module.h"
#include "D03OutCsv.h"
#include "D03OutXml.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "KitDeliveryTest.h"
#include "KitTestSupport.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"

namespace fs = std::filesystem;

namespace {

using namespace kittest;

// ---- The five modules, as their plug-ins describe them to the kit -------------------------------

template <d03::ModuleIndex I>
struct Desc {
  // The rows are copied here because desc keeps a pointer to this array, just as it keeps the
  // address of anchor. A Desc therefore has to stay where it was built and outlive every user of
  // desc; a copied object would still point into the one it came from.
  modkit::BinderDef defs[8];
  modkit::ModuleDesc desc;
  int anchor = 0;
  Desc() {
    int n = 0;
    const d03::BinderRow* rows = d03::Binders(d03::Module(I), &n);
    for (int i = 0; i < n && i < 8; ++i) defs[i] = {rows[i].element, rows[i].dataName, nullptr};
    // The trees here are at the current layout: the output job's conversion
    // has nothing to do.
    desc = {d03::Module(I).criterion, d03::Module(I).prefix, d03::Module(I).moduleFile, "6", nullptr, nullptr,
            nullptr, defs, n, modkit::NewWriter<d03::COutXmlOf<I>>, modkit::LoadCheckTree<d03::COutXmlOf<I>>,
            modkit::NewImporter<d03::CInXmlOf<I>>, &anchor};
  }
};

// All five descriptions are built on the first call, since their declarations come before the
// switch. As function statics they live until the program ends, so the returned reference may be
// kept and the pointers inside each description stay good.
const modkit::ModuleDesc& DescOf(d03::ModuleIndex i) {
  static Desc<d03::kAgrinVoltra17> a;
  static Desc<d03::kVoltra16> v;
  static Desc<d03::kTerrak> t;
  static Desc<d03::kAgrinTerrak> at;
  static Desc<d03::kHarboTerrak> h;
  switch (i) {
    case d03::kAgrinVoltra17: return a.desc;
    case d03::kVoltra16: return v.desc;
    case d03::kTerrak: return t.desc;
    case d03::kAgrinTerrak: return at.desc;
    default: return h.desc;
  }
}

// Per module: a standard work number with its name in the installed
// contype.cfg, an added work number, and the other family's index pair.
struct Code {
  // Also the key by which PartialFacilityImportAddsAllOrNothing looks up its row, so each module
  // needs exactly one row.
  d03::ModuleIndex index;
  const char* standardNum;
  const char* standardName;
  // Has to lie in the module's added range, otherwise the second drawing of a construction
  // produces no 追加工種. The lower bounds differ: 150 is enough for the first three modules, while
  // for the last two the added range begins at 600 and at 601, hence 650.
  const char* addedNum;
  const char* otherIndex[2];
};
// The order matters for the first row: the CSV test plants kCodes[0] and then reads it back with
// the description of kAgrinVoltra17.
const Code kCodes[] = {
    {d03::kAgrinVoltra17, "3", "電源設備", "150", {"INDEX_C.XML", "INDE_C03.DTD"}},
    {d03::kVoltra16, "3", "無停電電源設備", "150", {"INDEX_C.XML", "INDE_C03.DTD"}},
    {d03::kTerrak, "3", "橋梁上部", "150", {"INDEX_EC.XML", "IND_EC03.DTD"}},
    {d03::kAgrinTerrak, "505", "頭首工", "650", {"INDEX_EC.XML", "IND_EC03.DTD"}},
    {d03::kHarboTerrak, "510", "浚渫", "650", {"INDEX_EC.XML", "IND_EC03.DTD"}},
};

// ---- Small helpers -------------------------------------------------------------------------

std::vector<std::string> Texts(CNodeOb* p, const char* name) {
  // Gives one entry per child of that name, also when the child holds no text. The result {""}
  // thus means an element that is there but empty, and {} means no such element; the work type
  // test depends on that difference.
  std::vector<std::string> out;
  for (CNodeOb* c : Kids(p, name)) {
    CString s;
    c->GetChildText(&s);
    out.push_back(static_cast<LPCTSTR>(s));
  }
  return out;
}

// Finds a binder by its data_name attribute, not by its element name. It gives nullptr for a null
// tree, for a tree without 完成図書データ and for a kind the module does not have, so callers can use it
// to ask whether a module has facility documents.
CNodeOb* Binder(CNodeOb* pTree, const char* kind) {
  CNodeOb* pList = pTree ? pTree->GetChild("完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i)
    if (AttOf(pList->GetChild(i), "data_name") == kind) return pList->GetChild(i);
  return nullptr;
}

// What a delivery and an import must agree on: the elements and their
// texts, without attributes, stored paths, elements left empty and the
// numbers the delivery gives the other documents' files.
void DropSerials(CNodeOb* p) {
  // Runs from the last child to the first, because removing a child moves the later ones down and
  // a forward loop would skip one. Only a シリアル番号 directly below オリジナルファイル情報 goes; the serial
  // number of a meeting or a plan stays and is compared.
  for (int i = p->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = p->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (p->EleName() == "オリジナルファイル情報" && c->EleName() == "シリアル番号")
      p->DelChild(c, 1);
    else
      DropSerials(c);
  }
}
// The qualified call matters: inside this function the plain name finds this function first, and
// it would call itself without end. Serial numbers go before the stripping, so that a record left
// with nothing by their removal is stripped too.
void StripEmpty(CNodeOb* p) {
  DropSerials(p);
  kittest::StripEmpty(p);
}
// Stripping comes last so that it also takes the elements which the two removals before it have
// emptied. It changes the tree in place, so compare clones when the original is still needed.
void Normalise(CNodeOb* p) {
  DeleteAllAtt(p);
  DeleteFilePath(p);
  StripEmpty(p);
}

// Record is passed as a plain function and has no argument through which a test could hand it a
// list, so the list is reached through this pointer. While it is null, calls are dropped.
std::vector<std::string>* g_calls = nullptr;
// Keeps title, text and flag as one string, so a test can compare a whole call at once: a missing
// meeting file arrives as "打合せ簿|MISSING.PDF|0". The numbers between text and flag are ignored.
int Record(long, CString title, CString text, int, int, int flag) {
  if (g_calls) g_calls->push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flag));
  return 0;
}

class D03Delivery : public ::testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running. The folder name carries the process
  // id, so test processes running side by side do not share files; the tests of one process do
  // share the name, which is why the folder is emptied first.
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    m_dir = (fs::temp_directory_path() / ("d03dlv_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    // The picture folder is registered with a closing backslash, because stored paths such as
    // "documents\Dlv00005\..." are relative to it and are simply appended.
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    // The check configurations are read from MastSet below this folder, so without the variable
    // the test stops here rather than at a file that cannot be found.
    m_bin = getenv("SUITE_BIN_DIR") ? getenv("SUITE_BIN_DIR") : "";
    ASSERT_FALSE(m_bin.empty());
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // The installed check configuration of a module.
  CNodeOb* Check(const d03::D03Module& m) {
    // The caller owns the returned tree. EXPECT does not stop the test when loading fails, so
    // callers check the pointer themselves before they use it.
    CNodeOb* p = Load(m_bin + "/MastSet/" + std::string(static_cast<LPCTSTR>(d03::XmlChkFile(m))));
    EXPECT_TRUE(p) << "the installed check configuration of " << m.criterion;
    return p;
  }

  // The construction's folder as the disk sees it: 5 gives <m_dir>/data/documents/Dlv00005. Rel
  // names the same folder the way a file_path stores it, so the two number formats have to stay
  // alike.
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

  // An original-file record with its stored file; prefix names the kind's
  // own name elements.
  void Org(CNodeOb* pItem, int con, const std::string& folder, const std::string& prefix, const char* name,
           const std::string& bytes) {
    CNodeOb* o = Add(pItem, "オリジナルファイル情報");
    Add(o, (prefix + "オリジナルファイル名").c_str(), name);
    Add(o, (prefix + "オリジナルファイル日本語名").c_str(), name);
    Add(o, (prefix + "オリジナルファイル作成ソフトバージョン情報").c_str(), "WORD2003");
    Add(o, "オリジナルファイル内容", "内容");
    Add(o, "file_path", Rel(con, folder + "\\" + name).c_str());
    // The record and the disk need different separators. For OTHRS\00000\00000 and report.pdf in
    // construction 5, file_path becomes documents\Dlv00005\OTHRS\00000\00000\report.pdf, while the
    // bytes go to OTHRS/00000/00000/report.pdf below Con(5).
    std::string linuxFolder = folder;
    for (char& c : linuxFolder)
      if (c == '\\') c = '/';
    WriteBytes(Con(con) + "/" + linuxFolder + "/" + name, bytes);
  }
  // An item as the document numbers it.
  CNodeOb* Titled(CNodeOb* pParent, const char* item, const char* folder) {
    CNodeOb* t = Add(pParent, item);
    t->AddAtt(CString("item_type"), CString("hyoudai"));
    t->AddAtt(CString("folder_name"), CString(folder));
    // The item is already a child of its parent when it is counted, so the count is its own
    // number: the first gets 1, the second 2.
    t->AddAtt(CString("no"), CString(std::to_string(Kids(pParent, item).size()).c_str()));
    return t;
  }
  // The kind is used both as the folder in file_path and as the folder on disk, so record and file
  // cannot drift apart.
  CNodeOb* Drawing(CNodeOb* pBinder, int con, const std::string& kind, const char* title, const char* file,
                   const char* num, const char* summary) {
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", file);
    Add(d, "作成者名", "設計室");
    Add(d, "縮尺", "1:100");
    Add(d, "file_path", Rel(con, kind + "\\" + file).c_str());
    Add(d, "対象工種-数値", num);
    Add(d, "対象工種-概要", summary);
    CNodeOb* base = Add(d, "基準点情報");
    Add(base, "測地系", "01");
    CNodeOb* ll = Add(base, "緯度経度");
    Add(ll, "基準点情報緯度", "0354000");
    Add(ll, "基準点情報経度", "1394500");
    CNodeOb* layer = Add(Add(d, "その他"), "新規レイヤ");
    Add(layer, "新規レイヤ-略語", "C-BMK-NEW");
    Add(layer, "新規レイヤ-概要", "新しい目印");
    // The contents include the file name, so every drawing has different bytes and a delivery that
    // swapped two files would fail the byte comparison.
    WriteBytes(Con(con) + "/" + kind + "/" + file, std::string("drawing ") + file);
    return d;
  }

  // A construction with items in every kind, laid out as the documents
  // build them (the check configuration fills in the empty elements).
  CNodeOb* Construction(const Code& c, int con, CNodeOb* pChk) {
    const d03::D03Module& m = d03::Module(c.index);
    CNodeOb* pTree = modkit::EmptyDlvTree(DescOf(c.index));
    // One drawing with a standard work number and one with an added number, so the delivered
    // common information has to hold both a plain number and a 追加工種.
    Drawing(Binder(pTree, "drawings"), con, "DRAWINGS", "配置図", "C0PL001Z.P21", c.standardNum, c.standardName);
    Drawing(Binder(pTree, "drawings"), con, "DRAWINGS", "平面図", "C0PL002Z.P21", c.addedNum, "追加した工種");
    Drawing(Binder(pTree, "drawingf"), con, "DRAWINGF", "完成平面図", "C0PL003Z.P21", c.standardNum, c.standardName);
    CNodeOb* s = Add(Binder(pTree, "spec"), "図面情報");
    s->AddAtt(CString("item_type"), CString("file"));
    Add(s, "file_path", Rel(con, "SPEC\\SPEC01.PDF").c_str());
    WriteBytes(Con(con) + "/SPEC/SPEC01.PDF", "tokki shiyousho");

    CNodeOb* meet = Binder(pTree, "meet");
    // The two meetings point at each other by folder name: the first names 00001 as its 下位
    // document, the second names 00000 as its 上位 document. After the import the delivery test
    // checks that both links still lead to the right folders.
    for (int i = 0; i < 2; ++i) {
      CNodeOb* t = Titled(meet, "打合せ簿情報", i ? "00001" : "00000");
      CNodeOb* serial = Add(t, "シリアル番号");
      serial->AddChild(CString(i ? "2" : "1"), static_cast<UINT>(CNodeOb::NODE_TEXT));
      serial->AddAtt(CString(i ? "上位打合せ簿シリアル番号" : "下位打合せ簿シリアル番号"), CString(i ? "00000" : "00001"));
      Add(t, "打合せ簿種類", "協議");
      Add(t, "打合せ簿名称", i ? "据付協議" : "着手協議");
      Add(t, "発行日付", "2026-04-01");
      Org(t, con, std::string("MEET\\") + (i ? "00001" : "00000"), "打合せ簿", i ? "b.xls" : "a.pdf", i ? "mb" : "ma");
    }
    CNodeOb* p = Titled(Binder(pTree, "plan"), "施工計画書情報", "00000");
    Add(p, "シリアル番号", "1");
    Add(p, "施工計画書名称", "全体計画");
    Org(p, con, "PLAN\\00000", "施工計画書", "plan.doc", "plan doc");

    CNodeOb* sub = Add(Binder(pTree, "othrs"), "サブフォルダ情報");
    sub->AddAtt(CString("data_name"), CString("sub_folder"));
    sub->AddAtt(CString("item_type"), CString("folder"));
    sub->AddAtt(CString("folder_name"), CString("00000"));
    // The names of the delivered files in this sub-folder start with this value: the CSV test
    // expects PRG01_01.PDF for report.pdf, the first file of the first document.
    sub->AddAtt(CString("othrs_fname"), CString("PRG"));
    Add(sub, "その他サブフォルダ名", "ORG001");
    Add(sub, "その他サブフォルダ日本語名", "工事履行報告書");
    CNodeOb* doc = Titled(sub, "その他資料情報", "00000");
    Add(doc, "資料名", "四月報告");
    Org(doc, con, "OTHRS\\00000\\00000", "", "report.pdf", "report");

    // The other modules have no facility binder, so Binder would return nullptr for them.
    if (m.facility) {
      for (int i = 0; i < 2; ++i) {
        CNodeOb* f = Titled(Binder(pTree, "facility"), "設備図書情報", i ? "00001" : "00000");
        Add(f, "シリアル番号", "0");
        Add(f, "設備図書名称", i ? "受変電設備" : "非常用発電機");
        // The four-letter extension is deliberate: the delivered name has to be FCL01_01.JPEG,
        // which a rule that keeps only three letters would not give. The second item also gets a
        // PDF, so there are three files in all, and the last one is FCL02_02.PDF.
        Org(f, con, std::string("FACILITY\\") + (i ? "00001" : "00000"), "設備図書", "panel.jpeg", i ? "f2" : "f1");
        if (i) Org(f, con, "FACILITY\\00001", "設備図書", "wiring.pdf", "f3");
        Add(Add(f, "その他"), "請負者説明文", "据付後の状態");
      }
    }
    // Has to come after the last item is added, because only elements that are in the tree by then
    // can be filled up from the check configuration.
    CExactTree(pTree, pChk).FillUp();
    return pTree;
  }

  // Stores the construction as Dlv00005.dlv (for number 5) in its own folder, where the output job
  // looks for it. The function is void because ASSERT returns without a value; a failure here
  // leaves only this function, and the caller goes on.
  void Plant(const Code& c, int con, CNodeOb* pChk) {
    std::unique_ptr<CNodeOb> pTree(Construction(c, con, pChk));
    char b[32];
    snprintf(b, sizeof b, "/Dlv%05d.dlv", con);
    ASSERT_TRUE(CWriteXml(pTree.get(), CString()).WriteFile(Win(Con(con) + b), 0));
  }

  // Writes a delivery as the delivery library does: each kind's XML and
  // DTD, its files under their delivery names, and the index pair. Returns
  // the delivered names with the bytes of their sources; xmls gets the XML
  // files written.
  std::map<std::string, std::string> Deliver(const d03::D03Module& m, modkit::ModuleJobs& j, const std::string& out,
                                             std::vector<std::string>* xmls) {
    std::map<std::string, std::string> files;
    // The index files are mere stubs. The import's structure check goes by their names, as the
    // index pair test shows with files that contain only "x".
    WriteBytes(out + "/" + m.indexXml, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><constdata/>");
    WriteBytes(out + "/" + m.indexDtd, "<!ELEMENT constdata ANY>");
    auto lists = [&](const char* kind, const std::string& folder) { CopyKindFiles(j, kind, folder, files); };
    int n = 0;
    const d03::BinderRow* rows = d03::Binders(m, &n);
    for (int i = 0; i < n; ++i) {
      const d03::BinderRow& r = rows[i];
      // A kind without an XML has no DTD either, and its files are not copied by this loop. The
      // specification is such a kind; its files are copied after the loop, into DRAWINGS.
      if (!r.xml) continue;
      std::string folder = out + "/" + r.folder;
      std::string xml = folder + "/" + r.xml;
      CString strDtd = d03::DtdOf(m, r.dataName);
      WriteKindXmlAndDtd(j, r.dataName, xml, folder + "/" + static_cast<LPCTSTR>(strDtd));
      lists(r.dataName, folder);
      if (xmls) xmls->push_back(xml);
    }
    lists("spec", out + "/DRAWINGS");
    return files;
  }

  std::string m_dir;
  std::string m_bin;
};

// Every binder XML of a delivery (FACILITY.XML among them) is valid against
// the DTD installed for the standard, and the delivery reads back into an
// empty construction as the same tree with byte-equal files.
TEST_F(D03Delivery, DeliveryIsValidAndReadsBackIntoAnEmptyConstruction) {
  for (const Code& c : kCodes) {
    const d03::D03Module& m = d03::Module(c.index);
    SCOPED_TRACE(m.criterion);
    std::unique_ptr<CNodeOb> chk(Check(m));
    ASSERT_TRUE(chk);
    // Clears construction 5 and the imported construction 6 of the previous module, so that no
    // file of one module can satisfy a check of the next.
    fs::remove_all(m_dir + "/data/documents");
    Plant(c, 5, chk.get());
    // Collects the message boxes of the whole round trip. None is expected, so each one found at
    // the end of the loop counts as a failure.
    AfxTestHook hook;
    modkit::ModuleJobs out;
    ASSERT_EQ(1, modkit::InitOutXmlData(DescOf(c.index), out, 5));
    // A clone is needed because the prepared tree belongs to the output job, which is closed long
    // before the comparison at the end.
    std::unique_ptr<CNodeOb> pPrepared(out.pOutTree->GetChild("完成図書データ")->CreateClon());
    const std::string dlv = m_dir + "/delivery_" + m.prefix;
    std::vector<std::string> xmls;
    std::map<std::string, std::string> files = Deliver(m, out, dlv, &xmls);

    CStringArray names;
    modkit::GetNameAry(out, &names, "facility");
    if (m.facility) {
      // Two documents with one and two files make three names: FCL01_01.JPEG, FCL02_01.JPEG and
      // FCL02_02.PDF. The first number counts the documents, the second the files within a
      // document.
      ASSERT_EQ(3, names.GetSize());
      EXPECT_EQ(CString("ORG\\FCL01_01.JPEG"), names[0]);  // the whole extension
      EXPECT_EQ(CString("ORG\\FCL02_02.PDF"), names[2]);
    } else {
      EXPECT_EQ(0, names.GetSize());
    }
    // The other documents' sub-folders as the delivery names them.
    CStringArray subs, jpSubs;
    EXPECT_EQ(1, modkit::SubFolderName(out, &subs, &jpSubs));
    EXPECT_EQ(CString("ORG001"), subs.GetSize() ? subs[0] : CString());
    EXPECT_EQ(CString("工事履行報告書"), jpSubs.GetSize() ? jpSubs[0] : CString());
    // The file is never opened. That is enough, because the specification has neither an XML nor a
    // DTD: the two calls have to say so by -1 and 0.
    CFile none;
    EXPECT_EQ(-1, modkit::CreateXML(out, &none, "spec"));
    EXPECT_EQ(0, modkit::CreateDTD(out, &none, "spec"));
    modkit::ExitOutXmlData(out);

    // Drawings, completed drawings, meetings, plans and other documents make five; facility
    // documents are the sixth where the module has them.
    ASSERT_EQ(m.facility ? 6u : 5u, xmls.size());
    for (const std::string& xml : xmls) {
      // xmllint takes the DTD from the SYSTEM name in the document and looks for it beside the
      // XML, so this also checks that the DTD was written under the very name the XML gives. With
      // --nonet it cannot fetch one from elsewhere.
      std::string cmd = "xmllint --noout --valid --nonet '" + xml + "' 2>&1";
      EXPECT_EQ(0, system(cmd.c_str())) << xml;
    }
    std::string drawings = ReadBytes(dlv + "/DRAWINGS/DRAWINGS.XML");
    EXPECT_NE(std::string::npos, drawings.find(std::string("SYSTEM \"") + m.drawDtd + "\""));
    EXPECT_NE(std::string::npos, drawings.find(std::string("<適用要領基準>") + m.standard + "</適用要領基準>"));
    // The summary of a drawing's work type must not be delivered with the drawing. The opening
    // bracket is part of the search text, so the permitted <追加対象工種-概要> of the common information
    // does not match.
    EXPECT_EQ(std::string::npos, drawings.find("<対象工種-概要>"));

    // Into an empty construction.
    modkit::ModuleJobs in;
    // The import runs in a fixed order: open the job, check the index pair, create the folders,
    // import, close. The reader belongs to the job, so LeftOut has to be read before
    // ExitInXmlData, and the stored .dlv is read after it.
    ASSERT_EQ(1, modkit::InitInXmlData(DescOf(c.index), in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), nullptr, 0));
    auto* pReader = dynamic_cast<CInXmlTreeD03*>(in.pImporter);
    ASSERT_TRUE(pReader);
    for (INT_PTR i = 0; i < pReader->LeftOut().GetSize(); ++i) ADD_FAILURE() << pReader->LeftOut()[i];
    modkit::ExitInXmlData(in);

    std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
    ASSERT_TRUE(pRead);
    EXPECT_EQ(CString("6"), TextOf(pRead->GetChild("manage_info"), "dlv_version"));
    EXPECT_EQ(CString(m.criterion), TextOf(pRead->GetChild("manage_info"), "criterion"));
    ExpectStoredAsDelivered(pRead->GetChild("完成図書データ"), m_dir + "/data", files);
    // The serial links name folders again.
    std::vector<CNodeOb*> meets = Kids(Binder(pRead.get(), "meet"), "打合せ簿情報");
    ASSERT_EQ(2u, meets.size());
    // Compared with the folder names the import has given, not with fixed texts, since it is the
    // link between the two meetings that has to survive.
    EXPECT_EQ(AttOf(meets[1], "folder_name"), AttOf(meets[0]->GetChild("シリアル番号"), "下位打合せ簿シリアル番号"));
    EXPECT_EQ(AttOf(meets[0], "folder_name"), AttOf(meets[1]->GetChild("シリアル番号"), "上位打合せ簿シリアル番号"));

    // Normalise removes attributes and paths, so it works on a copy. The specification is taken
    // out of both trees first: it has no XML in a delivery from which its element could be read
    // back, and its file has already been checked with the others.
    CNodeOb* pCopy = pRead->GetChild("完成図書データ")->CreateClon();
    for (CNodeOb* p : {pPrepared.get(), pCopy}) {
      CNodeOb* pSpec = p->GetChild("特記仕様書");
      if (pSpec) p->DelChild(pSpec, 1);
      Normalise(p);
    }
    EXPECT_EQ(TreeText(pPrepared.get()), TreeText(pCopy));
    delete pCopy;
    for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;
  }
}

// 共通情報 of the drawings: the module's applied standard, each target
// number once, and an added work for each number in the module's range.
TEST_F(D03Delivery, DrawingsCommonInformationFollowsTheModulesRanges) {
  // The rows sit on the edges of the ranges. For kAgrinVoltra17, the numbers 5, 120, 120 and 1000
  // are listed as 5, 120 and 1000, and only 120 becomes an added work, as 5 lies below the range
  // and 1000 above it. An empty number is not listed at all.
  struct Case {
    d03::ModuleIndex index;
    std::vector<const char*> numbers;
    std::vector<std::string> listed;
    std::vector<std::string> added;
  } cases[] = {
      {d03::kAgrinVoltra17, {"5", "120", "120", "1000"}, {"5", "120", "1000"}, {"120"}},
      {d03::kVoltra16, {"25", "", "99", "999"}, {"25", "99", "999"}, {"999"}},
      {d03::kTerrak, {}, {}, {}},
      {d03::kAgrinTerrak, {"599", "600", "505"}, {"599", "600", "505"}, {"600"}},
      {d03::kHarboTerrak, {"600", "601", "601"}, {"600", "601"}, {"601"}},
  };
  for (const Case& c : cases) {
    const d03::D03Module& m = d03::Module(c.index);
    SCOPED_TRACE(m.criterion);
    CNodeOb binder(CString("発注図面"), nullptr);
    for (const char* n : c.numbers) {
      CNodeOb* d = Add(&binder, "図面情報");
      Add(d, "図面名", "図");
      Add(d, "対象工種-数値", n);
      // The summary contains the number, so "概要120" shows that an added work got the text of its
      // own drawing.
      Add(d, "対象工種-概要", (std::string("概要") + n).c_str());
    }
    COutXmlD03 writer(m, nullptr, CString(), 0, nullptr);
    // The writer puts 共通情報 in front of the drawings, so the first drawing moves to position 1 and
    // the binder has one child more than before. This also holds without any drawing: the kTerrak
    // row still gets the applied standard.
    EXPECT_EQ(1, writer.SetDrawComInfo(&binder, 0));
    ASSERT_EQ(CString("共通情報"), binder.GetChild(0)->EleName());
    CNodeOb* com = binder.GetChild(0);
    EXPECT_EQ(std::vector<std::string>{m.standard}, Texts(com, "適用要領基準"));
    EXPECT_EQ(c.listed, Texts(com, "対象工種-数値"));
    std::vector<std::string> added, summaries;
    for (CNodeOb* a : Kids(com, "追加工種")) {
      added.push_back(static_cast<LPCTSTR>(TextOf(a, "追加対象工種-数値")));
      summaries.push_back(static_cast<LPCTSTR>(TextOf(a, "追加対象工種-概要")));
    }
    EXPECT_EQ(c.added, added);
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ("概要" + added[i], summaries[i]);
    // 適用要領基準, the numbers, then the added works; the drawings after.
    EXPECT_EQ(CString("適用要領基準"), com->GetChild(0)->EleName());
    if (!added.empty()) {
      EXPECT_EQ(CString("追加工種"), com->GetChild(com->GetChildCnt() - 1)->EleName());
    }
    EXPECT_EQ(c.numbers.size() + 1, static_cast<size_t>(binder.GetChildCnt()));
  }
}

// The work type of an imported drawing: the delivered added work for a
// number of the module's added range, the module's group of the installed
// contype.cfg for a standard one, nothing otherwise.
TEST_F(D03Delivery, ImportedDrawingsGetTheirWorkTypes) {
  // Each expected list is the complete set of 対象工種-概要 elements. For kTerrak, 999 lies in the added
  // range but has no entry in the delivery, so an empty element is expected; 36 belongs to neither
  // group and gets no element. "3x" must not be read as 3, which is a standard number.
  struct Case {
    d03::ModuleIndex index;
    const char* number;
    std::vector<std::string> expected;
  } cases[] = {
      {d03::kAgrinVoltra17, "3", {"電源設備"}},   {d03::kAgrinVoltra17, "11", {}},
      {d03::kAgrinVoltra17, "150", {"追加の工種"}}, {d03::kAgrinVoltra17, "0", {}},
      {d03::kVoltra16, "25", {"避雷・接地設備"}}, {d03::kVoltra16, "26", {}},
      {d03::kTerrak, "35", {"共通"}},             {d03::kTerrak, "36", {}},
      {d03::kTerrak, "999", {""}},                 {d03::kAgrinTerrak, "505", {"頭首工"}},
      {d03::kAgrinTerrak, "35", {}},               {d03::kAgrinTerrak, "599", {}},
      {d03::kHarboTerrak, "510", {"浚渫"}},        {d03::kHarboTerrak, "35", {"共通"}},
      {d03::kHarboTerrak, "36", {}},               {d03::kHarboTerrak, "521", {}},
      {d03::kHarboTerrak, "600", {}},              {d03::kHarboTerrak, "601", {"港の追加"}},
      {d03::kTerrak, "3x", {}},
  };
  // Shared by all cases and only searched by them. The entry for 601 counts for kHarboTerrak,
  // whose added range starts there, while 600 is outside that range and gets nothing.
  CNodeOb delivered(CString("drawingdata"), nullptr);
  CNodeOb* com = Add(&delivered, "共通情報");
  for (auto& a : {std::make_pair("150", "追加の工種"), std::make_pair("601", "港の追加")}) {
    CNodeOb* add = Add(com, "追加工種");
    Add(add, "追加対象工種-数値", a.first);
    Add(add, "追加対象工種-概要", a.second);
  }
  for (const Case& c : cases) {
    const d03::D03Module& m = d03::Module(c.index);
    SCOPED_TRACE(std::string(m.criterion) + " " + c.number);
    // Has to exist before Init, so that a message shown while the reader starts is caught.
    // Otherwise a failed start could look like a number without a work type.
    AfxTestHook hook;
    CInXmlTreeD03 reader(m, 1, Win(m_dir + "/data"));
    ASSERT_EQ(1, reader.Init());
    ASSERT_TRUE(hook.Shown().empty());
    CNodeOb drawing(CString("図面情報"), nullptr);
    Add(&drawing, "対象工種-数値", c.number);
    reader.RepairDrawingTargetType(&drawing, &delivered);
    EXPECT_EQ(c.expected, Texts(&drawing, "対象工種-概要"));
  }
}

// A module reads only deliveries indexed as its own standard's.
TEST_F(D03Delivery, AnotherStandardsIndexPairIsRefused) {
  for (const Code& c : kCodes) {
    const d03::D03Module& m = d03::Module(c.index);
    SCOPED_TRACE(m.criterion);
    // Both names of a pair have to be there: the right index XML alone is refused, and so is an
    // index XML that comes with a DTD of another standard.
    struct Case {
      const char* label;
      std::vector<std::string> files;
      int result;
    } cases[] = {
        {"its own pair", {m.indexXml, m.indexDtd}, 1},
        {"the other family's pair", {c.otherIndex[0], c.otherIndex[1]}, 0},
        {"its index without the DTD", {m.indexXml}, 0},
        {"the mechanical pair", {"INDEX_C.XML", "IND_MC01.DTD"}, 0},
    };
    for (const Case& k : cases) {
      const std::string dlv = m_dir + "/index";
      fs::remove_all(dlv);
      fs::create_directories(dlv);
      for (const std::string& f : k.files) WriteBytes(dlv + "/" + f, "x");
      CInXmlTreeD03 reader(m, 6, Win(m_dir + "/data"), nullptr);
      // The folder is passed with its closing backslash here, because the reader is called
      // directly instead of through modkit.
      EXPECT_EQ(k.result, reader.ChkStructure(Win(dlv) + "\\")) << k.label;
    }
  }
}

// Crafted deliveries: names that lead out of the delivery, absolute and
// drive names, missing files. The entry is left out and named; nothing
// outside the delivery is read; the rest of the delivery comes in.
TEST_F(D03Delivery, UnsafeOrMissingNamesAreLeftOutAndNamed) {
  const char* cases[] = {"..\\secret.pdf", "../secret.pdf", "C:\\secret.pdf", "D:secret.pdf", "\\secret.pdf",
                         "SUB\\secret.pdf", "MISSING.PDF"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    const std::string dlv = m_dir + "/crafted";
    fs::remove_all(dlv);
    fs::remove_all(Con(6));
    WriteBytes(dlv + "/INDEX_EC.XML", "<constdata/>");
    WriteBytes(dlv + "/IND_EC03.DTD", "<!ELEMENT constdata ANY>");
    // The decoys exist at the places to which the tested names could lead, above the delivery, in
    // its root and in SUB folders. A name that is followed would thus find a file and bring it in,
    // so the test cannot pass merely because nothing was there.
    WriteBytes(m_dir + "/secret.pdf", "outside");
    WriteBytes(dlv + "/secret.pdf", "outside the folder");
    WriteBytes(dlv + "/MEET/SUB/secret.pdf", "beside");
    WriteBytes(dlv + "/MEET/ORG/SUB/secret.pdf", "below");
    WriteBytes(dlv + "/MEET/ORG/GOOD.PDF", "good");
    WriteBytes(dlv + "/DRAWINGS/GOOD.P21", "good drawing");
    std::unique_ptr<CNodeOb> meet(new CNodeOb(CString("meetdata"), nullptr));
    CNodeOb* item = Add(meet.get(), "打合せ簿情報");
    Add(item, "シリアル番号", "1");
    Add(item, "打合せ簿種類", "協議");
    Add(item, "打合せ簿名称", "協議一");
    Add(Add(item, "オリジナルファイル情報"), "打合せ簿オリジナルファイル名", "GOOD.PDF");
    // The second record sits in the same meeting as a good one. The meeting therefore has to
    // survive with one record, whereas the drawing with the same name goes as a whole, because
    // there the item itself stands for the file.
    Add(Add(item, "オリジナルファイル情報"), "打合せ簿オリジナルファイル名", name);
    ASSERT_TRUE(CWriteXml(meet.get(), CString()).WriteFile(Win(dlv + "/MEET/MEET.XML"), 0));
    std::unique_ptr<CNodeOb> draw(new CNodeOb(CString("drawingdata"), nullptr));
    for (const char* file : {"GOOD.P21", name}) {
      CNodeOb* d = Add(draw.get(), "図面情報");
      Add(d, "図面名", "平面図");
      Add(d, "図面ファイル名", file);
    }
    ASSERT_TRUE(CWriteXml(draw.get(), CString()).WriteFile(Win(dlv + "/DRAWINGS/DRAWINGS.XML"), 0));

    std::vector<std::string> calls;
    g_calls = &calls;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(DescOf(d03::kVoltra16), in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), Record, 0));
    auto* pReader = dynamic_cast<CInXmlTreeD03*>(in.pImporter);
    ASSERT_TRUE(pReader);
    // One from the meetings and one from the drawings.
    EXPECT_EQ(2, pReader->LeftOut().GetSize());
    modkit::ExitInXmlData(in);
    // The user is told both, by binder and name.
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("取り込めなかったため"));
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(std::string("打合せ簿\\") + name));
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(std::string("発注図面\\") + name));
    g_calls = nullptr;
    bool namedMeet = false, namedDrawing = false;
    for (const std::string& s : calls) {
      namedMeet |= s == std::string("打合せ簿|") + name + "|0";
      namedDrawing |= s == std::string("発注図面|") + name + "|0";
    }
    EXPECT_TRUE(namedMeet);
    EXPECT_TRUE(namedDrawing);

    std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
    ASSERT_TRUE(pRead);
    std::vector<CNodeOb*> recs = Kids(Kids(Binder(pRead.get(), "meet"), "打合せ簿情報")[0], "オリジナルファイル情報");
    ASSERT_EQ(1u, recs.size());
    EXPECT_EQ(CString("GOOD.PDF"), TextOf(recs[0], "打合せ簿オリジナルファイル名"));
    EXPECT_EQ(1u, Kids(Binder(pRead.get(), "drawings"), "図面情報").size());
    EXPECT_TRUE(Binder(pRead.get(), "facility"));  // no FACILITY.XML: an empty binder
    // Looks through the whole new construction by file name, so a decoy would be found in
    // whichever folder it had been stored.
    for (auto& e : fs::recursive_directory_iterator(Con(6))) EXPECT_NE("secret.pdf", e.path().filename().string());
  }
}

// A binder file that is there but cannot be read (not well-formed, a code
// Shift_JIS leaves unassigned) would come in as an empty
// binder: the import stores nothing, the construction's documents stay as
// they were, and the user is told the file and, where known, the line.
TEST_F(D03Delivery, AnUnreadableBinderFileStopsTheImportAndIsNamed) {
  const std::string dlv = m_dir + "/unreadable";
  // Writes the complete delivery anew with the two given binder texts, so that each case differs
  // from the good delivery in one file only.
  auto deliver = [&](const std::string& drawings, const std::string& meet) {
    fs::remove_all(dlv);
    WriteBytes(dlv + "/INDEX_EC.XML", "<constdata/>");
    WriteBytes(dlv + "/IND_EC03.DTD", "<!ELEMENT constdata ANY>");
    WriteBytes(dlv + "/MEET/ORG/GOOD.PDF", "good");
    WriteBytes(dlv + "/DRAWINGS/GOOD.P21", "good drawing");
    WriteBytes(dlv + "/DRAWINGS/DRAWINGS.XML", drawings);
    WriteBytes(dlv + "/MEET/MEET.XML", meet);
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  const std::string goodDrawings =
      head + "<drawingdata>\r\n<図面情報>\r\n<図面名>平面図</図面名>\r\n<図面ファイル名>GOOD.P21</図面ファイル名>\r\n"
             "</図面情報>\r\n</drawingdata>\r\n";
  auto meetNamed = [&](const std::string& title) {
    return head + "<meetdata>\r\n<打合せ簿情報>\r\n<シリアル番号>1</シリアル番号>\r\n<打合せ簿名称>" + title +
           "</打合せ簿名称>\r\n<オリジナルファイル情報>\r\n<打合せ簿オリジナルファイル名>GOOD.PDF"
           "</打合せ簿オリジナルファイル名>\r\n</オリジナルファイル情報>\r\n</打合せ簿情報>\r\n</meetdata>\r\n";
  };
  std::vector<std::string> shown;
  // The construction holds the documents of a first delivery.
  fs::remove_all(Con(6));
  deliver(goodDrawings, meetNamed("協議一"));
  ASSERT_EQ(1, ImportWithMessages(DescOf(d03::kVoltra16), 6, dlv, &shown));
  EXPECT_TRUE(shown.empty());
  const std::string before = ReadBytes(Con(6) + "/Dlv00006.dlv");
  // Makes sure that the saved state really holds the first delivery. If it were empty, the later
  // comparisons would prove nothing.
  ASSERT_NE(std::string::npos, before.find("協議一"));

  struct Case {
    const char* what;
    std::string drawings, meet;
    std::vector<std::string> told;  // in the message
  } cases[] = {
      {"drawings not well-formed", head + "<drawingdata>\r\n<図面情報>\r\n<図面名>平面図</図面情報>\r\n", meetNamed("協議二"),
       {"「DRAWINGS\\DRAWINGS.XML」 4 行目：XMLファイルの形式が正しくありません"}},
      {"a meeting title with an unassigned code", goodDrawings, meetNamed("協議\x85\x40二"),
       {"「MEET.XML」 5 行目 「打合せ簿情報」 打合せ簿名称：Shift_JIS に割り当てのない文字コード 85 40 があります。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deliver(c.drawings, c.meet);
    EXPECT_EQ(0, ImportWithMessages(DescOf(d03::kVoltra16), 6, dlv, &shown));
    ASSERT_EQ(1u, shown.size());
    const std::string& text = shown[0];
    EXPECT_NE(std::string::npos, text.find("完成図書は何も取り込んでいません。")) << text;
    for (const std::string& t : c.told) EXPECT_NE(std::string::npos, text.find(t)) << text;
    EXPECT_EQ(before, ReadBytes(Con(6) + "/Dlv00006.dlv"));
    // The work folder of the import, beside the construction's own, must not stay behind after a
    // refusal.
    EXPECT_FALSE(fs::exists(m_dir + "/data/documents/Dlv00006.import"));
  }
  // The outside reference agrees that the first file is not well-formed.
  deliver(cases[0].drawings, cases[0].meet);
  EXPECT_NE(0, system(("xmllint --noout '" + dlv + "/DRAWINGS/DRAWINGS.XML' 2>/dev/null").c_str()));
}

// A facility file that cannot be copied is named; the binder keeps the
// items imported before it, and the copies made for the item in hand go.
TEST_F(D03Delivery, FacilityFileThatFailsIsNamedAndTheBinderKeepsTheRest) {
  for (d03::ModuleIndex index : {d03::kAgrinVoltra17, d03::kVoltra16}) {
    const d03::D03Module& m = d03::Module(index);
    SCOPED_TRACE(m.criterion);
    const std::string dlv = m_dir + "/facility";
    fs::remove_all(dlv);
    fs::remove_all(Con(6));
    WriteBytes(dlv + "/INDEX_EC.XML", "<constdata/>");
    WriteBytes(dlv + "/IND_EC03.DTD", "<!ELEMENT constdata ANY>");
    // The first item names FCL01_01.PDF twice. The second record has to be stored as
    // FCL01_01_01.PDF with the bytes "one"; FCL01_02.PDF is present but no record names it, so its
    // different text would show a mix-up.
    WriteBytes(dlv + "/FACILITY/ORG/FCL01_01.PDF", "one");
    WriteBytes(dlv + "/FACILITY/ORG/FCL01_02.PDF", "one, again");
    WriteBytes(dlv + "/FACILITY/ORG/FCL02_01.PDF", "two");
    WriteBytes(dlv + "/FACILITY/ORG/FCL03_01.PDF", "three");
    std::unique_ptr<CNodeOb> root(new CNodeOb(CString("facilitydata"), nullptr));
    auto item = [&](const char* title, std::vector<const char*> names) {
      CNodeOb* f = Add(root.get(), "設備図書情報");
      Add(f, "シリアル番号", "1");
      Add(f, "設備図書名称", title);
      for (const char* n : names) Add(Add(f, "オリジナルファイル情報"), "設備図書オリジナルファイル名", n);
    };
    // Two records of one name are stored side by side.
    item("一", {"FCL01_01.PDF", "FCL01_01.PDF"});
    // The first file can be copied and the second does not exist. The reader has thus already
    // stored FCL02_01.PDF when it fails, and that copy has to be removed again.
    item("二", {"FCL02_01.PDF", "FCL02_09.PDF"});
    // Good in itself, but it comes after the failing item. The reader stops there, so only the
    // first item is in the binder in the end.
    item("三", {"FCL03_01.PDF"});
    ASSERT_TRUE(CWriteXml(root.get(), CString()).WriteFile(Win(dlv + "/FACILITY/FACILITY.XML"), 0));

    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK, "error : CInXmlApart::ImportMeet");
    hook.AnswerMessageBox(IDOK);
    modkit::ModuleJobs in;
    ASSERT_EQ(1, modkit::InitInXmlData(DescOf(index), in, 6));
    ASSERT_EQ(1, modkit::ChkStructure(in, Win(dlv)));
    ASSERT_EQ(1, modkit::CreateDir(in));
    // The import as a whole still succeeds: a facility file that cannot be copied ends the reading
    // of its binder, not the import.
    ASSERT_EQ(1, modkit::ImportStart(in, Win(dlv), nullptr, 0));
    auto* pReader = dynamic_cast<CInXmlTreeD03*>(in.pImporter);
    ASSERT_TRUE(pReader);
    // Only the file that failed is listed. The third item, which was not reached, does not appear
    // here.
    ASSERT_EQ(1, pReader->LeftOut().GetSize());
    EXPECT_NE(-1, pReader->LeftOut()[0].Find("FCL02_09.PDF"));
    modkit::ExitInXmlData(in);
    // The reader's stop, then the list of what was left out.
    ASSERT_EQ(2u, hook.Shown().size());
    EXPECT_NE(std::string::npos, hook.Shown()[1].text.find("設備図書\\FCL02_09.PDF"));

    std::unique_ptr<CNodeOb> pRead(Load(Con(6) + "/Dlv00006.dlv"));
    ASSERT_TRUE(pRead);
    std::vector<CNodeOb*> items = Kids(Binder(pRead.get(), "facility"), "設備図書情報");
    ASSERT_EQ(1u, items.size());
    std::vector<CNodeOb*> recs = Kids(items[0], "オリジナルファイル情報");
    ASSERT_EQ(2u, recs.size());
    EXPECT_EQ(CString("documents\\Dlv00006\\FACILITY\\00000\\FCL01_01.PDF"), TextOf(recs[0], "file_path"));
    EXPECT_EQ(CString("documents\\Dlv00006\\FACILITY\\00000\\FCL01_01_01.PDF"), TextOf(recs[1], "file_path"));
    EXPECT_EQ("one", ReadBytes(Con(6) + "/FACILITY/00000/FCL01_01_01.PDF"));
    // No copy of the item that stopped the reader stays behind.
    EXPECT_FALSE(fs::exists(Con(6) + "/FACILITY/00001/FCL02_01.PDF"));
  }
}

// The document's import of chosen facility documents: appended and
// renumbered, or, when a file cannot be copied, the binder and the
// construction's folder stay as they were.
TEST_F(D03Delivery, PartialFacilityImportAddsAllOrNothing) {
  const std::string src = m_dir + "/src";
  WriteBytes(src + "/ORG/NEW1.PDF", "new one");
  WriteBytes(src + "/ORG/NEW2.PDF", "new two");
  // Owns the items that the cases pass on. The same item "good" is used in all three cases, so
  // this tree has to outlive the loop and an import must not take nodes out of it.
  std::unique_ptr<CNodeOb> other(new CNodeOb(CString("facilitydata"), nullptr));
  auto item = [&](const char* title, std::vector<const char*> names) {
    CNodeOb* f = Add(other.get(), "設備図書情報");
    Add(f, "設備図書名称", title);
    for (const char* n : names) Add(Add(f, "オリジナルファイル情報"), "設備図書オリジナルファイル名", n);
    return f;
  };
  CNodeOb* good = item("新一", {"NEW1.PDF", "NEW2.PDF"});
  CNodeOb* bad = item("新二", {"NEW1.PDF", "GONE.PDF"});
  // In the second case the good item comes first, so its files are already copied when GONE.PDF
  // fails. The result 0 then requires that these copies go as well, not only those of the failing
  // item.
  struct Case {
    const char* label;
    d03::ModuleIndex index;
    std::vector<CNodeOb*> items;
    int result;
  } cases[] = {
      {"every file there", d03::kAgrinVoltra17, {good}, 1},
      {"a file missing", d03::kVoltra16, {good, bad}, 0},
      {"a module without facility documents", d03::kTerrak, {good}, 0},
  };
  for (const Case& c : cases) {
    const d03::D03Module& m = d03::Module(c.index);
    SCOPED_TRACE(c.label);
    std::unique_ptr<CNodeOb> chk(Check(m));
    ASSERT_TRUE(chk);
    fs::remove_all(m_dir + "/data/documents");
    const Code* code = nullptr;
    for (const Code& k : kCodes) code = k.index == c.index ? &k : code;
    std::unique_ptr<CNodeOb> pTree(Construction(*code, 5, chk.get()));
    CNodeOb* binder = Binder(pTree.get(), "facility");
    const std::string before = binder ? TreeText(binder) : std::string();
    std::vector<std::string> files;
    // The listing includes folders as well as files, so even an empty item folder left by a failed
    // import changes the count.
    for (auto& e : fs::recursive_directory_iterator(Con(5))) files.push_back(e.path().string());
    CNodeList items(0);
    for (CNodeOb* p : c.items) items.AddTail(p);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK, "error : CInXmlApart::ImportMeet");
    CInXmlTreeD03 reader(m, 5, Win(m_dir + "/data"), chk.get());
    EXPECT_EQ(c.result, reader.ImportPartData("facility", Win(src), pTree.get(), &items, nullptr, 0));
    // Only empties the list. The nodes belong to the tree "other" and are needed again by the next
    // case.
    items.RemoveAll(0);
    if (c.result == 1) {
      std::vector<CNodeOb*> now = Kids(binder, "設備図書情報");
      // The construction brings two facility documents, so the added one is the third and gets the
      // number 3. Its files are numbered from 1 again.
      ASSERT_EQ(3u, now.size());
      EXPECT_EQ(CString("3"), AttOf(now[2], "no"));
      std::vector<CNodeOb*> recs = Kids(now[2], "オリジナルファイル情報");
      ASSERT_EQ(2u, recs.size());
      EXPECT_EQ(CString("2"), AttOf(recs[1], "no"));
      EXPECT_EQ("new two", ReadBytes(Linux(Win(m_dir + "/data") + "\\" + TextOf(recs[1], "file_path"))));
      continue;
    }
    if (binder) {
      EXPECT_EQ(before, TreeText(binder));
    }
    std::vector<std::string> now;
    for (auto& e : fs::recursive_directory_iterator(Con(5))) now.push_back(e.path().string());
    EXPECT_EQ(files.size(), now.size());
  }
}

// A DTD missing from the program folder is named, and nothing is written.
TEST_F(D03Delivery, MissingDtdIsNamed) {
  // Works on a copy of the module record, so the changed criterion does not reach the shared
  // table. The criterion is also the name of the folder that holds the DTDs, which is why the
  // message has to name NOSUCHCODE\MEET03.DTD.
  d03::D03Module absent = d03::Module(d03::kTerrak);
  absent.criterion = "NOSUCHCODE";
  COutXmlD03 writer(absent, nullptr, CString(), 0, nullptr);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  CMemFile f;
  EXPECT_EQ(0, writer.CreateDtd(&f, "meet"));
  EXPECT_EQ(0u, f.GetLength());
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("NOSUCHCODE\\MEET03.DTD"));
  EXPECT_EQ(0, writer.CreateDtd(&f, "spec"));  // a kind without a DTD: nothing to say
  EXPECT_EQ(1u, hook.Shown().size());
}

// CSV lists: the facility documents under the names their delivery gives
// them (the whole extension), the other documents in their own layout.
TEST_F(D03Delivery, CsvListsNameFilesAsTheDeliveryDoes) {
  const d03::D03Module& m = d03::Module(d03::kAgrinVoltra17);
  std::unique_ptr<CNodeOb> chk(Check(m));
  ASSERT_TRUE(chk);
  Plant(kCodes[0], 5, chk.get());
  std::unique_ptr<CNodeOb> pTree(Load(Con(5) + "/Dlv00005.dlv"));
  ASSERT_TRUE(pTree);
  modkit::ModuleJobs out;
  ASSERT_EQ(1, modkit::InitOutXmlData(DescOf(d03::kAgrinVoltra17), out, 5));
  // The names come from a real output job and are compared with the CSV text below, so that the
  // list and the delivery cannot number files differently without a failure here.
  CStringArray delivered;
  modkit::GetNameAry(out, &delivered, "facility");
  modkit::ExitOutXmlData(out);

  // Builds the column list as the CSV writer expects it: one node per column, with the heading in
  // name and the place of the value in data_path.
  auto columns = [](std::vector<std::pair<const char*, const char*>> cols) {
    auto* list = new CNodeList(0);
    for (auto& c : cols) {
      CNodeOb* n = new CNodeOb(CString("i"), nullptr);
      n->AddAtt(CString("name"), CString(c.first));
      n->AddAtt(CString("data_path"), CString(c.second));
      list->AddTail(n);
    }
    return std::unique_ptr<CNodeList>(list);
  };
  COutCsvD03 csv(m);
  const std::string file = m_dir + "/facility.csv";
  std::unique_ptr<CNodeList> cols = columns({{"設備図書名称", "設備図書情報\\設備図書名称"}, {"提出ﾌｧｲﾙ名", ""}});
  ASSERT_EQ(1, csv.OutPutData(Win(file), Binder(pTree.get(), "facility"), cols.get()));
  const std::string facility = ReadBytes(file);
  // The file column is repeated as often as the document with the most files needs: two here. The
  // generator has one file only, so its second field is an empty quoted text.
  EXPECT_EQ("\"設備図書名称\",\"提出ﾌｧｲﾙ名1\",\"提出ﾌｧｲﾙ名2\"\r\n"
            "\"非常用発電機\",\"FCL01_01.JPEG\",\"\"\r\n"
            "\"受変電設備\",\"FCL02_01.JPEG\",\"FCL02_02.PDF\"\r\n",
            facility);
  // Mid(4) cuts off the leading "ORG\", so ORG\FCL01_01.JPEG is searched as FCL01_01.JPEG.
  for (INT_PTR i = 0; i < delivered.GetSize(); ++i)
    EXPECT_NE(std::string::npos, facility.find(static_cast<LPCTSTR>(delivered[i].Mid(4)))) << delivered[i];

  // Other documents: names always quoted, file fields only where the
  // document has that file.
  CNodeOb* othrs = Binder(pTree.get(), "othrs");
  CNodeOb* sub = Kids(othrs, "サブフォルダ情報")[0];
  // The second document has two files and the first only one, so every file column is doubled, and
  // the row of the first document has to leave its second fields blank.
  CNodeOb* second = Add(sub, "その他資料情報");
  Add(second, "資料名", "五月報告");
  for (const char* f : {"a.pdf", "b.xls"}) {
    CNodeOb* o = Add(second, "オリジナルファイル情報");
    Add(o, "file_path", Rel(5, std::string("OTHRS\\00000\\00001\\") + f).c_str());
    WriteBytes(Con(5) + "/OTHRS/00000/00001/" + f, std::string(1500, 'x'));
  }
  // 資料名 is asked for twice, but the expected heading and rows hold it once: a repeated column is
  // written only at its first place.
  cols = columns({{"その他サブフォルダ名", ""}, {"その他サブフォルダ日本語名", ""}, {"資料名", ""},
                  {"ﾌｧｲﾙ名", ""}, {"ﾌｧｲﾙｻｲｽﾞ", ""}, {"提出ﾌｧｲﾙ名", ""}, {"資料名", ""}});
  const std::string ofile = m_dir + "/othrs.csv";
  ASSERT_EQ(1, csv.OutPutData(Win(ofile), othrs, cols.get()));
  // This layout differs from the facility list: headings stand without quotes, and a field for a
  // file the document does not have is left wholly empty, as in "report.pdf",, where the facility
  // list would write "".
  EXPECT_EQ("その他サブフォルダ名,その他サブフォルダ日本語名,資料名,ﾌｧｲﾙ名1,ﾌｧｲﾙ名2,ﾌｧｲﾙｻｲｽﾞ1,ﾌｧｲﾙｻｲｽﾞ2,"
            "提出ﾌｧｲﾙ名1,提出ﾌｧｲﾙ名2\r\n"
            "\"ORG001\",\"工事履行報告書\",\"四月報告\",\"report.pdf\",,\"\",,\"PRG01_01.PDF\",\r\n"
            "\"ORG001\",\"工事履行報告書\",\"五月報告\",\"a.pdf\",\"b.xls\",\"\",\"\",\"PRG02_01.PDF\",\"PRG02_02.XLS\"\r\n",
            ReadBytes(ofile));
}

}  // namespace
