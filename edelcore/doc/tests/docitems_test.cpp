// Items of the data tree made, renumbered and deleted with their files, over
// the kinds and both generations; the add limits; trees whose values lead
// outside the construction's folder.
#include <afxtesthook.h>
#include <afxwin.h>

#include "BaseDoc.h"
#include "DocUtil.h"

#include <NodeOb.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A module's document as far as the items need it: option defaults, a
// control tree with name rules, and the meeting-record types.
class CItemDoc : public CBaseDoc {
 public:
  // Takes the folder in its Linux form and stores it as a Windows path, the form the document
  // builds on. With number 12 the items end up under documents/Dlv00012 of that folder.
  CItemDoc(const std::string& dataDir, int nConNum) {
    m_strDataPath = win::ToWindowsPath(dataDir).c_str();
    m_nConNum = nConNum;
    m_bAutoDelete = FALSE;  // the test owns it
    InitMeetTypeList();
    // Name rules of every kind: digits made half-width, at most 40 bytes.
    m_pCtrlData = new CNodeOb(CString("ctrl"), nullptr);
    // A rule is looked up by the kind's data_name and then by the field's name. A kind without an
    // entry makes its name check show an error box, so the title tests need meet, plan and othrs
    // here.
    for (auto& r : {std::make_pair("drawings", "draw_name"), std::make_pair("drawingf", "draw_name"),
                    std::make_pair("meet", "meet_name"), std::make_pair("plan", "plan_name"),
                    std::make_pair("othrs", "othrs_name")}) {
      CNodeOb* e = m_pCtrlData->AddChild("data");
      e->AddAtt(CString("data_name"), CString(r.first));
      CNodeOb* c = e->AddChild("c");
      c->AddAtt(CString("name"), CString(r.second));
      c->AddChild("input_correct")->AddAtt(CString("type"), CString("ZENTOHAN_NUM"));
      c->AddChild("input_limit")->AddAtt(CString("size"), CString("40"));
    }
  }
  // With 0 the drawing items leave drawer and scale empty; with 1 they take the option values
  // below. Ordered and completed drawings answer with different texts, so a test can tell which
  // pair was asked.
  int GetMeetOpEnable() override { return m_nOpEnable; }
  CString GetMeetMaker() override { return "作成会社"; }
  CString GetMeetSubmit() override { return "発注者"; }
  CString GetMeetType() override { return m_strType; }
  CString GetOthrsType() override { return "写真"; }
  CString GetDrawsDrawer() override { return "描く人"; }
  CString GetDrawsScale() override { return "1:100"; }
  CString GetDrawfDrawer() override { return "完成者"; }
  CString GetDrawfScale() override { return "1:500"; }
  CString GetDrawsConKindNum() override { return "5"; }
  CString GetDrawsConKind() override { return "舗装"; }
  // Deletes the tree held so far and keeps p in its place. Pointers into the old tree are dead
  // afterwards, and p must come from new, since a later call deletes it the same way.
  void SetCtrl(CNodeOb* p) {
    delete m_pCtrlData;
    m_pCtrlData = p;
  }
  int m_nOpEnable = 0;
  // Stays empty in these tests, so the type of a new meeting record has to come from its title.
  CString m_strType;
};

// Records what the document tells its views, in the order of the calls; hints and objects at the
// same index belong together. The object pointers are not owned and may outlive the nodes they
// point to, so they are fit for comparing, not for reading.
class CHints : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM lHint, CObject* pObj) override {
    hints.push_back(static_cast<int>(lHint));
    objects.push_back(pObj);
  }
  std::vector<int> hints;
  std::vector<CObject*> objects;
};

// Makes a new folder and returns its path, or an empty string on failure, which SetUp checks. If
// XDG_DATA_HOME is unset it is pointed at a test home and stays so for the rest of the run. That
// home must exist before the path is built, because the result goes through it:
// /tmp/edelcore_items_home/../items_ plus six characters chosen by mkdtemp.
std::string Dir(const char* tag) {
  if (!getenv("XDG_DATA_HOME")) {
    std::string home = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/edelcore_items_home";
    mkdir(home.c_str(), 0700);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
  }
  // Beside the test home, so that the user's trash lies on the same file system.
  const char* home = getenv("XDG_DATA_HOME");
  std::string base = home ? std::string(home) + "/.." : std::string("/tmp");
  std::string t = base + "/" + tag + "_XXXXXX";
  // mkdtemp writes the chosen characters over the X's in place, so it needs a writable buffer with
  // its own end byte rather than the string's c_str().
  std::vector<char> b(t.begin(), t.end());
  b.push_back(0);
  char* made = mkdtemp(b.data());
  return made ? std::string(made) : std::string();
}
// Paths of the tests are code page 932, as the suite's; the file system's are UTF-8.
std::string L(const std::string& path) { return win::ToLinuxPath(path.c_str()); }
void Write(const std::string& path, const std::string& text) { std::ofstream(L(path), std::ios::binary) << text; }
std::string Read(const std::string& path) {
  std::ifstream f(L(path), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
// Uses lstat, so a link counts as existing even when its target is gone, and a link in the last
// place of the path is not followed.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(L(path).c_str(), &st) == 0;
}
// A null node reads as empty text, which spares the callers a check. Where a missing element must
// be told from an empty one, the tests ask GetChild for null instead.
CString Text(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}
CString AttOf(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}
// Joins the names of the element children in their order with single blanks, so one comparison
// checks both which children exist and how they are arranged. Nodes of other types are passed
// over.
std::string Names(CNodeOb* p) {
  std::string s;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    if (p->GetChild(i)->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (!s.empty()) s += ' ';
    s += (LPCTSTR)p->GetChild(i)->EleName();
  }
  return s;
}
// Counts direct children of that name; deeper levels are not searched. A null parent counts as 0.
int Count(CNodeOb* p, const char* name) {
  int n = 0;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) n += p->GetChild(i)->EleName() == name;
  return n;
}

// Gives each test a fresh data folder, a document of construction 12 and an empty tree. The tree
// is held beside the document, not inside it: items are handed to the document's methods as nodes,
// and the fixture deletes the tree itself.
class Items : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = Dir("items");
    ASSERT_FALSE(dir.empty());
    data = dir + "/data";
    con = data + "/documents/Dlv00012";
    mkdir(data.c_str(), 0755);
    mkdir((data + "/documents").c_str(), 0755);
    mkdir(con.c_str(), 0755);
    mkdir((dir + "/in").c_str(), 0755);
    doc = new CItemDoc(data, 12);
    doc->AddView(&view);
    root = new CNodeOb(CString("完成図書データ"), nullptr);
  }
  void TearDown() override {
    // The view is a member of the fixture and must be detached before the document goes. An MFC
    // document deletes itself when its last view is removed and m_bAutoDelete is set, so the
    // delete that follows relies on the FALSE from the constructor.
    doc->RemoveView(&view);
    delete doc;
    delete root;
    // Write permission is given back first so that rm can empty folders a test left read-only. The
    // semicolon drops chmod's result; the status that counts is rm's.
    std::string cmd = "chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  // Hangs a binder under root, which owns it. The data_name decides the folder on disk, in
  // capitals: meet becomes MEET, whatever the element is called.
  CNodeOb* Binder(const char* name, const char* dataName) {
    CNodeOb* b = root->AddChild(name);
    b->AddAtt(CString("data_name"), CString(dataName));
    b->AddAtt(CString("item_type"), CString("binder"));
    return b;
  }
  // Makes a source file outside the data folder and returns its path. The same name a second time
  // overwrites the first file.
  std::string In(const std::string& name, const std::string& text = "x") {
    Write(dir + "/in/" + name, text);
    return dir + "/in/" + name;
  }
  std::string dir, data, con;
  CItemDoc* doc = nullptr;
  CHints view;
  CNodeOb* root = nullptr;
};

// ---- Drawing nodes ---------------------------------------------------------

TEST(DrawingFileName, StandardNamesOnly) {
  // An accepted name is a capital letter, a capital or digit, two capitals, three digits and a
  // capital: D, 0, PL, 001, Z. Folder and extension are ignored. The refused rows break one point
  // at a time: small letters, two digits, a digit within the kind, a letter within the number, one
  // character too many.
  struct {
    const char* name;
    int ok;
  } cases[] = {{"D0PL001Z.pdf", 1}, {"C:\\x\\CAPL999A.P21", 1}, {"d0pl001z.pdf", 0}, {"D0PL01Z.pdf", 0},
               {"D0P1001Z.pdf", 0}, {"DAPL001Z", 1},           {"", 0},             {"図面A.dxf", 0},
               {"D0PL0A1Z.pdf", 0}, {"D0PL001Z9.pdf", 0}};
  for (auto& c : cases) EXPECT_EQ(c.ok, ChkeckDrawingFile(c.name)) << c.name;
}

TEST_F(Items, DrawingNodesOfBothGenerations) {
  CNodeOb* drawings = Binder("発注図面", "drawings");
  // Two spellings that differ in case alone. The capital one is a standard name and fills the file
  // name's attributes; the small one is not, so the name stays empty and the attributes fall back
  // to the defaults in the table.
  std::string std = win::ToWindowsPath(con + "/DRAWINGS/D0PL001Z.pdf");
  std::string free = win::ToWindowsPath(con + "/DRAWINGS/d0pl001z.pdf");
  // dtd03 picks the method under test. An odd flag stands for ordered drawings and an even one for
  // completed drawings. The revision of a non-standard name depends on both: "0" for the older
  // generation with flag 1, "Z" in the other rows. A null children entry skips the comparison of
  // names.
  struct {
    bool dtd03;
    unsigned long flag;
    const std::string* path;
    const char* fileName;
    const char* life;
    const char* rev;
    const char* children;
  } cases[] = {
      {false, 1, &std, "D0PL001Z.PDF", "D", "Z",
       "図面名 図面ファイル名 作成者名 図面ファイル作成ソフトウェア名 図面尺度 図面番号 file_path 場所情報 基準点情報 その他"},
      {false, 1, &free, "", "C", "0", nullptr},
      {false, 2, &free, "", "C", "Z", nullptr},
      {true, 1, &std, "D0PL001Z.PDF", "D", "Z",
       "図面名 図面ファイル名 作成者名 図面ファイル作成ソフトウェア名 縮尺 図面番号 file_path 対象工種-数値 対象工種-概要 "
       "追加図面種類 格納サブフォルダ 基準点情報 その他"},
      {true, 0, &free, "", "C", "Z", nullptr},
  };
  for (auto& c : cases) {
    for (int enable : {0, 1}) {
      doc->m_nOpEnable = enable;
      // No file is written for these paths, so the node is built from the path text alone.
      CNodeOb* item = c.dtd03 ? doc->CreateDraw16Node(drawings, c.path->c_str(), "", static_cast<int>(c.flag))
                              : doc->CreateDrawNode(drawings, c.path->c_str(), "", c.flag);
      ASSERT_NE(nullptr, item);
      std::string what = *c.path + (c.dtd03 ? " 03 " : " 02 ") + std::to_string(c.flag);
      if (c.children) EXPECT_EQ(c.children, Names(item)) << what;
      EXPECT_STREQ("file", AttOf(item, "item_type"));
      CNodeOb* fn = item->GetChild("図面ファイル名");
      EXPECT_STREQ(c.fileName, Text(item, "図面ファイル名")) << what;
      EXPECT_STREQ(c.life, AttOf(fn, "ライフサイクル")) << what;
      EXPECT_STREQ(c.rev, AttOf(fn, "改定履歴")) << what;
      EXPECT_STREQ(*c.fileName ? "PL" : "", AttOf(fn, "図面種類")) << what;
      EXPECT_STREQ(*c.fileName ? "001" : "", AttOf(fn, "図面番号")) << what;
      // The stored path is relative to the data folder and keeps the spelling of the file, while
      // the file name element above holds it in capitals.
      EXPECT_STREQ("documents\\Dlv00012\\DRAWINGS\\" + CString(c.path == &std ? "D0PL001Z.pdf" : "d0pl001z.pdf"),
                   Text(item, "file_path"));
      bool draws = c.flag & 1;
      CString creator = Text(item, "作成者名");
      EXPECT_STREQ(enable ? (draws ? "描く人" : "完成者") : "", creator) << what;
      EXPECT_STREQ(enable ? (draws ? "1:100" : "1:500") : "", Text(item, c.dtd03 ? "縮尺" : "図面尺度")) << what;
      if (c.dtd03) {
        EXPECT_STREQ(enable && draws ? "5" : "", Text(item, "対象工種-数値"));
        EXPECT_STREQ("01", Text(item->GetChild("基準点情報"), "測地系"));
        CNodeOb* other = item->GetChild("その他");
        EXPECT_EQ(10, Count(other, "新規レイヤ"));
        // Index 9 carries number 10, so the layers come first under その他 and are numbered from 1.
        // The spare elements follow them.
        EXPECT_STREQ("10", AttOf(other->GetChild(9)->GetChild("新規レイヤ-概要"), "no"));
        EXPECT_EQ(3, Count(other, "予備"));
      } else {
        EXPECT_EQ(18, item->GetChild("場所情報")->GetChildCnt());
        EXPECT_EQ("受注者説明文 発注者説明文 成果品保存場所 予備 予備 予備", Names(item->GetChild("その他")));
      }
    }
  }
  // Without a parent or without a path no node is made.
  EXPECT_EQ(nullptr, doc->CreateDrawNode(nullptr, std.c_str(), "", 1));
  EXPECT_EQ(nullptr, doc->CreateDraw16Node(drawings, "", "", 1));
}

TEST_F(Items, DrawNumbersScalesAndRenumbering) {
  CNodeOb* b = Binder("発注図面", "drawings");
  for (const char* no : {"003", "", "12"}) b->AddChild("図面情報")->AddChild(CString("図面番号"), CString(no));
  b->GetChild(1)->AddChild("縮尺", "1:20");
  // The numbers are read as decimal values, so "003" is 3, and an empty number does no harm. A
  // null binder gives 0, which lets numbering start at 1.
  EXPECT_EQ(12, doc->GetLastDrawNumber(b));
  EXPECT_EQ(0, doc->GetLastDrawNumber(nullptr));
  // Copies the newer element 縮尺 into the older 図面尺度. A drawing that has no 縮尺 gets no 図面尺度 either,
  // not an empty one.
  doc->AddDrawScaleNode(b);
  EXPECT_STREQ("1:20", Text(b->GetChild(1), "図面尺度"));
  EXPECT_EQ(nullptr, b->GetChild(0)->GetChild("図面尺度"));
  for (int i = 0; i < 3; ++i) b->AddChild("予備")->AddAtt(CString("no"), CString("9"));
  // The spares sit at 3 to 5, and removing index 4 leaves two, both still numbered 9. UpdateAttNo
  // numbers the children of that name from 1 by position, and the drawings before them neither
  // count nor receive the attribute.
  b->DelChild(b->GetChild(4), 1);
  doc->UpdateAttNo("予備", b);
  EXPECT_STREQ("1", AttOf(b->GetChild(3), "no"));
  EXPECT_STREQ("2", AttOf(b->GetChild(4), "no"));
  EXPECT_STREQ("", AttOf(b->GetChild(0), "no"));
}

// ---- Construction types and name rules --------------------------------------

TEST_F(Items, ConstructionTypes) {
  AfxTestHook hook;
  const char* old = getenv("SUITE_BIN_DIR");
  std::string keep = old ? old : "";
  // The settings file is looked up below this folder, which has no MastSet yet, so the first call
  // must fail with its message. The same document succeeds once the file is written, so the
  // failure is not remembered.
  setenv("SUITE_BIN_DIR", dir.c_str(), 1);
  CNodeOb* drawingdata = Binder("drawingdata", "drawings");
  CNodeOb* common = drawingdata->AddChild("共通情報");
  CNodeOb* added = common->AddChild("追加工種");
  added->AddChild("追加対象工種-数値", "101");
  added->AddChild("追加対象工種-概要", "追加の工種");
  auto item = [&](const char* num) {
    CNodeOb* p = drawingdata->AddChild("図面情報");
    p->AddChild("対象工種-数値", num);
    return p;
  };
  CNodeOb* first = item("5");
  EXPECT_EQ(0, doc->SetConType(first, "MEKAN16"));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", hook.Shown()[0].text);

  mkdir((dir + "/MastSet").c_str(), 0755);
  Write(dir + "/MastSet/contype.cfg",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype>"
        "<std criterion=\"MEKAN16\"><t No=\"1\" 対象工種=\"舗装工\" 入力数値=\"5\"/><t No=\"2\" 対象工種=\"橋梁\" 入力数値=\"5\"/>"
        "<t No=\"3\" 対象工種=\"零付き\" 入力数値=\"05\"/></std>"
        "<std criterion=\"LANDOR\"><t No=\"1\" 対象工種=\"他\" 入力数値=\"5\"/></std></contype>\n");
  // Numbers are compared as text within the chosen criterion. "5" matches two MEKAN16 entries and
  // gets two summary children, and the LANDOR entry with the same number adds none. "05" matches
  // its own entry alone. "101" comes from the added types in 共通情報 and becomes an attribute instead
  // of a child. The last three match nothing and stay as they were.
  struct {
    const char* num;
    const char* children;
    const char* att;
  } cases[] = {{"5", "対象工種-数値 対象工種-概要 対象工種-概要", ""},
               {"05", "対象工種-数値 対象工種-概要", ""},
               {"101", "対象工種-数値", "追加の工種"},
               {"0", "対象工種-数値", ""},
               {"36", "対象工種-数値", ""},
               {"1000", "対象工種-数値", ""}};
  std::vector<CNodeOb*> made;
  for (auto& c : cases) made.push_back(item(c.num));
  // The item of the failed call is removed so that the run below meets just the items of the
  // table.
  drawingdata->DelChild(first, 1);
  EXPECT_EQ(1, doc->SetConTypeDrawingData(drawingdata, "MEKAN16"));
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(cases[i].children, Names(made[i])) << cases[i].num;
    EXPECT_STREQ(cases[i].att, AttOf(made[i], "対象工種-概要")) << cases[i].num;
  }
  EXPECT_STREQ("零付き", Text(made[1], "対象工種-概要"));
  EXPECT_EQ(0, doc->SetConTypeDrawingData(nullptr, "MEKAN16"));
  if (old) setenv("SUITE_BIN_DIR", keep.c_str(), 1); else unsetenv("SUITE_BIN_DIR");
}

TEST_F(Items, NameRulesFromTheControlTree) {
  CNodeOb* ctrl = new CNodeOb(CString("ctrl"), nullptr);
  CNodeOb* meet = ctrl->AddChild("data");
  meet->AddAtt(CString("data_name"), CString("meet"));
  CNodeOb* name = meet->AddChild("c");
  name->AddAtt(CString("name"), CString("meet_name"));
  name->AddChild("input_correct")->AddAtt(CString("type"), CString("ZENTOHAN_NUM"));
  name->AddChild("input_limit")->AddAtt(CString("size"), CString("7"));
  doc->SetCtrl(ctrl);
  AfxTestHook hook;
  // In code page 932 this is 14 bytes: three characters and four wide digits of two bytes each.
  // Narrowing the digits gives 10 bytes, and the cut at 7 keeps the six bytes of 打合せ and one
  // digit. Cutting first would split the first wide digit in half.
  CString s = "打合せ１２３４";
  doc->ChkMeetName(s);
  EXPECT_STREQ("打合せ1", s);  // digits made half-width, then cut to 7 bytes
  CString empty;
  doc->ChkMeetName(empty);
  EXPECT_TRUE(hook.Shown().empty());
  // This control tree has rules for meet and none for plan, so the check reports the method's name
  // and leaves the text unchanged.
  CString plan = "計画";
  doc->ChkPlanName(plan);
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("error : CBaseDoc::ChkPlanName", hook.Shown()[0].text);
  EXPECT_STREQ("計画", plan);
  EXPECT_EQ(1, doc->ChkSameEleName(meet, "c"));
  EXPECT_EQ(0, doc->ChkSameEleName(meet, ""));
  EXPECT_EQ(0, doc->ChkSameEleName(nullptr, "c"));
}

// ---- Limits, meeting types, renumbering -----------------------------------

TEST_F(Items, AddLimits) {
  AfxTestHook hook;
  // Each limit is tried one below and at the limit. With 359 there are 358 counted entries and one
  // other child: counting by name allows another, while counting all children gives 359 and
  // refuses. One more entry makes the count by name refuse as well.
  for (int limit : {359, 9999}) {
    CNodeOb parent(CString("p"), nullptr);
    for (int i = 0; i < limit - 1; ++i) parent.AddChild("オリジナルファイル情報");
    parent.AddChild("その他");
    EXPECT_EQ(1, CBaseDoc::ChkAddFileCnt(&parent, limit, "オリジナルファイル情報", 1));
    EXPECT_EQ(0, CBaseDoc::ChkAddFileCnt(&parent, limit, "", 0));
    parent.AddChild("オリジナルファイル情報");
    EXPECT_EQ(0, CBaseDoc::ChkAddFileCnt(&parent, limit, "オリジナルファイル情報", 1));
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(std::to_string(limit) + "個以上は追加できません。", hook.Shown().back().text);
  }
  // The number of boxes is kept because a null parent must be refused without a message.
  size_t shown = hook.Shown().size();
  EXPECT_EQ(0, CBaseDoc::ChkAddFileCnt(nullptr, 1, "", 1));
  EXPECT_EQ(shown, hook.Shown().size());
}

TEST_F(Items, MeetingTypesAndRenumbering) {
  // The title holds two known types, and the result is not the one that stands first in it. A
  // title without a known type gives an empty text.
  EXPECT_STREQ("指示", doc->CheckMeetType("協議と指示の件"));
  EXPECT_STREQ("", doc->CheckMeetType("定例"));
  CNodeOb* plan = Binder("施工計画書", "plan");
  CNodeOb* title = plan->AddChild("施工計画書情報");
  CNodeOb* a = title->AddChild("オリジナルファイル情報");
  CNodeOb* b = title->AddChild("オリジナルファイル情報");
  CNodeOb* c = title->AddChild("オリジナルファイル情報");
  title->AddChild("その他");
  // The list sets the new order c, a, b, which become numbers 1, 2, 3. The nodes themselves are
  // moved behind その他, which ends up at index 0; that is why the checks start at index 1. The views
  // are told once for the whole list.
  CNodeList order(0);
  order.AddTail(c);
  order.AddTail(a);
  order.AddTail(b);
  doc->UpdateIndexPlanOrgFile(&order);
  EXPECT_STREQ("1", AttOf(c, "no"));
  EXPECT_STREQ("3", AttOf(b, "no"));
  EXPECT_EQ(c, title->GetChild(1));
  EXPECT_EQ(a, title->GetChild(2));
  EXPECT_EQ(b, title->GetChild(3));
  EXPECT_EQ(std::vector<int>{1227}, view.hints);
}

// ---- Titles and original files of every kind and generation ----------------

struct KindCase {
  const char* binder;
  const char* dataName;
  const char* title;
  bool dtd03;
  const char* headings;
};
// The generations differ in few headings: the newer meeting record has 関連資料 in place of 打合せ簿番号,
// the plan is unchanged, and the newer other documents lose serial number, type and storage place.
const KindCase kKinds[] = {
    {"打合せ簿", "meet", "打合せ簿情報", false,
     "シリアル番号 打合せ簿種類 打合せ簿名称 管理区分 打合せ簿番号 作成者 提出先 発行日付 受理日付 完了日付 "
     "オリジナルファイル情報 その他"},
    {"打合せ簿", "meet", "打合せ簿情報", true,
     "シリアル番号 打合せ簿種類 打合せ簿名称 管理区分 関連資料 作成者 提出先 発行日付 受理日付 完了日付 "
     "オリジナルファイル情報 その他"},
    {"施工計画書", "plan", "施工計画書情報", false, "シリアル番号 施工計画書名称 オリジナルファイル情報 その他"},
    {"施工計画書", "plan", "施工計画書情報", true, "シリアル番号 施工計画書名称 オリジナルファイル情報 その他"},
    {"その他資料", "othrs", "その他資料情報", false, "シリアル番号 資料名 その他資料種類 保管場所 オリジナルファイル情報 その他"},
    {"その他資料", "othrs", "その他資料情報", true, "資料名 オリジナルファイル情報 その他"},
};

// Sends the call to the method of the kind and generation. The older methods take one more
// argument at the end, here 3, which the newer ones do not have.
void CreateTitle(CItemDoc* d, const KindCase& k, CNodeOb* p, const char* name, CString& out) {
  std::string kind = k.dataName;
  if (kind == "meet") k.dtd03 ? d->CreateMeet16Hyodai(p, name, out, "", 1) : d->CreateMeetHyodai(p, name, out, "", 1, 3);
  if (kind == "plan") k.dtd03 ? d->CreatePlan16Hyodai(p, name, out, "", 1) : d->CreatePlanHyodai(p, name, out, "", 1, 3);
  if (kind == "othrs")
    k.dtd03 ? d->CreateOthrs16Hyodai(p, name, out, "", 1) : d->CreateOthrsHyodai(p, name, out, "", 1, 3);
}
CNodeOb* TakeInTitle(CItemDoc* d, const KindCase& k, CNodeOb* p, const char* newName, const std::string& src, CString& out) {
  std::string kind = k.dataName;
  CString s = src.c_str();
  if (kind == "meet") return k.dtd03 ? d->TempMeet16Hyodai(p, newName, s, out, "", 0) : d->TempMeetHyodai(p, newName, s, out, "", 0, 3);
  if (kind == "plan") return k.dtd03 ? d->TempPlan16Hyodai(p, newName, s, out, "", 0) : d->TempPlanHyodai(p, newName, s, out, "", 0, 3);
  return k.dtd03 ? d->TempOthrs16Hyodai(p, newName, s, out, "", 0) : d->TempOthrsHyodai(p, newName, s, out, "", 0, 3);
}
// The 7 passed with the callback is what Progress looks for, so a report with another user value
// would leave the record empty and fail the test.
void AddTitles(CItemDoc* d, const KindCase& k, CNodeOb* p, CStringArray* a, CNodeList* out, FILEPROGRESSPROC f) {
  std::string kind = k.dataName;
  if (kind == "meet") k.dtd03 ? d->AddMeet16Hyodai(p, a, "", f, 7, out, 1) : d->AddMeetHyodai(p, a, "", f, 7, out, 1, 3);
  if (kind == "plan") k.dtd03 ? d->AddPlan16Hyodai(p, a, "", f, 7, out, 1) : d->AddPlanHyodai(p, a, "", f, 7, out, 1, 3);
  if (kind == "othrs") k.dtd03 ? d->AddOthrs16Hyodai(p, a, "", f, 7, out, 1) : d->AddOthrsHyodai(p, a, "", f, 7, out, 1, 3);
}

// The callback is a plain function pointer and can carry no state of its own, hence the global. It
// must be cleared before each run that is checked.
std::vector<int> g_progress;
int Progress(long user, int percent) {
  if (user == 7) g_progress.push_back(percent);
  return 0;
}

TEST_F(Items, TitlesAreMadeNumberedAndDeletedWithTheirFiles) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(std::string(k.dataName) + (k.dtd03 ? " 03" : " 02"));
    // Numbers and free folders are worked out from the tree and the disk, so both are emptied for
    // each row. The asterisk stands outside the quotes so that the shell expands it.
    delete root;
    root = new CNodeOb(CString("完成図書データ"), nullptr);
    view.hints.clear();
    ASSERT_EQ(0, system(("rm -rf '" + con + "'/*").c_str()));
    AfxTestHook hook;  // no box may wait for a person
    std::string folder = con + "/" + (std::string(k.dataName) == "meet" ? "MEET" : std::string(k.dataName) == "plan" ? "PLAN" : "OTHRS");
    CNodeOb* binder = Binder(k.binder, k.dataName);
    // These two folders exist in the tree but not on disk, and still count as used. Their elements
    // are not titles, so they take no part in the numbering: the second new title has folder 00003
    // but number 2.
    for (const char* used : {"00000", "00002"}) binder->AddChild("x")->AddAtt(CString("folder_name"), CString(used));

    // A list: the first title takes the lowest free folder, the next the
    // following free one (never a folder another title uses).
    CStringArray list;
    list.Add(In("a.doc").c_str());
    list.Add(In("b.doc").c_str());
    CNodeList made(0);
    g_progress.clear();
    AddTitles(doc, k, binder, &list, &made, Progress);
    ASSERT_EQ(2, made.GetSize());
    EXPECT_STREQ("00001", AttOf(made.GetObjectA(0), "folder_name"));
    EXPECT_STREQ("00003", AttOf(made.GetObjectA(1), "folder_name"));
    // The percentage is reported before each file, as files done over files in total: 0 of 2, then
    // 1 of 2. There is no closing 100.
    EXPECT_EQ((std::vector<int>{0, 50}), g_progress);
    EXPECT_TRUE(Exists(folder + "/00003/b.doc"));
    EXPECT_STREQ("2", AttOf(made.GetObjectA(1), "no"));

    // Create: an empty file in the title's folder, today's dates.
    CString out;
    CreateTitle(doc, k, binder, "定例協議.doc", out);
    CNodeOb* t1 = binder->GetChild(binder->GetChildCnt() - 1);
    EXPECT_EQ(k.headings, Names(t1));
    // Folders 00000 to 00003 are taken by now, so the next free one is 00004, while the title is
    // the third of its name.
    EXPECT_STREQ("00004", AttOf(t1, "folder_name"));
    EXPECT_STREQ("hyoudai", AttOf(t1, "item_type"));
    EXPECT_STREQ("3", AttOf(t1, "no"));
    EXPECT_TRUE(Exists(folder + "/00004/定例協議.doc"));
    EXPECT_EQ(0u, Read(folder + "/00004/定例協議.doc").size());
    CNodeOb* e1 = t1->GetChild("オリジナルファイル情報");
    EXPECT_STREQ("1", AttOf(e1, "no"));
    EXPECT_STREQ(("documents\\Dlv00012\\" + folder.substr(con.size() + 1) + "\\00004\\定例協議.doc").c_str(),
                 Text(e1, "file_path"));
    EXPECT_STREQ("定例協議", Text(e1, "オリジナルファイル内容"));
    if (std::string(k.dataName) == "meet") {
      EXPECT_STREQ("定例協議", Text(t1, "打合せ簿名称"));
      EXPECT_STREQ("協議", Text(t1, "打合せ簿種類"));  // found in the title
      EXPECT_STREQ(doc->GetCurTimeString(), Text(t1, "発行日付"));
      EXPECT_FALSE(Text(t1, "受理日付").IsEmpty());
    }
    // The list add above has left its hints here as well, so the place of 1230 is not fixed; 1331
    // must be the last one sent.
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), 1230), view.hints.end());
    EXPECT_EQ(1331, view.hints.back());

    // Take in under a new name.
    std::string src = In("report.xls", "report");
    CNodeOb* t2 = TakeInTitle(doc, k, binder, "計画書.doc", src, out);
    ASSERT_NE(nullptr, t2);
    // Older plans and other documents keep the extension in the title's name, the remaining kinds
    // strip it. On disk it makes no difference: the file takes the new stem and the source's
    // extension, so 計画書.doc is stored as 計画書.xls.
    bool asIs = !k.dtd03 && std::string(k.dataName) != "meet";
    const char* titleChild = std::string(k.dataName) == "meet" ? "打合せ簿名称"
                             : std::string(k.dataName) == "plan" ? "施工計画書名称" : "資料名";
    EXPECT_STREQ(asIs ? "計画書.doc" : "計画書", Text(t2, titleChild));
    EXPECT_STREQ("00005", AttOf(t2, "folder_name"));
    EXPECT_EQ("report", Read(folder + "/00005/計画書.xls"));
    CNodeOb* e2 = t2->GetChild("オリジナルファイル情報");
    ASSERT_NE(nullptr, e2);
    EXPECT_STREQ(k.dtd03 && std::string(k.dataName) == "othrs" ? "0" : "", Text(e2, "シリアル番号"));
    EXPECT_TRUE(hook.Shown().empty());

    // Deleting the titles takes their files and folders with them.
    CNodeList del(0);
    // Of the four titles, those in 00004 and 00003 are deleted together. The ones in 00001 and
    // 00005 remain, which gives the count of 2 below.
    del.AddTail(t1);
    del.AddTail(made.GetObjectA(1));
    doc->DelChildOrgFileNode(binder, &del);
    EXPECT_FALSE(Exists(folder + "/00004"));
    EXPECT_FALSE(Exists(folder + "/00003"));
    EXPECT_TRUE(Exists(folder + "/00001/a.doc"));
    EXPECT_EQ(2, Count(binder, k.title));
    EXPECT_EQ("report", Read(src));  // the source stays
  }
}

TEST_F(Items, OriginalFileEntriesOfEveryShape) {
  CNodeOb* meet = Binder("打合せ簿", "meet");
  CNodeOb* title = meet->AddChild("打合せ簿情報");
  // The folder follows from where the title hangs in the tree, not from the method called. Entries
  // made by the plan and other-document methods therefore land in MEET/00000 too.
  title->AddAtt(CString("folder_name"), CString("00000"));
  // The last argument of the older methods changes the element names: with 3 a meeting entry
  // carries the prefix 打合せ簿, with 2 it does not, while other documents keep their prefix with 2.
  // The newer methods add a Japanese name.
  struct {
    std::function<void(CString&)> make;
    const char* children;
  } cases[] = {
      {[&](CString& o) { doc->CreateMeetOrgFile(title, "m1.doc", o, 0, 3); },
       "打合せ簿オリジナルファイル名 打合せ簿オリジナルファイル作成ソフトバージョン情報 オリジナルファイル内容 file_path"},
      {[&](CString& o) { doc->CreateMeetOrgFile(title, "m2.doc", o, 0, 2); },
       "オリジナルファイル名 オリジナルファイル作成ソフトバージョン情報 オリジナルファイル内容 file_path"},
      {[&](CString& o) { doc->CreateOthrsOrgFile(title, "o1.doc", o, 0, 2); },
       "その他資料オリジナルファイル名 その他資料オリジナルファイル作成ソフトバージョン情報 オリジナルファイル内容 file_path"},
      {[&](CString& o) { doc->CreatePlan16OrgFile(title, "p1.doc", o, 0); },
       "施工計画書オリジナルファイル名 施工計画書オリジナルファイル日本語名 施工計画書オリジナルファイル作成ソフトバージョン情報 "
       "オリジナルファイル内容 file_path"},
      {[&](CString& o) { doc->CreateOthrs16OrgFile(title, "o2.doc", o, 0); },
       "オリジナルファイル名 オリジナルファイル日本語名 オリジナルファイル作成ソフトバージョン情報 オリジナルファイル内容 file_path "
       "予備 予備 予備"},
      {[&](CString& o) { doc->TempOthrs16OrgFile(title, "月報", In("report.xls").c_str(), o, 0); },
       "シリアル番号 オリジナルファイル名 オリジナルファイル日本語名 オリジナルファイル作成ソフトバージョン情報 オリジナルファイル内容 "
       "file_path 予備 予備 予備"},
  };
  int n = 0;
  for (auto& c : cases) {
    CString out;
    c.make(out);
    // The title starts empty and gains one entry per row, so the entry made last is at index n and
    // its number is one higher.
    CNodeOb* e = title->GetChild(n++);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.children, Names(e)) << (LPCTSTR)out;
    EXPECT_STREQ(std::to_string(n).c_str(), AttOf(e, "no"));
  }
  CNodeOb* last = title->GetChild(n - 1);
  EXPECT_STREQ("月報.xls", Text(last, "オリジナルファイル名"));
  EXPECT_STREQ("月報", Text(last, "オリジナルファイル内容"));
  EXPECT_TRUE(Exists(con + "/MEET/00000/月報.xls"));

  // A list of four: progress 0, 25, 50, 75; the entries numbered on.
  CStringArray paths;
  for (const char* f : {"1.pdf", "2.pdf", "3.pdf", "4.pdf"}) paths.Add(In(f).c_str());
  g_progress.clear();
  CNodeList made(0);
  doc->AddMeet16OrgFiles(title, &paths, Progress, 7, &made, 0);
  EXPECT_EQ((std::vector<int>{0, 25, 50, 75}), g_progress);
  EXPECT_EQ(4, made.GetSize());
  // Six entries were there before the list, so its fourth file gets number 10.
  EXPECT_STREQ("10", AttOf(made.GetObjectA(3), "no"));

  // Deleting: one entry whose file is gone already, then a list.
  ASSERT_EQ(0, unlink((con + "/MEET/00000/m1.doc").c_str()));
  EXPECT_EQ(1, doc->DelOrgFile(title->GetChild(0)));
  CNodeList del(0);
  del.AddTail(made.GetObjectA(0));
  del.AddTail(made.GetObjectA(1));
  view.hints.clear();
  doc->DelMeetOrgFile(title, &del);
  EXPECT_FALSE(Exists(con + "/MEET/00000/1.pdf"));
  EXPECT_TRUE(Exists(con + "/MEET/00000/3.pdf"));
  EXPECT_EQ(std::vector<int>{1226}, view.hints);
  // Ten entries less the single one and the two of the list. The list sends one hint in all.
  EXPECT_EQ(7, Count(title, "オリジナルファイル情報"));
  // Clearing the whole title meets a missing file as well: it goes on to delete 4.pdf and drops
  // the seven entries that are left.
  ASSERT_EQ(0, unlink((con + "/MEET/00000/3.pdf").c_str()));
  EXPECT_EQ(1, doc->DelOrgFilePath(title));
  EXPECT_EQ(0, Count(title, "オリジナルファイル情報"));
  EXPECT_FALSE(Exists(con + "/MEET/00000/4.pdf"));
}

TEST_F(Items, NameClashesAddOrTrashButNeverEmpty) {
  CNodeOb* plan = Binder("施工計画書", "plan");
  CNodeOb* title = plan->AddChild("施工計画書情報");
  title->AddAtt(CString("folder_name"), CString("00000"));
  CString out;
  doc->CreatePlan16OrgFile(title, "a.doc", out, 0);
  // The created file is empty. The text gives it content that can be found again in the trash
  // after the overwrite.
  Write(con + "/PLAN/00000/a.doc", "work of a day");
  {
    AfxTestHook hook;  // 追加: a free name beside it
    // 17001 is used twice: once as the dialog to answer and once as the button in it that adds a
    // file. The hook lives in its own block, so the answer does not reach the next clash.
    hook.AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, 17001); });
    doc->CreatePlan16OrgFile(title, "a.doc", out, 0);
  }
  EXPECT_EQ(2, Count(title, "オリジナルファイル情報"));
  EXPECT_STREQ("2", AttOf(title->GetChild(1), "no"));
  EXPECT_TRUE(Exists(con + "/PLAN/00000/a_01.doc"));
  {
    AfxTestHook hook;  // 上書き: the old file goes to the trash, no second entry
    hook.AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    doc->CreatePlan16OrgFile(title, "a.doc", out, 0);
  }
  EXPECT_EQ(2, Count(title, "オリジナルファイル情報"));
  EXPECT_EQ("", Read(con + "/PLAN/00000/a.doc"));
  std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
  std::string found;
  // The trash may store the file under another name, so it is searched by content. fgets leaves a
  // line end that is cut off before the name is used.
  std::string cmd = "grep -rl 'work of a day' '" + trash + "/files' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[1024] = "";
  if (p && fgets(buf, sizeof buf, p)) found = buf;
  if (p) pclose(p);
  EXPECT_FALSE(found.empty()) << "the overwritten file is not in the trash";
  if (!found.empty()) {
    found.erase(found.find_last_not_of('\n') + 1);
    unlink(found.c_str());
    // A trashed file has a partner in the info folder with the same name plus .trashinfo. Both are
    // removed so that the next run does not find this one's file.
    std::string name = found.substr(found.find_last_of('/') + 1);
    unlink((trash + "/info/" + name + ".trashinfo").c_str());
  }
  {
    AfxTestHook hook;  // キャンセル
    hook.AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDCANCEL); });
    doc->CreatePlan16OrgFile(title, "a.doc", out, 0);
    // Cancelling gives back an empty path and adds no entry; callers can tell it from success by
    // that.
    EXPECT_TRUE(out.IsEmpty());
  }
  EXPECT_EQ(2, Count(title, "オリジナルファイル情報"));
}

TEST_F(Items, DrawingAndShiyoshoItems) {
  CNodeOb* drawings = Binder("発注図面", "drawings");
  drawings->AddChild("図面情報")->AddChild("図面番号", "3");
  CString out;
  // A standard name brings its own number, 012 stored as 12. The next name is not standard and
  // gets the highest number so far plus one, which is 13 and not 4, so the order of the two calls
  // matters.
  doc->CreateDrawings(drawings, "D0PL012Z.P21", out, "", 1);
  doc->CreateDrawings16(drawings, "図面A.dxf", out, "", 1);
  ASSERT_EQ(3, Count(drawings, "図面情報"));
  EXPECT_STREQ("12", Text(drawings->GetChild(1), "図面番号"));
  EXPECT_STREQ("13", Text(drawings->GetChild(2), "図面番号"));
  EXPECT_STREQ("3", AttOf(drawings->GetChild(2), "no"));
  EXPECT_TRUE(Exists(con + "/DRAWINGS/図面A.dxf"));

  CNodeOb* drawingf = Binder("完成図面", "drawingf");
  drawingf->AddChild("図面情報")->AddChild("図面番号", "5");
  CStringArray list;
  list.Add(In("平面図.dwg").c_str());
  list.Add(In("C0PL020A.dwg").c_str());
  list.Add(In("側面図.dwg").c_str());
  CNodeList made(0);
  view.hints.clear();
  doc->AddDrawingf(drawingf, &list, "", nullptr, 0, &made, 1);
  ASSERT_EQ(3, made.GetSize());
  // For a list the highest number, 5, is taken once at the start and the position is added: 5+1
  // for the first and 5+3 for the third. The 20 read from the second name does not shift the
  // third.
  EXPECT_STREQ("6", Text(made.GetObjectA(0), "図面番号"));
  EXPECT_STREQ("20", Text(made.GetObjectA(1), "図面番号"));
  EXPECT_STREQ("8", Text(made.GetObjectA(2), "図面番号"));
  // The two hints are sent once for the list, and the last one carries the first item made, not
  // the last.
  EXPECT_EQ((std::vector<int>{1230, 1331}), view.hints);
  EXPECT_EQ(made.GetObjectA(0), view.objects.back());

  // Taken in under a new name: the number comes from the source's name.
  CNodeOb* taken = doc->TempDrawingf16(drawingf, "新しい名前", In("C0PL033A.dwg").c_str(), out, "", 0);
  ASSERT_NE(nullptr, taken);
  EXPECT_STREQ("33", Text(taken, "図面番号"));
  // The new name decides the stored file, with the source's extension added, even though the
  // drawing number came from the source.
  EXPECT_TRUE(Exists(con + "/DRAWINGF/新しい名前.dwg"));

  CNodeOb* folder = Binder("フォルダ", "othrs_folder");
  CStringArray others;
  others.Add(In("C0PL001A.dwg").c_str());
  mkdir((dir + "/in2").c_str(), 0755);
  Write(dir + "/in2/c0pl001a.dwg", "x");
  others.Add((dir + "/in2/c0pl001a.dwg").c_str());
  {
    AfxTestHook hook;  // the two names are one to the file layer: 追加
    hook.AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, 17001); });
    doc->AddOthrsDrawFiles(folder, &others, "", nullptr, 0, nullptr, 0);
  }
  ASSERT_EQ(2, Count(folder, "図面情報"));
  CNodeOb* good = folder->GetChild(0);
  EXPECT_EQ("図面ファイル名 図面番号 file_path", Names(good));
  EXPECT_STREQ("C0PL001A.DWG", Text(good, "図面ファイル名"));
  // Here the number keeps its three digits, unlike the drawings above. The second file's small
  // letters are no standard name, so its name stays empty and gets no attributes at all.
  EXPECT_STREQ("001", Text(good, "図面番号"));
  EXPECT_STREQ("PL", AttOf(good->GetChild("図面ファイル名"), "図面種類"));
  EXPECT_STREQ("A", AttOf(good->GetChild("図面ファイル名"), "改定履歴"));
  EXPECT_STREQ("", Text(folder->GetChild(1), "図面ファイル名"));
  EXPECT_EQ(0, folder->GetChild(1)->GetChild("図面ファイル名")->GetAttCnt());

  CNodeOb* spec = Binder("特記仕様書", "spec");
  doc->CreateSpecFiles(spec, "仕様.pdf", out, "", 0);
  EXPECT_EQ("file_path", Names(spec->GetChild(0)));
  EXPECT_TRUE(Exists(con + "/SPEC/仕様.pdf"));

  // Deleting file items takes their files; a read-only file goes too.
  ASSERT_EQ(0, chmod(L(con + "/SPEC/仕様.pdf").c_str(), 0444));
  // Removes the file and leaves the node in the tree, which is why the same node can be passed
  // again below. A file that is already gone counts as success.
  EXPECT_EQ(1, doc->DelFilePath(spec->GetChild(0)));
  EXPECT_FALSE(Exists(con + "/SPEC/仕様.pdf"));
  EXPECT_EQ(1, doc->DelFilePath(spec->GetChild(0)));  // already gone
  CNodeList gone(0);
  gone.AddTail(made.GetObjectA(0));
  gone.AddTail(made.GetObjectA(2));
  doc->DelChildFileNode(drawingf, &gone);
  EXPECT_FALSE(Exists(con + "/DRAWINGF/平面図.dwg"));
  EXPECT_FALSE(Exists(con + "/DRAWINGF/側面図.dwg"));
  EXPECT_TRUE(Exists(con + "/DRAWINGF/C0PL020A.dwg"));
  // One drawing from the start, three from the list and one taken in make five; the two deleted
  // ones leave three.
  EXPECT_EQ(3, Count(drawingf, "図面情報"));
}

TEST_F(Items, LimitsOfTheItemMembers) {
  AfxTestHook hook;
  // Each row is filled to one below its limit, so the first add must succeed and the second be
  // refused. The filler "x" is no title, yet it counts towards the limit of a binder; a title with
  // original files counts by name.
  struct {
    const char* dataName;
    int limit;
    const char* filler;
    std::function<void(CNodeOb*)> add;
  } cases[] = {
      {"spec", 359, "x", [&](CNodeOb* p) { CString o; doc->CreateSpecFiles(p, "s.pdf", o, "", 0); }},
      {"drawings", 9999, "x", [&](CNodeOb* p) { CString o; doc->CreateDrawings(p, "d.pdf", o, "", 0); }},
      {"plan", 359, "x", [&](CNodeOb* p) { CString o; doc->CreatePlanHyodai(p, "p.doc", o, "", 0, 3); }},
      {"meet", 9999, "x", [&](CNodeOb* p) { CString o; doc->CreateMeet16Hyodai(p, "m.doc", o, "", 0); }},
      // Original files of one title: only the entries count.
      {"othrs", 359, "オリジナルファイル情報",
       [&](CNodeOb* p) { CString o; doc->TempOthrsOrgFile(p, "", In("t.doc").c_str(), o, 0); }},
  };
  for (auto& c : cases) {
    CNodeOb* b = Binder("b", c.dataName);
    if (std::string(c.filler) != "x") {
      b->AddAtt(CString("folder_name"), CString("00000"));
      b->AddChild("その他");
    }
    for (int i = 0; i < c.limit - 1; ++i) b->AddChild(c.filler);
    // The children that are not filler: 0 for the binders and 1 for the title, which has その他 as
    // well. The title therefore ends at 360 children with its limit of 359.
    int base = b->GetChildCnt() - (c.limit - 1);
    c.add(b);
    EXPECT_EQ(c.limit + base, b->GetChildCnt()) << c.dataName;
    // Boxes and hints of the successful add are dropped, so what is checked below belongs to the
    // refused one.
    hook.Clear();
    view.hints.clear();
    c.add(b);
    EXPECT_EQ(c.limit + base, b->GetChildCnt()) << c.dataName;
    // A refused take-in of an original file still tells the views, with no
    // entry; the other members stop before any hint.
    EXPECT_EQ(std::string(c.filler) == "x" ? std::vector<int>{} : std::vector<int>{1338}, view.hints) << c.dataName;
    ASSERT_EQ(1u, hook.Shown().size()) << c.dataName;
    EXPECT_EQ(std::to_string(c.limit) + "個以上は追加できません。", hook.Shown()[0].text);
  }
  // The list add of the newer other documents counts only its titles.
  CNodeOb* othrs = Binder("その他資料", "othrs");
  for (int i = 0; i < 400; ++i) othrs->AddChild("サブフォルダ情報");
  CStringArray one;
  one.Add(In("z.doc").c_str());
  hook.Clear();
  doc->AddOthrs16Hyodai(othrs, &one, "", nullptr, 0, nullptr, 0);
  EXPECT_EQ(1, Count(othrs, "その他資料情報"));
  CString o;
  // The single create refuses where the list add went through, since the 400 sub-folders count
  // here. The number of titles stays at 1.
  doc->CreateOthrs16Hyodai(othrs, "y.doc", o, "", 0);
  EXPECT_EQ(1, Count(othrs, "その他資料情報"));
}

// ---- Crafted trees ------------------------------------------------------------

TEST_F(Items, CraftedTreesTouchNothingOutside) {
  std::string secret = dir + "/secret.txt";
  Write(secret, "secret");
  mkdir((dir + "/outside").c_str(), 0755);
  Write(dir + "/outside/keep.txt", "keep");
  mkdir((con + "/MEET").c_str(), 0755);
  // Folder 00007 looks like an ordinary title's folder but leads out of the construction, so
  // checking the text of the path would not be enough.
  ASSERT_EQ(0, symlink((dir + "/outside").c_str(), (con + "/MEET/00007").c_str()));

  CNodeOb* meet = Binder("打合せ簿", "meet");
  auto title = [&](const char* folder, const char* path) {
    CNodeOb* t = meet->AddChild("打合せ簿情報");
    t->AddAtt(CString("folder_name"), CString(folder));
    CNodeOb* e = t->AddChild("オリジナルファイル情報");
    e->AddChild("file_path", path);
    return t;
  };
  // Four steps up from MEET pass Dlv00012, documents and data and arrive at the test folder, where
  // secret.txt lies. The three titles below lead outside in different ways: by steps upward, by an
  // absolute path and through the link.
  std::string relSecret = "documents\\Dlv00012\\MEET\\..\\..\\..\\..\\secret.txt";
  CNodeOb* up = title("..", relSecret.c_str());
  CNodeOb* abs = title("00001", win::ToWindowsPath(secret).c_str());
  CNodeOb* link = title("00007", "documents\\Dlv00012\\MEET\\00007\\keep.txt");

  AfxTestHook hook;
  for (CNodeOb* t : {up, abs, link}) EXPECT_EQ(0, doc->DelOrgFile(t->GetChild("オリジナルファイル情報")));
  EXPECT_EQ(0, doc->DelOrgFilePath(up));
  CNodeList all(0);
  for (CNodeOb* t : {up, abs, link}) all.AddTail(t);
  // The titles must stay in the tree when their files are refused, which the count of 3 below
  // confirms. The drawing after them checks the same for file items.
  doc->DelChildOrgFileNode(meet, &all);
  CNodeOb* drawing = meet->AddChild("図面情報");
  drawing->AddChild("file_path", relSecret.c_str());
  CNodeList one(0);
  one.AddTail(drawing);
  doc->DelChildFileNode(meet, &one);
  EXPECT_EQ(drawing, meet->GetChild("図面情報"));
  EXPECT_EQ(0, doc->DelFilePath(drawing));
  CString out;
  doc->CreateMeetOrgFile(up, "new.doc", out, 0, 3);  // its folder would be outside
  doc->TempMeet16OrgFile(link, "x", In("x.doc").c_str(), out, 0);
  CStringArray paths;
  paths.Add(In("y.doc").c_str());
  doc->AddMeetOrgFiles(link, &paths, nullptr, 0, nullptr, 0, 3);

  EXPECT_EQ("secret", Read(secret));
  EXPECT_EQ("keep", Read(dir + "/outside/keep.txt"));
  EXPECT_FALSE(Exists(dir + "/outside/x.doc"));
  EXPECT_FALSE(Exists(dir + "/outside/y.doc"));
  EXPECT_FALSE(Exists(data + "/documents/new.doc"));
  EXPECT_FALSE(Exists(data + "/documents/Dlv00012/new.doc"));
  EXPECT_EQ(3, Count(meet, "打合せ簿情報"));
  EXPECT_FALSE(hook.Shown().empty());
  // Each box has to name the outside folder as its reason, so a refusal for some other cause, such
  // as a failed copy, would not pass.
  for (auto& shown : hook.Shown()) EXPECT_NE(std::string::npos, shown.text.find("工事のフォルダの外")) << shown.text;
}

// A list of titles makes each title's folder beside the first one's: in the
// folder the binder's folder already has on disk whatever its case, and never
// through a folder of that number that is already there as a link.
TEST_F(Items, AListOfTitlesMakesEveryFolderInsideTheConstruction) {
  mkdir((dir + "/outside").c_str(), 0755);
  mkdir((con + "/meet").c_str(), 0755);  // the binder's folder, in other case
  ASSERT_EQ(0, symlink((dir + "/outside").c_str(), (con + "/meet/00002").c_str()));
  CNodeOb* meet = Binder("打合せ簿", "meet");
  CStringArray list;
  for (const char* name : {"a.doc", "b.doc", "c.doc", "d.doc"}) list.Add(In(name).c_str());
  AfxTestHook hook;
  CNodeList made(0);
  // The files would take folders 00000 to 00003. The third meets the link at 00002 and is refused,
  // and the list ends there: d.doc is not taken in and two titles are made.
  doc->AddMeet16Hyodai(meet, &list, "", nullptr, 0, &made, 0);

  EXPECT_EQ("x", Read(con + "/meet/00000/a.doc"));
  EXPECT_EQ("x", Read(con + "/meet/00001/b.doc"));
  struct stat st;
  // Asks the system directly, because Exists maps the path first and could answer for the folder
  // in the other case.
  EXPECT_NE(0, lstat((con + "/MEET").c_str(), &st));  // no second spelling
  EXPECT_FALSE(Exists(dir + "/outside/c.doc"));
  EXPECT_FALSE(Exists(dir + "/outside/d.doc"));
  EXPECT_EQ(2, made.GetSize());
  made.RemoveAll(0);  // the titles belong to the tree
  ASSERT_FALSE(hook.Shown().empty());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("工事のフォルダの外")) << hook.Shown()[0].text;
}

// A listed file is copied into its title's new folder with its bytes,
// time and mode, writable by its owner even when the chosen file is
// read-only, whatever the umask would have taken from the mode; a file
// another holder keeps to itself is not copied, and the list stops with the
// message.
TEST_F(Items, AListCopiesEachFileWritableAndHonoursItsShareMode) {
  CNodeOb* meet = Binder("打合せ簿", "meet");
  std::string a = In("a.doc", std::string(300000, 'a')), b = In("b.doc", "held");
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, L(a).c_str(), times, 0));
  ASSERT_EQ(0, chmod(L(a).c_str(), 0464));
  // The umask belongs to the whole process. Restoring it in a destructor also covers the early
  // return of a failed ASSERT.
  struct RestoreUmask {
    mode_t old = umask(022);
    ~RestoreUmask() { umask(old); }
  } mask;
  // Share mode 0 keeps others from opening the file while the handle is open, so it must stay open
  // until the list has run.
  HANDLE held = CreateFile(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  CStringArray list;  // the first title's folder is made the long way, the others beside it
  for (const std::string& name : {In("first.doc"), a, b}) list.Add(name.c_str());
  AfxTestHook hook;
  CNodeList made(0);
  doc->AddMeet16Hyodai(meet, &list, "", nullptr, 0, &made, 0);
  CloseHandle(held);

  ASSERT_EQ(2, made.GetSize());
  made.RemoveAll(0);  // the titles belong to the tree
  std::string copy = con + "/MEET/00001/a.doc";
  EXPECT_EQ(std::string(300000, 'a'), Read(copy));
  struct stat st;
  ASSERT_EQ(0, lstat(L(copy).c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The source's 0464 gains the owner's write bit and becomes 0664. A file merely created under
  // umask 022 would have lost the group's write bit and ended as 0644.
  EXPECT_EQ(0664u, st.st_mode & 0777);
  EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
  EXPECT_FALSE(Exists(con + "/MEET/00002/b.doc"));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("取り込みに失敗")) << hook.Shown()[0].text;
}

}  // namespace
