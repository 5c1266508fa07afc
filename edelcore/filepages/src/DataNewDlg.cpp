/*
 * Runs the dialog that creates a document from a form: the user picks a folder in a tree and a
 * file in a list, then types a name. OnInitDialog attaches m_explorer to the tree and list, and
 * the dialog passes it the timer and the notifications it does not handle itself, namely splitter
 * drags, list clicks and right-clicks. ReSizeCtrl computes the layout from the client size and the
 * tree's current width, which DoResize changes when the splitter is dragged. OnOK checks the input
 * and leaves the result in m_strFileName and m_strPathName. OnDestroy saves the placement, column
 * widths and check box for the next OnInitDialog.
 */
#include "DataNewDlg.h"

#include <edelres/EdelResId.h>

#include <cstring>

#include "DocUtil.h"
#include "SmallDlgs.h"
#include "TokenEx.h"

namespace {

const char kPlacementEntry[] = "NewDataDlg_Placement";
// The column number is appended, giving DataNewDlg_ListColumn0 to DataNewDlg_ListColumn3.
// OnInitDialog and OnDestroy must build the key the same way, or saved widths are not found.
const char kColumnKey[] = "DataNewDlg_ListColumn";
const int kColumns = 4;

// The half-width characters a document name cannot hold.
bool HasInvalidNameChar(const CString& s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s));
  for (; *p; ++p) {
    // The trail byte of a double-byte character may equal a refused character, so the pair is
    // skipped whole. In code page 932 "表" is 95 5C, and its second byte would otherwise be taken
    // for a backslash. A lead byte with nothing after it is tested like a single byte.
    if (_ismbblead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (strchr("\\/:,;*?\"<>|", *p)) return true;
  }
  return false;
}

// The child's rectangle in the dialog's client coordinates, the ones MoveWindow expects for a
// child window.
CRect ChildRect(CWnd* pDlg, CWnd* pChild) {
  CRect r;
  pChild->GetWindowRect(&r);
  pDlg->ScreenToClient(&r);
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDataNewDlg, edelcore::CSizingDlg)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_COMMAND(ID_EDEL_FOLDER_NEW, OnFolderNew)
  ON_COMMAND(ID_EDEL_FOLDER_DELETE, OnFolderDel)
  ON_COMMAND(ID_EDEL_FOLDER_RENAME, OnFolderRename)
  ON_COMMAND(ID_EDEL_FORM_COPY, OnFileCopy)
  ON_COMMAND(ID_EDEL_FORM_PASTE, OnFilePaste)
  ON_COMMAND(ID_EDEL_FORM_DELETE, OnFileDelete)
  ON_COMMAND(ID_EDEL_FORM_RENAME, OnFileRename)
  ON_COMMAND(ID_EDEL_FORM_ADD, OnFileAdppend)
  ON_COMMAND(ID_EDEL_FORM_PROPERTY, OnFileProperties)
END_MESSAGE_MAP()

CDataNewDlg::CDataNewDlg(CString strFormsFolder, CWnd* pParent) : CSizingDlg(IDD_EDEL_FORMS, pParent) {
  m_nGripSize = kDocGripSize;
  // The root must be set before the dialog opens, since OnInitDialog reads it back to create the
  // folder.
  m_explorer.SetRootPath(strFormsFolder);
}

CDataNewDlg::~CDataNewDlg() {}

void CDataNewDlg::DoDataExchange(CDataExchange* pDX) {
  CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_FORMS_TREE, m_tree);
  DDX_Control(pDX, IDC_EDEL_FORMS_LIST, m_list);
  DDX_Control(pDX, IDC_EDEL_FORMS_NAME, m_editName);
  DDX_Control(pDX, IDC_EDEL_FORMS_NAMELABEL, m_staticName);
  DDX_Control(pDX, IDC_EDEL_FORMS_RUNAPLI, m_checkRunApli);
}

BOOL CDataNewDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which binds the control members to their windows;
  // everything below relies on that.
  CSizingDlg::OnInitDialog();
  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_EDEL_ICON_25100), RT_GROUP_ICON);
  SetIcon(::LoadIcon(hRes, MAKEINTRESOURCE(IDI_EDEL_ICON_25100)), FALSE);
  hRes = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_EDEL_ICON_25049), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(IDI_EDEL_ICON_25049)), "帳票様式から新規作成",
                         "リストから新規に作成したい帳票を選んで、帳票名を入力し作成ボタンをクリックしてください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(60);
  m_header.MoveHeader(this);

  // The forms folder is made on first use, with its parents.
  CString strRoot = m_explorer.GetRootPath();
  if (!ExistPath(strRoot, 1)) CreateFolder(strRoot);

  m_explorer.Attach(this, &m_tree, &m_list, CFolderExplorer::kDialog);
  m_explorer.Start();
  m_explorer.SetListStyle();
  m_explorer.InitListView();
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < kColumns && pApp; ++i) {
    CString strKey;
    strKey.Format("%s%d", kColumnKey, i);
    // The present width is the default, so a column with no saved value stays as it is.
    int w = pApp->GetProfileInt("Size", strKey, m_list.GetColumnWidth(i));
    m_list.SetColumnWidth(i, w);
  }
  m_checkRunApli.SetCheck(pApp ? pApp->GetProfileInt("Setting", "DataNew_RunApli", 1) : 1);
  m_explorer.InitTreeImages();
  m_explorer.InitFolder();
  TreeExpand(m_explorer.GetRootItem());

  // Lays out at the template's size, with the splitter's placeholder still in use. If a saved
  // placement changes the size below, OnSize lays everything out again.
  ReSizeCtrl();
  m_tree.SelectItem(m_explorer.GetRootItem());
  if (pApp) {
    LPBYTE pData = nullptr;
    UINT nSize = 0;
    if (pApp->GetProfileBinary("Placement", kPlacementEntry, &pData, &nSize) && pData) {
      // A block of another size is ignored, as it cannot be copied into the structure. Only the
      // normal position is used, so a dialog closed while maximised reopens at its restored size.
      if (nSize == sizeof(WINDOWPLACEMENT)) {
        WINDOWPLACEMENT wp;
        memcpy(&wp, pData, sizeof wp);
        const RECT& r = wp.rcNormalPosition;
        if (r.right > r.left && r.bottom > r.top) MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
      }
      // GetProfileBinary allocates the buffer and the caller frees it, whether or not the size
      // matched.
      delete[] pData;
    }
  }
  m_editName.SetLimitText(256);

  // The template's placeholder only marks where the splitter goes. This comes after the layout and
  // the restored placement, so the rectangle taken here is the final one.
  if (CWnd* pHolder = GetDlgItem(IDC_EDEL_FORMS_SPLITTER)) {
    CRect rc = ChildRect(this, pHolder);
    pHolder->ShowWindow(SW_HIDE);
    // Gives up the ID so that the splitter can take it; from then on GetDlgItem and OnNotify find
    // the splitter under it.
    pHolder->SetDlgCtrlID(0);
    m_splitter.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_EDEL_FORMS_SPLITTER);
    // The tree can only be narrowed, by up to 150 pixels.
    m_splitter.SetRange(150, 0, -1);
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  m_nLastHeight = rcClient.Height();
  m_explorer.ShowFile(nullptr, 1, 0);
  // The button is hidden rather than destroyed, because ReSizeCtrl returns without doing anything
  // when it cannot find it.
  if (CWnd* p = GetDlgItem(IDC_EDEL_FORMS_RESET)) p->ShowWindow(SW_HIDE);
  return TRUE;
}

void CDataNewDlg::TreeExpand(HTREEITEM hItem) {
  if (!hItem) return;
  m_tree.Expand(hItem, TVE_EXPAND);
  // The children are looked up after the parent has been expanded, so items added during the
  // expansion are opened too.
  for (HTREEITEM h = m_tree.GetChildItem(hItem); h; h = m_tree.GetNextSiblingItem(h)) TreeExpand(h);
}

void CDataNewDlg::ReSizeCtrl() {
  CWnd* pOk = GetDlgItem(IDOK);
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  CWnd* pReset = GetDlgItem(IDC_EDEL_FORMS_RESET);
  // WM_SIZE can arrive while the dialog is still being created, before the controls are bound;
  // there is nothing to lay out then.
  if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd() || !m_editName.GetSafeHwnd() || !m_staticName.GetSafeHwnd() ||
      !m_checkRunApli.GetSafeHwnd() || !pOk || !pCancel || !pReset)
    return;
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  CRect rc;
  GetClientRect(&rc);
  int W = rc.Width(), H = rc.Height();
  CRect rTree = ChildRect(this, &m_tree), rOk = ChildRect(this, pOk), rEdit = ChildRect(this, &m_editName),
        rCheck = ChildRect(this, &m_checkRunApli), rLabel = ChildRect(this, &m_staticName);
  // The tree keeps its width T, so a wider dialog gives all the extra width to the list and the
  // fields beside the tree.
  int T = rTree.Width(), B = rOk.Height(), Wb = rOk.Width(), E = rEdit.Height(), C = rCheck.Height(),
      L = rLabel.Height();
  // The 70 leaves 10 pixels below the 60 pixel header. With H = 400 the tree is 310 high and ends
  // at 380, level with the bottom of the buttons.
  m_tree.MoveWindow(10, 70, T, H - 90, TRUE);
  // With W = 600 and T = 180 the list starts at 200 and is 390 wide, ending 10 pixels from the
  // right edge. The controls below it are placed upwards from the bottom edge, so the list alone
  // takes up a change in height.
  m_list.MoveWindow(T + 20, 70, W - T - 30, H - C - E - B - 140, TRUE);
  m_editName.MoveWindow(T + 20, H - 30 - E - B, W - T - 30, E, TRUE);
  m_staticName.MoveWindow(T + 20, H - L - E - B - 40, rLabel.Width(), L, TRUE);
  m_checkRunApli.MoveWindow(T + 20, H - L - C - E - B - 50, W - T - 30, C, TRUE);
  pOk->MoveWindow(W - 2 * Wb - 20, H - B - 20, Wb, B, TRUE);
  pCancel->MoveWindow(W - Wb - 10, H - B - 20, Wb, B, TRUE);
  pReset->MoveWindow(W - Wb - 10, H - L - E - B - 50, Wb, B, TRUE);
  if (m_splitter.GetSafeHwnd()) {
    // The splitter's own left edge is kept, since the user may have dragged it; only its height
    // follows the dialog.
    CRect rSplit = ChildRect(this, &m_splitter);
    m_splitter.MoveWindow(rSplit.left, 70, 5, H - 90, TRUE);
  } else if (CWnd* pHolder = GetDlgItem(IDC_EDEL_FORMS_SPLITTER)) {
    // Until the splitter exists, the placeholder is set in the 10 pixel gap between the tree,
    // which ends at T + 10, and the list, which starts at T + 20.
    pHolder->MoveWindow(T + 12, 70, 5, H - 90, TRUE);
  }
  Invalidate();
}

// The tree gets the delta and the controls to its right the opposite, so the total width is
// unchanged. A delta of -30 takes a tree of 180 to 150 and a list of 390 to 420, the same widths
// ReSizeCtrl would then compute. The buttons are placed from the right edge and stay put.
void CDataNewDlg::DoResize(int nDelta) {
  CSplitterControl::ChangeWidth(&m_tree, nDelta, CSplitterControl::SPF_LEFT);
  CSplitterControl::ChangeWidth(&m_list, -nDelta, CSplitterControl::SPF_RIGHT);
  CSplitterControl::ChangeWidth(&m_editName, -nDelta, CSplitterControl::SPF_RIGHT);
  CSplitterControl::ChangeWidth(&m_staticName, -nDelta, CSplitterControl::SPF_RIGHT);
  CSplitterControl::ChangeWidth(&m_checkRunApli, -nDelta, CSplitterControl::SPF_RIGHT);
  Invalidate();
  m_list.Invalidate();
  m_staticName.Invalidate();
  UpdateWindow();
}

void CDataNewDlg::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  ReSizeCtrl();
  if (m_splitter.GetSafeHwnd()) {
    CRect rc;
    GetClientRect(&rc);
    m_nLastHeight = rc.Height();
  }
}

void CDataNewDlg::OnSizing(UINT nSide, LPRECT pRect) {
  CSizingDlg::OnSizing(nSide, pRect);
  MinimumSizing(nSide, pRect, 600, 400);
}

void CDataNewDlg::OnTimer(UINT nIDEvent) {
  if (nIDEvent == CFolderExplorer::kTimerId)
    m_explorer.OnTimer(nIDEvent);
  else
    CSizingDlg::OnTimer(nIDEvent);
}

// Runs after 作成 and after cancelling alike, so the settings are saved either way. The child
// windows still exist during WM_DESTROY, which is why the column widths and the check box can be
// read here.
void CDataNewDlg::OnDestroy() {
  CWinApp* pApp = AfxGetApp();
  if (pApp) {
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    // GetWindowPlacement needs the length filled in beforehand.
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp))
      pApp->WriteProfileBinary("Placement", kPlacementEntry, reinterpret_cast<LPBYTE>(&wp), sizeof wp);
    for (int i = 0; i < kColumns && m_list.GetSafeHwnd(); ++i) {
      CString strKey;
      strKey.Format("%s%d", kColumnKey, i);
      pApp->WriteProfileInt("Size", strKey, m_list.GetColumnWidth(i));
    }
    if (m_checkRunApli.GetSafeHwnd()) pApp->WriteProfileInt("Setting", "DataNew_RunApli", m_checkRunApli.GetCheck());
  }
  m_explorer.OnDestroy();
  CSizingDlg::OnDestroy();
}

BOOL CDataNewDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pNM = reinterpret_cast<NMHDR*>(lParam);
  if (pNM && pNM->idFrom == IDC_EDEL_FORMS_SPLITTER && pNM->code == CSplitterControl::SPN_SIZED) {
    DoResize(reinterpret_cast<SPC_NMHDR*>(pNM)->delta);
    return TRUE;
  }
  // These two list clicks are taken before m_explorer is asked, so it does not see them; other
  // list notifications still reach it.
  if (pNM && pNM->hwndFrom == m_list.GetSafeHwnd()) {
    if (pNM->code == NM_CLICK) {
      OnClickList();
      return TRUE;
    }
    if (pNM->code == NM_RCLICK) {
      OnRclickList();
      return TRUE;
    }
  }
  if (pNM && pNM->hwndFrom == m_tree.GetSafeHwnd() && pNM->code == NM_RCLICK) {
    OnRclickTree();
    return TRUE;
  }
  if (pNM && m_explorer.OnNotify(pNM, pResult)) {
    // Another folder: the name typed for the old one no longer applies.
    if (pNM->hwndFrom == m_tree.GetSafeHwnd() && pNM->code == TVN_SELCHANGED) m_editName.SetWindowText("");
    return TRUE;
  }
  return CSizingDlg::OnNotify(wParam, lParam, pResult);
}

void CDataNewDlg::OnClickList() {
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  // A click on the empty part of the list clears the selection, and the name goes with it.
  if (!pos) {
    m_editName.SetWindowText("");
    return;
  }
  CString strName = m_list.GetItemText(m_list.GetNextSelectedItem(pos), 0);
  int nDot = strName.ReverseFind('.');
  // Drops the last extension only: "a.b.xls" gives "a.b". A name without a dot, or with its only
  // dot in front, is kept whole.
  m_editName.SetWindowText(nDot > 0 ? strName.Left(nDot) : strName);
}

void CDataNewDlg::EnablePopup(CMenu* pMenu) {
  int nSel = m_explorer.GetSelectCount();
  BOOL bRoot = m_explorer.CheckRootItem(m_explorer.m_hContextItem);
  BOOL bClip = ::IsClipboardFormatAvailable(CF_HDROP) || ::IsClipboardFormatAvailable(CF_BITMAP) ||
               ::IsClipboardFormatAvailable(CF_DIB);
  // One table serves both the tree's and the list's menu: EnableMenuItem does nothing for an ID
  // the menu lacks. Commands not named here keep the state the resource gives them.
  const struct {
    UINT id;
    BOOL enable;
  } rules[] = {{ID_EDEL_FOLDER_DELETE, !bRoot},     {ID_EDEL_FORM_COPY, nSel > 0},     {ID_EDEL_FORM_PASTE, bClip},
               {ID_EDEL_FORM_DELETE, nSel > 0},     {ID_EDEL_FORM_RENAME, nSel == 1},  {ID_EDEL_FORM_PROPERTY, nSel > 0}};
  for (const auto& r : rules) pMenu->EnableMenuItem(r.id, MF_BYCOMMAND | (r.enable ? MF_ENABLED : MF_GRAYED));
}

void CDataNewDlg::OnRclickTree() {
  CPoint pt;
  ::GetCursorPos(&pt);
  CPoint ptTree = pt;
  m_tree.ScreenToClient(&ptTree);
  UINT nFlags = 0;
  // A right-click does not select a tree item by itself. Selecting it first makes its folder the
  // current one before the menu opens; a click beside the items keeps the selection.
  if (HTREEITEM h = m_tree.HitTest(ptTree, &nFlags)) m_tree.SelectItem(h);
  HTREEITEM hContext = m_tree.GetDropHilightItem();
  // Must be set before EnablePopup, which uses it to grey the delete command for the root folder.
  m_explorer.m_hContextItem = hContext ? hContext : m_tree.GetSelectedItem();
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_FORMTREEMENU)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  EnablePopup(pPopup);
  // The dialog is the menu's owner, so the chosen command comes back through its message map.
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CDataNewDlg::OnRclickList() {
  CPoint pt;
  ::GetCursorPos(&pt);
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_FORMLISTMENU)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  EnablePopup(pPopup);
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

BOOL CDataNewDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter in the tree's label edit box ends the folder rename there rather
  // than pressing 作成.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam == VK_RETURN) {
    CEdit* pEdit = m_tree.GetSafeHwnd() ? m_tree.GetEditControl() : nullptr;
    // FALSE lets the key be dispatched to the edit box; the base class would treat it as dialog
    // input and press the default button. Without a label being edited, pEdit is null and Enter
    // works as usual.
    if (pEdit && pEdit->GetSafeHwnd() && ::GetFocus() == pEdit->GetSafeHwnd()) return FALSE;
  }
  return CSizingDlg::PreTranslateMessage(pMsg);
}

void CDataNewDlg::OnOK() {
  // Each failed check returns without calling the base class, so the dialog stays open and the
  // result members keep their old values.
  if (m_list.GetSelectedCount() != 1) {
    MessageBox("ファイルは１個だけ選択してください。", nullptr, MB_OK);
    return;
  }
  CString strName;
  m_editName.GetWindowText(strName);
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  // The path is the explorer's folder plus the text of column 0, so that column must hold the full
  // file name with its extension.
  CString strTemplate = m_explorer.GetPathName() + "\\" + m_list.GetItemText(m_list.GetNextSelectedItem(pos), 0);
  if (strName.IsEmpty()) {
    MessageBox("出力するファイル名が入力されていません。", nullptr, MB_OK);
    return;
  }
  if (HasInvalidNameChar(strName)) {
    MessageBox("ファイル名には次の文字は使えません。\n\t\\/：，；*?\\\"<>|", nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  m_strFileName = strName;
  m_strPathName = strTemplate;
  CSizingDlg::OnOK();
}
