/*
 * Defines the property pages for records of the "othrs" data kind, in two generations with a name,
 * a description and a reserve page each. As each page starts, it stores its sheet, names its
 * controls and passes them the trees found through that sheet; SetData then ties the controls to a
 * record. The name pages also exchange history and candidates with the trees. Two newer pages
 * differ from the common pattern: the name page passes explanations only while there is a
 * document, and the reserve page takes its trees from the document instead of the sheet.
 */
#include "OthrsPages.h"

#include "NodeOb.h"
#include "PagesKit.h"

using attrpages::Ctl;
using attrpages::kLists;
using attrpages::kPlain;
using attrpages::OthrsTrees;

namespace {
// The newer reserve page reads the document's trees of its data kind.
attrpages::Trees DocOthrsTrees(CWnd*) { return attrpages::DocTrees("othrs"); }
}  // namespace

// ---- Name pages ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(COthrs16Page1, CPropertyPage)
COthrs16Page1::COthrs16Page1() : CPropertyPage(COthrs16Page1::IDD) {}
// The members from here to OnKillActive do the work of EDEL_PAGE_BASICS, written out because
// SetExplainDataToCtrl has an extra condition. A change to that macro has to be repeated here.
COthrs16Page1::~COthrs16Page1() = default;
void COthrs16Page1::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  attrpages::DoExchange(pDX, Ctls());
}
void COthrs16Page1::SetCtrlName() { attrpages::SetCtrlNames(Ctls()); }
// Relies on m_pParentSheet, which OnInitDialog sets before StartSteps. If the sheet is not a
// COthrsSheetBase, the tree is null and the controls are left as they are.
void COthrs16Page1::SetCtrlInfo() { attrpages::PassCtrlData(Ctls(), OthrsTrees(m_pParentSheet).ctrl); }
// The explanations only while the frame has a document.
void COthrs16Page1::SetExplainDataToCtrl() {
  // Two conditions must hold: a document exists, and the sheet supplies an explanation tree, since
  // PassExplainData ignores a null one.
  if (attrpages::HasThreadDoc()) attrpages::PassExplainData(Ctls(), OthrsTrees(m_pParentSheet).explain);
}
// The tab is marked while its page is active; OnKillActive takes the mark away again.
BOOL COthrs16Page1::OnSetActive() {
  attrpages::Highlight(this, m_pParentSheet, 1);
  return CPropertyPage::OnSetActive();
}
BOOL COthrs16Page1::OnKillActive() {
  attrpages::Highlight(this, m_pParentSheet, 0);
  return CPropertyPage::OnKillActive();
}
// The remaining members come from the shared macros. The list variant of the start is needed
// because the name edit has kLists and takes part in history and candidates.
EDEL_PAGE_INIT_LISTS(COthrs16Page1)
EDEL_PAGE_LISTS(COthrs16Page1, OthrsTrees)
EDEL_PAGE_BIND(COthrs16Page1)
EDEL_PAGE_READONLY(COthrs16Page1)
EDEL_PAGE_SELECT(COthrs16Page1, 0, "othrs_name")

BEGIN_MESSAGE_MAP(COthrs16Page1, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, 1100, OnChangedCtrls)
END_MESSAGE_MAP()

std::vector<Ctl> COthrs16Page1::Ctls() { return {{m_edtName, 1100, "othrs_name", kLists}}; }

void COthrs16Page1::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpages::RefreshShownList();
  *pResult = 0;
}

// This page uses the unchanged basics, so its explanations depend on the sheet's tree alone.
EDEL_PAGE_BASICS(COthrsPage1, OthrsTrees)
EDEL_PAGE_INIT_LISTS(COthrsPage1)
EDEL_PAGE_LISTS(COthrsPage1, OthrsTrees)
EDEL_PAGE_BIND(COthrsPage1)
EDEL_PAGE_READONLY(COthrsPage1)
EDEL_PAGE_SELECT(COthrsPage1, 0, "othrs_name", "othrs_keepplace", "othrs_type")

BEGIN_MESSAGE_MAP(COthrsPage1, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, 1100, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, 1101, OnChangedCtrls)
  ON_NOTIFY(CLRN_SELCHANGE, 12021, OnChangedCtrls)
END_MESSAGE_MAP()

std::vector<Ctl> COthrsPage1::Ctls() {
  // All three controls have kLists, the combo box included, so SaveHistoryCandidate collects from
  // each of them.
  return {{m_edtName, 1100, "othrs_name", kLists},
          {m_cmbType, 12021, "othrs_type", kLists},
          {m_edtKeepPlace, 1101, "othrs_keepplace", kLists}};
}

void COthrsPage1::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpages::RefreshShownList();
  *pResult = 0;
}

// ---- Descriptions and reserve fields ---------------------------------------------

#define EDEL_OTHRS_NOTE_PAGE(Class)                                                       \
  EDEL_PAGE_BASICS(Class, OthrsTrees)                                                     \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 0, "othrs_ordernote", "othrs_contnote")                         \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtContNote, 1102, "othrs_contnote", kPlain}, {m_edtOrderNote, 1103, "othrs_ordernote", kPlain}}; \
  }

// TREES is a parameter because the two reserve pages get their trees from different places. The
// table lists the fields from 3 down to 1, while a search tries them from 1 up to 3, as the order
// of trial is given separately. The 1 before the names makes the data number count in that search.
#define EDEL_OTHRS_SPARE_PAGE(Class, TREES)                                               \
  EDEL_PAGE_BASICS(Class, TREES)                                                          \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 1, "othrs_reserve1", "othrs_reserve2", "othrs_reserve3")        \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtReserve3, 1032, "othrs_reserve3", kPlain},                              \
            {m_edtReserve2, 1229, "othrs_reserve2", kPlain},                              \
            {m_edtReserve1, 1103, "othrs_reserve1", kPlain}};                             \
  }

// Id 1103 is the order note on the description pages and the first reserve field on the reserve
// pages. The two do not clash, because an id is looked up only within its own page.
EDEL_OTHRS_NOTE_PAGE(COthrs16Page2)
EDEL_OTHRS_NOTE_PAGE(COthrsPage2)
EDEL_OTHRS_SPARE_PAGE(COthrs16Page3, DocOthrsTrees)
EDEL_OTHRS_SPARE_PAGE(COthrsPage3, OthrsTrees)
