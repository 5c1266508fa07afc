// The three pages of a document's attributes and the default-values page
// of the options dialog.
#include <cstring>

#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "D02RepraViews.h"
#include "NodeOb.h"
#include "widgets/SettingsDialog.h"

namespace repra {

// This text is matched exactly in RebuildSmallGroups, where it swaps the small-class list for a
// typed input. It has no row in the table below, so OthrsSmallGroups returns nothing for it.
const char kOthrsFreeBigGroup[] = "その他の資料";

// The standard fixes the small classes of the other documents by their
// large class; the set-up files do not hold them.
std::vector<CString> OthrsSmallGroups(const CString& strBigGroup) {
  struct Row {
    const char* big;
    std::vector<const char*> small;
  };
  // The table is built on the first call and kept. The texts go into the list boxes as they stand,
  // and a large class is found by its exact text.
  static const Row kRows[] = {
      {"契約関係書類", {"工事請負契約書の写し", "契約時の工程表", "現場代理人等通知書", "疑義等の協議記録"}},
      {"施工図", {"施工図"}},
      {"完成写真", {"完成写真"}},
      {"工事実績情報", {"工事実績情報登録内容", "工事実績情報受領書の写し"}},
      {"工事の一時中止", {"状況調査及び理由書"}},
      {"工期変更", {"変更工程表", "変更理由書", "工期算出根拠"}},
      {"文化財その他埋蔵物", {"状況調査報告書"}},
  };
  // An unknown or empty large class matches no row and gives an empty vector. 工期変更 gives its three
  // entries in the order of the table.
  std::vector<CString> out;
  for (const Row& r : kRows)
    if (strBigGroup == r.big)
      for (const char* s : r.small) out.emplace_back(s);
  return out;
}

kit::OptionPage CommonDefaultsPage() {
  return {RUNTIME_CLASS(CRepraDefOp), "既定値の設定", CRepraDefOp::IDD, kit::kDefaultsInfo};
}

}  // namespace repra

namespace {

// Reads the entry at the current selection, not the text in the edit part. A box that shows a text
// without a selected entry therefore gives an empty string.
CString SelectedText(CComboBox& box) {
  CString s;
  int n = box.GetCurSel();
  if (n != CB_ERR) box.GetLBText(n, s);
  return s;
}

}  // namespace

// ---- What the pages share ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRepraPageBase, CPropertyPage)
BEGIN_MESSAGE_MAP(CRepraPageBase, CPropertyPage)
END_MESSAGE_MAP()

CRepraPageBase::CRepraPageBase(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

// Climbs from the page to its sheet and from there to the view. m_pParentSheet is set in
// OnInitDialog; before that the window's parent is taken. The result is null when a parent is
// missing or the view is of another class, so callers must test it.
CItemInputView* CRepraPageBase::HostView() const {
  auto* pSelf = const_cast<CRepraPageBase*>(this);
  CWnd* pSheet = m_pParentSheet ? m_pParentSheet : pSelf->GetParent();
  CWnd* pView = pSheet ? pSheet->GetParent() : nullptr;
  return pView ? DYNAMIC_DOWNCAST(CItemInputView, pView) : nullptr;
}

// The four trees are looked up under the same data name. Without a document or a data name the
// result is the default Trees, which callers pass on unchecked.
attrpage::Trees CRepraPageBase::Trees() const {
  attrpage::Trees t;
  CItemInputView* pView = HostView();
  CBaseDoc* pDoc = pView ? pView->GetBaseDoc() : nullptr;
  if (!pDoc || m_strDataName.IsEmpty()) return t;
  t.pCtrl = pDoc->GetCtrlData(m_strDataName);
  t.pExplain = pDoc->GetExplainData(m_strDataName);
  t.pHistory = pDoc->GetHistoryData(m_strDataName);
  t.pCandidate = pDoc->GetCandidateData(m_strDataName);
  return t;
}

// Joins the data name and each suffix: "plan" and "name" give "plan_name". m_names is completed
// before the first entry is made from it, so it can't reallocate while the entries are built.
// Every call rebuilds m_names, and the callers here take a new table each time and keep none.
std::vector<attrpage::CtrlEntry> CRepraPageBase::Table() {
  std::vector<Ctl> ctls = Ctls();
  m_names.clear();
  for (const Ctl& c : ctls) m_names.push_back(m_strDataName + "_" + c.pszSuffix);
  std::vector<attrpage::CtrlEntry> t;
  for (size_t i = 0; i < ctls.size(); ++i) t.push_back({ctls[i].pWnd, m_names[i], Lists(), true});
  return t;
}

// Runs inside CPropertyPage::OnInitDialog, before the data name is known. That is enough here,
// because only the ids and window pointers from Ctls() are used and no names are built.
void CRepraPageBase::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  for (const Ctl& c : Ctls()) DDX_Control(pDX, c.nId, *c.pWnd);
}

// The order matters: the base call attaches the controls, the sheet leads to the view, and the
// view gives the data name. Table() and Trees() both need that name; with an empty one the control
// names would start with a bare underscore.
BOOL CRepraPageBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  if (CItemInputView* pView = HostView()) m_strDataName = pView->GetDataName();
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), Trees());
  return TRUE;
}

// Pairs with OnKillActive, which takes the highlight off the tab again when another page is
// chosen.
BOOL CRepraPageBase::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CRepraPageBase::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

// Returns 0 whether or not data was bound, so the result tells the caller nothing. Null data, or a
// page whose window doesn't exist yet, leaves everything as it is.
int CRepraPageBase::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

// The result comes from the helper, except that a page without a window answers 0 at once.
int CRepraPageBase::SelectEditCtrl(CString strDataPath) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, 0);
}

// A call before the page has its window is dropped. The state isn't remembered for OnInitDialog,
// so it has to be sent again once the page exists.
void CRepraPageBase::ReadOnlyCon(int bReadOnly) {
  if (!GetSafeHwnd()) return;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::ReadOnlyControls(t.data(), static_cast<int>(t.size()), bReadOnly);
}

// ---- 資料情報 --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CRepraPage1, CRepraPageBase)
BEGIN_MESSAGE_MAP(CRepraPage1, CRepraPageBase)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_BIGGROUP, OnBigGroupChanged)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_SMALLGROUP, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_SMALLEDIT, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_NAME, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_SECONDNAME, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_SOFTNAME, OnChangedCtrls)
  ON_NOTIFY(CLRN_DATECHANGE, IDC_MAKEDATE, OnChangedCtrls)
END_MESSAGE_MAP()

CRepraPage1::CRepraPage1() : CRepraPageBase(IDD) {}

// The small-class list comes before the typed small class: a data path
// finds the list first.
std::vector<CRepraPageBase::Ctl> CRepraPage1::Ctls() {
  // Both small-class inputs have the same suffix, so with the data name "othrs" both are named
  // "othrs_smallgroup" and stand for one element. ShowFreeSmallGroup decides which of them can be
  // used.
  return {{IDC_BIGGROUP, &m_cmbBigGroup, "biggroup"},   {IDC_SMALLGROUP, &m_cmbSmallGroup, "smallgroup"},
          {IDC_SMALLEDIT, &m_edtSmallGroup, "smallgroup"}, {IDC_NAME, &m_edtName, "name"},
          {IDC_SECONDNAME, &m_edtSecondName, "secondname"}, {IDC_SOFTNAME, &m_edtSoftName, "softname"},
          {IDC_MAKEDATE, &m_dtcMakeDate, "makedate"}};
}

// Starts with the list shown and the typed input hidden. SetData switches to the typed input later
// if the stored large class calls for it.
BOOL CRepraPage1::OnInitDialog() {
  CRepraPageBase::OnInitDialog();
  ShowFreeSmallGroup(false);
  return TRUE;
}

// Replaces the base version because the order of loading counts here: RebuildSmallGroups reads the
// large class from its box, so that box has to be loaded first.
int CRepraPage1::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  m_cmbBigGroup.SetDataToCtrl(pData);
  m_edtName.SetDataToCtrl(pData);
  m_edtSecondName.SetDataToCtrl(pData);
  m_edtSoftName.SetDataToCtrl(pData);
  m_dtcMakeDate.SetDataToCtrl(pData);
  // The list for the large class shown; the small class is loaded into
  // both inputs right after, so nothing is cleared here.
  if (m_strDataName == "othrs") RebuildSmallGroups(false);
  // Loaded after the rebuild, since ResetContent would throw away a selection made earlier and the
  // entry to select may not be in the list before.
  m_cmbSmallGroup.SetDataToCtrl(pData);
  m_edtSmallGroup.SetDataToCtrl(pData);
  return 0;
}

int CRepraPage1::SelectEditCtrl(CString strDataPath) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  CWnd* pCtrl = attrpage::FindByPath(t.data(), static_cast<int>(t.size()), strDataPath, 0, false);
  // The search returns the list for the shared element name. In free mode the list is hidden and
  // disabled, so the typed input lying in its place is shown instead.
  if (pCtrl == &m_cmbSmallGroup && m_bFreeSmall) pCtrl = &m_edtSmallGroup;
  return attrpage::ShowControl(this, m_pParentSheet, pCtrl);
}

// The typed small class follows the read-only state as well: it edits the
// same element as the list.
void CRepraPage1::ReadOnlyCon(int bReadOnly) {
  CRepraPageBase::ReadOnlyCon(bReadOnly);
  // The base call treats both inputs alike, so the hidden list is disabled again afterwards,
  // whichever state was asked for.
  if (GetSafeHwnd() && m_bFreeSmall) m_cmbSmallGroup.EnableWindow(FALSE);
}

// Stores the lists of the page's controls in the document's trees. A page that was never opened
// has no controls to read and is skipped.
void CRepraPage1::SaveHistoryCandidate() {
  if (!GetSafeHwnd()) return;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), Trees());
}

// Switches between the two inputs for the small class. m_bFreeSmall records the choice for
// SelectEditCtrl and ReadOnlyCon, so the switch must be made through this method.
void CRepraPage1::ShowFreeSmallGroup(bool bFree) {
  m_bFreeSmall = bFree;
  if (bFree) {
    CRect rcList, rcEdit;
    m_cmbSmallGroup.GetWindowRect(&rcList);
    m_edtSmallGroup.GetWindowRect(&rcEdit);
    // MoveWindow needs coordinates relative to the page, while GetWindowRect gives screen
    // coordinates. The edit's rectangle stays unconverted because only its height is used.
    ScreenToClient(&rcList);
    m_edtSmallGroup.MoveWindow(rcList.left, rcList.top, rcList.Width(), rcEdit.Height());
  }
  // Visibility and enabled state change together, so one input at a time accepts text for the
  // element both of them edit.
  m_cmbSmallGroup.ShowWindow(bFree ? SW_HIDE : SW_SHOW);
  m_cmbSmallGroup.EnableWindow(bFree ? FALSE : TRUE);
  m_edtSmallGroup.ShowWindow(bFree ? SW_SHOW : SW_HIDE);
  m_edtSmallGroup.EnableWindow(bFree ? TRUE : FALSE);
}

// Matches the small-class input to the large class now shown. 工期変更 gives a list of three entries,
// while その他の資料 brings up the typed input. bClear is set when the user changes the large class and
// not when stored data is being loaded.
void CRepraPage1::RebuildSmallGroups(bool bClear) {
  CString strBig = SelectedText(m_cmbBigGroup);
  // Covers a box that shows a text without having an entry selected.
  if (strBig.IsEmpty()) m_cmbBigGroup.GetWindowText(strBig);
  if (strBig == repra::kOthrsFreeBigGroup) {
    ShowFreeSmallGroup(true);
    // Drops the small class typed under the previous large class. During loading it must stay,
    // because SetData fills it right afterwards.
    if (bClear) m_edtSmallGroup.SetWindowText("");
    return;
  }
  ShowFreeSmallGroup(false);
  // Old entries go before new ones are added. A large class without a row in the table leaves the
  // list empty.
  m_cmbSmallGroup.ResetContent();
  for (const CString& s : repra::OthrsSmallGroups(strBig)) m_cmbSmallGroup.AddString(s);
}

void CRepraPage1::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  *pResult = 0;
}

// Only "othrs" has small classes that depend on the large class; for other data the list is left
// alone. The rebuild comes first, so the refresh sees the new state.
void CRepraPage1::OnBigGroupChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  if (m_strDataName == "othrs") RebuildSmallGroups(true);
  OnChangedCtrls(pNMHDR, pResult);
}

// ---- 受注者説明文 and 予備 ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CRepraPage2, CRepraPageBase)
CRepraPage2::CRepraPage2() : CRepraPageBase(IDD) {}
// One control is enough for the inherited methods: attaching, binding, searching and read-only
// handling all work from this list.
std::vector<CRepraPageBase::Ctl> CRepraPage2::Ctls() { return {{IDC_RECEIVENOTE, &m_edtReceiveNote, "receivenote"}}; }

IMPLEMENT_DYNCREATE(CRepraPage3, CRepraPageBase)
CRepraPage3::CRepraPage3() : CRepraPageBase(IDD) {}
// The three inputs differ by suffix, so under "plan" they become "plan_reserve1" to
// "plan_reserve3".
std::vector<CRepraPageBase::Ctl> CRepraPage3::Ctls() {
  return {{IDC_RESERVE1, &m_edtReserve1, "reserve1"},
          {IDC_RESERVE2, &m_edtReserve2, "reserve2"},
          {IDC_RESERVE3, &m_edtReserve3, "reserve3"}};
}

// ---- 既定値の設定 --------------------------------------------------------------------------

namespace {
// The position in this array is shared by m_cmb, by the control ids counted from IDC_PLAN and by
// the array in Target(). An entry moved or added here must be moved or added there too.
const char* const kDefNames[10] = {"plan_small",    "schedule_small", "meet_small",  "material_small",
                                   "process_small", "inspect_small",  "salvage_small", "maint_small",
                                   "othrs_big",     "othrs_small"};
constexpr int kOthrsBig = 8;
constexpr int kOthrsSmall = 9;
}  // namespace

IMPLEMENT_DYNCREATE(CRepraDefOp, CPropertyPage)
BEGIN_MESSAGE_MAP(CRepraDefOp, CPropertyPage)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ENABLE, OnEnable)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_OTHRS_BIG, OnBigGroupChanged)
END_MESSAGE_MAP()

CRepraDefOp::CRepraDefOp() : CPropertyPage(IDD) {}
CRepraDefOp::~CRepraDefOp() = default;

// Gives a pointer into the shared options, so writing through it changes them at once. Numbers
// outside 0 to 9 give null; the loops in this class stay inside that range.
CString* CRepraDefOp::Target(int n) const {
  COptionRepra& o = repra::Options();
  CString* targets[10] = {&o.m_strPlanSmall,    &o.m_strScheduleSmall, &o.m_strMeetSmall,    &o.m_strMaterialSmall,
                          &o.m_strProcessSmall, &o.m_strInspectSmall,  &o.m_strSalvageSmall, &o.m_strMaintSmall,
                          &o.m_strOthrsBigGroup, &o.m_strOthrsSmall};
  return n >= 0 && n < 10 ? targets[n] : nullptr;
}

void CRepraDefOp::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENABLE, m_chkEnable);
  // Needs ten consecutive control ids in the order of kDefNames, so IDC_PLAN + 8 must be the large
  // class of the other documents.
  for (int i = 0; i < 10; ++i) DDX_Control(pDX, IDC_PLAN + i, m_cmb[i]);
}

BOOL CRepraDefOp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  std::vector<attrpage::CtrlEntry> t;
  for (int i = 0; i < 10; ++i) t.push_back({&m_cmb[i], kDefNames[i], attrpage::kExplain, false});
  attrpage::Trees trees;
  trees.pCtrl = attrpage::EtcCtrlData();
  trees.pExplain = attrpage::EtcExplainData();
  // Comes before any selection, so that the controls are set up when SelectStored searches their
  // lists.
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), trees);
  COptionRepra& o = repra::Options();
  m_chkEnable.SetCheck(o.m_bEnableDefData ? BST_CHECKED : BST_UNCHECKED);
  EnableLists(o.m_bEnableDefData != 0);
  // Runs up to and including the large class at index 8. Index 9 has to wait, because its list is
  // built from that selection and the rebuild would wipe an earlier choice.
  for (int i = 0; i <= kOthrsBig; ++i) SelectStored(m_cmb[i], *Target(i));
  RebuildOthrsSmall();
  SelectStored(m_cmb[kOthrsSmall], *Target(kOthrsSmall));
  return TRUE;
}

// A stored value the list lacks (from an older list or typed into the
// option file) would otherwise show as no selection and be overwritten
// with an empty text on OK: it joins the list and stays selected.
void CRepraDefOp::SelectStored(CComboBox& box, const CString& strValue) {
  // No selection reads back as an empty text in OnDestroy, so an empty option stays empty when the
  // dialog is closed with OK.
  if (strValue.IsEmpty()) {
    box.SetCurSel(-1);
    return;
  }
  int n = box.FindStringExact(-1, strValue);
  // AddString returns the position at which the entry landed, which is right for a sorted box too.
  if (n == CB_ERR) n = box.AddString(strValue);
  box.SetCurSel(n);
}

// The check box itself stays usable. Disabled lists keep their selections, and OnDestroy stores
// them all the same.
void CRepraDefOp::EnableLists(bool bEnable) {
  for (CClrComboBox& box : m_cmb) box.EnableWindow(bEnable ? TRUE : FALSE);
}

// Leaves the small class without a selection, so OK stores an empty text unless the user picks
// one. An entry that SelectStored had added disappears with the others.
void CRepraDefOp::RebuildOthrsSmall() {
  CComboBox& box = m_cmb[kOthrsSmall];
  box.ResetContent();
  for (const CString& s : repra::OthrsSmallGroups(SelectedText(m_cmb[kOthrsBig]))) box.AddString(s);
}

// Changes the lists on screen only; the option itself is written in OnDestroy.
void CRepraDefOp::OnEnable() { EnableLists(m_chkEnable.GetCheck() == BST_CHECKED); }

void CRepraDefOp::OnBigGroupChanged(NMHDR*, LRESULT* pResult) {
  RebuildOthrsSmall();
  *pResult = 0;
}

// The values are saved while the page is being destroyed, when its child controls still exist and
// can be read. Nothing is written if the dialog was left without OK or the parent isn't a
// CSettingsDialog. A page that was never opened gets no such message, so its options stay
// untouched.
void CRepraDefOp::OnDestroy() {
  auto* pHost = dynamic_cast<CSettingsDialog*>(GetParent());
  if (pHost && pHost->GetClickedOkFlg()) {
    COptionRepra& o = repra::Options();
    for (int i = 0; i < 10; ++i) *Target(i) = SelectedText(m_cmb[i]);
    o.m_bEnableDefData = m_chkEnable.GetCheck() == BST_CHECKED ? TRUE : FALSE;
  }
  CPropertyPage::OnDestroy();
}
