// The utility sheet's input check and duplicate drawing-name pages and the
// data export dialog, offscreen: lines as they are painted, double clicks
// as a person gives them, and the messages the main window receives.
#include "TestModule.h"

#include <afxdlgs.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <map>
#include <utility>

#include "DataExportDlg.h"
#include "DrawFallOnChk.h"
#include "DrawFallOnPage.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NoInpChk.h"
#include "NoInpChkPage.h"
#include "edelres/EdelResId.h"
#include "formwalk.h"

namespace {

// A main window that records the private messages it is sent.
class CRecordingFrame : public CFrameWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> got;
  NOINPCHK_DATA seen = {};  // the record as it was when 1139 came

 protected:
  afx_msg LRESULT OnNoInp(WPARAM wp, LPARAM) {
    got.emplace_back(WM_NOINPCHK_SELECT, wp);
    std::memcpy(&seen, reinterpret_cast<NOINPCHK_DATA*>(wp), sizeof seen);
    return 0;
  }
  afx_msg LRESULT OnFallOn(WPARAM wp, LPARAM) {
    got.emplace_back(WM_DRAWFALLON_SELECT, wp);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRecordingFrame, CFrameWnd)
  ON_MESSAGE(WM_NOINPCHK_SELECT, OnNoInp)
  ON_MESSAGE(WM_DRAWFALLON_SELECT, OnFallOn)
END_MESSAGE_MAP()

void Pump() {
  for (int i = 0; i < 3; ++i) {
    AfxPumpPendingMessages();
    QApplication::processEvents();
  }
}

QWidget* WidgetOf(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

// A click (or a double click) on a line of a list, where a person would
// give it.
void ClickLine(CListCtrl& list, int line, bool twice) {
  CRect rc;
  ASSERT_TRUE(list.GetItemRect(line, &rc, LVIR_BOUNDS));
  QWidget* q = WidgetOf(&list);
  QPoint at(rc.left + 8, rc.CenterPoint().y);
  QWidget* under = q->childAt(at);
  if (!under) under = q;
  QPoint local = under->mapFrom(q, at);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, local);
  if (twice) QTest::mouseDClick(under, Qt::LeftButton, Qt::NoModifier, local);
  // The pointer moves on, so that no line is painted as hovered.
  QTest::mouseMove(under, QPoint(local.x(), under->height() - 2));
  Pump();
}
void DoubleClickLine(CListCtrl& list, int line) { ClickLine(list, line, true); }

// The colour that fills most of a line as the list paints it.
COLORREF LineBack(CListCtrl& list, int line) {
  CRect rc;
  list.GetItemRect(line, &rc, LVIR_BOUNDS);
  QImage img = WidgetOf(&list)->grab().toImage();
  std::map<QRgb, int> count;
  for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
    for (int x = rc.left + 1; x < std::min<int>(rc.right, img.width()) - 1; ++x) ++count[img.pixel(x, y) & 0xffffff];
  QRgb best = 0;
  int most = 0;
  for (auto& c : count)
    if (c.second > most) most = c.second, best = c.first;
  return RGB(qRed(best), qGreen(best), qBlue(best));
}

std::string TabText(CPropertySheet& sheet) {
  char text[128] = "";
  TCITEM item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  sheet.GetTabControl()->GetItem(0, &item);
  return text;
}

std::vector<std::string> Line(CListCtrl& list, int line, int columns) {
  std::vector<std::string> v;
  for (int c = 0; c < columns; ++c) v.push_back(static_cast<LPCTSTR>(list.GetItemText(line, c)));
  return v;
}

class PagesTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CRecordingFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 500)));
    AfxGetApp()->m_pMainWnd = frame_;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    DlvDocTest::TearDown();
  }
  // The page in a sheet at the bottom of the main window, as the utility
  // sheet holds it.
  void Host(CPropertyPage* page, CPropertySheet& sheet) {
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create(frame_, WS_CHILD | WS_VISIBLE));
    sheet.MoveWindow(0, 0, 880, 440);
    Pump();
  }
  CRecordingFrame* frame_ = nullptr;
};

NOINPCHK_DATA* Record(CNodeOb* kind, const char* name, const char* message, std::vector<CNodeOb*> nodes) {
  auto* p = new NOINPCHK_DATA;
  std::memset(p, 0, sizeof *p);
  p->pDataNode = kind;
  std::strcpy(p->szDataName, name);
  std::strcpy(p->szMessage, message);
  for (size_t i = 0; i < nodes.size(); ++i) p->pNode[i] = nodes[i];
  return p;
}

}  // namespace

// Lines numbered in the list's order with the binder, name, message and the
// three node names; a double click sends 1139 with the line's own copy and
// the line turns grey until the list is shown again.
TEST_F(PagesTest, InputCheckPageListsFindingsAndShowsVisitedLinesGrey) {
  CNodeOb binder("打合せ簿", nullptr);
  CNodeOb* item = binder.AddChild("打合せ簿情報");
  CNodeOb* org = item->AddChild("オリジナルファイル情報");
  CNodeOb* name = org->AddChild("打合せ簿オリジナルファイル名");
  CNoInpList list;
  list.AddTail(Record(&binder, "協議1", "ﾃﾞｰﾀが入力されていません", {name, org, item}));
  list.AddTail(Record(&binder, "協議2", "ﾃﾞｰﾀｻｲｽﾞを超えています", {item}));
  list.AddTail(Record(nullptr, "孤立", "ﾃﾞｰﾀの型が間違っています", {org, item}));

  CNoInpChkPage page;
  CPropertySheet sheet("utility");
  Host(&page, sheet);
  CListCtrl& ctrl = page.GetListCtrl();
  ASSERT_TRUE(ctrl.GetSafeHwnd());
  EXPECT_EQ("入力チェック", TabText(sheet));
  const char* titles[] = {"No", "種類", "データ名称", "エラー内容", "項目1", "項目2", "項目3"};
  const int widths[] = {30, 80, 120, 200, 150, 150, 150};
  for (int c = 0; c < 7; ++c) {
    char text[64] = "";
    LVCOLUMN col = {};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    ASSERT_TRUE(ctrl.GetColumn(c, &col));
    EXPECT_STREQ(titles[c], text);
    EXPECT_EQ(widths[c], col.cx);
  }
  CRect page_rc, list_rc;
  page.GetClientRect(&page_rc);
  ctrl.GetWindowRect(&list_rc);
  page.ScreenToClient(&list_rc);
  EXPECT_EQ(CRect(1, 1, page_rc.right - 1, page_rc.bottom - 1), list_rc);

  page.ShowNoInpList(&list);
  Pump();
  ASSERT_EQ(3, ctrl.GetItemCount());
  using V = std::vector<std::string>;
  EXPECT_EQ(V({"1", "打合せ簿", "協議1", "ﾃﾞｰﾀが入力されていません", "打合せ簿オリジナルファイル名",
               "オリジナルファイル情報", "打合せ簿情報"}),
            Line(ctrl, 0, 7));
  EXPECT_EQ(V({"2", "打合せ簿", "協議2", "ﾃﾞｰﾀｻｲｽﾞを超えています", "打合せ簿情報", "", ""}), Line(ctrl, 1, 7));
  EXPECT_EQ(V({"3", "", "", "ﾃﾞｰﾀの型が間違っています", "オリジナルファイル情報", "打合せ簿情報", ""}), Line(ctrl, 2, 7));

  // Nothing selected: a double click on the empty part sends nothing.
  const COLORREF plain = LineBack(ctrl, 1);
  EXPECT_NE(RGB(230, 230, 230), plain);
  ctrl.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 400));
  Pump();
  EXPECT_TRUE(frame_->got.empty());

  DoubleClickLine(ctrl, 1);
  ASSERT_EQ(1u, frame_->got.size());
  EXPECT_EQ(WM_NOINPCHK_SELECT, frame_->got[0].first);
  auto* copy = reinterpret_cast<NOINPCHK_DATA*>(frame_->got[0].second);
  EXPECT_NE(list.GetObjectA(1), copy);
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(copy), ctrl.GetItemData(1));
  EXPECT_STREQ("協議2", frame_->seen.szDataName);
  EXPECT_EQ(0, frame_->seen.nViewed);  // marked after the main window was told
  EXPECT_EQ(item, frame_->seen.pNode[0]);
  // Grey shows once the selection's highlight has moved on.
  ClickLine(ctrl, 2, false);
  EXPECT_EQ(RGB(230, 230, 230), LineBack(ctrl, 1));
  EXPECT_EQ(plain, LineBack(ctrl, 0));

  // Shown again: the lines are replaced and none is grey.
  list.RemoveAll(1);
  list.AddTail(Record(&binder, "協議9", "x", {item}));
  page.ShowNoInpList(&list);
  Pump();
  ASSERT_EQ(1, ctrl.GetItemCount());
  EXPECT_EQ("協議9", Line(ctrl, 0, 3)[2]);
  EXPECT_EQ(plain, LineBack(ctrl, 0));
  page.DelNoInpList();
  EXPECT_EQ(0, ctrl.GetItemCount());
  sheet.DestroyWindow();
}

// The item columns hold element names, some far longer than their standard
// width: a column widens to its longest name so that the name is painted
// whole, and the columns whose texts fit keep their widths.
TEST_F(PagesTest, InputCheckPageShowsLongItemNamesWhole) {
  const char* longName = "施工計画書オリジナルファイル作成ソフトバージョン情報";
  CNodeOb binder("施工計画書", nullptr);
  CNodeOb* item = binder.AddChild("施工計画書情報");
  CNodeOb* org = item->AddChild("オリジナルファイル情報");
  CNodeOb* version = org->AddChild(longName);
  CNoInpList list;
  list.AddTail(Record(&binder, "計画1", "ﾃﾞｰﾀが入力されていません", {version, org, item}));

  CNoInpChkPage page;
  CPropertySheet sheet("utility");
  Host(&page, sheet);
  CListCtrl& ctrl = page.GetListCtrl();
  page.ShowNoInpList(&list);
  Pump();
  ASSERT_EQ(1, ctrl.GetItemCount());
  ASSERT_EQ(longName, Line(ctrl, 0, 5)[4]);
  const int need = ctrl.GetStringWidth(longName);
  EXPECT_GT(need, 150);
  EXPECT_GT(ctrl.GetColumnWidth(4), need);
  for (int c : {0, 1, 2, 3, 6}) EXPECT_EQ(std::vector<int>({30, 80, 120, 200, 150, 150, 150})[c], ctrl.GetColumnWidth(c)) << c;
  EXPECT_GE(ctrl.GetColumnWidth(5), 150);

  // Painted, on a page as wide as a wide window: the name's dark pixels
  // reach as far as the whole name does.
  page.MoveWindow(0, 0, 1100, 200);
  Pump();
  CRect line;
  ASSERT_TRUE(ctrl.GetItemRect(0, &line, LVIR_BOUNDS));
  int left = line.left;
  for (int c = 0; c < 4; ++c) left += ctrl.GetColumnWidth(c);
  QImage img = WidgetOf(&ctrl)->grab().toImage();
  int rightmost = -1;
  for (int y = line.top + 1; y < line.bottom - 1 && y < img.height(); ++y)
    for (int x = left; x < left + ctrl.GetColumnWidth(4) && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 110) rightmost = std::max(rightmost, x);
  EXPECT_GE(rightmost, left + need - 8) << "the name is cut: dark pixels end at " << rightmost - left << " of " << need;
  sheet.DestroyWindow();
}

// Groups are numbered across the five lists, neighbouring groups alternate
// their background, and a double click sends 1137 with the drawing.
TEST_F(PagesTest, DuplicatePageNumbersGroupsAcrossListsAndSendsTheDrawing) {
  CNodeOb binder("発注図面", nullptr);
  auto drawing = [&](const char* title, const char* file) {
    CNodeOb* d = binder.AddChild("図面情報");
    d->AddChild("図面名", title);
    d->AddChild("図面ファイル名", file);
    return d;
  };
  auto group = [](std::vector<CNodeOb*> nodes) {
    auto* g = new CNodeList(0);
    for (CNodeOb* n : nodes) g->AddTail(n);
    return g;
  };
  CNodeOb* a1 = drawing("平面図", "D0PL001Z.P21");
  CNodeOb* a2 = drawing("平面図2", "D0PL001Z.P21");
  CNodeOb* b1 = drawing("縦断図", "D0PF001Z.P21");
  CNodeOb* b2 = drawing("縦断図2", "D0PF001Z.P21");
  CNodeOb* c1 = drawing("横断図", "D0CS001Z.P21");
  CNodeOb* c2 = drawing("横断図2", "D0CS001Z.P21");
  CDrawFallOnList ordered, completed, othrs;
  ordered.AddTail(group({a1, a2}));
  ordered.AddTail(group({b1, b2}));
  completed.AddTail(group({c1, c2}));
  othrs.AddTail(group({a2, c2}));

  CDrawFallOnPage page;
  CPropertySheet sheet("utility");
  Host(&page, sheet);
  CListCtrl& ctrl = page.GetListCtrl();
  EXPECT_EQ("図面ファイル名の重複チェック", TabText(sheet));
  page.ShowFallOnList(&ordered, &completed, nullptr, nullptr, &othrs);
  Pump();
  using V = std::vector<std::string>;
  const std::vector<V> lines = {
      {"1", "発注図面", "平面図", "D0PL001Z.P21"},  {"1", "発注図面", "平面図2", "D0PL001Z.P21"},
      {"2", "発注図面", "縦断図", "D0PF001Z.P21"},  {"2", "発注図面", "縦断図2", "D0PF001Z.P21"},
      {"3", "完成図面", "横断図", "D0CS001Z.P21"},  {"3", "完成図面", "横断図2", "D0CS001Z.P21"},
      {"4", "完成図面 OTHRSﾌｫﾙﾀﾞ", "平面図2", "D0PL001Z.P21"},
      {"4", "完成図面 OTHRSﾌｫﾙﾀﾞ", "横断図2", "D0CS001Z.P21"}};
  ASSERT_EQ(8, ctrl.GetItemCount());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i], Line(ctrl, i, 4)) << i;
  const COLORREF light = RGB(245, 245, 245), dark = RGB(235, 235, 235);
  const COLORREF backs[] = {light, light, dark, dark, light, light, dark, dark};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(backs[i], LineBack(ctrl, i)) << i;

  DoubleClickLine(ctrl, 3);
  ASSERT_EQ(1u, frame_->got.size());
  EXPECT_EQ(WM_DRAWFALLON_SELECT, frame_->got[0].first);
  EXPECT_EQ(reinterpret_cast<WPARAM>(b2), frame_->got[0].second);

  // Without a main window the double click sends nothing.
  AfxGetApp()->m_pMainWnd = nullptr;
  DoubleClickLine(ctrl, 0);
  EXPECT_EQ(1u, frame_->got.size());
  AfxGetApp()->m_pMainWnd = frame_;

  page.ShowFallOnList(&completed, nullptr, nullptr, nullptr, nullptr);
  Pump();
  ASSERT_EQ(2, ctrl.GetItemCount());
  EXPECT_EQ((V{"1", "発注図面", "横断図", "D0CS001Z.P21"}), Line(ctrl, 0, 4));
  page.DelFallOnList();
  EXPECT_EQ(0, ctrl.GetItemCount());
  sheet.DestroyWindow();
}

// The export dialog takes the binder chosen in the tree view and the main
// frame's document, and binds the five controls of its template.
TEST_F(DlvDocTest, DataExportDialogTakesTheChosenBinderAndBindsItsControls) {
  auto* frame = new CMainFrameBase;
  ASSERT_TRUE(frame->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480)));
  AfxGetApp()->m_pMainWnd = frame;
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  doc.m_bAutoDelete = FALSE;
  WriteBytes(dir_ + "/Dlv00012.dlv", TreeText(Dtd::k03, "MEKAN16"));
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(dir_ + "/Dlv00012.dlv")));
  auto* view = new CLeftViewBase;
  doc.AddView(view);
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 440), frame, AFX_IDW_PANE_FIRST, nullptr));
  view->OnInitialUpdate();
  CLeftViewBase::SetInsertPause(0);
  view->CreateTree();  // as the document's start hint does
  CLeftViewBase::SetInsertPause(50);
  CNodeOb* meet = doc.GetDataNode(doc.GetTreeData(), "meet");
  ASSERT_TRUE(view->GetTreeCtrl().SelectItem(view->SearchItem(meet, nullptr)));

  {
    CDataExportDlg dlg(view);
    EXPECT_EQ(CString("meet"), dlg.m_strDataName);
    EXPECT_EQ(CString("打合せ簿"), dlg.m_strEleName);
    EXPECT_EQ(meet, dlg.m_pSelNode);
    EXPECT_EQ(&doc, dlg.m_pDoc);
    EXPECT_EQ(view, dlg.m_pView);
    EXPECT_TRUE(dlg.m_strExportPath.IsEmpty());
    EXPECT_TRUE(dlg.m_strTitleDetail.IsEmpty());

    AfxTestHook hook;
    hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
      EXPECT_EQ(d->GetDlgItem(IDC_EDEL_EXPORT_FOLDER)->GetSafeHwnd(), dlg.m_editFolder.GetSafeHwnd());
      EXPECT_EQ(d->GetDlgItem(IDC_EDEL_EXPORT_MESSAGE)->GetSafeHwnd(), dlg.m_editMessage.GetSafeHwnd());
      EXPECT_EQ(d->GetDlgItem(IDC_EDEL_EXPORT_PROGRESS)->GetSafeHwnd(), dlg.m_ctrlProgress.GetSafeHwnd());
      EXPECT_EQ(d->GetDlgItem(IDC_EDEL_EXPORT_LIST)->GetSafeHwnd(), dlg.m_ctrlList.GetSafeHwnd());
      EXPECT_EQ(d->GetDlgItem(IDC_EDEL_EXPORT_TITLE)->GetSafeHwnd(), dlg.m_staticTitle.GetSafeHwnd());
      return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(1u, hook.Shown().size());
    const AfxShownRecord& shown = hook.Shown()[0];
    EXPECT_EQ("データの出力", shown.text);
    std::map<UINT, AfxShownControl> byId;
    for (const auto& c : shown.controls) byId[c.id] = c;
    const struct {
      UINT id;
      const char* cls;
      const char* text;
      DWORD style;  // bits that must be set
    } want[] = {
        {IDOK, "Button", "出力", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "終了", 0},
        {IDC_EDEL_EXPORT_LABEL, "Static", "出力先", 0},
        {IDC_EDEL_EXPORT_FOLDER, "Edit", "", ES_READONLY | ES_AUTOHSCROLL},
        {IDC_EDEL_EXPORT_BROWSE, "Button", "参照", 0},
        {IDC_EDEL_EXPORT_FRAME, "Button", "", BS_GROUPBOX},
        {IDC_EDEL_EXPORT_TITLE, "Static", "打合せ簿 (  ) の出力", 0},  // the binder without a list definition
        {IDC_EDEL_EXPORT_LIST, "SysListView32", nullptr, LVS_REPORT | LVS_NOSORTHEADER},
        {IDC_EDEL_EXPORT_MESSAGE, "Edit", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL},
        {IDC_EDEL_EXPORT_PROGRESS, "msctls_progress32", nullptr, 0},
    };
    for (const auto& w : want) {
      SCOPED_TRACE(w.id);
      ASSERT_EQ(1u, byId.count(w.id));
      EXPECT_EQ(w.cls, byId[w.id].className);
      if (w.text) {
        EXPECT_EQ(w.text, byId[w.id].text);
      }
      EXPECT_EQ(w.style, byId[w.id].style & w.style);
    }
  }
  view->GetTreeCtrl().SelectItem(nullptr);
  CDataExportDlg none(nullptr);
  EXPECT_TRUE(none.m_strDataName.IsEmpty());
  EXPECT_TRUE(none.m_strEleName.IsEmpty());
  EXPECT_EQ(nullptr, none.m_pSelNode);
  CDataExportDlg unselected(view);
  EXPECT_EQ(nullptr, unselected.m_pSelNode);
  EXPECT_TRUE(unselected.m_strDataName.IsEmpty());
  AfxGetApp()->m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

// The three forms open at their font and size with every text inside its
// control and every control painted.
TEST(DocForms, ExportAndResultFormsFitAndPaint) {
  std::vector<std::string> faults;
  for (const std::string& f : formwalk::WalkLoadedModules())
    for (const char* form : {"dialog 25127 ", "dialog 14004 ", "dialog 25031 "})
      if (f.find(form) != std::string::npos) faults.push_back(f);
  ASSERT_GT(formwalk::FormsWalked(), 0);
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}
