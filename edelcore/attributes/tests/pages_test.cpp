// The attribute pages in their sheets, offscreen: each page bound to a data
// node through a small set of control definitions, judged on what its
// controls show and what typed keys write into the node, on selection by
// data path, the read-only switch and the lists written back.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "DrawingPages.h"
#include "LayerNameDlg.h"
#include "MainFrameBase.h"
#include "MeetLinkDlg.h"
#include "MeetPages.h"
#include "OthrsPages.h"
#include "PlanPages.h"
#include "SheetBases.h"
#include "fixture.h"

using namespace attrtest;

namespace {

class CPagesTestApp : public CWinApp {
 public:
  CPagesTestApp() : CWinApp("PagesTest") {}
};
// The application object is a global, so it exists before the first test runs; the fixture then
// sets the main window of the current thread through AfxGetThread.
CPagesTestApp theApp;

// Gives the Qt widget behind a window, so that the helpers below can send it Qt events directly.
QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }
// Several rounds, so that work which a handler posts in one round still gets its turn before the
// test looks at the result.
void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// their handlers have run when this returns. Anything a handler posts for later still needs Pump.
void Key(CWnd* w, int key, const QString& text = QString()) {
  QWidget* q = W(w);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(q, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(q, &release);
}
// Sends one key per QChar, with the character carried by the event's text and not by the key code.
// A character outside the basic plane would arrive as two halves; the tests type plain letters.
void Type(CWnd* w, const char* utf8) {
  for (QChar c : QString::fromUtf8(utf8)) Key(w, Qt::Key_unknown, QString(c));
}
// The buttons argument is the state after the event, hence LeftButton for the press and NoButton
// for the release. A modal dialog opened by the click runs inside this call, so its answers must
// be prepared before.
void Click(CWnd* w) {
  QWidget* q = W(w);
  QPointF at = q->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, q->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, q->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(q, &release);
  Pump();
}
CString WindowText(CWnd* w) {
  CString s;
  if (w) w->GetWindowText(s);
  return s;
}
// Control id of the window with the focus, or 0 when there is none.
int FocusId() {
  CWnd* f = CWnd::GetFocus();
  return f ? f->GetDlgCtrlID() : 0;
}

// A document whose four set-up trees have the data kinds of the four sheets.
class SetupDoc : public CBaseDoc {
 public:
  // By index: 0 control definitions, 1 explanations, 2 history, 3 candidates. Def and History of
  // the fixture use these numbers.
  CNodeOb* trees[4];
  SetupDoc() {
    const char* roots[] = {"ctrl_list", "explain_list", "history_list", "candidate_list"};
    for (int i = 0; i < 4; ++i) {
      trees[i] = El(nullptr, roots[i]);
      for (const char* kind : {"drawings", "meet", "othrs", "plan"}) El(trees[i], "data", {{"data_name", kind}});
    }
    m_pCtrlData = trees[0];
    m_pExplainData = trees[1];
    m_pHistoryData = trees[2];
    m_pCandidateData = trees[3];
    // An MFC document deletes itself when its last view is removed. This one is owned by the
    // fixture, which removes the view first and frees the document afterwards, so that must not
    // happen.
    m_bAutoDelete = FALSE;
  }
  ~SetupDoc() override {
    for (CNodeOb* t : trees) delete t;
    // The base destructor runs after this body; cleared members keep it from seeing the trees that
    // were just deleted.
    m_pCtrlData = m_pExplainData = m_pHistoryData = m_pCandidateData = nullptr;
  }
  CNodeOb* Kind(int tree, const char* kind) { return GetCtrlDataOf(trees[tree], kind); }
  // Returns the first child whose data_name matches, or null when the tree has no such kind.
  static CNodeOb* GetCtrlDataOf(CNodeOb* t, const char* kind) {
    for (int i = 0; i < t->GetChildCnt(); ++i) {
      CString s;
      if (t->GetChild(i)->GetAttValue(CString("data_name"), &s) && s == kind) return t->GetChild(i);
    }
    return nullptr;
  }
};

class PlainView : public CView {
 public:
  // OnDraw is pure virtual in CView, so even a view that draws nothing has to define it.
  void OnDraw(CDC*) override {}
};

enum Family { kDrawing, kMeet, kOthrs, kPlan };
// Indexed by Family, so both lists must keep the same order. The names must also match the
// data_name values that SetupDoc gives its trees.
const char* const kKinds[] = {"drawings", "meet", "othrs", "plan"};

// Only the drawing sheet is told its data kind here; the other three are used as constructed.
std::unique_ptr<CPropertySheet> MakeSheet(Family f) {
  switch (f) {
    case kDrawing: {
      auto s = std::make_unique<CDrawingSheetBase>();
      s->SetDataName("drawings");
      return s;
    }
    case kMeet: return std::make_unique<CMeetSheetBase>();
    case kOthrs: return std::make_unique<COthrsSheetBase>();
    default: return std::make_unique<CPlanSheetBase>();
  }
}

// The members every page class has, reached without knowing the class.
struct PageOps {
  // A plain function pointer to the class's static CreateObject. The page it returns belongs to
  // the caller.
  CObject* (*create)();
  std::function<int(CPropertyPage*, CNodeOb*)> setData;
  std::function<int(CPropertyPage*, CString, int)> select;
  std::function<void(CPropertyPage*, int)> readOnly;
  std::function<void(CPropertyPage*)> save;  // null: the page keeps no lists
};
template <class P>
PageOps Ops() {
  // The casts are unchecked, so a set of operations may only be given pages of the class P it was
  // made for, such as those from its own create. The last member stays null until ListOps fills
  // it.
  return {&P::CreateObject, [](CPropertyPage* p, CNodeOb* n) { return static_cast<P*>(p)->SetData(n); },
          [](CPropertyPage* p, CString s, int n) { return static_cast<P*>(p)->SelectEditCtrl(s, n); },
          [](CPropertyPage* p, int b) { static_cast<P*>(p)->ReadOnlyCon(b); }, nullptr};
}
template <class P>
PageOps ListOps() {
  PageOps o = Ops<P>();
  // Kept apart from Ops because this line compiles only for classes that have
  // SaveHistoryCandidate.
  o.save = [](CPropertyPage* p) { static_cast<P*>(p)->SaveHistoryCandidate(); };
  return o;
}

// A frame with a view on the document: the sheets find their trees there.
class Pages : public ::testing::Test {
 protected:
  std::unique_ptr<SetupDoc> doc;
  CMainFrameBase* frame = nullptr;
  PlainView* view = nullptr;
  // Holds the sheet but not its pages: whoever made a page has to keep it alive while the sheet
  // uses it, and free it.
  std::unique_ptr<CPropertySheet> sheet;

  void SetUp() override {
    doc = std::make_unique<SetupDoc>();
    frame = new CMainFrameBase;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 760, 560)));
    AfxGetThread()->m_pMainWnd = frame;
    view = new PlainView;
    ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 740, 520), frame, AFX_IDW_PANE_FIRST));
    doc->AddView(view);
    frame->SetActiveView(view);
    // Qt gives the keyboard focus only to widgets in the active window; without this the focus
    // checks would have nothing to find.
    QApplication::setActiveWindow(W(frame));
    Pump();
  }
  void TearDown() override {
    // Taken down from the inside out: the sheet is a child of the view, and the view must leave
    // the document while both still exist. Destroying the frame takes the view window with it, and
    // both objects delete themselves, so their pointers are only cleared. The document goes last,
    // since its trees hold the definitions the pages were using. The null checks cover a SetUp
    // that stopped half way.
    if (sheet && sheet->m_hWnd) sheet->DestroyWindow();
    sheet.reset();
    if (view) doc->RemoveView(view);
    AfxGetThread()->m_pMainWnd = nullptr;
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    frame = nullptr;
    view = nullptr;
    doc.reset();
  }
  // Starts afresh within one test.
  void Again() {
    // The new document starts with empty trees, so definitions and history of one page class
    // cannot be found by the next.
    TearDown();
    SetUp();
  }

  // A control definition of a data kind, with history and candidates kept.
  CNodeOb* Def(Family f, const char* name, const CString& path, int no = 0) {
    // Puts the definition in tree 0 and an entry of the same name in each of the other three
    // trees. The definition is returned so that a test can add to it, for example the items of a
    // combo box.
    CNodeOb* d = El(doc->Kind(0, kKinds[f]), "ctrl", {{"name", name}});
    d->AddAtt(CString("data_path"), path);
    // Data numbers start at 1; 0 means that the definition gets no data_no at all.
    if (no > 0) {
      CString s;
      s.Format("%d", no);
      d->AddAtt(CString("data_no"), s);
    }
    // History and candidates are switched on for every control. Whether a text ends up in the
    // history therefore depends on the page and not on the definition, which is what the lists
    // flag of Control is checked against.
    El(d, "history", {{"on", "enable"}, {"maxcnt", "10"}});
    El(d, "candidate", {{"on", "enable"}});
    El(doc->Kind(1, kKinds[f]), "explain", {{"name", name}}, "explanation");
    El(doc->Kind(2, kKinds[f]), "history", {{"name", name}});
    El(doc->Kind(3, kKinds[f]), "candidate", {{"name", name}});
    return d;
  }
  // The result is empty both when there is no entry of that name and when the entry holds no texts
  // yet.
  std::vector<CString> History(Family f, const char* name) {
    CNodeOb* k = doc->Kind(2, kKinds[f]);
    for (int i = 0; i < k->GetChildCnt(); ++i) {
      CString s;
      if (k->GetChild(i)->GetAttValue(CString("name"), &s) && s == name) return Texts(k->GetChild(i));
    }
    return {};
  }
  // Pages shown in a sheet of their family; the first is active.
  void Show(Family f, std::initializer_list<CPropertyPage*> pages) {
    sheet = MakeSheet(f);
    for (CPropertyPage* p : pages) sheet->AddPage(p);
    ASSERT_TRUE(sheet->Create(view, WS_CHILD | WS_VISIBLE, 0));
    sheet->MoveWindow(0, 0, 720, 500);
    // As the module's view does: every page once, so that all are initialised.
    for (int i = sheet->GetPageCount() - 1; i >= 0; --i) sheet->SetActivePage(i);
    Pump();
  }
};

// ---- Every page: binding, typing, selection, read-only, lists --------------------

struct Control {
  // Unique only within one page: 1103 is othrs_ordernote on one page and othrs_reserve1 on
  // another, so a control is always looked up through its page.
  int id;
  const char* name;
  char kind;  // 'e' edit, 'r' read-only edit, 'c' combo box, 'd' date
  bool lists; // writes its history and candidates back
};
struct PageCase {
  const char* cls;
  Family family;
  PageOps ops;
  const char* caption;
  const char* root;  // the data node's element name
  bool numbered;     // reserve fields told apart by their data number
  std::vector<Control> controls;
};

// One row for each page class. Control lists that several classes share are built once above the
// table, so a changed id there reaches each page that uses the list.
std::vector<PageCase> Cases() {
  const char* draw = "図面情報";
  const char* meet = "打合せ簿情報";
  const char* othrs = "その他資料情報";
  const char* plan = "施工計画書情報";
  std::vector<Control> meetNote = {{1074, "meet_contnote", 'e', false}, {12007, "meet_ordernote", 'e', false}};
  std::vector<Control> meetSpare = {
      {1104, "meet_reserve1", 'e', false}, {1226, "meet_reserve2", 'e', false}, {1227, "meet_reserve3", 'e', false}};
  std::vector<Control> othrsNote = {{1102, "othrs_contnote", 'e', false}, {1103, "othrs_ordernote", 'e', false}};
  std::vector<Control> othrsSpare = {
      {1103, "othrs_reserve1", 'e', false}, {1229, "othrs_reserve2", 'e', false}, {1032, "othrs_reserve3", 'e', false}};
  std::vector<Control> planName = {
      {1090, "plan_name", 'e', true}, {1091, "plan_contnote", 'e', false}, {1092, "plan_ordernote", 'e', false}};
  std::vector<Control> planSpare = {
      {1228, "plan_reserve1", 'e', false}, {1032, "plan_reserve2", 'e', false}, {1103, "plan_reserve3", 'e', false}};
  std::vector<Control> drawSpare = {
      {1230, "draw_reserve1", 'e', false}, {1032, "draw_reserve2", 'e', false}, {1103, "draw_reserve3", 'e', false}};
  std::vector<Control> basePoint = {{1120, "draw_latitudepoint", 'e', true},
                                    {1121, "draw_longitudepoint", 'e', true},
                                    {1123, "draw_flatcrsnum", 'e', true},
                                    {1122, "draw_flatcrspoint_x", 'e', true},
                                    {1124, "draw_flatcrspoint_y", 'e', true}};
  std::vector<Control> meetDates = {{12018, "meet_issuedate", 'd', false},
                                    {12019, "meet_acceptdate", 'd', false},
                                    {12020, "meet_completedate", 'd', false}};
  std::vector<Control> meetCombos = {{12016, "meet_type", 'c', false},
                                     {12017, "meet_divide", 'c', false},
                                     {1072, "meet_writer", 'c', false},
                                     {1073, "meet_submit", 'c', false}};
  // Takes the first list by value, so the shared lists stay unchanged. The order is kept, which
  // matters because the last check of the page test types into controls[0]; on the meeting pages
  // that has to be the name edit and not a combo box.
  auto join = [](std::vector<Control> a, const std::vector<Control>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<Control> survey = basePoint;
  // The page with the code edit has the base point controls plus this one. It is checked for what
  // it shows but never typed into, and the history and read-only checks pass over it.
  survey.push_back({25158, "draw_survey", 'r', false});
  return {
      {"CDrawing16Page2", kDrawing, ListOps<CDrawing16Page2>(), "基準点情報", draw, false, survey},
      {"CDrawing16Page3", kDrawing, Ops<CDrawing16Page3>(), "説明文", draw, false,
       {{1125, "draw_recivernote", 'e', false}, {1126, "draw_ordernote", 'e', false}}},
      {"CDrawing16Page5", kDrawing, Ops<CDrawing16Page5>(), "予備", draw, true, drawSpare},
      {"CDrawingPage2", kDrawing, ListOps<CDrawingPage2>(), "場所情報(1)", draw, false,
       {{1150, "draw_startpos_n", 'e', true}, {1151, "draw_startpos_m", 'e', true},
        {1152, "draw_finishpos_n", 'e', true}, {1153, "draw_finishpos_m", 'e', true},
        {1154, "draw_startdistns_n", 'e', true}, {1155, "draw_startdistns_m", 'e', true},
        {1156, "draw_finishdistns_n", 'e', true}, {1157, "draw_finishdistns_m", 'e', true},
        {1158, "draw_westpoint", 'e', true}, {1161, "draw_eastpoint", 'e', true},
        {1164, "draw_northpoint", 'e', true}, {1167, "draw_southpoint", 'e', true}}},
      {"CDrawingPage3", kDrawing, ListOps<CDrawingPage3>(), "場所情報(2)", draw, false,
       {{1170, "draw_flatcross", 'e', true}, {1115, "draw_westfltcrs", 'e', true},
        {1116, "draw_eastfltcrs", 'e', true}, {1117, "draw_northfltcrs", 'e', true},
        {1118, "draw_southfltcrs", 'e', true}, {1119, "draw_detailadrs", 'e', true}}},
      {"CDrawingPage4", kDrawing, ListOps<CDrawingPage4>(), "基準点情報", draw, false, basePoint},
      {"CDrawingPage5", kDrawing, ListOps<CDrawingPage5>(), "説明文・保存場所", draw, false,
       {{1125, "draw_recivernote", 'e', false}, {1126, "draw_ordernote", 'e', false},
        {1127, "draw_keepplace", 'e', true}}},
      {"CDrawingPage6", kDrawing, Ops<CDrawingPage6>(), "予備", draw, true, drawSpare},
      {"CMeet16Page1", kMeet, ListOps<CMeet16Page1>(), "打合せ簿名称・作成者・提出先", meet, false,
       join(join({{1070, "meet_name", 'e', true}}, meetCombos), meetDates)},
      {"CMeetPage1", kMeet, ListOps<CMeetPage1>(), "打合せ簿名称・作成者・提出先", meet, false,
       join(join({{1070, "meet_name", 'e', true}, {1071, "meet_number", 'e', true}}, meetCombos), meetDates)},
      {"CMeet16Page2", kMeet, Ops<CMeet16Page2>(), "説明文", meet, false, meetNote},
      {"CMeetPage2", kMeet, Ops<CMeetPage2>(), "説明文", meet, false, meetNote},
      {"CMeet16Page3", kMeet, Ops<CMeet16Page3>(), "予備", meet, true, meetSpare},
      {"CMeetPage3", kMeet, Ops<CMeetPage3>(), "予備", meet, true, meetSpare},
      {"COthrs16Page1", kOthrs, ListOps<COthrs16Page1>(), "資料名", othrs, false, {{1100, "othrs_name", 'e', true}}},
      {"COthrsPage1", kOthrs, ListOps<COthrsPage1>(), "資料名・保管場所", othrs, false,
       {{1100, "othrs_name", 'e', true}, {1101, "othrs_keepplace", 'e', true}, {12021, "othrs_type", 'c', true}}},
      {"COthrs16Page2", kOthrs, Ops<COthrs16Page2>(), "説明文", othrs, false, othrsNote},
      {"COthrsPage2", kOthrs, Ops<COthrsPage2>(), "説明文", othrs, false, othrsNote},
      {"COthrs16Page3", kOthrs, Ops<COthrs16Page3>(), "予備", othrs, true, othrsSpare},
      {"COthrsPage3", kOthrs, Ops<COthrsPage3>(), "予備", othrs, true, othrsSpare},
      {"CPlan16Page1", kPlan, ListOps<CPlan16Page1>(), "施工計画書名・説明文", plan, false, planName},
      {"CPlanPage1", kPlan, ListOps<CPlanPage1>(), "施工計画書名・説明文", plan, false, planName},
      {"CPlan16Page2", kPlan, Ops<CPlan16Page2>(), "予備", plan, true, planSpare},
      {"CPlanPage2", kPlan, Ops<CPlanPage2>(), "予備", plan, true, planSpare},
  };
}

// An ordinary control gets the root and its own name, such as 打合せ簿情報\meet_contnote. The reserve
// fields of a page all get the same path, such as 打合せ簿情報\予備, and only the data number tells them
// apart.
CString PathOf(const PageCase& c, const Control& k) {
  CString p;
  p.Format("%s\\%s", c.root, c.numbered ? "予備" : k.name);
  return p;
}

// Runs one page class after another through the same steps, and the steps build on each other. An
// edit starts as "v-" plus its name and gains an "x" by typing; the history and read-only checks
// expect that text, and the first edit ends with "xz". A step moved or left out changes what the
// later ones must expect.
TEST_F(Pages, EveryPageBindsItsControlsByNameAndWritesWhatIsTyped) {
  for (const PageCase& c : Cases()) {
    SCOPED_TRACE(c.cls);
    // Definitions: each control edits the element of its own name (the
    // reserve fields: the element of their number); combo boxes list three.
    std::unique_ptr<CNodeOb> data(El(nullptr, c.root));
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const Control& k = c.controls[i];
      CNodeOb* d = Def(c.family, k.name, PathOf(c, k), c.numbered ? static_cast<int>(i) + 1 : 0);
      CString no;
      no.Format("%d", static_cast<int>(i) + 1);
      // Reserve elements in reverse: each edit must find its own number.
      if (k.kind == 'c') {
        CNodeOb* list = El(d, "combo_data");
        for (const char* t : {"甲", "乙", "丙"}) El(list, "item", {}, t);
        // The middle item is stored, so the expected selection is index 1 and not the first item,
        // and the Down key still has a next item to reach.
        El(data.get(), k.name, {}, "乙");
      } else if (k.kind == 'd') {
        El(data.get(), k.name, {}, "2024-03-05");
      }
    }
    // Counts down with a signed index, so that the loop can end below 0. Three reserve fields go
    // in as numbers 3, 2, 1; a page that bound them by position would show the third text in the
    // first edit.
    for (int i = static_cast<int>(c.controls.size()) - 1; i >= 0; --i) {
      const Control& k = c.controls[i];
      if (k.kind != 'e' && k.kind != 'r') continue;
      CString no, text;
      no.Format("%d", i + 1);
      text.Format("v-%s", k.name);
      if (c.numbered) El(data.get(), "予備", {{"no", static_cast<LPCTSTR>(no)}}, text);
      else El(data.get(), k.name, {}, text);
    }
    // Held by a raw pointer because the page must outlive the sheet; it is deleted at the end of
    // the loop body.
    auto* page = static_cast<CPropertyPage*>(c.ops.create());
    ASSERT_NE(page, nullptr);
    Show(c.family, {page});
    // A failed ASSERT in Show leaves only Show, so the window is checked here again before the
    // test goes on to use it.
    ASSERT_TRUE(::IsWindow(page->GetSafeHwnd()));
    EXPECT_EQ(WindowText(page), CString(c.caption));
    // A null node is accepted, and the return value is 0 here as well as for a real node. It does
    // not tell whether anything was bound; the texts below do.
    EXPECT_EQ(c.ops.setData(page, nullptr), 0);
    EXPECT_EQ(c.ops.setData(page, data.get()), 0);

    // Looks the element up afresh at each call: by the control's name, or for reserve fields by
    // the no attribute, where index 0 means number 1. Null when there is no such element.
    auto node = [&](size_t i) {
      const Control& k = c.controls[i];
      if (!c.numbered) return data->GetChild(k.name);
      CNodeList list(0);
      data->GetChildNodesAtt(CString("no"), CString(std::to_string(i + 1).c_str()), &list);
      return list.GetSize() ? list.GetObjectA(0) : nullptr;
    };
    // What the controls show.
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const Control& k = c.controls[i];
      CWnd* w = page->GetDlgItem(k.id);
      ASSERT_NE(w, nullptr) << k.name;
      if (k.kind == 'e' || k.kind == 'r') EXPECT_EQ(WindowText(w), CString("v-") + k.name) << k.name;
      if (k.kind == 'c') EXPECT_EQ(static_cast<CComboBox*>(w)->GetCurSel(), 1) << k.name;
      if (k.kind == 'd') {
        SYSTEMTIME st{};
        ASSERT_EQ(static_cast<CDateTimeCtrl*>(w)->GetTime(&st), (DWORD)GDT_VALID) << k.name;
        EXPECT_EQ(st.wDay, 5) << k.name;
      }
    }
    // Typed keys reach the element: a letter at the end of each edit, the
    // next item in each combo box.
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const Control& k = c.controls[i];
      CWnd* w = page->GetDlgItem(k.id);
      if (k.kind == 'e') {
        w->SetFocus();
        // End puts the caret behind the stored text wherever focusing left it, so that the letter
        // is appended: "v-meet_name" becomes "v-meet_name" and "x".
        Key(w, Qt::Key_End);
        Type(w, "x");
        EXPECT_EQ(Text(node(i)), CString("v-") + k.name + "x") << k.name;
      } else if (k.kind == 'c') {
        w->SetFocus();
        // One step down from index 1, 乙, selects index 2, 丙. Dates are not typed into here; the
        // issue date has its own check in the meeting record test.
        Key(w, Qt::Key_Down);
        Pump();
        EXPECT_EQ(Text(node(i)), CString("丙")) << k.name;
      }
    }
    // The focus goes back to the page before the selection checks, which then expect
    // SelectEditCtrl to put it on the right control.
    page->SetFocus();
    Pump();
    // Each control is found by its data path (and number); others are not.
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const Control& k = c.controls[i];
      EXPECT_EQ(c.ops.select(page, PathOf(c, k), c.numbered ? static_cast<int>(i) + 1 : 0), 1) << k.name;
      EXPECT_EQ(FocusId(), k.id) << k.name;
    }
    EXPECT_EQ(c.ops.select(page, CString(c.root) + "\\nothing", 0), 0);
    // The path is right but no field has the number 9, so the number has to match as well.
    if (c.numbered) EXPECT_EQ(c.ops.select(page, PathOf(c, c.controls[0]), 9), 0);
    // The lists: typed texts went into the history of the controls that keep it.
    if (c.ops.save) {
      c.ops.save(page);
      for (const Control& k : c.controls) {
        if (k.kind != 'e') continue;
        std::vector<CString> h = History(c.family, k.name);
        // The newest text is expected at the end of the history. The comparison works both ways:
        // an edit whose lists flag is false must not have stored its text, although Def switched
        // the history on for it.
        bool kept = !h.empty() && h.back() == CString("v-") + k.name + "x";
        EXPECT_EQ(kept, k.lists) << k.name;
      }
    }
    // Read-only: keys change nothing; back to input they do again.
    c.ops.readOnly(page, 1);
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const Control& k = c.controls[i];
      CWnd* w = page->GetDlgItem(k.id);
      if (k.kind == 'r') continue;
      if (k.kind == 'e') {
        w->SetFocus();
        Type(w, "y");
        EXPECT_EQ(Text(node(i)), CString("v-") + k.name + "x") << k.name;
      } else {
        // Combo boxes and dates are expected to be disabled, while edits are judged only by
        // ignoring the keys.
        EXPECT_FALSE(w->IsWindowEnabled()) << k.name;
      }
    }
    c.ops.readOnly(page, 0);
    CWnd* first = page->GetDlgItem(c.controls[0].id);
    if (c.controls[0].kind == 'e') {
      first->SetFocus();
      Key(first, Qt::Key_End);
      Type(first, "z");
      EXPECT_EQ(Text(node(0)), CString("v-") + c.controls[0].name + "xz");
    }
    // The fixture is torn down before the page is deleted, because the sheet still refers to the
    // page until then. The data tree is freed after both, at the end of the loop body, so bound
    // controls never outlive their nodes here.
    Again();
    delete page;
  }
}

// ---- Pages with nodes and buttons of their own -----------------------------------

CString AttOf(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

// A binder of three records: B is the upper record of A and of C.
TEST_F(Pages, MeetingRecordLinksAreShownAndRemovedOnBothRecords) {
  Def(kMeet, "meet_name", "打合せ簿\\打合せ簿名称");
  Def(kMeet, "meet_issuedate", "打合せ簿\\発行日付");
  Def(kMeet, "meet_acceptdate", "打合せ簿\\受理日付");
  std::unique_ptr<CNodeOb> binder(El(nullptr, "打合せ簿群"));
  auto record = [&](const char* no, const char* folder, const char* name) {
    // A record carries two identifiers: links between records store folder_name, such as M0002,
    // while the page shows the no of the linked record, here 2.
    CNodeOb* r = El(binder.get(), "打合せ簿", {{"no", no}, {"folder_name", folder}});
    El(r, "打合せ簿名称", {}, name);
    El(r, "発行日付", {}, "2005-03-10");
    El(r, "受理日付", {}, "2005-03-11");
    return r;
  };
  CNodeOb* a = record("1", "M0001", "A会議");
  CNodeOb* b = record("2", "M0002", "B会議");
  CNodeOb* c = record("3", "M0003", "C会議");
  El(a, "シリアル番号", {{"上位打合せ簿シリアル番号", "M0002"}});
  El(b, "シリアル番号", {{"下位打合せ簿シリアル番号", "M0003"}});
  El(c, "シリアル番号", {{"上位打合せ簿シリアル番号", "M0002"}});
  CMeet16Page1 page;
  Show(kMeet, {&page});
  page.SetData(a);
  EXPECT_EQ(WindowText(&page.m_edtName), CString("A会議"));
  EXPECT_EQ(WindowText(&page.m_edtUpNum), CString("2"));
  EXPECT_EQ(WindowText(&page.m_edtUpName), CString("B会議"));
  EXPECT_EQ(WindowText(&page.m_edtLowNum), CString());
  EXPECT_EQ(WindowText(&page.m_edtLowName), CString());
  // Read-only: the buttons go, the link texts stay.
  const int buttons[] = {25145, 25146, 25148, 25149};
  page.ReadOnlyCon(1);
  for (int id : buttons) EXPECT_FALSE(page.GetDlgItem(id)->IsWindowVisible()) << id;
  EXPECT_EQ(WindowText(&page.m_edtUpName), CString("B会議"));
  page.ReadOnlyCon(0);
  for (int id : buttons) EXPECT_TRUE(page.GetDlgItem(id)->IsWindowVisible()) << id;
  // Removing the upper link: A forgets B and B forgets its lower record,
  // whichever it names; C keeps its own link to B.
  Click(page.GetDlgItem(25148));
  EXPECT_EQ(AttOf(a->GetChild("シリアル番号"), "上位打合せ簿シリアル番号"), CString());
  // The attribute itself must be gone and not merely emptied. B's lower link named C, yet removing
  // A's upper link clears it.
  EXPECT_EQ(b->GetChild("シリアル番号")->GetAttCnt(), 0);
  EXPECT_EQ(AttOf(c->GetChild("シリアル番号"), "上位打合せ簿シリアル番号"), CString("M0002"));
  EXPECT_EQ(WindowText(&page.m_edtUpNum), CString());
  EXPECT_EQ(WindowText(&page.m_edtUpName), CString());
  // Linking B again through the selection dialog: both records hold the
  // link and the page shows B; a cancelled dialog changes nothing.
  {
    // The answers are set up before the clicks, because each dialog runs inside its click. They
    // are used in order: the first selects B for the upper link, the second cancels the choice of
    // a lower one.
    AfxTestHook hook;
    hook.AnswerDialog(CMeetSelectDlg::IDD, [](CDialog* dlg) {
      CListCtrl& list = static_cast<CMeetSelectDlg*>(dlg)->m_lstMeet;
      // Selects the row by name, so the test does not depend on the order in which the dialog
      // lists the records.
      for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == CString("B会議")) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
      return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerDialog(CMeetSelectDlg::IDD, IDCANCEL);
    Click(page.GetDlgItem(25145));
    EXPECT_EQ(AttOf(a->GetChild("シリアル番号"), "上位打合せ簿シリアル番号"), CString("M0002"));
    // B had no link left after the removal, so M0001 can only come from this choice: linking from
    // A writes both records.
    EXPECT_EQ(AttOf(b->GetChild("シリアル番号"), "下位打合せ簿シリアル番号"), CString("M0001"));
    EXPECT_EQ(WindowText(&page.m_edtUpNum), CString("2"));
    EXPECT_EQ(WindowText(&page.m_edtUpName), CString("B会議"));
    Click(page.GetDlgItem(25146));
    EXPECT_EQ(WindowText(&page.m_edtLowNum), CString());
    EXPECT_EQ(AttOf(a->GetChild("シリアル番号"), "下位打合せ簿シリアル番号"), CString());
  }
  // A record without links shows none, not the previous record's.
  page.SetData(c);
  EXPECT_EQ(WindowText(&page.m_edtUpName), CString("B会議"));
  // This record has no シリアル番号 element at all, so the page has to cope with a missing element as
  // well as with a missing attribute.
  CNodeOb* d = record("4", "M0004", "D会議");
  page.SetData(d);
  EXPECT_EQ(WindowText(&page.m_edtUpName), CString());
  // A removal on a record without links changes nothing.
  Click(page.GetDlgItem(25149));
  EXPECT_EQ(AttOf(c->GetChild("シリアル番号"), "上位打合せ簿シリアル番号"), CString("M0002"));

  // The issue date, stepped by the user, becomes the acceptance date too.
  page.SetData(a);
  // findChild looks only below the widget, so the second line covers a control whose own widget is
  // the date edit.
  QDateTimeEdit* f = W(&page.m_dtIssue)->findChild<QDateTimeEdit*>();
  if (!f) f = qobject_cast<QDateTimeEdit*>(W(&page.m_dtIssue));
  ASSERT_NE(f, nullptr);
  f->setFocus();
  Key(&page.m_dtIssue, Qt::Key_Up);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(f, &up);
  Pump();
  CString issued = Text(a->GetChild("発行日付"));
  // Which part of the date is stepped, and how far, is left open. It only has to differ from the
  // stored day, and the acceptance date, which began as 2005-03-11, has to equal it in the node
  // and in the control.
  EXPECT_NE(issued, CString("2005-03-10"));
  EXPECT_EQ(Text(a->GetChild("受理日付")), issued);
  SYSTEMTIME si{}, sa{};
  ASSERT_EQ(page.m_dtIssue.GetTime(&si), (DWORD)GDT_VALID);
  ASSERT_EQ(page.m_dtAccept.GetTime(&sa), (DWORD)GDT_VALID);
  EXPECT_EQ(std::vector<int>({si.wYear, si.wMonth, si.wDay}), std::vector<int>({sa.wYear, sa.wMonth, sa.wDay}));
}

TEST_F(Pages, GeodeticSystemNameShowsTheStoredCodeAndWritesTheChosenOne) {
  CNodeOb* names = El(Def(kDrawing, "draw_surveystr", "図面情報\\基準点情報\\測地系名"), "combo_data");
  // Defined with 02 first, yet the Up key is later expected to lead from 02 to 01. That holds only
  // if the combo box lists 01 above 02 and not in the order of definition.
  for (const char* t : {"02 世界測地系", "01 日本測地系"}) El(names, "item", {}, t);
  Def(kDrawing, "draw_survey", "図面情報\\基準点情報\\測地系");
  std::unique_ptr<CNodeOb> data(El(nullptr, "図面情報"));
  CNodeOb* code = El(El(data.get(), "基準点情報"), "測地系", {}, "02");
  CDrawing16Page2 page;
  Show(kDrawing, {&page});
  page.SetData(data.get());
  CString shown;
  ASSERT_NE(page.m_cmbSurveyStr.GetCurSel(), CB_ERR);
  page.m_cmbSurveyStr.GetLBText(page.m_cmbSurveyStr.GetCurSel(), shown);
  EXPECT_EQ(shown, CString("02 世界測地系"));
  EXPECT_EQ(WindowText(&page.m_edtSurvey), CString("02"));
  // The user picks the other system: its code goes into the code edit and node.
  page.m_cmbSurveyStr.SetFocus();
  Key(&page.m_cmbSurveyStr, Qt::Key_Up);
  Pump();
  EXPECT_EQ(WindowText(&page.m_edtSurvey), CString("01"));
  EXPECT_EQ(Text(code), CString("01"));
  // A stored code that no item begins with leaves the shown name as it was.
  code->DelAllChild(1);
  code->AddChild(CString("09"), static_cast<UINT>(CNodeOb::NODE_TEXT));
  page.SetData(data.get());
  page.m_cmbSurveyStr.GetLBText(page.m_cmbSurveyStr.GetCurSel(), shown);
  EXPECT_EQ(shown, CString("01 日本測地系"));
  EXPECT_EQ(WindowText(&page.m_edtSurvey), CString("09"));
}

// A drawing with its ten new layer nodes.
CNodeOb* LayerDrawing(int rows) {
  // Row k gets the number k, the name "Lk" and the content "Ck", so a text found in the wrong row
  // shows where it came from. The caller owns the returned tree. Fewer than ten rows give a
  // drawing in which the last layers are missing.
  CNodeOb* data = El(nullptr, "図面情報");
  CNodeOb* other = El(data, "その他");
  for (int k = 1; k <= rows; ++k) {
    std::string no = std::to_string(k), name = "L" + no, cont = "C" + no;
    CNodeOb* layer = El(other, "新規レイヤ", {{"no", no.c_str()}});
    El(layer, "新規レイヤ-略語", {}, name.c_str());
    El(layer, "新規レイヤ-概要", {}, cont.c_str());
  }
  return data;
}

TEST_F(Pages, LayerRowsBindToTheLayerOfTheirNumber) {
  // The ten definitions of a kind share one path and carry no data number; only the digit at the
  // end of the name, as in draw_layername3, tells the rows apart.
  for (int k = 1; k <= 10; ++k) {
    std::string n = std::to_string(k);
    Def(kDrawing, ("draw_layername" + n).c_str(), "新規レイヤ\\新規レイヤ-略語");
    Def(kDrawing, ("draw_layer" + n).c_str(), "新規レイヤ\\新規レイヤ-概要");
  }
  std::unique_ptr<CNodeOb> data(LayerDrawing(10));
  CDrawing16Page4 page;
  CDrawing16Page3 other;
  Show(kDrawing, {&other, &page});
  // The other page is in front while the data is set, so the rows have to fill on a page that is
  // not active.
  sheet->SetActivePage(&other);
  page.SetData(data.get());
  // k counts from 1 and is a position among the layers; it equals the layer number because
  // LayerDrawing adds them in order. The id functions count from 0, so row 2 belongs to layer 3.
  auto layer = [&](CNodeOb* d, int k) {
    CNodeList list(0);
    d->GetChildNodesByPath(CString("図面情報\\その他\\新規レイヤ"), &list);
    return list.GetObjectA(k - 1);
  };
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(WindowText(page.GetDlgItem(CDrawing16Page4::NameId(k))), CString(("L" + std::to_string(k + 1)).c_str()));
    EXPECT_EQ(WindowText(page.GetDlgItem(CDrawing16Page4::ContentId(k))), CString(("C" + std::to_string(k + 1)).c_str()));
  }
  // The content is typed; the name is only deleted (or chosen in the dialog).
  sheet->SetActivePage(&page);
  CWnd* content3 = page.GetDlgItem(CDrawing16Page4::ContentId(2));
  content3->SetFocus();
  Key(content3, Qt::Key_End);
  Type(content3, "x");
  Click(page.GetDlgItem(CDrawing16Page4::DeleteId(2)));
  EXPECT_EQ(Text(layer(data.get(), 3)->GetChild("新規レイヤ-略語")), CString());
  EXPECT_EQ(Text(layer(data.get(), 3)->GetChild("新規レイヤ-概要")), CString("C3x"));
  EXPECT_EQ(WindowText(page.GetDlgItem(CDrawing16Page4::NameId(2))), CString());
  EXPECT_EQ(Text(layer(data.get(), 4)->GetChild("新規レイヤ-略語")), CString("L4"));
  // "選択": the dialog opens on the row's name; OK takes the name it built,
  // cancel leaves the row.
  {
    AfxTestHook hook;
    // Taken inside the handler and checked after the click, when the dialog no longer exists.
    CString preset;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* dlg) {
      auto* layerDlg = static_cast<CLayerNameDlg*>(dlg);
      preset = layerDlg->GetLayerName();
      layerDlg->SetLayerName("C-BMK-NEW");
      return IDOK;
    });
    hook.AnswerDialog(CLayerNameDlg::IDD, IDCANCEL);
    Click(page.GetDlgItem(CDrawing16Page4::SelectId(4)));
    EXPECT_EQ(preset, CString("L5"));
    EXPECT_EQ(Text(layer(data.get(), 5)->GetChild("新規レイヤ-略語")), CString("C-BMK-NEW"));
    Click(page.GetDlgItem(CDrawing16Page4::SelectId(5)));
    EXPECT_EQ(Text(layer(data.get(), 6)->GetChild("新規レイヤ-略語")), CString("L6"));
  }
  // Found by the layer path under the drawing and the row's number.
  sheet->SetActivePage(&other);
  EXPECT_EQ(page.SelectEditCtrl("図面情報\\その他\\新規レイヤ\\新規レイヤ-略語", 7), 1);
  EXPECT_EQ(sheet->GetActivePage(), &page);
  EXPECT_EQ(FocusId(), CDrawing16Page4::NameId(6));
  EXPECT_EQ(page.SelectEditCtrl("図面情報\\その他\\新規レイヤ\\新規レイヤ-概要", 10), 1);
  EXPECT_EQ(FocusId(), CDrawing16Page4::ContentId(9));
  // The path as written in the definition, without the drawing root, is not accepted here, and
  // neither is a number beyond the ten rows.
  EXPECT_EQ(page.SelectEditCtrl("新規レイヤ\\新規レイヤ-略語", 7), 0);
  EXPECT_EQ(page.SelectEditCtrl("図面情報\\その他\\新規レイヤ\\新規レイヤ-略語", 11), 0);
  // Read-only: the twenty buttons go and the contents take no keys.
  page.ReadOnlyCon(1);
  for (int k = 0; k < 10; ++k) {
    EXPECT_FALSE(page.GetDlgItem(CDrawing16Page4::SelectId(k))->IsWindowVisible()) << k;
    EXPECT_FALSE(page.GetDlgItem(CDrawing16Page4::DeleteId(k))->IsWindowVisible()) << k;
  }
  content3->SetFocus();
  Type(content3, "y");
  EXPECT_EQ(Text(layer(data.get(), 3)->GetChild("新規レイヤ-概要")), CString("C3x"));
  page.ReadOnlyCon(0);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(page.GetDlgItem(CDrawing16Page4::DeleteId(k))->IsWindowVisible()) << k;
  // A drawing without the tenth layer: the row is emptied and stores nothing,
  // in neither drawing.
  std::unique_ptr<CNodeOb> nine(LayerDrawing(9));
  // The first drawing stays alive on purpose of the next check: if row ten were still bound to it,
  // the typed "z" would turn its C10 into C10z.
  page.SetData(nine.get());
  CWnd* content10 = page.GetDlgItem(CDrawing16Page4::ContentId(9));
  EXPECT_EQ(WindowText(content10), CString());
  content10->SetFocus();
  Type(content10, "z");
  EXPECT_EQ(Text(layer(data.get(), 10)->GetChild("新規レイヤ-概要")), CString("C10"));
  EXPECT_EQ(WindowText(page.GetDlgItem(CDrawing16Page4::ContentId(8))), CString("C9"));
}

// The newer reserve page takes its definitions from the frame's document,
// the older one from its sheet: in a sheet of no data kind only the newer
// one binds; without a document neither.
TEST_F(Pages, NewerOtherDocumentReservePageReadsTheFramesDocument) {
  // The digit at index 13 of the name is the data number: othrs_reserve2 gives 2. Each element
  // below holds its own number as text, so the second edit has to show "2".
  for (const char* n : {"othrs_reserve1", "othrs_reserve2", "othrs_reserve3"}) Def(kOthrs, n, "資料\\予備", n[13] - '0');
  std::unique_ptr<CNodeOb> data(El(nullptr, "資料"));
  for (const char* no : {"1", "2", "3"}) El(data.get(), "予備", {{"no", no}}, no);
  for (bool withDoc : {true, false}) {
    // Only the active view is taken from the frame; the document and its definitions still exist.
    // The pass with the view has to come first, as it is not set again.
    if (!withDoc) frame->SetActiveView(nullptr);
    COthrs16Page3 newer;
    COthrsPage3 older;
    // A sheet of the plain base class has no data kind to offer, which leaves the older page
    // without definitions in both passes. Declared after the pages, it is destroyed before them.
    CPropertySheet plain;
    plain.AddPage(&newer);
    plain.AddPage(&older);
    ASSERT_TRUE(plain.Create(view, WS_CHILD | WS_VISIBLE, 0));
    // Each page is activated once so that both are initialised before they get their data, as Show
    // does for the other tests.
    plain.SetActivePage(1);
    plain.SetActivePage(0);
    newer.SetData(data.get());
    older.SetData(data.get());
    EXPECT_EQ(WindowText(&newer.m_edtReserve2), CString(withDoc ? "2" : "")) << withDoc;
    EXPECT_EQ(WindowText(&newer.m_edtReserve3), CString(withDoc ? "3" : "")) << withDoc;
    EXPECT_EQ(WindowText(&older.m_edtReserve2), CString()) << withDoc;
    // An empty edit could also come from an empty element, so this checks that nothing was bound
    // at all.
    EXPECT_EQ(older.m_edtReserve2.GetBoundNode(), nullptr);
    plain.DestroyWindow();
  }
}

}  // namespace
