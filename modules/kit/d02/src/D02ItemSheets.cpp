/*
 * Builds the property sheet for drawings from six pages, of which the fifth can be replaced by the
 * caller. The second sheet uses this to bring in a storage-place page with another label and with
 * history and candidate lists for its two description fields. Those lists are attached when the
 * page's dialog starts and written back when the page or the sheet saves its history.
 */
#include "D02ItemSheets.h"

#include "AttrPageCycle.h"
#include "NodeOb.h"

// ---- Drawings ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD02DrawingSheet, CDrawingSheetBase)

CD02DrawingSheet::CD02DrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CD02DrawingSheet(nullptr, pParentWnd, iSelectPage) {}

// m_pFifth points to the page in use, either the given one or the built-in m_page5. m_ownFifth
// holds only a given page and is null otherwise, so the built-in one is never owned twice.
CD02DrawingSheet::CD02DrawingSheet(CDrawingPage5* pFifth, CWnd* pParentWnd, UINT iSelectPage)
    : CItemSheetOf(pParentWnd, iSelectPage), m_pFifth(pFifth ? pFifth : &m_page5), m_ownFifth(pFifth) {
  AddListPage(m_page1);
  AddListPage(m_page2);
  AddListPage(m_page3);
  AddListPage(m_page4);
  AddListPage(*m_pFifth);
  AddListPage(m_page6);
}

// The destructor body runs before the members are destroyed, so the pages are released while they
// still exist.
CD02DrawingSheet::~CD02DrawingSheet() { ReleasePages(); }

// ---- The storage place as 成果物保存場所 ------------------------------------------

IMPLEMENT_DYNCREATE(CD02OwnPlaceDrawingPage5, CDrawingPage5)

namespace {
enum { IDC_KEEPPLACE_LABEL = 25138 };

// The two descriptions, which the family's page gives no lists.
std::vector<attrpage::CtrlEntry> Descriptions(CD02OwnPlaceDrawingPage5& page) {
  return {{&page.m_edtReciverNote, "draw_recivernote", attrpage::kLists, true},
          {&page.m_edtOrderNote, "draw_ordernote", attrpage::kLists, true}};
}

// The sheet's history and candidate trees alone.
attrpage::Trees ListTrees(CWnd* pSheet) {
  // Clearing these two pointers limits StartControls and SaveLists to the lists.
  attrpage::Trees t = attrpage::SheetTrees(pSheet);
  t.pCtrl = nullptr;
  t.pExplain = nullptr;
  return t;
}

void SaveDescriptionLists(CD02OwnPlaceDrawingPage5& page) {
  std::vector<attrpage::CtrlEntry> entries = Descriptions(page);
  attrpage::SaveLists(entries.data(), static_cast<int>(entries.size()), ListTrees(page.m_pParentSheet));
}
}  // namespace

CD02OwnPlaceDrawingPage5::CD02OwnPlaceDrawingPage5() = default;
CD02OwnPlaceDrawingPage5::~CD02OwnPlaceDrawingPage5() = default;

BOOL CD02OwnPlaceDrawingPage5::OnInitDialog() {
  // The base class goes first, so the label text set afterwards is the one that stays.
  BOOL b = CDrawingPage5::OnInitDialog();
  SetDlgItemText(IDC_KEEPPLACE_LABEL, "成果物保存場所");
  std::vector<attrpage::CtrlEntry> entries = Descriptions(*this);
  attrpage::StartControls(entries.data(), static_cast<int>(entries.size()), ListTrees(m_pParentSheet));
  return b;
}

void CD02OwnPlaceDrawingPage5::SaveHistoryCandidate() {
  CDrawingPage5::SaveHistoryCandidate();
  SaveDescriptionLists(*this);
}

IMPLEMENT_DYNAMIC(CD02OwnPlaceDrawingSheet, CD02DrawingSheet)

CD02OwnPlaceDrawingSheet::CD02OwnPlaceDrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CD02DrawingSheet(new CD02OwnPlaceDrawingPage5, pParentWnd, iSelectPage) {}

int CD02OwnPlaceDrawingSheet::SaveHistoryCandidate() {
  // The family's sheet saves the storage place with the other pages.
  CD02DrawingSheet::SaveHistoryCandidate();
  // The cast holds because this class's only constructor passes a CD02OwnPlaceDrawingPage5 as the
  // fifth page.
  SaveDescriptionLists(*static_cast<CD02OwnPlaceDrawingPage5*>(m_pFifth));
  return 1;
}
