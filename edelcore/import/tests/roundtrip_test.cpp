// A construction exported through the binder writers and file lists and read
// back by the whole-folder import: the delivered XML and files must come out
// the same, and the imported tree must equal the one exported.
#include <ReadXml.h>

#include <filesystem>
#include <memory>
#include <set>

#include "DeliveryTest.h"
#include "ImportTestModule.h"
#include "NamingFiles.h"
#include "WriteXml.h"

namespace fs = std::filesystem;

namespace {

// One binder kind of the flat layout: where it is delivered, its XML file,
// its writer, and the name element its file list reads.
struct Kind {
  const char* data;
  const char* folder;  // below the delivery
  const char* xml;     // empty for kinds delivered as files only
  int (COutXml::*writer)(CFile*, CNodeOb*, int);
  const char* nameTag;
  bool drawings;  // listed as drawings (else as headings with ORG files)
  int spec;
};

using Writer = int (COutXml::*)(CFile*, CNodeOb*, int);
const Kind kKinds[] = {
    {"drawings", "DRAWINGS", "DRAWINGS.XML", static_cast<Writer>(&COutXml::OutDrawingsXml), "図面ファイル名", true, 0},
    {"spec", "DRAWINGS/SPEC", "", nullptr, "図面ファイル名", true, 1},
    {"meet", "MEET", "MEET.XML", static_cast<Writer>(&COutXml::OutMeetXml), "打合せ簿オリジナルファイル名", false, 0},
    {"plan", "PLAN", "PLAN.XML", static_cast<Writer>(&COutXml::OutPlanXml), "施工計画書オリジナルファイル名", false, 0},
    {"drawingf", "DRAWINGF", "DRAWINGF.XML", static_cast<Writer>(&COutXml::OutDrawingfXml), "図面ファイル名", true, 0},
    {"othrs", "OTHRS", "OTHRS.XML", static_cast<Writer>(&COutXml::OutOthrsXml), "オリジナルファイル名", false, 0},
};

// A module document whose XML step writes the kind's binder through the writer.
class CRoundTripDoc : public CBaseDoc {
 public:
  // The construction's data folder and number: its files are taken from its
  // own folder only.
  CRoundTripDoc(CNodeOb* pTree, const CString& strData, int nCon) : m_pTree(pTree) {
    m_strDataPath = strData;
    m_nConNum = nCon;
  }
  int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override {
    for (const Kind& k : kKinds) {
      if (strDataName != k.data || !k.writer) continue;
      strFileName = k.xml;
      CFile f;
      if (!f.Open(strFolder + "\\" + strFileName, CFile::modeCreate | CFile::modeWrite)) return 0;
      int n = (pOut->*k.writer)(&f, CInXml::GetDataNode(m_pTree, k.data), 0);
      f.Close();
      return n > 0;
    }
    return 0;
  }
  CNodeOb* m_pTree;
};

// Names the files of a construction's tree, stores the tree and exports
// every kind into the delivery folder dlv, as the export command does. The
// number of files copied.
int ExportAll(const std::string& treeFile, const std::string& data, const std::string& dlv, int con) {
  CReadXml reader(0);
  if (reader.ReadFileSax(Suite(treeFile), false) != 1) return -1;
  std::unique_ptr<CNodeOb> tree(reader.GetObTree());
  CNamingFiles naming(tree.get());
  int named[] = {naming.NamingMeet("打合せ簿オリジナルファイル名"), naming.NamingPlan("施工計画書オリジナルファイル名"),
                 naming.NamingOthrs("オリジナルファイル名"), naming.NamingSpec(),
                 naming.NamingDrawingfOthrs(CInXml::GetDataNode(tree.get(), "drawingf"))};
  (void)named;  // the counts of the fixture stay far below the limits
  if (!CWriteXml(tree.get(), CString()).WriteFile(Suite(treeFile), 0)) return -1;
  CTestOutXml out(tree.get(), Suite(data));
  CRoundTripDoc doc(tree.get(), Suite(data), con);
  int copied = 0;
  for (const Kind& k : kKinds) {
    CNodeOb* pBinder = CInXml::GetDataNode(tree.get(), k.data);
    CDWordArray sizes;
    CNodeList nodes(0);
    if (k.drawings)
      out.GetDrawingFileDataAry(pBinder, &out.m_paths, &out.m_names, &sizes, k.nameTag, k.spec, &nodes);
    else
      out.GetHyoudaiFileDataAry(pBinder, &out.m_paths, &out.m_names, &sizes, k.nameTag, &nodes, 1);
    fs::create_directories(dlv + "/" + k.folder);
    copied += doc.DataExportCom(k.data, Suite(dlv + "/" + k.folder), &out, nullptr, 0);
  }
  return copied;
}

int Import(const std::string& data, const std::string& dlv, int con) {
  CTestInXml in(con, "TERRAK", Suite(data));
  if (!in.Init() || !in.ChkStructure(Suite(dlv)) || !in.CreateDir()) return 0;
  return in.ImportStart(Suite(dlv), nullptr, 0);
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

TEST_F(ImportTest, EachKindExportedAndImportedAgainDeliversTheSameXmlAndFiles) {
  // The first construction comes from a hand-made delivery.
  MakeDelivery(dlv_ + "/0");
  ASSERT_EQ(1, Import(data_, dlv_ + "/0", 1));
  std::string treeA = Con(1) + "/Dlv00001.dlv";
  int copied = ExportAll(treeA, data_, dlv_ + "/1", 1);
  ASSERT_GT(copied, 0);
  ASSERT_EQ(1, Import(data_, dlv_ + "/1", 2));
  std::string treeB = Con(2) + "/Dlv00002.dlv";
  EXPECT_EQ(copied, ExportAll(treeB, data_, dlv_ + "/2", 2));

  // The construction read back equals the one exported (but for its own
  // folder): the second delivery read back and named for export gives the
  // tree it came from. (The names of 仕様書 files and of the files beside the
  // completion drawings are in no XML; the naming gives them again.)
  ASSERT_EQ(1, Import(data_, dlv_ + "/2", 3));
  EXPECT_EQ(copied, ExportAll(Con(3) + "/Dlv00003.dlv", data_, dlv_ + "/3", 3));
  EXPECT_EQ(Replaced(Get(treeB), "Dlv00002", "Dlv00003"), Get(Con(3) + "/Dlv00003.dlv"));
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.data);
    std::string first = dlv_ + "/1/" + k.folder, second = dlv_ + "/2/" + k.folder;
    if (*k.xml) {
      ASSERT_TRUE(Exists(first + "/" + k.xml));
      EXPECT_EQ(Get(first + "/" + k.xml), Get(second + "/" + k.xml));
      EXPECT_EQ(0, Sh("xmllint --noout '" + first + "/" + k.xml + "'"));
    }
    // Every file delivered is delivered again with the same bytes, and the
    // bytes are those of a file of the hand-made delivery.
    std::set<std::string> handMade;
    for (auto& e : fs::recursive_directory_iterator(dlv_ + "/0/" + k.folder))
      if (e.is_regular_file()) handMade.insert(Get(e.path()));
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(first)) {
      if (!e.is_regular_file() || e.path().extension() == ".XML") continue;
      std::string rel = fs::relative(e.path(), first).string();
      if (rel.rfind("SPEC/", 0) == 0 && std::string(k.data) != "spec") continue;
      ++files;
      EXPECT_EQ(Get(e.path()), Get(second + "/" + rel)) << rel;
      EXPECT_EQ(1u, handMade.count(Get(e.path()))) << rel;
    }
    EXPECT_GT(files, 0);
  }
  EXPECT_EQ(0, Sh("diff -r '" + dlv_ + "/1' '" + dlv_ + "/2' >/dev/null"));
  EXPECT_EQ(0, Sh("diff -r '" + dlv_ + "/2' '" + dlv_ + "/3' >/dev/null"));

  // Chosen meeting records of the delivery join the first construction after
  // its own, in folders of their own, with their files.
  CReadXml reader(0);
  ASSERT_EQ(1, reader.ReadFileSax(Suite(treeA), false));
  std::unique_ptr<CNodeOb> tree(reader.GetObTree());
  CNodeOb* pMeet = CInXml::GetDataNode(tree.get(), "meet");
  ASSERT_TRUE(pMeet);
  int before = pMeet->GetChildCnt();
  CReadXml delivered(0);
  ASSERT_EQ(1, delivered.ReadFileSax(Suite(dlv_ + "/1/MEET/MEET.XML"), false));
  std::unique_ptr<CNodeOb> dmeet(delivered.GetObTree());
  CNodeList items(0);
  for (int i = 0; i < dmeet->GetChildCnt(); ++i)
    if (dmeet->GetChild(i)->EleName() == "打合せ簿情報" && items.GetCount() < 2) items.AddTail(dmeet->GetChild(i));
  ASSERT_EQ(2, items.GetCount());
  CTestInXml in(1, "TERRAK", Suite(data_));
  AfxTestHook hook;
  ProgressLog log;
  ASSERT_EQ(1, in.ImportMeet(pMeet, &items, Suite(dlv_ + "/1/MEET"), "打合せ簿オリジナルファイル名", "meet",
                             RecordProgress, reinterpret_cast<long>(&log)));
  ASSERT_EQ(before + 2, pMeet->GetChildCnt());
  in.RepairMeet(tree.get(), "meet", "打合せ簿情報");
  for (int i = 0; i < 2; ++i) {
    CNodeOb* pRec = pMeet->GetChild(before + i);
    char folder[8];
    snprintf(folder, sizeof folder, "%05d", 10 + i);
    EXPECT_EQ(folder, AttOf(pRec, "folder_name"));
    EXPECT_EQ(std::to_string(before + i + 1), AttOf(pRec, "no"));
    std::string name = TextAt(pRec, "オリジナルファイル情報\\打合せ簿オリジナルファイル名");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Get(dlv_ + "/1/MEET/ORG/" + name), Get(Con(1) + "/MEET/" + folder + "/" + name));
    EXPECT_EQ("documents\\Dlv00001\\MEET\\" + std::string(folder) + "\\" + name,
              TextAt(pRec, "オリジナルファイル情報\\file_path"));
  }
}
