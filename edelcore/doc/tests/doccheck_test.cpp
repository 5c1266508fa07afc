// The copy of chosen items, the input checks that run on it, the duplicate
// drawing-file-name check and the delivery data checks and repairs, each
// reporting to a recording callback.
#include "TestModule.h"

#include "DrawFallOnChk.h"
#include "ItemRef.h"
#include "NoInpChk.h"

#include <unistd.h>
#include <win/codepage.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

CNodeOb* Parse(const std::string& xml) {
  std::string path = TestDir() + "/frag.xml";
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + xml);
  return LoadXmlFile(SuitePath(path));
}

// Element names with texts in quotes and children in brackets.
std::string Shape(const CNodeOb* n) {
  std::string s;
  for (int i = 0; i < n->GetChildCnt(); ++i) {
    const CNodeOb* c = n->GetChild(i);
    if (i) s += ",";
    if (c->GetNodeType() == CNodeOb::NODE_TEXT) {
      s += "'" + std::string(c->EleName()) + "'";
      continue;
    }
    s += c->EleName();
    if (c->GetChildCnt()) s += "(" + Shape(c) + ")";
  }
  return s;
}

bool AllMarksClear(const CNodeOb* n) {
  if (n->GetNodeData() != 0) return false;
  for (int i = 0; i < n->GetChildCnt(); ++i)
    if (!AllMarksClear(n->GetChild(i))) return false;
  return true;
}

struct Line {
  long user;
  std::string name, message;
  int pos, total, flag;
  bool operator==(const Line& o) const {
    return user == o.user && name == o.name && message == o.message && pos == o.pos && total == o.total &&
           flag == o.flag;
  }
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.user << "," << l.name << "," << l.message << "," << l.pos << "," << l.total << "," << l.flag
            << "}";
}
std::vector<Line> g_lines;
int Record(long user, CString name, CString message, int pos, int total, int flag) {
  g_lines.push_back({user, std::string(name), std::string(message), pos, total, flag});
  return 1;
}

// A module whose file nodes are the "file_path" elements below the data
// node, found in the folder under their own relative paths.
class CCheckDoc : public CTestModuleDoc {
 public:
  explicit CCheckDoc(const std::string& dir) : CTestModuleDoc(Dtd::k03, SuitePath(dir), 12) {}
  void SetTree(CNodeOb* p) {
    InitDataTree();
    m_pTreeData = p;
  }
  void SetXmlChk(CNodeOb* p) {
    InitXmlChkData();
    m_pXmlChkData = p;
  }
  int GetDataFileNodeList(CString, CNodeOb* pData, CNodeList* pList) override {
    if (!pData) return -1;
    Collect(pData, pList);
    return pList->GetSize();
  }
  CString GetFilePathName(CString strFolder, CString, CNodeOb* pFile) override {
    CString s;
    pFile->GetChildText(&s);
    return strFolder + "\\" + s;
  }

 private:
  static void Collect(CNodeOb* p, CNodeList* pList) {
    for (int i = 0; i < p->GetChildCnt(); ++i) {
      CNodeOb* c = p->GetChild(i);
      if (c->EleName() == "file_path") pList->AddTail(c);
      Collect(c, pList);
    }
  }
};

const char kTree[] =
    "<dlvdata><完成図書データ>"
    "<打合せ簿 data_name=\"meet\">"
    "<打合せ簿情報><打合せ簿名称>A</打合せ簿名称><作成者></作成者></打合せ簿情報>"
    "<打合せ簿情報><打合せ簿名称>B</打合せ簿名称><作成者></作成者></打合せ簿情報>"
    "<ORG/>"
    "<打合せ簿情報><打合せ簿名称>C</打合せ簿名称><作成者>某</作成者></打合せ簿情報>"
    "<OTHRS/></打合せ簿>"
    "<その他資料 data_name=\"othrs\"><OTHRS/>"
    "<サブフォルダ情報><サブフォルダ名称>S1</サブフォルダ名称><その他資料情報>X</その他資料情報>"
    "<その他資料情報>Y</その他資料情報></サブフォルダ情報>"
    "<サブフォルダ情報><サブフォルダ名称>S2</サブフォルダ名称><その他資料情報>Z</その他資料情報></サブフォルダ情報>"
    "</その他資料>"
    "</完成図書データ></dlvdata>";

CNodeOb* Binder(CBaseDoc& doc, const char* name) { return doc.GetDataNode(doc.GetTreeData(), name); }

}  // namespace

// The copy holds the chosen items with the binder's ORG and OTHRS children;
// in the sub-folder layout it drops the unchosen entries and every sub-folder
// left without one. A chosen node of another binder changes nothing, and the
// tree keeps every node with all marks cleared.
TEST_F(DlvDocTest, SelectionCopyHoldsOnlyTheChosenItems) {
  CCheckDoc doc(dir_);
  doc.SetTree(Parse(kTree));
  ASSERT_NE(nullptr, doc.GetTreeData());
  const std::string before = Shape(doc.GetTreeData());
  CNodeOb* meet = Binder(doc, "meet");
  CNodeOb* othrs = Binder(doc, "othrs");
  CNodeOb* z = othrs->GetChild(2)->GetChild(1);
  CNodeOb* y = othrs->GetChild(1)->GetChild(2);

  const struct {
    const char* data;
    std::vector<CNodeOb*> chosen;
    const char* shape;
  } cases[] = {
      {"meet", {meet->GetChild(1), z}, "打合せ簿情報(打合せ簿名称('B'),作成者),ORG,OTHRS"},
      {"meet", {}, "ORG,OTHRS"},
      {"othrs", {y}, "OTHRS,サブフォルダ情報(サブフォルダ名称('S1'),その他資料情報('Y'))"},
      {"othrs", {y, z},
       "OTHRS,サブフォルダ情報(サブフォルダ名称('S1'),その他資料情報('Y')),"
       "サブフォルダ情報(サブフォルダ名称('S2'),その他資料情報('Z'))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    CDWordArray items;
    for (CNodeOb* p : c.chosen) items.Add(NodeToItemRef(p));
    CNodeOb* copy = doc.GetSelectNewData(c.data, items);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(c.shape, Shape(copy));
    EXPECT_TRUE(AllMarksClear(copy));
    EXPECT_TRUE(AllMarksClear(doc.GetTreeData()));
    EXPECT_EQ(before, Shape(doc.GetTreeData()));
    delete copy;
  }
  CDWordArray none;
  EXPECT_EQ(nullptr, doc.GetSelectNewData("plan", none));
}

// The input check of a choice reports only the chosen items, and its
// findings name the tree's own nodes (the copy is gone when the page shows
// them). Without a check definition for the kind nothing is checked.
TEST_F(DlvDocTest, InputCheckOfAChoiceReportsTreeNodes) {
  CCheckDoc doc(dir_);
  doc.SetTree(Parse(kTree));
  doc.SetXmlChk(Parse(
      "<xmlchk><meet chk_node=\"打合せ簿情報\"><打合せ簿情報 dataname=\"打合せ簿名称\">"
      "<打合せ簿名称 important=\"1\"/><作成者 important=\"1\"/></打合せ簿情報></meet></xmlchk>"));
  CNodeOb* meet = Binder(doc, "meet");
  CNodeOb* b = meet->GetChild(1);
  CDWordArray items;
  items.Add(NodeToItemRef(b));
  items.Add(NodeToItemRef(meet->GetChild(3)));
  CNoInpList list;
  EXPECT_EQ(1, doc.NoInpChk("meet", items, &list));
  ASSERT_EQ(1, list.GetSize());
  NOINPCHK_DATA* rec = list.GetObjectA(0);
  EXPECT_EQ(std::string("B"), rec->szDataName);
  EXPECT_EQ(meet, rec->pDataNode);
  EXPECT_EQ(b->GetChild(1), rec->pNode[0]);
  EXPECT_EQ(b, rec->pNode[1]);
  EXPECT_EQ(nullptr, rec->pNode[2]);
  EXPECT_TRUE(AllMarksClear(doc.GetTreeData()));

  EXPECT_EQ(0, doc.NoInpChk("othrs", items, &list));
  EXPECT_EQ(0, doc.NoInpChk("plan", items, &list));
  EXPECT_EQ(1, list.GetSize());

  // The whole construction: items A and B lack their author.
  CNoInpList all;
  EXPECT_EQ(0, doc.NoInpChk(&all));
  ASSERT_EQ(2, all.GetSize());
  EXPECT_EQ(std::string("A"), all.GetObjectA(0)->szDataName);
  EXPECT_EQ(std::string("B"), all.GetObjectA(1)->szDataName);

  // A text the delivery cannot hold follows the missing items, named by its
  // record and item and leading to its node.
  CNodeOb* c = meet->GetChild(3);
  c->SetChildText("作成者", "髙野");
  CNoInpList withText;
  doc.NoInpChk(&withText);
  ASSERT_EQ(3, withText.GetSize());
  NOINPCHK_DATA* text = withText.GetObjectA(2);
  EXPECT_EQ(std::string("C"), text->szDataName);
  EXPECT_EQ(0u, std::string(text->szMessage).find("「作成者」：ﾃﾞｰﾀの型が間違っています（使えない文字「髙」")) << text->szMessage;
  EXPECT_EQ(c->GetChild("作成者"), text->pNode[0]);
  EXPECT_EQ(meet, text->pDataNode);
}

// Groups of drawings sharing a drawing file name, in the order the names
// first occur, the first-found drawing first; an empty or missing name is a
// name like any other.
TEST_F(DlvDocTest, DrawingsSharingAFileNameAreGrouped) {
  const struct {
    std::vector<const char*> names;  // null: no name element at all
    const char* groups;
  } cases[] = {
      {{"A", "B", "A", "C", "B", "A"}, "0,2,5;1,4;"},
      {{"A", "B", "C"}, ""},
      {{"", nullptr, "X"}, "0,1;"},
      {{"A"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groups);
    CNodeOb binder("発注図面", nullptr);
    std::vector<CNodeOb*> drawings;
    for (const char* name : c.names) {
      CNodeOb* d = binder.AddChild("図面情報");
      binder.AddChild("図面名", "x");  // not a drawing
      if (name) d->AddChild("図面ファイル名", name);
      drawings.push_back(d);
    }
    CDrawFallOnList groups;
    groups.AddTail(new CNodeList(0));  // an earlier run's group goes
    groups.AddTail(nullptr);
    EXPECT_EQ(0, CDrawFallOnChk().CheckStart(&binder, &groups));
    std::string s;
    for (int g = 0; g < groups.GetSize(); ++g) {
      CNodeList* group = groups.GetObjectA(g);
      for (int i = 0; i < group->GetSize(); ++i) {
        auto at = std::find(drawings.begin(), drawings.end(), group->GetObjectA(i));
        s += (i ? "," : "") + std::to_string(at - drawings.begin());
      }
      s += ";";
    }
    EXPECT_EQ(c.groups, s);
    EXPECT_EQ(nullptr, groups.GetObjectA(groups.GetSize()));
    EXPECT_EQ(nullptr, groups.GetObjectA(-1));
  }
}

// The document checks five drawing binders, each into its own list.
TEST_F(DlvDocTest, DuplicateCheckRunsOverTheFiveDrawingBinders) {
  CCheckDoc doc(dir_);
  auto drawings = [](const char* a, const char* b) {
    return std::string("<図面情報><図面ファイル名>") + a + "</図面ファイル名></図面情報><図面情報><図面ファイル名>" + b +
           "</図面ファイル名></図面情報>";
  };
  doc.SetTree(Parse("<dlvdata><完成図書データ><発注図面>" + drawings("A", "A") + "</発注図面><完成図面>" +
                    drawings("B", "C") + "<OTHRS>" + drawings("E", "E") + "</OTHRS></完成図面><施工図><D施工図面>" +
                    drawings("D", "D") + "<OTHRS>" + drawings("F", "G") + "</OTHRS></D施工図面></施工図>" +
                    "</完成図書データ></dlvdata>"));
  CDrawFallOnList lists[5];
  EXPECT_EQ(1, doc.DrawFileNameFallOnChk(&lists[0], &lists[1], &lists[2], &lists[3], &lists[4]));
  std::vector<int> counts;
  for (auto& l : lists) counts.push_back(l.GetSize());
  EXPECT_EQ(std::vector<int>({1, 0, 1, 0, 1}), counts);
  EXPECT_EQ(1, doc.DrawFileNameFallOnChk(&lists[0], &lists[1], nullptr, nullptr, nullptr));
  EXPECT_EQ(0, doc.DrawFileNameFallOnChk(nullptr, &lists[1], &lists[2], &lists[3], &lists[4]));
  EXPECT_EQ(0, doc.DrawFileNameFallOnChk(&lists[0], nullptr, &lists[2], &lists[3], &lists[4]));
  CCheckDoc empty(dir_);
  EXPECT_EQ(0, empty.DrawFileNameFallOnChk(&lists[0], &lists[1], &lists[2], &lists[3], &lists[4]));
}

// Drawing items without a drawing file name are listed and reported with
// their file's name; other kinds pass at once and leave the list alone.
TEST_F(DlvDocTest, ExportFileNameCheckListsDrawingsWithoutAName) {
  CCheckDoc doc(dir_);
  CNodeOb* binder = Parse(
      "<発注図面><図面情報><図面ファイル名>D0CL001Z.P21</図面ファイル名><file_path>DRAWINGS\\a.p21</file_path></図面情報>"
      "<図面情報><図面ファイル名></図面ファイル名><file_path>DRAWINGS\\平面図.P21</file_path></図面情報>"
      "<図面情報><file_path>DRAWINGS\\b.DWG</file_path></図面情報></発注図面>");
  ASSERT_NE(nullptr, binder);
  CDWordArray items, missing;
  for (int i = 0; i < 3; ++i) items.Add(NodeToItemRef(binder->GetChild(i)));
  missing.Add(7);
  g_lines.clear();
  EXPECT_EQ(1, doc.ChkExportFileName("meet", items, missing, Record, 5));
  EXPECT_EQ(1, missing.GetSize());
  EXPECT_TRUE(g_lines.empty());
  for (const char* kind : {"drawings", "drawingf", "d_drawf"}) {
    SCOPED_TRACE(kind);
    g_lines.clear();
    EXPECT_EQ(0, doc.ChkExportFileName(kind, items, missing, Record, 5));
    ASSERT_EQ(2, missing.GetSize());
    EXPECT_EQ(binder->GetChild(1), ItemRefToNode(missing[0]));
    EXPECT_EQ(binder->GetChild(2), ItemRefToNode(missing[1]));
    EXPECT_EQ(std::vector<Line>({{5, kind, "平面図.P21 図面ファイル名が設定されていません\n", 2, 3, 1},
                                 {5, kind, "b.DWG 図面ファイル名が設定されていません\n", 3, 3, 1}}),
              g_lines);
  }
  items.RemoveAt(1, 2);
  EXPECT_EQ(1, doc.ChkExportFileName("drawings", items, missing, Record, 5));
  EXPECT_EQ(0, missing.GetSize());
  delete binder;
}

// The generic original-file elements of meetings, plans and other documents
// take the kind's own names, each change reported; an element that already
// has its kind's name and other kinds are left alone.
TEST_F(DlvDocTest, OriginalFileElementsTakeTheKindsNames) {
  CCheckDoc doc(dir_);
  const char* xml =
      "<打合せ簿><打合せ簿情報><オリジナルファイル情報><オリジナルファイル名>M1.DOC</オリジナルファイル名>"
      "<オリジナルファイル作成ソフトバージョン情報>W</オリジナルファイル作成ソフトバージョン情報>"
      "</オリジナルファイル情報><オリジナルファイル情報><打合せ簿オリジナルファイル名>M2.DOC</打合せ簿オリジナルファイル名>"
      "</オリジナルファイル情報></打合せ簿情報></打合せ簿>";
  const struct {
    const char* data;
    const char* name;
    const char* soft;
  } cases[] = {
      {"meet", "打合せ簿オリジナルファイル名", "打合せ簿オリジナルファイル作成ソフトバージョン情報"},
      {"plan", "施工計画書オリジナルファイル名", "施工計画書オリジナルファイル作成ソフトバージョン情報"},
      {"othrs", "その他資料オリジナルファイル名", "その他資料オリジナルファイル作成ソフトバージョン情報"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    CNodeOb* data = Parse(xml);
    g_lines.clear();
    EXPECT_EQ(1, doc.CheckOrgFileName(c.data, data, Record, 3));
    EXPECT_EQ(1, doc.CheckSoftwareVersionInfo(c.data, data, Record, 3));
    CNodeOb* entry = data->GetChild(0)->GetChild(0);
    EXPECT_EQ(std::string(c.name) + "('M1.DOC')," + c.soft + "('W')", Shape(entry));
    EXPECT_EQ(std::vector<Line>(
                  {{3, c.data, std::string("M1.DOCの<オリジナルファイル名>を<") + c.name + ">に変更しました。\n", 0, 0, 1},
                   {3, c.data,
                    std::string("Wの<オリジナルファイル作成ソフトバージョン情報>を<") + c.soft + ">に変更しました。\n", 0,
                    0, 1}}),
              g_lines);
    delete data;
  }
  CNodeOb* data = Parse(xml);
  const std::string before = Shape(data);
  EXPECT_EQ(1, doc.CheckOrgFileName("drawings", data, Record, 3));
  EXPECT_EQ(1, doc.CheckOrgFileName("meet", data, nullptr, 3));  // silent without a callback
  EXPECT_EQ(0, doc.CheckOrgFileName("meet", nullptr, Record, 3));
  EXPECT_NE(before, Shape(data));
  delete data;
}

// The structure check turns the newer other-documents layout into the older
// one before it counts the tags the standard does not allow; the repair
// removes them.
TEST_F(DlvDocTest, StructureCheckCountsAndRepairRemovesUnallowedTags) {
  CCheckDoc doc(dir_);
  doc.SetXmlChk(Parse(
      "<xmlchk><meet check=\"1\" repeat=\"1\"><打合せ簿情報 check=\"1\" repeat=\"-1\">"
      "<打合せ簿名称 check=\"1\" repeat=\"1\"/></打合せ簿情報></meet></xmlchk>"));
  CNodeOb* data = Parse(
      "<打合せ簿><打合せ簿情報><打合せ簿名称>A</打合せ簿名称><余分>x</余分></打合せ簿情報>"
      "<不明/><打合せ簿情報><打合せ簿名称>B</打合せ簿名称></打合せ簿情報></打合せ簿>");
  g_lines.clear();
  EXPECT_EQ(2, doc.ChkDataStructure("meet", data, Record, 4, 0, 0));
  EXPECT_EQ(std::vector<Line>({{4, "meet", "不正または適用する基準に不適切なタグが 2 個ありました\n", 0, 0, 1}}), g_lines);
  doc.DelUnNecData("meet", data, Record, 4);
  EXPECT_EQ("打合せ簿情報(打合せ簿名称('A')),打合せ簿情報(打合せ簿名称('B'))", Shape(data));
  g_lines.clear();
  EXPECT_EQ(0, doc.ChkDataStructure("meet", data, Record, 4, 0, 0));
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(-1, doc.ChkDataStructure("plan", data, Record, 4, 0, 0));
  delete data;

  // The newer layout of other documents: sub-folders become ORG folders.
  CNodeOb* othrs = Parse(
      "<その他資料 data_name=\"othrs\" DTD_version=\"03\"><サブフォルダ情報><サブフォルダ名称>S</サブフォルダ名称>"
      "<その他資料情報><その他資料名称>X</その他資料名称></その他資料情報></サブフォルダ情報></その他資料>");
  ASSERT_EQ(1, doc.ChkNewOthrsData(othrs));
  doc.ChkDataStructure("othrs", othrs, nullptr, 0, 0, 0);
  EXPECT_EQ(0, doc.ChkNewOthrsData(othrs));
  delete othrs;
}

// Every file of the kind is looked for in the delivery folder; lines come
// only with a callback, a user value and both extra numbers, and a file
// whose item goes is removed with its item once.
TEST_F(DlvDocTest, FilePlacesAreCheckedAndItemsWithoutFilesRemoved) {
  CCheckDoc doc(dir_);
  WriteBytes(dir_ + "/dlv/MEET/M1.PDF", "x");
  const CString folder = SuitePath(dir_ + "/dlv") + "\\";
  const std::string shown = std::string(SuitePath(dir_ + "/dlv"));
  auto data = [] {
    return Parse(
        "<打合せ簿><打合せ簿情報><file_path>MEET\\M1.PDF</file_path></打合せ簿情報>"
        "<打合せ簿情報><file_path>MEET\\M2.PDF</file_path><file_path>MEET\\M3.PDF</file_path></打合せ簿情報>"
        "<打合せ簿情報><file_path>MEET\\M4.PDF</file_path></打合せ簿情報></打合せ簿>");
  };
  const struct {
    long user;
    int n1, n2;
    bool lines;
  } gates[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
  for (const auto& g : gates) {
    CNodeOb* d = data();
    g_lines.clear();
    EXPECT_EQ(3, doc.ChkFilePlace("meet", folder, d, Record, g.user, g.n1, g.n2));
    if (g.lines) {
      EXPECT_EQ(std::vector<Line>({{1, "meet", shown + "\\MEET\\M1.PDF ... OK\n", 0, 0, 1},
                                   {1, "meet", shown + "\\MEET\\M2.PDF が存在しません\n", 0, 0, 1},
                                   {1, "meet", shown + "\\MEET\\M3.PDF が存在しません\n", 0, 0, 1},
                                   {1, "meet", shown + "\\MEET\\M4.PDF が存在しません\n", 0, 0, 1}}),
                g_lines);
    } else {
      EXPECT_TRUE(g_lines.empty());
    }
    delete d;
  }
  EXPECT_EQ(-1, doc.ChkFilePlace("meet", folder, nullptr, Record, 1, 1, 1));

  CNodeOb* d = data();
  g_lines.clear();
  doc.DelNotFindFile("meet", folder, d, Record, 2);
  EXPECT_EQ("打合せ簿情報(file_path('MEET\\M1.PDF'))", Shape(d));
  EXPECT_EQ(std::vector<Line>({{2, "meet", shown + "\\MEET\\M2.PDF を削除しました...\n", 0, 0, 1},
                               {2, "meet", shown + "\\MEET\\M4.PDF を削除しました...\n", 0, 0, 1}}),
            g_lines);
  delete d;

  // A file node right below the data node never takes the data node along.
  d = Parse("<打合せ簿><file_path>MEET\\M9.PDF</file_path></打合せ簿>");
  doc.DelNotFindFile("meet", folder, d, Record, 2);
  EXPECT_EQ("file_path('MEET\\M9.PDF')", Shape(d));
  delete d;

  // The older other-documents layout: every file is marked as an ORG file.
  d = Parse("<その他資料 DTD_version=\"02\"><その他資料情報><file_path foldername=\"X\">OTHRS\\a</file_path></その他資料情報></その他資料>");
  ASSERT_EQ(1, doc.ChkOldOthrsData(d));
  EXPECT_EQ(1, doc.ChkFilePlace("othrs", folder, d, nullptr, 0, 0, 0));
  CString att;
  d->GetChild(0)->GetChild(0)->GetAttValue("foldername", &att);
  EXPECT_EQ(CString("ORG"), att);
  delete d;
}

// Only a plain file inside the delivery folder is found: by its name as
// written or in another case (a Japanese folder on the way too, one whose
// name holds the byte of a separator), never through a link at its end or
// on the way, a "." or ".." step, nor as a folder or a missing name.
TEST_F(DlvDocTest, OnlyPlainFilesInsideTheFolderAreFound) {
  CCheckDoc doc(dir_);
  const std::string dlv = dir_ + "/dlv";
  WriteBytes(dlv + "/MEET/M1.PDF", "x");
  WriteBytes(dlv + "/MEET/" + win::ToUtf8("図表") + "/M2.PDF", "x");
  WriteBytes(dir_ + "/outside/M3.PDF", "x");
  fs::create_directories(dlv + "/MEET/SUB");
  ASSERT_EQ(0, symlink((dlv + "/MEET/M1.PDF").c_str(), (dlv + "/MEET/LINK.PDF").c_str()));
  ASSERT_EQ(0, symlink((dlv + "/MEET").c_str(), (dlv + "/LINKDIR").c_str()));
  ASSERT_EQ(0, symlink((dir_ + "/outside").c_str(), (dlv + "/MEET/OUT").c_str()));
  const CString folder = SuitePath(dlv);
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"MEET\\M1.PDF", true},          {"meet\\m1.pdf", true},           {"MEET/M1.PDF", true},
      {"MEET\\図表\\M2.PDF", true},    {"MEET\\図表\\m2.pdf", true},    {"MEET\\LINK.PDF", false},
      {"LINKDIR\\M1.PDF", false},      {"MEET\\OUT\\M3.PDF", false},    {"MEET\\..\\MEET\\M1.PDF", false},
      {"MEET\\.\\M1.PDF", false},     {"MEET\\SUB", false},             {"MEET\\M9.PDF", false},
      {"MEET\\図面\\M2.PDF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<CNodeOb> d(Parse(std::string("<打合せ簿><打合せ簿情報><file_path>") + c.path +
                                     "</file_path></打合せ簿情報></打合せ簿>"));
    EXPECT_EQ(c.found ? 0 : 1, doc.ChkFilePlace("meet", folder, d.get(), nullptr, 0, 0, 0));
  }
}

// Texts outside the kind's fixed values are reported with their parent's
// path; the repair empties their element names.
TEST_F(DlvDocTest, UnfittingTextsAreReportedAndCleared) {
  CCheckDoc doc(dir_);
  doc.SetXmlChk(Parse(
      "<xmlchk><drawings><図面情報><図面尺度 check=\"1\" fixdata=\"0,1\"/></図面情報></drawings></xmlchk>"));
  CNodeOb* tree = Parse(
      "<dlvdata><発注図面><図面情報><図面尺度>1</図面尺度></図面情報><図面情報><図面尺度>9</図面尺度></図面情報>"
      "</発注図面></dlvdata>");
  CNodeOb* data = tree->GetChild(0);
  g_lines.clear();
  EXPECT_EQ(1, doc.ChkDataContents("drawings", data, Record, 6));
  EXPECT_EQ(std::vector<Line>({{6, "drawings", "dlvdata\\発注図面\\図面情報\\図面尺度   9\n", 0, 0, 1}}), g_lines);
  EXPECT_EQ(1, doc.ChkDataContents("drawings", data, nullptr, 6));
  g_lines.clear();
  doc.DelUnNecText("drawings", data, Record, 6);
  EXPECT_EQ(std::vector<Line>({{6, "drawings", "dlvdata\\発注図面\\図面情報\\図面尺度 ... 削除\n", 0, 0, 1}}), g_lines);
  EXPECT_EQ("図面情報(図面尺度('1')),図面情報(図面尺度(''))", Shape(data));
  EXPECT_EQ(0, doc.ChkDataContents("drawings", data, Record, 6));
  delete tree;
}
