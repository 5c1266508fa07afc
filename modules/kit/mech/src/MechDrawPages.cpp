// The drawing pages of the mechanical works.
#include "MechDrawPages.h"

#include <afxcmn.h>

#include "InstCodeListDlg.h"
#include "NodeOb.h"
#include "SheetBases.h"

using attrpage::kCandidate;
using attrpage::kExplain;
using attrpage::kHistory;

namespace {
const unsigned kAll = kExplain | kHistory | kCandidate;

// The first n characters of a text (a double-byte character counts as one).
CString LeadChars(const CString& s, int n) {
  int i = 0;
  // A lead byte with a byte after it counts as one character of two bytes, so no double-byte
  // character is cut in half. A lead byte that ends the text counts as one byte, which keeps i
  // within the length. With n = 2, two plain characters give i = 2 and two double-byte ones give i
  // = 4.
  for (int k = 0; k < n && i < s.GetLength(); ++k)
    i += (::IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.GetLength()) ? 2 : 1;
  return s.Left(i);
}

CString ChildText(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetChildText(CString(pszName), &s);
  return s;
}
}  // namespace

// ---- The plain pages' shared steps ------------------------------------------------

IMPLEMENT_DYNAMIC(CMechAttrPage, CPropertyPage)
BEGIN_MESSAGE_MAP(CMechAttrPage, CPropertyPage)
END_MESSAGE_MAP()

CMechAttrPage::CMechAttrPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
CMechAttrPage::~CMechAttrPage() = default;

attrpage::Trees CMechAttrPage::PageTrees() { return attrpage::SheetTrees(m_pParentSheet); }

// Copies from Entries() what the framework's calls take and leaves out the control number and the
// read-only flag. The rows point at the page's own controls, so a table must not outlive the page.
std::vector<attrpage::CtrlEntry> CMechAttrPage::Table() {
  std::vector<attrpage::CtrlEntry> t;
  for (const Entry& e : Entries()) t.push_back({e.pWnd, e.pszName, e.nLists, e.bTarget});
  return t;
}

// Entries() is called here before the controls have windows, so an override may only give
// addresses and constants and must not ask a control for anything. A control left out of Entries()
// is not attached here.
void CMechAttrPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  for (const Entry& e : Entries()) DDX_Control(pDX, e.nId, *e.pWnd);
}

BOOL CMechAttrPage::OnInitDialog() {
  // The base call runs the data exchange that attaches the controls, and the parent sheet must be
  // stored before PageTrees() reads it. Hence StartControls comes last.
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), PageTrees());
  return TRUE;
}

BOOL CMechAttrPage::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CMechAttrPage::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

int CMechAttrPage::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

int CMechAttrPage::SelectEditCtrl(CString strDataPath, int nDataNo) {
  std::vector<attrpage::CtrlEntry> t = Table();
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, nDataNo,
                                ComparesNumber());
}

// Reaches only the entries marked bReadOnly whose control has a window and for which InfoOf gives
// a result; the others keep their state.
void CMechAttrPage::ReadOnlyCon(int bReadOnly) {
  for (const Entry& e : Entries())
    if (e.bReadOnly && ::IsWindow(e.pWnd->GetSafeHwnd()))
      if (CCtrlInfo* p = attrpage::InfoOf(e.pWnd)) p->SetReadOnlyCtrl(bReadOnly);
}

void CMechAttrPage::SaveHistoryCandidate() {
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), PageTrees());
}

// ---- Page 1: name, file name, completion date and codes ----------------------------------

IMPLEMENT_DYNCREATE(CMechDrawPage1, CDrawingNamePage)
BEGIN_MESSAGE_MAP(CMechDrawPage1, CDrawingNamePage)
  ON_BN_CLICKED(IDC_INSTCODE_BTN, OnInstCodeBtn)
  ON_BN_CLICKED(IDC_APPCODE_BTN, OnAppCodeBtn)
  ON_NOTIFY(CLRN_DATECHANGE, IDC_FINISHDATE, OnChangedDate)
END_MESSAGE_MAP()

CMechDrawPage1::CMechDrawPage1() : CDrawingNamePage(IDD, false) {}
CMechDrawPage1::~CMechDrawPage1() = default;

void CMechDrawPage1::DoDataExchange(CDataExchange* pDX) {
  CDrawingNamePage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FINISHDATE, m_dtcFinishDate);
  DDX_Control(pDX, IDC_INSTCODE, m_edtInstCode);
  DDX_Control(pDX, IDC_APPCODE, m_edtAppCode);
  DDX_Control(pDX, IDC_INSTCODE_BTN, m_btnInstCode);
  DDX_Control(pDX, IDC_APPCODE_BTN, m_btnAppCode);
}

// The framework page's controls, then this page's three fields, which show
// history and candidates but do not record them.
std::vector<attrpage::CtrlEntry> CMechDrawPage1::FullTable() {
  // Table() is not told the size, so these 12 places must be enough for the rows the framework
  // page writes; raise the number if that page grows beyond it. The value returned is the number
  // of rows used.
  attrpage::CtrlEntry base[12];
  int n = Table(base);
  std::vector<attrpage::CtrlEntry> t(base, base + n);
  t.push_back({&m_dtcFinishDate, "draw_finishdate", kAll, true});
  t.push_back({&m_edtInstCode, "draw_instcode", kAll, true});
  t.push_back({&m_edtAppCode, "draw_appcode", kAll, true});
  return t;
}

// Calls CPropertyPage's version directly and then does the start-up itself, so StartControls runs
// over FullTable() with the three added fields in it. A step added to
// CDrawingNamePage::OnInitDialog would not run for this page.
BOOL CMechDrawPage1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = FullTable();
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), SheetTrees());
  // These limits hold for typing only: text set by the program, such as a longer stored value, is
  // still shown in full.
  m_edtDrawType.SendMessage(EM_LIMITTEXT, 2);
  m_edtNum.SendMessage(EM_LIMITTEXT, 3);
  if (attrpage::AllExist(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}))
    attrpage::ShowCtrls(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}, false);
  return TRUE;
}

int CMechDrawPage1::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  CDrawingNamePage::SetData(pData);
  // Raised only while the three added fields are filled; the framework page has done its own
  // fields by then. Keep the fills between the two assignments and add no return there, or the
  // flag stays up.
  m_bSettingData = 1;
  m_dtcFinishDate.SetDataToCtrl(pData);
  m_edtInstCode.SetDataToCtrl(pData);
  m_edtAppCode.SetDataToCtrl(pData);
  m_bSettingData = 0;
  return 0;
}

// Searches a fixed list of its own instead of FullTable(). The 8 in the call must match the number
// of rows, as the array is passed without its length.
int CMechDrawPage1::SelectEditCtrl(CString strDataPath, int nDataNo) {
  const attrpage::CtrlEntry order[] = {
      {&m_edtSoft, "draw_soft", 0, true},         {&m_edtScale, "draw_scale", 0, true},
      {&m_edtNum, "draw_num", 0, true},           {&m_edtName, "draw_name", 0, true},
      {&m_edtFileName, "draw_filename", 0, true}, {&m_edtDrawer, "draw_drawer", 0, true},
      {&m_edtInstCode, "draw_instcode", 0, true}, {&m_edtAppCode, "draw_appcode", 0, true},
  };
  return attrpage::SelectByPath(this, m_pParentSheet, order, 8, strDataPath, nDataNo);
}

void CMechDrawPage1::ReadOnlyCon(int bReadOnly) { CDrawingNamePage::ReadOnlyCon(bReadOnly); }
void CMechDrawPage1::SaveHistoryCandidate() { CDrawingNamePage::SaveHistoryCandidate(); }

void CMechDrawPage1::OnChangedDate(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  if (pResult) *pResult = 0;
}

// The dialog is given m_pData, and after OK the field is filled from that node, not from the
// dialog object; any other result leaves the field as it was. With a parent that is not a
// CDrawingSheetBase, the dialog gets null for the sheet's control and explanation data.
void CMechDrawPage1::OnInstCodeBtn() {
  auto* pSheet = DYNAMIC_DOWNCAST(CDrawingSheetBase, m_pParentSheet);
  CDrawInstcodeDlg dlg(m_pData, pSheet ? pSheet->GetDrawingCtrlData() : nullptr,
                       pSheet ? pSheet->GetDrawingExplainData() : nullptr, "draw_instcode");
  if (dlg.DoModal() != IDOK) return;
  m_edtInstCode.SetDataToCtrl(m_pData);
  m_edtInstCode.SetWindowText(ChildText(m_pData, "施設コード"));
}

void CMechDrawPage1::OnAppCodeBtn() {
  auto* pSheet = DYNAMIC_DOWNCAST(CDrawingSheetBase, m_pParentSheet);
  CDrawDevicecodeDlg dlg(m_pData, pSheet ? pSheet->GetDrawingCtrlData() : nullptr,
                         pSheet ? pSheet->GetDrawingExplainData() : nullptr, "draw_appcode");
  if (dlg.DoModal() != IDOK) return;
  m_edtAppCode.SetDataToCtrl(m_pData);
  m_edtAppCode.SetWindowText(ChildText(m_pData, "機器コード"));
}

// ---- Page 2: location -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMechDrawPage2, CMechAttrPage)
BEGIN_MESSAGE_MAP(CMechDrawPage2, CMechAttrPage)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_SURVEYSTR, OnSelSurvey)
END_MESSAGE_MAP()

CMechDrawPage2::CMechDrawPage2() : CMechAttrPage(IDD) {}

std::vector<CMechAttrPage::Entry> CMechDrawPage2::Entries() {
  static const char* const kPos[8] = {"draw_startpos_n",    "draw_startpos_m",    "draw_finishpos_n",
                                      "draw_finishpos_m",   "draw_startdistns_n", "draw_startdistns_m",
                                      "draw_finishdistns_n", "draw_finishdistns_m"};
  static const char* const kBoundary[4] = {"draw_westpoint", "draw_eastpoint", "draw_northpoint", "draw_southpoint"};
  static const int kBoundaryIds[4] = {1158, 1161, 1164, 1167};
  std::vector<Entry> t;
  // The eight position fields have consecutive control numbers, so i gives both: i = 7 is control
  // 1157 and draw_finishdistns_m. The boundary numbers go up in threes and therefore have their
  // own array.
  for (int i = 0; i < 8; ++i) t.push_back({&m_edtPos[i], 1150 + i, kPos[i], kAll, true, true});
  for (int i = 0; i < 4; ++i) t.push_back({&m_edtBoundary[i], kBoundaryIds[i], kBoundary[i], kAll, true, true});
  t.push_back({&m_cmbSurveyStr, IDC_SURVEYSTR, "draw_surveystr", kExplain, true, false});
  t.push_back({&m_edtSurvey, IDC_SURVEY, "draw_survey", kAll, false, true});
  return t;
}

int CMechDrawPage2::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  for (int i = 0; i < 8; ++i) m_edtPos[i].SetDataToCtrl(pData);
  for (int i = 0; i < 4; ++i) m_edtBoundary[i].SetDataToCtrl(pData);
  // The list shows the stored system by name; a code that no item begins
  // with leaves the list as it was.
  CString strCode;
  pData->GetChildByPathText("図面情報\\場所情報\\測地系", strCode);
  if (!strCode.IsEmpty() && ::IsWindow(m_cmbSurveyStr.GetSafeHwnd())) {
    // FindString matches the beginning of an item, and -1 starts the search at the top. A stored
    // 01 therefore selects the first item that begins with 01.
    int nItem = m_cmbSurveyStr.FindString(-1, strCode);
    if (nItem != CB_ERR) m_cmbSurveyStr.SetCurSel(nItem);
  }
  m_edtSurvey.SetDataToCtrl(pData);
  return 0;
}

void CMechDrawPage2::OnSelSurvey(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  int nItem = m_cmbSurveyStr.GetCurSel();
  if (nItem == CB_ERR) return;
  CString strItem;
  m_cmbSurveyStr.GetLBText(nItem, strItem);
  // The item must begin with its two-character code: an item that reads 01 and then a name puts 01
  // in the edit field. SetCtrlToData then passes it on to the data, and SetData finds the item
  // again by that same beginning.
  m_edtSurvey.SetWindowText(LeadChars(strItem, 2));
  m_edtSurvey.SetCtrlToData();
}

// ---- Pages 3 to 6 -------------------------------------------------------------------------

namespace {
// N is taken from all three arrays, so a page whose controls, numbers and names differ in count
// does not compile. The three are matched by position only.
template <int N>
std::vector<CMechAttrPage::Entry> EditEntries(CClrEdit (&edits)[N], const int (&ids)[N],
                                              const char* const (&names)[N]) {
  std::vector<CMechAttrPage::Entry> t;
  for (int i = 0; i < N; ++i) t.push_back({&edits[i], ids[i], names[i], kAll, true, true});
  return t;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMechDrawPage3, CMechAttrPage)
CMechDrawPage3::CMechDrawPage3() : CMechAttrPage(IDD) {}
std::vector<CMechAttrPage::Entry> CMechDrawPage3::Entries() {
  static const int ids[6] = {1170, 1115, 1116, 1117, 1118, 1119};
  static const char* const names[6] = {"draw_flatcross",   "draw_westfltcrs",  "draw_eastfltcrs",
                                       "draw_northfltcrs", "draw_southfltcrs", "draw_detailadrs"};
  return EditEntries(m_edt, ids, names);
}

IMPLEMENT_DYNCREATE(CMechDrawPage4, CMechAttrPage)
CMechDrawPage4::CMechDrawPage4() : CMechAttrPage(IDD) {}
std::vector<CMechAttrPage::Entry> CMechDrawPage4::Entries() {
  // The numbers are not in rising order: draw_flatcrsnum is control 1123 and draw_flatcrspoint_x
  // is 1122. Sorting them would swap the two fields.
  static const int ids[5] = {1120, 1121, 1123, 1122, 1124};
  static const char* const names[5] = {"draw_latitudepoint", "draw_longitudepoint", "draw_flatcrsnum",
                                       "draw_flatcrspoint_x", "draw_flatcrspoint_y"};
  return EditEntries(m_edt, ids, names);
}

IMPLEMENT_DYNCREATE(CMechDrawPage5, CMechAttrPage)
CMechDrawPage5::CMechDrawPage5() : CMechAttrPage(IDD) {}
std::vector<CMechAttrPage::Entry> CMechDrawPage5::Entries() {
  static const int ids[3] = {1125, 1126, 1127};
  static const char* const names[3] = {"draw_recivernote", "draw_ordernote", "draw_keepplace"};
  return EditEntries(m_edt, ids, names);
}

IMPLEMENT_DYNCREATE(CMechDrawPage6, CMechAttrPage)
CMechDrawPage6::CMechDrawPage6() : CMechAttrPage(IDD) {}
std::vector<CMechAttrPage::Entry> CMechDrawPage6::Entries() {
  static const int ids[3] = {1230, 1032, 1103};
  static const char* const names[3] = {"draw_reserve1", "draw_reserve2", "draw_reserve3"};
  return EditEntries(m_edt, ids, names);
}

// ---- The six pages as the sheet uses them ---------------------------------------------

namespace mech {

// The sheet keeps pointers to the pages, not copies, so this object must live at least as long as
// the sheet uses them. The order of the calls is the order of the tabs.
void DrawPages::AddTo(CPropertySheet& sheet) {
  sheet.AddPage(&page1);
  sheet.AddPage(&page2);
  sheet.AddPage(&page3);
  sheet.AddPage(&page4);
  sheet.AddPage(&page5);
  sheet.AddPage(&page6);
}

int DrawPages::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  page1.SetData(pData);
  page2.SetData(pData);
  page3.SetData(pData);
  page4.SetData(pData);
  page5.SetData(pData);
  page6.SetData(pData);
  return 0;
}

void DrawPages::SelectEditCtrl(CString strDataPath, int nDataNo) {
  // CMechDrawPage1 has another base class than the rest, so it cannot stand in the array and goes
  // first by itself. The search ends at the first page that gives a nonzero result.
  if (page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  CMechAttrPage* rest[] = {&page2, &page3, &page4, &page5, &page6};
  for (CMechAttrPage* p : rest)
    if (p->SelectEditCtrl(strDataPath, nDataNo)) return;
}

int DrawPages::SaveHistoryCandidate() {
  page1.SaveHistoryCandidate();
  CMechAttrPage* rest[] = {&page2, &page3, &page4, &page5, &page6};
  for (CMechAttrPage* p : rest) p->SaveHistoryCandidate();
  return 1;
}

// MFC makes a page's window when the page is first shown, so pages not yet opened have none and
// are passed over.
void DrawPages::ReadOnlyCon(int bReadOnly) {
  if (page1.GetSafeHwnd()) page1.ReadOnlyCon(bReadOnly);
  CMechAttrPage* rest[] = {&page2, &page3, &page4, &page5, &page6};
  for (CMechAttrPage* p : rest)
    if (p->GetSafeHwnd()) p->ReadOnlyCon(bReadOnly);
}

}  // namespace mech
