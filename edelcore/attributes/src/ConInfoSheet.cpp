// The construction information sheet and its named fields.
#include "ConInfoSheet.h"

#include <afxcmn.h>

#include "AttrPageCycle.h"

namespace {
const UINT kHelpCommand = 0xE146;  // ID_HELP

}  // namespace

// ---- CValueEdit ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CValueEdit, CEdit)
BEGIN_MESSAGE_MAP(CValueEdit, CEdit)
END_MESSAGE_MAP()

CValueEdit::CValueEdit() = default;
CValueEdit::~CValueEdit() = default;

// Looks the field up by its name; a name absent from the map leaves the present text as it is.
void CValueEdit::SetPullData(CMapStringToString& map) {
  CString strValue;
  if (map.Lookup(m_strName, strValue)) SetWindowText(strValue);
}

// Stores the text under the field's name even if it is empty, replacing an earlier value, so a
// cleared field also clears its map entry.
void CValueEdit::GetAddData(CMapStringToString& map) {
  CString strText;
  GetWindowText(strText);
  map.SetAt(m_strName, strText);
}

BOOL CValueEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) {
    CWinThread* pThread = AfxGetThread();
    CWnd* pMain = pThread ? pThread->GetMainWnd() : AfxGetMainWnd();
    // The help command is posted, so it runs after this key message, which still goes on to the
    // edit.
    if (pMain && ::IsWindow(pMain->GetSafeHwnd())) pMain->PostMessage(WM_COMMAND, kHelpCommand, 0);
  }
  return CEdit::PreTranslateMessage(pMsg);
}

// ---- Pages ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CConInfoPageBase, CPropertyPage)

CConInfoPageBase::CConInfoPageBase(UINT nIDTemplate, const Item* pItems, int nCount)
    : CPropertyPage(nIDTemplate), m_pItems(pItems) {
  // Field i belongs to item i, and the other methods rely on this pairing. The item table is not
  // copied, so it must outlive the page. The fields are held by pointer because a CWnd object
  // cannot be moved when the vector grows.
  for (int i = 0; i < nCount; ++i) m_fields.push_back(new CValueEdit);
}

CConInfoPageBase::~CConInfoPageBase() {
  for (CValueEdit* p : m_fields) {
    // The window is detached first, because destroying a CWnd that is still attached would destroy
    // its window too. That window belongs to the page's dialog.
    if (p->GetSafeHwnd()) p->UnsubclassWindow();
    delete p;
  }
}

void CConInfoPageBase::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // The first exchange subclasses the dialog's controls, so every id in the item table must exist
  // in the page's template; DDX_Control throws for a missing one.
  for (size_t i = 0; i < m_fields.size(); ++i) DDX_Control(pDX, static_cast<int>(m_pItems[i].nId), *m_fields[i]);
}

// The fields get their names here and not in the constructor, so a lookup through FindField
// depends on this having run.
void CConInfoPageBase::SetDataToCtrl() {
  for (size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->SetName(m_pItems[i].pszName);
  SetMapToCtrl();
}

// Returns the first field with exactly this name, or null, which the caller has to expect.
CValueEdit* CConInfoPageBase::FindField(const CString& strName) {
  for (CValueEdit* p : m_fields)
    if (p->GetName() == strName) return p;
  return nullptr;
}

BOOL CConInfoPageBase::OnSetActive() {
  // The tab is highlighted while its page is active, and OnKillActive takes the highlight off
  // again.
  attrpage::HighlightTab(this, GetParent(), TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CConInfoPageBase::OnKillActive() {
  attrpage::HighlightTab(this, GetParent(), FALSE);
  return CPropertyPage::OnKillActive();
}

namespace {
// Each row ties a control id of the page's dialog to the name under which the value is stored. The
// ids do not run on throughout: 工法型式5 has 1257 although 工法型式4 has 1279, so an id cannot be
// computed from a row's position.
const CConInfoPageBase::Item kItems1[] = {
    {1265, "発注年度"}, {1266, "工事番号"},  {1267, "路線水系名等"}, {1268, "工事名称"},   {1269, "工事分野"},
    {1270, "工事業種"}, {1271, "工種1"},     {1272, "工種2"},        {1273, "工種3"},      {1274, "工種4"},
    {1275, "工種5"},    {1276, "工法型式1"}, {1277, "工法型式2"},    {1278, "工法型式3"},  {1279, "工法型式4"},
    {1257, "工法型式5"},
};
// Values in two parts, such as 起点側測点, take two rows, with the endings -n and -m, and are separate
// map entries.
const CConInfoPageBase::Item kItems2[] = {
    {1258, "住所コード1"},      {1259, "住所1"},           {1260, "住所コード2"},      {1261, "住所2"},
    {1262, "工期開始日"},       {1263, "工期終了日"},      {1264, "工事内容"},         {1031, "起点側測点-n"},
    {1032, "起点側測点-m"},     {1033, "終点側測点-n"},    {1034, "終点側測点-m"},     {1035, "起点側距離標-n"},
    {1036, "起点側距離標-m"},   {1037, "終点側距離標-n"},  {1038, "終点側距離標-m"},   {1280, "西側境界座標経度"},
    {1281, "東側境界座標経度"}, {1282, "北側境界座標緯度"}, {1283, "南側境界座標緯度"},
};
// The last two rows again leave the id sequence: 予備1 has 1291, 予備2 has 1114 and 予備3 has 1256.
const CConInfoPageBase::Item kItems3[] = {
    {1284, "施設名称"},     {1285, "発注者-大分類"}, {1286, "発注者-中分類"}, {1287, "発注者-小分類"},
    {1288, "発注者コード"}, {1289, "請負者名"},      {1290, "請負者コード"},  {1291, "予備1"},
    {1114, "予備2"},        {1256, "予備3"},
};
}  // namespace

// The row count comes from the table's size, so a new row creates a new field without further
// changes here; its control must also be in the dialog template.
IMPLEMENT_DYNCREATE(CConInfoPage1, CConInfoPageBase)
CConInfoPage1::CConInfoPage1() : CConInfoPageBase(IDD, kItems1, sizeof kItems1 / sizeof kItems1[0]) {}
CConInfoPage1::~CConInfoPage1() = default;

IMPLEMENT_DYNCREATE(CConInfoPage2, CConInfoPageBase)
CConInfoPage2::CConInfoPage2() : CConInfoPageBase(IDD, kItems2, sizeof kItems2 / sizeof kItems2[0]) {}
CConInfoPage2::~CConInfoPage2() = default;

IMPLEMENT_DYNCREATE(CConInfoPage3, CConInfoPageBase)
CConInfoPage3::CConInfoPage3() : CConInfoPageBase(IDD, kItems3, sizeof kItems3 / sizeof kItems3[0]) {}
CConInfoPage3::~CConInfoPage3() = default;

// ---- Sheet ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CConInfoSheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CConInfoSheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CConInfoSheet::CConInfoSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("工事情報", pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

// This constructor and the next add no pages, unlike the first one; a caller who uses them has to
// add pages before showing the sheet.
CConInfoSheet::CConInfoSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CConInfoSheet::CConInfoSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CConInfoSheet::~CConInfoSheet() = default;

BOOL CConInfoSheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  // The first page is measured after the base call, which creates the pages' windows. If page 0
  // has no window yet, the minimum sizes keep their earlier values.
  if (CPropertyPage* pFirst = GetPageCount() > 0 ? GetPage(0) : nullptr) {
    if (::IsWindow(pFirst->GetSafeHwnd())) {
      CRect rc;
      pFirst->GetWindowRect(&rc);
      m_nMinPageWidth = rc.Width();
      m_nMinPageHeight = rc.Height();
    }
  }
  return bResult;
}

// Fills all three pages or none: pages whose windows do not exist yet have no controls to take the
// texts.
void CConInfoSheet::SetDataToCtrl() {
  CConInfoPageBase* pages[] = {&m_page1, &m_page2, &m_page3};
  for (CConInfoPageBase* p : pages)
    if (!::IsWindow(p->GetSafeHwnd())) return;
  for (CConInfoPageBase* p : pages) p->SetDataToCtrl();
}

void CConInfoSheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  // Size messages can arrive while the sheet is being created, before there is a tab control.
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}
