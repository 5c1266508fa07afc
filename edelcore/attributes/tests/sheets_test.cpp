// The attribute sheet bases: which set-up nodes a sheet picks and how its
// tab strip follows the sheet's size.
#include <afxdlgs.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>

#include "BaseDoc.h"
#include "SheetBases.h"
#include "fixture.h"

using namespace attrtest;

namespace {

const UINT kPageTemplate = 25024;  // a child page template of the resource library

// A document holding four set-up trees with the data kinds "drawings" and
// "drawingf".
class SetupDoc : public CBaseDoc {
 public:
  CNodeOb* trees[4];
  SetupDoc() {
    const char* roots[] = {"ctrl_list", "explain_list", "history_list", "candidate_list"};
    for (int i = 0; i < 4; ++i) {
      trees[i] = El(nullptr, roots[i]);
      for (const char* kind : {"drawings", "drawingf"}) El(trees[i], "data", {{"data_name", kind}});
    }
    m_pCtrlData = trees[0];
    m_pExplainData = trees[1];
    m_pHistoryData = trees[2];
    m_pCandidateData = trees[3];
  }
  ~SetupDoc() override {
    for (CNodeOb* t : trees) delete t;
    m_pCtrlData = m_pExplainData = m_pHistoryData = m_pCandidateData = nullptr;
  }
};

class PlainView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

CString Kind(CNodeOb* p) {
  CString s;
  if (p) p->GetAttValue(CString("data_name"), &s);
  return s;
}

class Sheets : public ::testing::Test {
 protected:
  CWnd host;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
  }
  void TearDown() override {
    if (host.m_hWnd) host.DestroyWindow();
  }
};

TEST_F(Sheets, DrawingSheetPicksItsDataKindFromTheViewsDocument) {
  SetupDoc doc;
  doc.m_bAutoDelete = FALSE;  // on the stack
  PlainView* view = new PlainView;  // a view deletes itself with its window
  ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 380), &host, 1));
  doc.AddView(view);
  CPropertyPage page(kPageTemplate);
  CDrawingSheetBase sheet;
  sheet.AddPage(&page);
  sheet.SetDataName("drawingf");
  ASSERT_TRUE(sheet.Create(view, WS_CHILD | WS_VISIBLE, 0));
  EXPECT_EQ(sheet.GetBaseDoc(), &doc);
  CNodeOb* nodes[] = {sheet.GetDrawingCtrlData(), sheet.GetDrawingExplainData(), sheet.GetDrawingHistoryData(),
                      sheet.GetDrawingCandidateData()};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(nodes[i], nullptr) << i;
    EXPECT_EQ(nodes[i]->GetParentPtr(), doc.trees[i]);
    EXPECT_EQ(Kind(nodes[i]), CString("drawingf"));
  }
  // The tab strip takes the whole sheet on every size change.
  sheet.MoveWindow(0, 0, 420, 300);
  CRect tab;
  sheet.GetTabControl()->GetWindowRect(&tab);
  EXPECT_EQ(tab.Size(), CSize(420, 300));
  sheet.DestroyWindow();
  doc.RemoveView(view);
}

TEST_F(Sheets, SheetsOutsideAViewOrFrameGetNoNodes) {
  CPropertyPage p1(kPageTemplate), p2(kPageTemplate);
  CDrawingSheetBase drawing;
  drawing.AddPage(&p1);
  drawing.SetDataName("drawings");
  ASSERT_TRUE(drawing.Create(&host, WS_CHILD | WS_VISIBLE, 0));
  EXPECT_EQ(drawing.GetBaseDoc(), nullptr);
  EXPECT_EQ(drawing.GetDrawingCtrlData(), nullptr);
  EXPECT_EQ(drawing.GetDrawingCandidateData(), nullptr);
  CMeetSheetBase meet;
  meet.AddPage(&p2);
  ASSERT_TRUE(meet.Create(&host, WS_CHILD | WS_VISIBLE, 0));
  EXPECT_EQ(meet.GetMeetCtrlData(), nullptr);
  drawing.DestroyWindow();
  meet.DestroyWindow();
}

// The visible page follows the sheet: after a size change it fills the tab
// strip's display area (the page the tab strip shows, and the page shown
// next), for each of the four sheet bases.
TEST_F(Sheets, ResizingTheSheetResizesTheVisiblePage) {
  CDrawingSheetBase drawing;
  CMeetSheetBase meet;
  COthrsSheetBase othrs;
  CPlanSheetBase plan;
  CPropertySheet* sheets[] = {&drawing, &meet, &othrs, &plan};
  for (CPropertySheet* sheet : sheets) {
    SCOPED_TRACE(sheet->GetRuntimeClass()->m_lpszClassName);
    CPropertyPage p1(kPageTemplate), p2(kPageTemplate);
    sheet->AddPage(&p1);
    sheet->AddPage(&p2);
    ASSERT_TRUE(sheet->Create(&host, WS_CHILD | WS_VISIBLE, 0));
    CTabCtrl* tab = sheet->GetTabControl();
    ASSERT_NE(nullptr, tab);
    auto inSheet = [&](CWnd* w) {
      CRect r;
      w->GetWindowRect(&r);
      sheet->ScreenToClient(&r);
      return r;
    };
    auto str = [](const CRect& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
             std::to_string(r.Height());
    };
    CRect before = inSheet(&p1);
    for (CSize size : {CSize(470, 360), CSize(300, 240)}) {
      sheet->MoveWindow(0, 0, size.cx, size.cy);
      CRect area = inSheet(tab);
      EXPECT_EQ(str(area), str(CRect(CPoint(0, 0), size)));
      tab->AdjustRect(FALSE, &area);
      CPropertyPage* shown = sheet->GetActivePage();
      ASSERT_NE(nullptr, shown);
      EXPECT_TRUE(shown->IsWindowVisible());
      EXPECT_EQ(str(inSheet(shown)), str(area));
    }
    EXPECT_NE(str(inSheet(&p1)), str(before));
    // The other page, shown after the change, takes the same area.
    ASSERT_TRUE(sheet->SetActivePage(1));
    CRect area = inSheet(tab);
    tab->AdjustRect(FALSE, &area);
    EXPECT_EQ(str(inSheet(&p2)), str(area));
    EXPECT_FALSE(p1.IsWindowVisible());
    sheet->DestroyWindow();
  }
}

}  // namespace
