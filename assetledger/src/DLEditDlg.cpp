/*
 * Edits one ledger file in a resizable modal dialog. OnInitDialog needs m_pData set beforehand; it
 * reads the file, creates the list over a hidden placeholder, adds the header and only then
 * restores the saved layout. The management and related trees take turns in that single list, and
 * OnSave checks both before writing the file back. Window rectangle and column widths go through
 * the registry helpers, provided the constructor obtained a key. The facility and equipment
 * editors at the end share all this and supply their own template and tooltips.
 */
#include "DLEditDlg.h"

#include <rc/resources.h>
#include <win/registry.h>

#include <algorithm>
#include <cstdio>

#include "AssetLedgerApp.h"
#include "DLCellEdit.h"
#include "DLData.h"
#include "DLItem.h"
#include "DLOut.h"

namespace {
// The application part of the profile key: the library's file title.
const char kProfileApp[] = "AssetLedger";

typedef char* (*PFN_GetSoftwareKey)(char* buffer);

// The profile lives under HKEY_CURRENT_USER\Software\<key>\<library>\<section>.
CString ProfileKey(const CString& strSection) {
  return "Software\\" + AssetLedgerApp().GetRegistryKey() + "\\" + kProfileApp + "\\" + strSection;
}

// Gives an empty string when the key or value is missing, the type is not REG_SZ, or the text does
// not fit the buffer, so callers need just one test.
CString GetProfileText(const CString& strSection, const char* pszEntry) {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, ProfileKey(strSection), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return CString();
  char buf[256] = {0};
  // One byte is held back from the zeroed buffer because a registry string may be stored without
  // its terminator; the last byte then still ends the text.
  DWORD type = 0, size = sizeof buf - 1;
  CString result;
  if (::RegQueryValueEx(hKey, pszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      type == REG_SZ)
    result = buf;
  ::RegCloseKey(hKey);
  return result;
}

// Every failure, including a value of another type, yields nDefault, so a first run behaves like a
// run with nothing saved.
int GetProfileNumber(const CString& strSection, const char* pszEntry, int nDefault) {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, ProfileKey(strSection), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return nDefault;
  DWORD value = 0, type = 0, size = sizeof value;
  int result = nDefault;
  if (::RegQueryValueEx(hKey, pszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD)
    result = static_cast<int>(value);
  ::RegCloseKey(hKey);
  return result;
}

// Creates the key if needed. Errors are dropped silently: the layout is a convenience and must not
// hold up closing the dialog.
void WriteProfile(const CString& strSection, const char* pszEntry, DWORD type, const BYTE* pData, DWORD cb) {
  HKEY hKey = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, ProfileKey(strSection), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueEx(hKey, pszEntry, 0, type, pData, cb);
  ::RegCloseKey(hKey);
}

// Any rank other than 1 or 2, 0 included, is labelled as optional.
const char* NecessityLabel(int nRank) {
  switch (nRank) {
    case 1: return "必須記入";
    case 2: return "条件付き必須記入";
    default: return "任意記入";
  }
}
}  // namespace

// ---- CDLEditDlg ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDLEditDlg, CResizingDialog)
  ON_BN_CLICKED(IDC_DL_SAVE, OnSave)
  ON_BN_CLICKED(IDC_DL_MANAGEPAGE, OnManagePage)
  ON_BN_CLICKED(IDC_DL_RELATEDPAGE, OnRelatedPage)
  ON_UPDATE_COMMAND_UI(IDC_DL_RELATEDPAGE, OnUpdateRelatedPage)
  ON_MESSAGE(WM_DL_ITEMSELECT, OnItemSelect)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDLEditDlg::CDLEditDlg(UINT nIDTemplate, CWnd* pParent) : CResizingDialog(nIDTemplate, pParent) {
  m_hResource = rc::ThisModule();
  // The profile key comes from the photo database library; without it the
  // editors keep nothing.
  if (HMODULE h = ::LoadLibrary(ProgramFolderPath("libphotobase.so"))) {
    if (auto pfn = reinterpret_cast<PFN_GetSoftwareKey>(::GetProcAddress(h, "GetSoftwareKey"))) {
      char szKey[256] = {0};
      pfn(szKey);
      szKey[sizeof szKey - 1] = 0;
      CString strKey = szKey;
      // Guarantees a separator before the ledger's own part: "A\B" and "A\B\" both become "A\B\"
      // here.
      if (strKey.IsEmpty() || strKey.Right(1) != "\\") strKey += "\\";
      strKey += LedgerString(1009);
      AssetLedgerApp().SetRegistryKeyOnce(strKey);
      // The layout routines return early without this flag, so it is set only once the key is in
      // place.
      m_bProfile = TRUE;
    }
    ::FreeLibrary(h);
  }
  // The list is absent here because it does not exist yet; it follows the placeholder through
  // FitList instead.
  AddResizeCtrl(IDC_DL_PLACE, kStretchWidth | kStretchHeight);
  AddResizeCtrl(IDC_DL_EXPLAIN, kStretchWidth | kMoveDown);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDC_DL_SAVE, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
}

CDLEditDlg::~CDLEditDlg() = default;

void CDLEditDlg::DoDataExchange(CDataExchange* pDX) {
  CResizingDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DL_EXPLAIN, m_explain);
  DDX_Control(pDX, IDC_DL_PLACE, m_placeholder);
}

BOOL CDLEditDlg::PreTranslateMessage(MSG* pMsg) {
  // Relayed before the base class, which may consume the message. The handle test covers messages
  // arriving before the tooltip window is created.
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

BOOL CDLEditDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  CWaitCursor wait;
  // A result of 1 counts as a failed read and ends the dialog with IDCANCEL; any other result
  // carries on.
  if (!m_pData || m_pData->ReadLedgerFile(m_pData->m_strPath) == 1) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_pData->SetSoftTagValues();

  CheckRadioButton(IDC_DL_MANAGEPAGE, IDC_DL_RELATEDPAGE, IDC_DL_MANAGEPAGE);
  CDLItemListCtrl& list = List();
  if (!list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_DL_ITEMLIST)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  list.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  list.m_pData = m_pData;
  ShowManageItems(FALSE);
  // Hidden but not destroyed: the placeholder keeps being resized with the dialog, and its
  // rectangle is what the list copies.
  m_placeholder.ShowWindow(SW_HIDE);
  FitList();

  // The band the header adds is no growth the anchored controls follow, and
  // the dialog may not become smaller than with it.
  if (m_sizeLast.cx != 0) m_sizeLast.cy += kDLHeaderHeight;
  m_sizeMin.cy += kDLHeaderHeight;

  CString strCaption;
  GetWindowText(strCaption);
  m_header.SetTitleText(strCaption);
  m_header.SetDescText(LedgerString(DescriptionId()));
  m_header.SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_DL_HEADER)));
  m_header.SetHeaderHeight(kDLHeaderHeight);
  m_header.Init(this);
  m_header.MoveCtrls(this);

  // Comes after the header because the saved rectangle was taken with the header band included,
  // and after the list because the column widths need its window.
  LoadSaveWindowRect(TRUE);

  list.SetFocus();
  if (m_tips.Create(this)) {
    for (UINT nId : {IDC_DL_MANAGEPAGE, IDC_DL_RELATEDPAGE, IDC_DL_SAVE, IDC_DL_EXPLAIN})
      if (CWnd* pCtrl = GetDlgItem(nId)) m_tips.AddTool(pCtrl, PageTip(nId));
    // Setting a maximum width also turns on multi-line tooltips, which the line break in the save
    // tip depends on.
    m_tips.SetMaxTipWidth(600);
    m_tips.SetDelayTime(TTDT_AUTOPOP, 10000);
    m_tips.Activate(TRUE);
  }
  // FALSE tells Windows to leave the focus on the list, where it was just set.
  return FALSE;
}

// WM_SIZE can arrive while the dialog is still being created, hence the handle tests. The
// rectangle is converted because MoveWindow places a child in its parent's client coordinates.
void CDLEditDlg::FitList() {
  CDLItemListCtrl& list = List();
  if (!list.GetSafeHwnd() || !m_placeholder.GetSafeHwnd()) return;
  CRect rc;
  m_placeholder.GetWindowRect(rc);
  ScreenToClient(rc);
  list.MoveWindow(rc);
}

BOOL CDLEditDlg::ShowManageItems(BOOL bJump) { return ShowTree(m_pData ? m_pData->m_pManage : nullptr, TRUE, bJump); }

// Unlike the management tree, a missing related tree raises no message box; the caller just gets
// FALSE.
BOOL CDLEditDlg::ShowRelatedItems(BOOL bJump) {
  return ShowTree(m_pData ? m_pData->m_pRelated : nullptr, FALSE, bJump);
}

// Puts the children of pTree at the top level of the list; the root itself gets no row. A missing
// tree or child array returns FALSE, with a message if bMessages is set.
BOOL CDLEditDlg::ShowTree(CDLItem* pTree, BOOL bMessages, BOOL bJump) {
  CDLItemListCtrl& list = List();
  list.BuildRoot();
  CString strCaption;
  GetWindowText(strCaption);
  if (!pTree) {
    if (bMessages) MessageBox("ルートエントリが見つかりません。", strCaption, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  CDLItemArray* pChildren = pTree->GetChildren();
  if (!pChildren) {
    if (bMessages) MessageBox("エントリリストが見つかりません。", strCaption, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Hidden while it is filled, so that it does not repaint for each added row.
  list.ShowWindow(SW_HIDE);
  for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) list.AddItem(pChildren->GetAt(i), nullptr);
  list.ExpandAll();
  list.ShowWindow(SW_SHOW);
  // Must follow ExpandAll, because the search for an error walks list rows and not the tree.
  if (bJump) SelectFirstError(&list);
  return TRUE;
}

// Takes the first failing item in row order. Rows without an item are skipped, and if nothing
// fails the selection and focus stay as they are.
void CDLEditDlg::SelectFirstError(CDLItemListCtrl* pList) {
  if (!pList || !m_pData) return;
  for (int i = 0; i < pList->GetItemCount(); ++i) {
    CDLValueItem* pItem = pList->GetRowItem(i);
    if (pItem && m_pData->CheckItem(pItem) != DLCHK_OK) {
      pList->SelectRow(i);
      pList->SetFocus();
      return;
    }
  }
}

// Switches the tree without losing the user's column widths: they are read before the rebuild and
// put back after it. A width of 0 means there was nothing usable to read, so that column is left
// alone.
void CDLEditDlg::ShowPage(BOOL bRelated) {
  CDLItemListCtrl& list = List();
  int widths[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) widths[c] = list.GetColumnWidth(c);
  list.ShowWindow(SW_HIDE);
  if (bRelated) ShowRelatedItems(FALSE);
  else ShowManageItems(FALSE);
  for (int c = 0; c < 3; ++c)
    if (widths[c] > 0) list.SetColumnWidth(c, widths[c]);
  list.ShowWindow(SW_SHOW);
}

void CDLEditDlg::OnManagePage() { ShowPage(FALSE); }
void CDLEditDlg::OnRelatedPage() { ShowPage(TRUE); }

// Reached through the DoUpdate call in OnKickIdle. It keeps the related page closed while there
// are no related entries, the same condition under which OnSave leaves that tree unchecked.
void CDLEditDlg::OnUpdateRelatedPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pData && m_pData->m_nRelatedNo > 0); }

// Idle time of the modal loop: every control whose id has an update
// handler in the dialog's map is brought in step (enabled, checked).
LRESULT CDLEditDlg::OnKickIdle(WPARAM, LPARAM) {
  for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
    const UINT nId = static_cast<UINT>(pChild->GetDlgCtrlID());
    // Controls without an id of their own, such as static labels, cannot have an update handler.
    if (nId == 0 || nId == 0xFFFF) continue;
    CCmdUI state;
    state.m_nID = nId;
    state.m_pOther = pChild;
    // FALSE leaves controls without a handler as they are; TRUE would disable them.
    state.DoUpdate(this, FALSE);
  }
  // Zero tells the modal loop that no more idle work is wanted until further messages arrive.
  return 0;
}

// Checks the management tree first, then the related one. The first failure shows its message,
// brings up the page concerned, jumps to the failing row and keeps the dialog open, so nothing is
// written unless both checks pass.
void CDLEditDlg::OnSave() {
  if (!m_pData) return;
  CString strCaption;
  GetWindowText(strCaption);
  char szMessage[kDLCheckMessageSize] = {0};
  if (!m_pData->CheckItems(m_pData->m_pManage, szMessage)) {
    MessageBox(szMessage, strCaption, MB_OK | MB_ICONEXCLAMATION);
    ShowManageItems(TRUE);
    // The page was changed by code and not by a click, so the radio buttons have to be set to
    // match.
    CheckRadioButton(IDC_DL_MANAGEPAGE, IDC_DL_RELATEDPAGE, IDC_DL_MANAGEPAGE);
    return;
  }
  if (m_pData->m_nRelatedNo > 0 && !m_pData->CheckItems(m_pData->m_pRelated, szMessage)) {
    MessageBox(szMessage, strCaption, MB_OK | MB_ICONEXCLAMATION);
    ShowRelatedItems(TRUE);
    CheckRadioButton(IDC_DL_MANAGEPAGE, IDC_DL_RELATEDPAGE, IDC_DL_RELATEDPAGE);
    return;
  }
  BOOL bWritten = FALSE;
  {
    // The output goes to the path the data was read from. The inner block destroys the writer
    // objects before the result is acted on.
    CDLOutXml out;
    out.m_pData = m_pData;
    out.m_strOutPath = m_pData->m_strPath;
    CDLOutProc proc(&out);
    bWritten = proc.Run();
  }
  if (bWritten) {
    EndDialog(IDOK);
    return;
  }
  // A failed write leaves the dialog open with the edits intact, so the user can try again.
  MessageBox("ファイルの出力に失敗しました。", strCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Left empty so that Enter cannot close the dialog through the base class and bypass the checks;
// IDOK is returned by OnSave alone.
void CDLEditDlg::OnOK() {}

// Asks only if the list counts modifications. The second button, No, is the default, so pressing
// Enter by reflex keeps the edits.
void CDLEditDlg::OnCancel() {
  if (List().m_nModified) {
    CString strCaption;
    GetWindowText(strCaption);
    if (MessageBox("編集内容を破棄してウインドウを閉じますか？", strCaption,
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
  }
  EndDialog(IDCANCEL);
}

LRESULT CDLEditDlg::OnItemSelect(WPARAM, LPARAM lParam) {
  OnItemExplain(reinterpret_cast<CDLItem*>(lParam));
  return 0;
}

// A null item clears the text. The unit line appears only if the editor shows units and the item
// has one; each format string must stay in step with its arguments, as Format cannot check them.
void CDLEditDlg::OnItemExplain(CDLItem* pItem) {
  if (!m_explain.GetSafeHwnd()) return;
  if (!pItem) {
    m_explain.SetWindowText("");
    return;
  }
  CString str;
  const char* pszNeed = NecessityLabel(pItem->m_nRank);
  if (ShowsUnits() && !pItem->m_strScale.IsEmpty())
    str.Format("項目名：\t%s\n必要度：\t%s\n記入内容：\t%s\n単位：\t\t%s\nデータ表現：\t%s\n文字数：\t%d\n",
               (LPCSTR)pItem->m_strName, pszNeed, (LPCSTR)pItem->m_strExplanation, (LPCSTR)pItem->m_strScale,
               (LPCSTR)pItem->m_strType, pItem->m_nLength);
  else
    str.Format("項目名：\t%s\n必要度：\t%s\n記入内容：\t%s\nデータ表現：\t%s\n文字数：\t%d\n", (LPCSTR)pItem->m_strName,
               pszNeed, (LPCSTR)pItem->m_strExplanation, (LPCSTR)pItem->m_strType, pItem->m_nLength);
  m_explain.SetWindowText(str);
}

void CDLEditDlg::OnSize(UINT nType, int cx, int cy) {
  // The base class goes first because it moves the placeholder that FitList then reads.
  CResizingDialog::OnSize(nType, cx, cy);
  FitList();
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CDLEditDlg::OnDestroy() {
  // Saved before the base handler, while the window and its list still exist to be measured.
  LoadSaveWindowRect(FALSE);
  CResizingDialog::OnDestroy();
}

// The rectangle is stored as left, top, right, bottom: "100,80,740,560" comes back as position
// 100,80 and size 640 by 480. Text that does not yield all four numbers is ignored.
void CDLEditDlg::LoadSaveWindowRect(BOOL bLoad) {
  const CString strSection = LedgerString(1004);
  if (!m_bProfile || strSection.IsEmpty()) return;
  if (bLoad) {
    const CString strRect = GetProfileText(strSection, "DL_Rect");
    int l = 0, t = 0, r = 0, b = 0;
    if (!strRect.IsEmpty() && sscanf(strRect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4)
      SetWindowPos(nullptr, l, t, r - l, b - t, SWP_NOZORDER);
    LoadSaveColumnWidths(TRUE);
    return;
  }
  // A minimised or maximised window does not have its normal rectangle, so the previously stored
  // one is kept. Column widths are saved regardless.
  if (!IsIconic() && !IsZoomed()) {
    CRect rc;
    GetWindowRect(rc);
    CString strRect;
    strRect.Format("%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
    // The length counts the terminating zero, which REG_SZ data should include.
    WriteProfile(strSection, "DL_Rect", REG_SZ, reinterpret_cast<const BYTE*>((LPCSTR)strRect),
                 strRect.GetLength() + 1);
  }
  LoadSaveColumnWidths(FALSE);
}

// Each column has its own value, named by ColumnKey() followed by 0, 1 or 2.
void CDLEditDlg::LoadSaveColumnWidths(BOOL bLoad) {
  const CString strSection = LedgerString(1004);
  CDLItemListCtrl& list = List();
  if (!m_bProfile || strSection.IsEmpty() || !list.GetSafeHwnd()) return;
  for (int c = 0; c < 3; ++c) {
    CString strKey;
    strKey.Format("%s%d", ColumnKey(), c);
    if (bLoad) {
      int w = GetProfileNumber(strSection, strKey, list.GetColumnWidth(c));
      // The lower limit keeps a column visible and easy to grab: a stored 0 or 5 becomes 12, while
      // 80 stays 80. With nothing stored, the current width is the default.
      list.SetColumnWidth(c, std::max(w, 12));
    } else {
      DWORD w = static_cast<DWORD>(list.GetColumnWidth(c));
      WriteProfile(strSection, strKey, REG_DWORD, reinterpret_cast<const BYTE*>(&w), sizeof w);
    }
  }
}

// ---- the facility editor -------------------------------------------------------------------

CDLIEditDlg::CDLIEditDlg(CWnd* pParent) : CDLEditDlg(IDD_DL_FACILITY, pParent) {}

// OnInitDialog asks for four ids; the default case serves the explanation box.
const char* CDLIEditDlg::PageTip(UINT nId) const {
  switch (nId) {
    case IDC_DL_MANAGEPAGE: return "施設台帳情報の編集画面に切り替え";
    case IDC_DL_RELATEDPAGE: return "工種別関連情報（施設関連情報、運転関連情報）の編集画面に切り替え";
    case IDC_DL_SAVE: return "編集内容を保存\n入力内容にエラーがある場合には保存できません";
    default: return "選択中の項目に関する情報";
  }
}

// ---- the equipment editor ------------------------------------------------------------------

CDLAEditDlg::CDLAEditDlg(CWnd* pParent) : CDLEditDlg(IDD_DL_EQUIPMENT, pParent) {}

// Answers the same ids as the facility editor, with page names that fit equipment.
const char* CDLAEditDlg::PageTip(UINT nId) const {
  switch (nId) {
    case IDC_DL_MANAGEPAGE: return "施設情報・機器台帳情報の編集画面に切り替え";
    case IDC_DL_RELATEDPAGE: return "機器個別情報の編集画面に切り替え";
    case IDC_DL_SAVE: return "編集内容を保存\n入力内容にエラーがある場合には保存できません";
    default: return "選択中の項目に関する情報";
  }
}
