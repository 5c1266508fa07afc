/*
 * Shows the files recorded under a document node as a list beside edit fields for the selected
 * file, on a page held by a property sheet inside a scroll view. SetData makes one heap-allocated
 * CItemData per child node and keeps it as the row's item data; a 50 ms timer then fills in
 * numbers and icons. List notifications load the selected node into the fields, while frame
 * messages and commands reach the page through the view. m_bUpdating mutes selection handling
 * while code edits rows. The sheet may be built late, on the first request for its page.
 */
#include "OrgFilePage.h"

#include <shellapi.h>
#include <stdlib.h>

#include <edelres/EdelResId.h>
#include <widgets/SheetInPane.h>

#include "BaseDoc.h"
#include "DocUtil.h"
#include "DragDropPayload.h"
#include "IMapi.h"
#include "NodeOb.h"
#include "PathFunc.h"
#include "ShellFileOps.h"
#include "XRegKey.h"

namespace {
const char kOrgFileChild[] = "オリジナルファイル情報";
enum { IDC_LIST = 25016, IDC_SPLIT = 25005 };
enum { kColNo = 0, kColName = 1 };
// Both tables share one index with Label and Field: 0 version, 1 content, 2 m_edJpName, 3 to 5
// spare. DoDataExchange binds either all six or the first two, so the order must stay the same in
// all of these places.
const UINT kLabelIds[6] = {25019, 1141, 25182, 25183, 25184, 25185};
const UINT kFieldIds[6] = {25017, 25018, 25158, 25159, 25160, 25161};

CString FilePathOf(CNodeOb* pFile) {
  CString s;
  if (pFile) pFile->GetChildText("file_path", &s);
  return s;
}

CString NumberOf(CNodeOb* pFile) {
  CString s;
  if (pFile) pFile->GetAttValue("no", &s);
  return s;
}
}  // namespace

// ---- Page ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COrgFilePageCommon, CPropertyPage)
IMPLEMENT_DYNCREATE(COrgFilePage16Base, COrgFilePageCommon)
IMPLEMENT_DYNCREATE(COrgFilePageBase, COrgFilePageCommon)

BEGIN_MESSAGE_MAP(COrgFilePageCommon, CPropertyPage)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

COrgFilePageCommon::COrgFilePageCommon(UINT nIDTemplate, int bSpareFields)
    : CPropertyPage(nIDTemplate), m_bSpareFields(bSpareFields) {}

// The derived constructors allocate the drop target that OnCreate registers; this destructor frees
// it for both.
COrgFilePageCommon::~COrgFilePageCommon() { delete m_pDropTarget; }

COrgFilePage16Base::COrgFilePage16Base() : COrgFilePageCommon(IDD_EDEL_ORGFILE_03, 1) {
  m_pDropTarget = new COrgFile16DropTarget;
}
COrgFilePageBase::COrgFilePageBase() : COrgFilePageCommon(IDD_EDEL_ORGFILE_02, 0) {
  m_pDropTarget = new COrgFileDropTarget;
}

// Callers keep i within 0 to 5. From 3 on it indexes the spare array, so 5 gives m_edSpare[2].
CClrEdit* COrgFilePageCommon::Field(int i) {
  switch (i) {
    case 0: return &m_edVersion;
    case 1: return &m_edContent;
    case 2: return &m_edJpName;
    default: return &m_edSpare[i - 3];
  }
}
CStatic* COrgFilePageCommon::Label(int i) {
  switch (i) {
    case 0: return &m_stVersion;
    case 1: return &m_stContent;
    case 2: return &m_stJpName;
    default: return &m_stSpare[i - 3];
  }
}

void COrgFilePageCommon::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_listCtrl);
  int n = m_bSpareFields ? 6 : 2;
  for (int i = 0; i < n; ++i) DDX_Control(pDX, kLabelIds[i], *Label(i));
  for (int i = 0; i < n; ++i) DDX_Control(pDX, kFieldIds[i], *Field(i));
}

CMainFrameBase* COrgFilePageCommon::GetFrame() { return DYNAMIC_DOWNCAST(CMainFrameBase, AfxGetMainWnd()); }
CBaseDoc* COrgFilePageCommon::GetDoc() {
  CMainFrameBase* pFrame = GetFrame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}
int COrgFilePageCommon::IsReadOnly() {
  CBaseDoc* pDoc = GetDoc();
  // Without a document the page counts as writable.
  return pDoc ? pDoc->IsReadOnlyCon() : 0;
}

CString COrgFilePageCommon::FullPath(const CItemData* pData) {
  // A null record or an empty path gives an empty string rather than the bare data folder;
  // BuildDragData, SendMailOrg and NoteDropRecorded test for it and leave such a file out.
  if (!pData || pData->m_strPath.IsEmpty()) return CString();
  CBaseDoc* pDoc = GetDoc();
  CString s;
  s.Format("%s\\%s", pDoc ? (LPCTSTR)pDoc->GetDataPath() : "", (LPCTSTR)pData->m_strPath);
  return s;
}

BOOL COrgFilePageCommon::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (CWnd* pHolder = GetDlgItem(IDC_SPLIT)) {
    CRect rc;
    pHolder->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The splitter takes over the rectangle and the id of the placeholder control, so its
    // notifications reach WindowProc as IDC_SPLIT.
    m_wndSplitter.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_SPLIT);
    m_wndSplitter.SetRange(200, 400);
    m_wndSplitter.SetStyle(CSplitterControl::SPS_VERTICAL);
  }
  SetDataType();
  // Six fields take part for type 2 on a form with spare fields, three for another type on that
  // form, and two on the form without them.
  int n = m_nDataType == 2 && m_bSpareFields ? 6 : (m_bSpareFields ? 3 : 2);
  CNodeOb* pCtrl = GetCtrlData();
  CNodeOb* pExplain = GetExplainData();
  CNodeOb* pHistory = GetHistoryData();
  CNodeOb* pCandidate = GetCandidateData();
  for (int i = 0; i < n; ++i) {
    if (pCtrl) Field(i)->SetCtrlInfo(pCtrl);
    if (pExplain) Field(i)->SetExplainData(pExplain);
    if (pHistory) Field(i)->SetHistoryData(pHistory);
    if (pCandidate) Field(i)->SetCandidateData(pCandidate);
  }
  // The stored width must be back before ReSizeCtrl runs, since that method takes the list's
  // current width as the base for placing everything else.
  RestoreListCtrlWidth();
  SetListStyle();
  SetColumn();
  ReSizeCtrl();
  ShowView(0);
  // For another type than 2 the last three fields are bound but got no control data above, so they
  // are hidden and disabled.
  if (m_bSpareFields && m_nDataType != 2)
    for (int i = 3; i < 6; ++i) {
      Label(i)->ShowWindow(SW_HIDE);
      Label(i)->EnableWindow(FALSE);
      Field(i)->ShowWindow(SW_HIDE);
      Field(i)->EnableWindow(FALSE);
    }
  return TRUE;
}

void COrgFilePageCommon::SetListStyle() {
  if (CBaseDoc* pDoc = GetDoc())
    if (CImageList* pImages = pDoc->GetSysImageList()) m_listCtrl.SetImageList(pImages, LVSIL_SMALL);
  m_listCtrl.ModifyStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS);
  m_listCtrl.SetExtendedStyle(0x231);
  m_listCtrl.SetPaintNo1Item(TRUE);
}

void COrgFilePageCommon::SetColumn() {
  // "No" shows first; the list keeps its columns in the order shown.
  m_listCtrl.InsertColumn(kColNo, "No", LVCFMT_CENTER, 30);
  m_listCtrl.InsertColumn(kColName, "ファイル名", LVCFMT_LEFT, 170);
}

void COrgFilePageCommon::RestoreListCtrlWidth() {
  if (!m_listCtrl.GetSafeHwnd()) return;
  CRect rc;
  m_listCtrl.GetWindowRect(&rc);
  CString entry;
  entry.Format("OrgFilePageListCtrlWidth_%s", (LPCTSTR)m_strDataName);
  // The entry name contains m_strDataName, so pages with different data names keep separate
  // widths. Without a stored value the list keeps the width it has on the form.
  int w = AfxGetApp() ? (int)AfxGetApp()->GetProfileInt("Size", entry, rc.Width()) : rc.Width();
  ScreenToClient(&rc);
  m_listCtrl.MoveWindow(rc.left, rc.top, w, rc.Height());
}

void COrgFilePageCommon::SaveListCtrlWidth() {
  if (!m_listCtrl.GetSafeHwnd() || !AfxGetApp()) return;
  CRect rc;
  m_listCtrl.GetWindowRect(&rc);
  CString entry;
  entry.Format("OrgFilePageListCtrlWidth_%s", (LPCTSTR)m_strDataName);
  AfxGetApp()->WriteProfileInt("Size", entry, rc.Width());
}

void COrgFilePageCommon::ReSizeCtrl() {
  int n = m_bSpareFields ? 6 : 2;
  // WM_SIZE can arrive before the controls are attached or the splitter is made; nothing is moved
  // until every window used below exists.
  if (!m_listCtrl.GetSafeHwnd() || !m_wndSplitter.GetSafeHwnd() || !GetDlgItem(IDC_SPLIT)) return;
  for (int i = 0; i < n; ++i)
    if (!Label(i)->GetSafeHwnd() || !Field(i)->GetSafeHwnd()) return;
  CRect rcClient, rcList;
  GetClientRect(&rcClient);
  m_listCtrl.GetWindowRect(&rcList);
  int W = rcClient.Width(), H = rcClient.Height(), L = rcList.Width();
  CSize s[6];
  for (int i = 0; i < n; ++i) {
    CRect rc;
    Label(i)->GetClientRect(&rc);
    s[i] = rc.Size();
  }
  CRect rcEdit;
  m_edVersion.GetWindowRect(&rcEdit);
  int e = rcEdit.Height();
  m_listCtrl.MoveWindow(2, 2, L, H);
  // The fields start to the right of the content label and end 8 pixels before the page's edge.
  // With W 600, a list width of 200 and that label 60 wide, labels start at 214 and fields at 279
  // with a width of 313, which ends at 592.
  int lx = L + 14, fx = L + 14 + s[1].cx + 5, fw = W - fx - 8;
  if (m_bSpareFields) {
    // Each row's position adds up the label heights above it. With labels 12 high the labels stand
    // at 10, 34 and 58 and the fields at 8, 32 and 54.
    int y[3] = {10, s[0].cy + 22, s[0].cy + s[1].cy + 34};
    int fy[3] = {8, s[0].cy + 20, s[0].cy + s[1].cy + 30};
    for (int i = 0; i < 3; ++i) {
      Label(i)->MoveWindow(lx, y[i], s[i].cx, s[i].cy);
      Field(i)->MoveWindow(fx, fy[i], fw, e);
    }
    if (m_nDataType == 2) {
      // The three spare rows continue below and all use the size of the first spare label. With
      // labels 12 high they stand at 80, 102 and 124, each field 2 pixels higher.
      int a = s[0].cy + s[1].cy + s[2].cy + 44, b = a + s[3].cy + 10;
      int sy[3] = {a, b, b + s[3].cy + 10};
      for (int i = 0; i < 3; ++i) {
        Label(3 + i)->MoveWindow(lx, sy[i], s[3].cx, s[3].cy);
        Field(3 + i)->MoveWindow(fx, sy[i] - 2, fw, e);
      }
    }
  } else {
    Label(0)->MoveWindow(lx, 20, s[0].cx, s[0].cy);
    Label(1)->MoveWindow(lx, s[0].cy + 40, s[1].cx, s[1].cy);
    Field(0)->MoveWindow(fx, 18, fw, e);
    Field(1)->MoveWindow(fx, s[0].cy + 40, fw, e);
  }
  GetDlgItem(IDC_SPLIT)->MoveWindow(L + 2, 0, 5, H);
  m_wndSplitter.MoveWindow(L + 2, 0, 5, H);
  Invalidate();
}

// Follows the splitter without a full layout: for nDelta 20 the list gets 20 wider, the labels
// move 20 to the right and the fields lose 20 of their width. A negative nDelta does the reverse.
void COrgFilePageCommon::DoResize(int nDelta) {
  CSplitterControl::ChangeWidth(&m_listCtrl, nDelta, CSplitterControl::SPF_LEFT);
  int n = FieldCount();
  for (int i = 0; i < n; ++i) {
    CSplitterControl::ChangePos(Label(i), nDelta, 0);
    CSplitterControl::ChangeWidth(Field(i), -nDelta, CSplitterControl::SPF_RIGHT);
  }
  Invalidate();
  UpdateWindow();
}

// Shows or hides the labels and fields, not the list. They are disabled along with hiding, so the
// keyboard cannot reach a hidden field.
void COrgFilePageCommon::ShowView(int bShow) {
  int n = FieldCount();
  for (int i = 0; i < 2; ++i)
    if (!Label(i)->GetSafeHwnd() || !Field(i)->GetSafeHwnd()) return;
  for (int i = 0; i < n; ++i) {
    if (!Label(i)->GetSafeHwnd() || !Field(i)->GetSafeHwnd()) continue;
    Label(i)->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    Label(i)->EnableWindow(bShow);
    Field(i)->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    Field(i)->EnableWindow(bShow);
  }
}

// Makes pNode the current file and loads it into the fields. A null node changes nothing, so a
// caller that wants no current file clears m_pCurFileNode itself, as OnNotify does.
void COrgFilePageCommon::SetFileData(CNodeOb* pNode) {
  if (!pNode) return;
  m_pCurFileNode = pNode;
  m_edContent.SetDataToCtrl(pNode);
  m_edVersion.SetDataToCtrl(pNode);
  int n = FieldCount();
  for (int i = 2; i < n; ++i) Field(i)->SetDataToCtrl(pNode);
}

int COrgFilePageCommon::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CPropertyPage::OnCreate(lpCreateStruct) == -1) return -1;
  ResumeTimer();
  // If registration fails the user is told, but the page is still created and works without
  // dropping.
  if (!m_pDropTarget || !m_pDropTarget->Register(this))
    AfxMessageBox("ﾄﾞﾛｯﾌﾟﾀｰｹﾞｯﾄの登録に失敗しました。", MB_ICONERROR);
  return 0;
}

void COrgFilePageCommon::OnDestroy() {
  CPropertyPage::OnDestroy();
  // Child windows outlive their parent's WM_DESTROY, so the list can still be measured here and
  // its records freed afterwards.
  SaveListCtrlWidth();
  SuspendTimer();
  DeleteAllItemData(1);
  DragWindowForget(this);
}

// The window handle serves as timer id. SuspendTimer sets m_nTimer to 0, so calling it twice kills
// the timer once.
void COrgFilePageCommon::ResumeTimer() { m_nTimer = SetTimer((UINT_PTR)m_hWnd, 50, nullptr); }
void COrgFilePageCommon::SuspendTimer() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
}

void COrgFilePageCommon::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

void COrgFilePageCommon::OnPaint() {
  CPaintDC dc(this);
  if (!m_listCtrl.GetSafeHwnd()) return;
  CRect rc, rcList;
  GetClientRect(&rc);
  m_listCtrl.GetWindowRect(&rcList);
  ScreenToClient(&rcList);
  // The sunken frame covers the part to the right of the list, where the fields stand.
  rc.left = rcList.right + ::GetSystemMetrics(SM_CXEDGE);
  dc.DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
}

void COrgFilePageCommon::OnTimer(UINT) { RefreshStep(); }

// Fills the number and icon that InsertFile left out. Returns 1 only if it did this work now; a
// row without a record or one already filled gives 0, which is how RefreshStep notices that
// nothing is left to do.
int COrgFilePageCommon::ShowFileInfo(int nItem, int nCount) {
  auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(nItem));
  if (!p || p->m_bFilled) return 0;
  CString strPath = FullPath(p);
  CString name = m_listCtrl.GetItemText(nItem, kColName);
  if (CMainFrameBase* pFrame = GetFrame()) {
    CString msg;
    msg.Format("読み込み中(%d/%d)... '%s'", nItem + 1, nCount, (LPCTSTR)name);
    pFrame->SetMessageText(msg);
  }
  m_listCtrl.SetItemText(nItem, kColNo, NumberOf(p->m_pNode));
  SHFILEINFOA info = {};
  // The icon is looked up by file name and the given attribute, so the file itself need not be
  // there.
  SHGetFileInfo(strPath, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
  LVITEM item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = nItem;
  item.iImage = info.iIcon;
  m_listCtrl.SetItem(&item);
  p->m_bFilled = 1;
  return 1;
}

void COrgFilePageCommon::RefreshStep() {
  CMainFrameBase* pFrame = GetFrame();
  // Only the page's own reading message is erased: another message (a
  // save's) stays, where clearing the bar at every tick would wipe it.
  if (pFrame && pFrame->IsBusy()) {
    pFrame->EraseStatusMessage();
    return;
  }
  int nCount = m_listCtrl.GetItemCount();
  // One tick works for little more than 500 ms and then returns, so the window stays responsive;
  // the next tick goes on, because filled rows are passed over quickly. The unsigned subtraction
  // stays right when the tick count wraps around.
  DWORD start = ::GetTickCount();
  int bLoaded = 0;
  int top = m_listCtrl.GetTopIndex();
  int end = top + m_listCtrl.GetCountPerPage();
  if (end > nCount) end = nCount;
  // The rows in view come first, so the user sees complete lines before the rest of a long list is
  // read.
  for (int i = top; i < end; ++i)
    if (ShowFileInfo(i, nCount)) {
      bLoaded = 1;
      if (::GetTickCount() - start > 500) return;
    }
  // The whole list is walked only in a tick that found nothing to fill among the rows in view.
  if (bLoaded) return;
  start = ::GetTickCount();
  for (int i = 0; i < nCount; ++i)
    if (ShowFileInfo(i, nCount)) {
      bLoaded = 1;
      if (::GetTickCount() - start > 500) return;
    }
  if (bLoaded) return;
  if (pFrame && nCount) pFrame->EraseStatusMessage();
}

// Adds a row with just the file name and hands it pData. On failure the result is -1 and the
// record still belongs to the caller, who must free it. The flag is set back to 0 at the end, so a
// caller that needs it raised must set it again.
int COrgFilePageCommon::InsertFile(int nItem, CItemData* pData) {
  if (!pData || nItem < 0) return -1;
  m_bUpdating = 1;
  int n = m_listCtrl.InsertItem(nItem, "");
  if (n >= 0) {
    m_listCtrl.SetItemText(n, kColName, splitename(FullPath(pData)));
    m_listCtrl.SetItemData(n, reinterpret_cast<DWORD_PTR>(pData));
  }
  m_bUpdating = 0;
  return n;
}

// Compares pointers and does not read through p, so it can also tell whether a remembered record
// still has a row.
int COrgFilePageCommon::FindItemData(const CItemData* p) {
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i)
    if (reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i)) == p) return i;
  return -1;
}

int COrgFilePageCommon::SetData(CNodeOb* pNode) {
  if (!pNode || !GetSafeHwnd()) return 0;
  // The records are freed and the item data zeroed before the rows go, since DeleteAllItems alone
  // would leak them.
  DeleteAllItemData(1);
  m_bUpdating = 1;
  m_listCtrl.DeleteAllItems();
  m_bUpdating = 0;
  CNodeList files(0);
  pNode->GetChildNodes(kOrgFileChild, &files);
  for (CNodeOb* pChild : files.Items()) {
    auto* p = new CItemData;
    p->m_strPath = FilePathOf(pChild);
    p->m_pNode = pChild;
    if (InsertFile(m_listCtrl.GetItemCount(), p) < 0) delete p;
  }
  // No row is selected after loading, so there is no file for the fields to show.
  ShowView(0);
  return 0;
}

// Adds the row to the selection without clearing the others; an index out of range gives -1.
int COrgFilePageCommon::SelectItemIndex(int nItem) {
  if (nItem < 0 || nItem >= m_listCtrl.GetItemCount()) return -1;
  m_listCtrl.SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
  return nItem;
}

void COrgFilePageCommon::SelectItem(CNodeOb* pNode) {
  // Clearing the old selection is muted; selecting the new row is not, so that its notification
  // loads the fields through OnNotify.
  m_bUpdating = 1;
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) m_listCtrl.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_bUpdating = 0;
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) {
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    if (p && p->m_pNode == pNode) {
      m_listCtrl.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_listCtrl.EnsureVisible(i, FALSE);
      break;
    }
  }
}

void COrgFilePageCommon::UnSelectAllItems() {
  if (!GetSafeHwnd()) return;
  // Not muted, so the notifications also hide the fields and clear the current node.
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) m_listCtrl.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void COrgFilePageCommon::SelectAll() {
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) m_listCtrl.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

int COrgFilePageCommon::GetSelectedItemNodes(CNodeList* pList) {
  if (!pList) return 0;
  pList->RemoveAll(1);
  int n = 0;
  for (int i = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_listCtrl.GetNextItem(i, LVNI_SELECTED)) {
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    if (p && p->m_pNode) {
      pList->AddTail(p->m_pNode);
      ++n;
    }
  }
  return n;
}

void COrgFilePageCommon::DelSelectedItems(CNodeList* pList) {
  if (!pList) return;
  // The nodes are handed to the caller before the rows and their records disappear; afterwards the
  // list could no longer tell which files were chosen.
  GetSelectedItemNodes(pList);
  CMainFrameBase* pFrame = GetFrame();
  if (pFrame) pFrame->SetBusy(1);
  m_bUpdating = 1;
  // Runs from the end, because deleting row i moves up every row after it. With rows 1 and 2
  // selected, going upwards would skip the second.
  for (int i = m_listCtrl.GetItemCount() - 1; i >= 0; --i) {
    if (!(m_listCtrl.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    delete reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    // Zeroed before the deletion so that nothing called meanwhile finds the freed record.
    m_listCtrl.SetItemData(i, 0);
    m_listCtrl.DeleteItem(i);
  }
  m_bUpdating = 0;
  m_pCurFileNode = nullptr;
  if (pFrame) pFrame->SetBusy(0);
}

// Looks among the selected rows only; a node whose row is not selected stays in the list.
void COrgFilePageCommon::DelItem(CNodeOb* pNode) {
  for (int i = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_listCtrl.GetNextItem(i, LVNI_SELECTED)) {
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    if (p && p->m_pNode == pNode) {
      if (m_pCurFileNode == pNode) m_pCurFileNode = nullptr;
      delete p;
      m_listCtrl.SetItemData(i, 0);
      m_listCtrl.DeleteItem(i);
      // Returning at once matters: p is freed and the following row has taken index i.
      return;
    }
  }
}

// Refills pList with the nodes in the order the rows now show, which is how a new order leaves the
// page.
void COrgFilePageCommon::FilelistSet(CNodeList* pList) {
  if (!pList) return;
  pList->RemoveAll(0);
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) {
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    if (p && p->m_pNode) pList->AddTail(p->m_pNode);
  }
}

// Tells whether the numbers shown run 1, 2, 3 from the top. The column is found by its title and
// not by index; without such a column the answer is 1, meaning in order.
int COrgFilePageCommon::ListExactNum(CListCtrl* pList) {
  CHeaderCtrl* pHeader = pList->GetHeaderCtrl();
  int nCol = -1;
  for (int c = 0; pHeader && c < pHeader->GetItemCount(); ++c) {
    char buf[64] = {};
    HDITEM hd = {};
    hd.mask = HDI_TEXT;
    hd.pszText = buf;
    hd.cchTextMax = sizeof buf;
    if (pHeader->GetItem(c, &hd) && CString(buf) == "No") {
      nCol = c;
      break;
    }
  }
  if (nCol < 0) return 1;
  // Rows showing 2, 1, 3 fail at the first row. An empty cell reads as 0 and so counts as out of
  // order too.
  for (int i = 0; i < pList->GetItemCount(); ++i)
    if (atoi(pList->GetItemText(i, nCol)) != i + 1) return 0;
  return 1;
}

int COrgFilePageCommon::UpdateFilelistSet() {
  // Offered only when there is something to store: a writable document, two rows or more, and an
  // order that differs from the numbers.
  return !IsReadOnly() && m_listCtrl.GetItemCount() >= 2 && !ListExactNum(&m_listCtrl) ? 1 : 0;
}

// Puts the given records in front of row nTarget, or at the end for -1, keeping their order in
// pRecords. The records themselves survive; only their rows are removed and made again.
int COrgFilePageCommon::MoveItem(int nTarget, CItemDataList* pRecords) {
  if (!pRecords) return 1;
  // The target is remembered as a record because row numbers shift during removal. Moving A before
  // C in A B C D: C drops from row 2 to row 1, A goes in at 1, and the result is B A C D.
  CItemData* pTarget = nTarget >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(nTarget)) : nullptr;
  m_bUpdating = 1;
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CItemData* p = pRecords->GetAt(i);
    // The new row starts with a name only, so the timer has to fill number and icon again.
    p->m_bFilled = 0;
    int row = FindItemData(p);
    if (row >= 0) {
      m_listCtrl.SetItemData(row, 0);
      m_listCtrl.DeleteItem(row);
    }
  }
  m_bUpdating = 0;
  int at = pTarget ? FindItemData(pTarget) : -1;
  if (at < 0) at = m_listCtrl.GetItemCount();
  for (int i = 0; i < pRecords->GetCount(); ++i)
    if (InsertFile(at, pRecords->GetAt(i)) >= 0) ++at;
  return 1;
}

int COrgFilePageCommon::SingleSelected() {
  // Gives -1 for no selection as well as for several rows, so the callers need one test for both.
  return SelectedCount() == 1 ? m_listCtrl.GetNextItem(-1, LVNI_SELECTED) : -1;
}

int COrgFilePageCommon::CanUpMove() {
  int n = SingleSelected();
  return n > 0 && m_listCtrl.GetItemCount() > 1 ? 1 : 0;
}
int COrgFilePageCommon::CanDownMove() {
  int n = SingleSelected();
  int c = m_listCtrl.GetItemCount();
  return n >= 0 && c > 1 && n < c - 1 ? 1 : 0;
}

namespace {
// Expects exactly one selected row, which CanUpMove and CanDownMove have checked for the callers.
void MoveOne(COrgFilePageCommon* pPage, int nTarget) {
  CListCtrl* pList = pPage->GetListCtrl();
  int n = pList->GetNextItem(-1, LVNI_SELECTED);
  auto* p = reinterpret_cast<CItemData*>(pList->GetItemData(n));
  if (!p) return;
  CItemDataList list(0);
  list.Add(p);
  pPage->MoveItem(nTarget, &list);
  // The row was made anew and lost its selection. Selecting it again keeps repeated moves on the
  // same file and, being unmuted, reloads the fields.
  for (int i = 0; i < pList->GetItemCount(); ++i)
    if (reinterpret_cast<CItemData*>(pList->GetItemData(i)) == p) {
      pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      pList->EnsureVisible(i, FALSE);
    }
}
}  // namespace

void COrgFilePageCommon::UpMoveTop() {
  if (CanUpMove()) MoveOne(this, 0);
}
void COrgFilePageCommon::UpMove() {
  if (CanUpMove()) MoveOne(this, SingleSelected() - 1);
}
void COrgFilePageCommon::DownMove() {
  if (!CanDownMove()) return;
  // MoveItem inserts in front of its target, so one step down means the row after next. With four
  // rows, row 1 goes before row 3; for row 2 the sum is 4, past the last row, so -1 sends it to
  // the end.
  int n = SingleSelected() + 2;
  MoveOne(this, n < m_listCtrl.GetItemCount() ? n : -1);
}
void COrgFilePageCommon::DownMoveEnd() {
  if (CanDownMove()) MoveOne(this, -1);
}

// ---- Drag and drop ----

// Whether a point of the list's client area lies above the first row, on
// the header.
static bool AboveRows(CListCtrl& list, CPoint pt) {
  CRect first;
  return list.GetItemCount() && list.GetItemRect(0, &first, LVIR_BOUNDS) && pt.y < first.top;
}

// Turns a point in page coordinates into the row to insert before; -1 stands for the end. MoveItem
// accepts that value directly, while DropFiles replaces it with the row count.
int COrgFilePageCommon::GetInsertIndex(CPoint point) {
  CPoint pt = point;
  ClientToScreen(&pt);
  m_listCtrl.ScreenToClient(&pt);
  int nCount = m_listCtrl.GetItemCount();
  if (!nCount) return -1;
  if (AboveRows(m_listCtrl, pt)) return 0;
  int n = m_listCtrl.HitTest(pt);
  if (n < 0) return -1;  // below the last row: the end
  CRect rc;
  m_listCtrl.GetItemRect(n, &rc, LVIR_BOUNDS);
  // For a row n from 40 to 60, y 45 inserts before it and y 55 after it, as n + 1.
  if (pt.y > rc.top + rc.Height() / 2 && pt.y < rc.bottom) ++n;
  return n >= nCount ? -1 : n;
}

CRect COrgFilePageCommon::GetDragDrawLine(CPoint point) {
  CRect none;
  int nCount = m_listCtrl.GetItemCount();
  // An empty rectangle tells DragOver that there is no line to draw.
  if (!nCount) return none;
  CPoint pt = point;
  ClientToScreen(&pt);
  m_listCtrl.ScreenToClient(&pt);
  int n = m_listCtrl.HitTest(pt);
  // Outside the rows the line goes to the nearest one: the first when the point is on the header,
  // otherwise the last.
  if (n < 0) n = AboveRows(m_listCtrl, pt) ? 0 : nCount - 1;
  CRect rc, client;
  m_listCtrl.GetItemRect(n, &rc, LVIR_BOUNDS);
  m_listCtrl.GetClientRect(&client);
  int y = pt.y < rc.top + rc.Height() / 2 ? rc.top : rc.bottom;
  // A band two pixels high across the list's width, converted to page coordinates because DragOver
  // paints with the page's own DC.
  CRect band(0, y - 1, client.Width(), y + 1);
  m_listCtrl.ClientToScreen(&band);
  ScreenToClient(&band);
  return band;
}

void COrgFilePageCommon::DeleteDragLine() {
  if (m_rcDragLine.IsRectEmpty()) return;
  // The line was painted over the list, a child window, so the children are redrawn as well, and
  // at once, before a new line is drawn elsewhere.
  RedrawWindow(&m_rcDragLine, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  m_rcDragLine.SetRectEmpty();
}

DROPEFFECT COrgFilePageCommon::DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  CRect band = GetDragDrawLine(point);
  if (!band.IsRectEmpty()) {
    // The old line is wiped only when the position changes, which avoids flicker while the mouse
    // stays over one half of a row.
    if (band != m_rcDragLine) DeleteDragLine();
    CClientDC dc(this);
    dc.FillSolidRect(&band, RGB(255, 0, 0));
    m_rcDragLine = band;
  }
  if (IsReadOnly()) return DROPEFFECT_NONE;
  CRect rc;
  m_listCtrl.GetClientRect(&rc);
  m_listCtrl.ClientToScreen(&rc);
  ScreenToClient(&rc);
  if (!rc.PtInRect(point)) return DROPEFFECT_NONE;
  // The private formats are tested before CF_HDROP, in line with OnDrop, so the cursor shows the
  // effect that the drop will have.
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvNoRegistFile);
    CDragDropNoRegFile files;
    DROPEFFECT e = DROPEFFECT_NONE;
    if (files.Attach(h) && files.GetSize()) {
      // The first path stands for the whole payload: it must exist and not be a folder. Shift
      // gives the link effect, which OnDrop treats as a move, and otherwise the files are copied.
      CString path = files.GetPath(0);
      if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && !IsFolder(path))
        e = (dwKeyState & MK_SHIFT) ? DROPEFFECT_LINK : DROPEFFECT_COPY;
    }
    files.Empty();
    if (h) ::GlobalFree(h);
    return e;
  }
  if (pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode)) {
    // Rows reorder only within the page that dragged them.
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvOrgFileNode);
    CDragDropNode node;
    DROPEFFECT e = node.Attach(h) && node.IsFromWindow(this) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    node.Empty();
    if (h) ::GlobalFree(h);
    return e;
  }
  if (pDataObject->IsDataAvailable(CF_HDROP)) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

// Returns 0 when the payload did not come from this page and 1 otherwise, even if no row was
// moved.
int COrgFilePageCommon::DropNode(void* hPayload, DROPEFFECT dropEffect, CPoint point) {
  CDragDropNode node;
  if (!node.Attach(hPayload) || !node.IsFromWindow(this)) return 0;
  if (dropEffect == DROPEFFECT_LINK) {
    CItemDataList moved(0);
    for (int i = 0; i < node.GetSize(); ++i) {
      auto* p = static_cast<CItemData*>(m_dragIds.Find(node[i].dwData));
      // The payload carries ids, not pointers. An id counts only if it is known, its record still
      // has a row, and it was not already taken, so rows removed since the drag began are left
      // out.
      if (p && FindItemData(p) >= 0 && moved.Find(p) < 0) moved.Add(p);
    }
    if (moved.GetCount()) MoveItem(GetInsertIndex(point), &moved);
  }
  node.Empty();
  return 1;
}

int COrgFilePageCommon::DropFiles(CStringArray* pPaths, DROPEFFECT dropEffect, CPoint point) {
  // Cleared before any early return, so OnDrop cannot see the result of an earlier drop.
  m_dropRecorded.RemoveAll();
  if (!pPaths || (dropEffect != DROPEFFECT_COPY && dropEffect != DROPEFFECT_LINK)) return 1;
  // The page's parent is the sheet and the sheet's parent is the view, which knows the window that
  // does the adding.
  auto* pView = DYNAMIC_DOWNCAST(COrgFileViewCommon, GetParent() ? GetParent()->GetParent() : nullptr);
  CWnd* pInput = pView ? pView->GetInputWnd() : nullptr;
  if (!pInput || !pInput->GetSafeHwnd()) return 1;
  int at = GetInsertIndex(point);
  if (at < 0) at = m_listCtrl.GetItemCount();
  // pCell carries data both ways: it goes out holding the path array and comes back holding a node
  // list. If it still points at the paths, the request was not answered. SendMessage returns after
  // the handler is done, so locals are enough.
  void* pCell = pPaths;
  FRAME_ADDFILES_DATA request = {&pCell, nullptr, nullptr};
  pInput->SendMessage(WM_FRAME_ADDFILES, reinterpret_cast<WPARAM>(&request), 0);
  if (pCell == pPaths) return 1;
  auto* pNodes = static_cast<CNodeList*>(pCell);
  if (!pNodes) return 1;
  for (int i = 0; i < pNodes->GetCount(); ++i) {
    CNodeOb* pNode = pNodes->GetObjectA(i);
    if (!pNode) continue;
    auto* p = new CItemData;
    p->m_strPath = FilePathOf(pNode);
    p->m_pNode = pNode;
    NoteDropRecorded(*pPaths, FullPath(p));
    // The position advances with each row added, so several files keep the order of the node list.
    if (InsertFile(at, p) >= 0) ++at;
    else delete p;
  }
  // The returned list object belongs to this method, which empties it and then frees it; the rows
  // go on using the nodes.
  pNodes->RemoveAll(0);
  delete pNodes;
  return 1;
}

void COrgFilePageCommon::NoteDropRecorded(const CStringArray& paths, const CString& strRecordFile) {
  // The record keeps the dropped file's name; its file must be there, and
  // must not be the dropped file itself.
  DWORD attr = strRecordFile.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(strRecordFile);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
  CString strName = splitename(strRecordFile);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    // OnDrop has the listed files removed from their folder after a move, so a path is noted only
    // when it has the record's name and is a different file. The first such path is enough for one
    // record.
    if (splitename(paths[i]) != strName || PathsDiffer(paths[i], strRecordFile) == 0) continue;
    AddUniquePath(m_dropRecorded, paths[i]);
    return;
  }
}

// Offers the selection twice: as file paths for other programs, and as ids for reordering within
// this page.
void COrgFilePageCommon::BuildDragData(COleDataSource& source) {
  CStringArray paths;
  CDragDropNode node(64);
  node.SetSender(this);
  // Ids from the previous drag end here; DropNode resolves only those added below.
  m_dragIds.Reset();
  for (int i = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_listCtrl.GetNextItem(i, LVNI_SELECTED)) {
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    if (!p) continue;
    CString s = FullPath(p);
    if (!s.IsEmpty()) paths.Add(s);
    // A record without a path still gets an id, so its row can be reordered although no file can
    // be offered.
    node.Add((long)m_dragIds.Add(p));
  }
  if (paths.GetSize())
    if (HGLOBAL h = CreateDropFilesData(paths)) source.CacheGlobalData(CF_HDROP, h);
  // CacheGlobalData hands the memory to the data source, so the payload is detached and not freed
  // here.
  source.CacheGlobalData(cfmtNxDlvOrgFileNode, static_cast<HGLOBAL>(node.Detach()));
}

// ---- Fields, commands and copies ----

int COrgFilePageCommon::SelectEditCtrl(CString strDataPath, CNodeOb* pNode) {
  if (pNode) SelectItem(pNode);
  CClrEdit* pTarget = nullptr;
  // Tried in this order, so the content field wins if two fields had the same data path. The third
  // takes part only on the form with spare fields.
  CClrEdit* order[3] = {&m_edContent, &m_edVersion, &m_edJpName};
  int n = m_bSpareFields ? 3 : 2;
  for (int i = 0; i < n && !pTarget; ++i)
    if (order[i]->GetSafeHwnd() && order[i]->GetDataPath() == strDataPath) pTarget = order[i];
  auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
  if (!pTarget || !pSheet) return 0;
  // The page must be active before the field can take the focus, since the fields of a hidden page
  // cannot.
  pSheet->SetActivePage(this);
  pTarget->SetFocus();
  return 1;
}

int COrgFilePageCommon::GetHistoryCandidate() {
  CNodeOb* pHistory = GetHistoryData();
  CNodeOb* pCandidate = GetCandidateData();
  // Both nodes are needed; with one missing no field is asked and the result is still 1.
  if (pHistory && pCandidate) {
    int n = m_bSpareFields ? 3 : 2;
    for (int i = 0; i < n; ++i) {
      Field(i)->GetHistoryData(pHistory);
      Field(i)->GetCandidateData(pCandidate);
    }
  }
  return 1;
}

void COrgFilePageCommon::ReadOnlyCon(int bReadOnly) {
  if (!GetSafeHwnd()) return;
  int n = m_bSpareFields ? 6 : 2;
  for (int i = 0; i < n; ++i)
    if (Field(i)->GetSafeHwnd()) Field(i)->SetReadOnlyCtrl(bReadOnly);
}

// Clears the item data but leaves the rows standing, so code that reads a row must allow for a
// null record. With bFree 0 the records live on and someone else has to free them.
void COrgFilePageCommon::DeleteAllItemData(int bFree) {
  m_pCurFileNode = nullptr;
  if (!m_listCtrl.GetSafeHwnd()) return;
  m_bUpdating = 1;
  for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) {
    m_listCtrl.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i));
    // The row lets go of the pointer before the record is freed.
    m_listCtrl.SetItemData(i, 0);
    if (bFree) delete p;
  }
  m_bUpdating = 0;
}

void COrgFilePageCommon::OpenFileOrg() {
  int n = SingleSelected();
  auto* p = n >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n)) : nullptr;
  if (p && GetFrame()) GetFrame()->RunApli(FullPath(p));
}
int COrgFilePageCommon::UpdateOpenFileOrg() { return SelectedCount() == 1 ? 1 : 0; }
void COrgFilePageCommon::ProFileOrg() {
  int n = SingleSelected();
  auto* p = n >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n)) : nullptr;
  if (p && GetFrame()) GetFrame()->ShowFileProp(FullPath(p));
}
int COrgFilePageCommon::UpdateProFileOrg() { return SelectedCount() == 1 ? 1 : 0; }

void COrgFilePageCommon::SendMailOrg() {
  CStringArray paths;
  for (int i = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_listCtrl.GetNextItem(i, LVNI_SELECTED)) {
    CString s = FullPath(reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(i)));
    if (!s.IsEmpty()) paths.Add(s);
  }
  if (!paths.GetSize()) return;
  if (IsSetToHotmail()) {
    AfxMessageBox("Hotmailには対応していません。", MB_OK);
    return;
  }
  CIMapi mail;
  // One file that cannot be attached stops the whole mail; nothing is sent with part of the
  // selection.
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (!mail.Attach(paths[i])) return;
  mail.Send(0);
}
int COrgFilePageCommon::UpdateSendMailOrg() { return SelectedCount() >= 1 ? 1 : 0; }

// Builds the header line and one line for each selected row. Csv text has commas, fields passed
// through QuoteCsvField and a line break after the last line; the other form has tabs.
CString COrgFilePageCommon::CopyText(int bCsv) {
  CHeaderCtrl* pHeader = m_listCtrl.GetHeaderCtrl();
  int nCols = pHeader ? pHeader->GetItemCount() : 0;
  const char* sep = bCsv ? "," : "\t";
  auto cell = [&](CString s) {
    if (bCsv) QuoteCsvField(s);
    return s;
  };
  auto finish = [&](CString line) {
    // Empty cells at the end of a line leave no trailing tabs. Csv lines keep their separators, so
    // the number of fields stays the same.
    if (!bCsv) line.TrimRight("\t");
    return line;
  };
  CString header;
  for (int c = 0; c < nCols; ++c) {
    char buf[128] = {};
    HDITEM hd = {};
    hd.mask = HDI_TEXT;
    hd.pszText = buf;
    hd.cchTextMax = sizeof buf;
    pHeader->GetItem(c, &hd);
    if (c) header += sep;
    header += cell(buf);
  }
  CString text = finish(header) + "\r\n";
  for (int i = m_listCtrl.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_listCtrl.GetNextItem(i, LVNI_SELECTED)) {
    CString line;
    for (int c = 0; c < nCols; ++c) {
      if (c) line += sep;
      line += cell(m_listCtrl.GetItemText(i, c));
    }
    text += finish(line) + "\r\n";
  }
  // Drops the final line break, so the tab text ends with its last cell.
  if (!bCsv) text.TrimRight("\r\n");
  return text;
}

void COrgFilePageCommon::FilelistcopyCsv() { SetClipboardText(CopyText(1)); }
int COrgFilePageCommon::UpdateFilelistcopyCsv() { return SelectedCount() >= 1 ? 1 : 0; }
void COrgFilePageCommon::FilelistcopyExcel() { SetClipboardText(CopyText(0)); }
int COrgFilePageCommon::UpdateFilelistcopyExcel() { return SelectedCount() >= 1 ? 1 : 0; }

int COrgFilePageCommon::IsActivePage() {
  auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
  return pSheet && pSheet->GetActivePage() == this;
}
int COrgFilePageCommon::UpdateFileAddOrg() { return !IsReadOnly() && IsActivePage() ? 1 : 0; }
int COrgFilePageCommon::UpdateFileDelOrg() {
  return !IsReadOnly() && SelectedCount() >= 1 && IsActivePage() ? 1 : 0;
}

BOOL COrgFilePageCommon::OnSetActive() {
  if (auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent()))
    if (CTabCtrl* pTab = pSheet->GetTabControl())
      pTab->SendMessage(TCM_HIGHLIGHTITEM, pSheet->GetPageIndex(this), MAKELPARAM(TRUE, 0));
  return CPropertyPage::OnSetActive();
}
BOOL COrgFilePageCommon::OnKillActive() {
  if (auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent()))
    if (CTabCtrl* pTab = pSheet->GetTabControl())
      pTab->SendMessage(TCM_HIGHLIGHTITEM, pSheet->GetPageIndex(this), MAKELPARAM(FALSE, 0));
  return CPropertyPage::OnKillActive();
}

BOOL COrgFilePageCommon::PreTranslateMessage(MSG* pMsg) { return CPropertyPage::PreTranslateMessage(pMsg); }

LRESULT COrgFilePageCommon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && wParam == IDC_SPLIT) {
    // The splitter reports how far it was dragged; the base class still gets the notification
    // afterwards.
    auto* pHdr = reinterpret_cast<SPC_NMHDR*>(lParam);
    DoResize(pHdr->delta);
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL COrgFilePageCommon::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_EDEL_KEY_SELECT_ALL) {
    SelectAll();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL COrgFilePageCommon::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_LIST) {
    switch (hdr->code) {
      case LVN_ITEMCHANGED:
        // The current node is set only while exactly one row is selected. With none or several it
        // stays null and the fields are hidden, so edits cannot land on an unclear file.
        if (!m_bUpdating) {
          m_pCurFileNode = nullptr;
          int n = SingleSelected();
          if (n >= 0) {
            ShowView(1);
            if (auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n))) SetFileData(p->m_pNode);
          } else {
            ShowView(0);
          }
        }
        return TRUE;
      case NM_DBLCLK: {
        auto* pAct = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        // A double click on empty space has index -1. The clicked row is used here, not the
        // selection.
        if (pAct->iItem >= 0)
          if (auto* p = reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(pAct->iItem)))
            if (GetFrame()) GetFrame()->RunApli(FullPath(p));
        return TRUE;
      }
      case NM_RCLICK: {
        CMenu menu;
        if (menu.LoadMenu(IDR_EDEL_ORGFILEMENU))
          if (CMenu* pPopup = menu.GetSubMenu(0)) {
            CPoint pt;
            ::GetCursorPos(&pt);
            // The main window owns the menu, so the chosen command is sent there and not to this
            // page.
            pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, AfxGetMainWnd());
          }
        return TRUE;
      }
      case LVN_BEGINDRAG: {
        COleDataSource source;
        BuildDragData(source);
        CNxDlvDropSrc dropSource;
        // The call returns when the drag is over. A drop on this same page runs DropNode inside
        // it, while the ids from BuildDragData are still current.
        source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr, &dropSource);
        return TRUE;
      }
      case (UINT)CSortListCtrl::NM_SORTLIST_DELETE:
        // Deleting goes through the frame and not straight to the rows, because the document's
        // node has to go as well as the row.
        if (GetFrame()) GetFrame()->DelFile();
        return TRUE;
      case (UINT)CSortListCtrl::NM_SORTLIST_ENTER: {
        int n = SingleSelected();
        auto* p = n >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n)) : nullptr;
        if (p && GetFrame()) GetFrame()->RunApli(FullPath(p));
        return TRUE;
      }
      default:
        break;
    }
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---- Sheet ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COrgFileSheetCommon, CPropertySheet)
IMPLEMENT_DYNAMIC(COrgFileSheet16Base, COrgFileSheetCommon)
IMPLEMENT_DYNAMIC(COrgFileSheetBase, COrgFileSheetCommon)
BEGIN_MESSAGE_MAP(COrgFileSheetCommon, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

COrgFileSheetCommon::COrgFileSheetCommon(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
COrgFileSheetCommon::COrgFileSheetCommon(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
COrgFileSheetCommon::COrgFileSheetCommon(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("ｵﾘｼﾞﾅﾙﾌｧｲﾙ", pParentWnd, iSelectPage) {}
// The page obtained in AddPropPage belongs to the sheet and is freed with it.
COrgFileSheetCommon::~COrgFileSheetCommon() { delete m_pPage; }

void COrgFileSheetCommon::AddPropPage() {
  m_pPage = GetFilePage();
  if (m_pPage) AddPage(m_pPage);
}

BOOL COrgFileSheetCommon::OnInitDialog() {
  BOOL b = CPropertySheet::OnInitDialog();
  // The page's size is taken once, after the base call; if the page has no window, both members
  // keep their values.
  if (m_pPage && m_pPage->GetSafeHwnd()) {
    CRect rc;
    m_pPage->GetWindowRect(&rc);
    m_nPageWidth = rc.Width();
    m_nPageHeight = rc.Height();
  }
  return b;
}

void COrgFileSheetCommon::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) {
    SetActivePage(pPage);
    // The page fills the tab's display area.
    if (pPage->GetSafeHwnd()) {
      // AdjustRect turns the tab control's rectangle into the area below its tabs. The control
      // sits at 0, 0 of the sheet, so the result can be used for the page without converting it.
      CRect rc(0, 0, cx, cy);
      pTab->AdjustRect(FALSE, &rc);
      pPage->MoveWindow(&rc);
    }
  }
}

COrgFileView16Base* COrgFileSheet16Base::GetOrgFileView() { return DYNAMIC_DOWNCAST(COrgFileView16Base, GetParent()); }
COrgFileViewBase* COrgFileSheetBase::GetOrgFileView() { return DYNAMIC_DOWNCAST(COrgFileViewBase, GetParent()); }

// ---- View ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COrgFileViewCommon, CScrollView)
IMPLEMENT_DYNCREATE(COrgFileView16Base, COrgFileViewCommon)
IMPLEMENT_DYNCREATE(COrgFileViewBase, COrgFileViewCommon)
BEGIN_MESSAGE_MAP(COrgFileViewCommon, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

COrgFileViewCommon::COrgFileViewCommon() {
  m_clrBrush = ::GetSysColor(COLOR_BTNFACE);
  // The colour is kept beside the brush so that OnDraw can notice a changed system colour and make
  // a new brush.
  m_brush.CreateSolidBrush(m_clrBrush);
}
COrgFileViewCommon::~COrgFileViewCommon() { delete m_pSheet; }

void COrgFileViewCommon::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // Goes on only for a sheet object that has no window and is not already waiting, so repeated
  // calls neither build it twice nor queue it again.
  if (!m_pSheet || m_pSheet->GetSafeHwnd() || m_bSheetDue) {
    if (!m_pSheet) SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  if (MakesSheetWhenNeeded()) {
    // The frame makes a view for every binder kind and shows one of them:
    // the sheet waits until its page is first asked for, and the view
    // stands as it would with the page hidden. A page never made writes
    // no list width when it closes: the stored width stays, and a page
    // made later reads it (or its form's) as before.
    m_bSheetDue = true;
    ShowView(0);
    return;
  }
  MakeSheet();
}

void COrgFileViewCommon::EnsureSheet() {
  if (!m_bSheetDue) return;
  // Cleared before MakeSheet, whose closing ShowView(0) would otherwise take the branch for a
  // sheet still to be made and leave the new sheet visible.
  m_bSheetDue = false;
  MakeSheet();
  // The read-only switches the document sent meanwhile, in their order.
  std::vector<int> pending;
  // Swapped out first, so the stored switches are replayed once and the member is empty while they
  // run.
  pending.swap(m_pendingReadOnly);
  COrgFilePageCommon* p = m_pSheet->GetOrgFilePage();
  if (p && p->GetSafeHwnd())
    for (int bReadOnly : pending) p->ReadOnlyCon(bReadOnly);
}

void COrgFileViewCommon::MakeSheet() {
  m_pSheet->AddPropPage();
  // The flags shape the dialog as it is built, so they have to be set before Create.
  m_pSheet->m_psh.dwFlags &= ~PSH_HASHELP;
  m_pSheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // After a failure the sheet has no window. ShowView and OnSize test for that and do nothing.
  if (!m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0)) return;
  HideSheetButtons(*m_pSheet);
  m_pSheet->ModifyStyle(0, WS_TABSTOP);
  m_pSheet->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  m_pSheet->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  int nActive = m_pSheet->GetActiveIndex();
  // A property page gets its window when it is first activated. Each one is activated once so that
  // its controls exist before data arrives, and then the starting page is put back.
  for (int i = 0; i < m_pSheet->GetPageCount(); ++i) m_pSheet->SetActivePage(i);
  m_pSheet->SetActivePage(nActive);
  SetScrollSizes(MM_TEXT, CSize(m_pSheet->MinPageWidth(), m_pSheet->MinPageHeight()));
  ShowView(0);
}

void COrgFileViewCommon::OnDraw(CDC* pDC) {
  COLORREF clr = ::GetSysColor(COLOR_BTNFACE);
  if (clr != m_clrBrush) {
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(clr);
    m_clrBrush = clr;
  }
  CRect rc;
  GetClientRect(&rc);
  pDC->FillRect(&rc, &m_brush);
}

void COrgFileViewCommon::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (!m_pSheet || !m_pSheet->GetSafeHwnd()) return;
  CPoint pos = GetScrollPosition();
  // The sheet never gets smaller than its minimum; scrolling covers the rest. With a minimum width
  // of 500, a view 400 wide gives 500 and one 700 wide gives 700. The negative scroll position
  // keeps the sheet in place after scrolling.
  int w = m_pSheet->MinPageWidth() > cx ? m_pSheet->MinPageWidth() : cx;
  int h = m_pSheet->MinPageHeight() > cy ? m_pSheet->MinPageHeight() : cy;
  m_pSheet->MoveWindow(-pos.x, -pos.y, w, h);
}

void COrgFileViewCommon::ShowView(int bShow) {
  // Showing is what forces a waiting sheet to be built; hiding one must not, which the next branch
  // takes care of.
  if (bShow) EnsureSheet();
  if (m_bSheetDue && !bShow) {
    // A page still to be made is hidden and holds no rows already.
    EnableWindow(FALSE);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  if (!m_pSheet || !m_pSheet->GetSafeHwnd()) return;
  EnableWindow(bShow);
  m_pSheet->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  m_pSheet->EnableWindow(bShow);
  SetScrollSizes(MM_TEXT, bShow ? CSize(m_pSheet->MinPageWidth(), m_pSheet->MinPageHeight()) : CSize(0, 0));
  // Hiding frees the row records, so the page needs a new SetData before it can show files again.
  if (!bShow) DelListData();
}

void COrgFileViewCommon::DelListData() {
  if (COrgFilePageCommon* p = GetFilePage()) p->DeleteAllItemData(1);
}

void COrgFileViewCommon::ReadOnlyCon(int bReadOnly) {
  if (COrgFilePageCommon* p = GetFilePage()) p->ReadOnlyCon(bReadOnly);
}

int COrgFileViewCommon::CanUpMove() {
  COrgFilePageCommon* p = GetFilePage();
  // A page without a window answers 0, so the move methods below can use GetFilePage without
  // testing it again.
  return p && p->GetSafeHwnd() ? p->CanUpMove() : 0;
}
int COrgFileViewCommon::CanDownMove() {
  COrgFilePageCommon* p = GetFilePage();
  return p && p->GetSafeHwnd() ? p->CanDownMove() : 0;
}
void COrgFileViewCommon::UpMoveTop() {
  if (CanUpMove()) GetFilePage()->UpMoveTop();
}
void COrgFileViewCommon::UpMove() {
  if (CanUpMove()) GetFilePage()->UpMove();
}
void COrgFileViewCommon::DownMove() {
  if (CanDownMove()) GetFilePage()->DownMove();
}
void COrgFileViewCommon::DownMoveEnd() {
  if (CanDownMove()) GetFilePage()->DownMoveEnd();
}

BOOL COrgFileViewCommon::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  bool mine = nID == ID_EDEL_ORG_FILE_OPEN || nID == ID_EDEL_ORG_FILE_PROPERTY || nID == ID_EDEL_ORG_SEND_MAIL ||
              nID == ID_EDEL_ORG_COPY_EXCEL || nID == ID_EDEL_ORG_COPY_CSV;
  // A call with pHandlerInfo set only asks who would handle the command, so it is left to the base
  // class.
  if (mine && !pHandlerInfo) {
    COrgFilePageCommon* p = GetFilePage();
    bool ready = p && p->GetSafeHwnd();
    if (nCode == CN_UPDATE_COMMAND_UI) {
      auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
      int on = 0;
      if (ready) {
        switch (nID) {
          case ID_EDEL_ORG_FILE_OPEN: on = p->UpdateOpenFileOrg(); break;
          case ID_EDEL_ORG_FILE_PROPERTY: on = p->UpdateProFileOrg(); break;
          case ID_EDEL_ORG_SEND_MAIL: on = p->UpdateSendMailOrg(); break;
          case ID_EDEL_ORG_COPY_EXCEL: on = p->UpdateFilelistcopyExcel(); break;
          // The last id needs no case of its own: the test for mine lets in five ids, and four are
          // named above.
          default: on = p->UpdateFilelistcopyCsv(); break;
        }
      }
      // Without a ready page the item is greyed, and the command is still reported as handled so
      // that nothing else enables it.
      pCmdUI->Enable(on);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      if (ready) {
        switch (nID) {
          case ID_EDEL_ORG_FILE_OPEN: p->OpenFileOrg(); break;
          case ID_EDEL_ORG_FILE_PROPERTY: p->ProFileOrg(); break;
          case ID_EDEL_ORG_SEND_MAIL: p->SendMailOrg(); break;
          case ID_EDEL_ORG_COPY_EXCEL: p->FilelistcopyExcel(); break;
          default: p->FilelistcopyCsv(); break;
        }
      }
      return TRUE;
    }
  }
  return CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT COrgFileViewCommon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The page is looked up only for the messages that reach it: a page that
  // waits to be made is made by them, not by every message of the view.
  auto ready = [this]() -> COrgFilePageCommon* {
    COrgFilePageCommon* p = GetFilePage();
    return m_pSheet && p && p->GetSafeHwnd() ? p : nullptr;
  };
  // For the query messages wParam points at an int that receives the answer, while
  // WM_FRAME_SETINPUTVIEW passes a window there. Without a ready page these first queries leave
  // the int untouched, so the sender should set it to 0 beforehand.
  int* pResult = reinterpret_cast<int*>(wParam);
  switch (message) {
    case WM_FRAME_CANDELORGFILE:
      if (COrgFilePageCommon* p = ready(); p && pResult) *pResult = p->UpdateFileDelOrg();
      return 0;
    case WM_FRAME_CANDELORGFILE + 1:  // may files be added
      if (COrgFilePageCommon* p = ready(); p && pResult) *pResult = p->UpdateFileAddOrg();
      return 0;
    case WM_FRAME_SETINPUTVIEW:
      // DropFiles later sends its add request to this window. Storing it needs the sheet object
      // but not its window, so a waiting sheet is not built for it.
      if (m_pSheet && wParam) m_pInputWnd = reinterpret_cast<CWnd*>(wParam);
      return 0;
    case WM_FRAME_CANFILEOPEN:
      if (COrgFilePageCommon* p = ready(); p && pResult) *pResult = p->UpdateOpenFileOrg();
      return 0;
    case WM_FRAME_CANFILEPROP:
      if (COrgFilePageCommon* p = ready(); p && pResult) *pResult = p->UpdateProFileOrg();
      return 0;
    case WM_FRAME_FILEOPEN:
      if (COrgFilePageCommon* p = ready()) p->OpenFileOrg();
      return 0;
    case WM_FRAME_FILEPROP:
      if (COrgFilePageCommon* p = ready()) p->ProFileOrg();
      return 0;
    // The frame's move commands: the queries answer 0 without a page.
    case WM_FRAME_CANUPMOVETOP:
    case WM_FRAME_CANUPMOVE:
      // Top and single step share one answer, as both need a row above the selected one; the same
      // holds for the two downward moves.
      if (pResult) *pResult = CanUpMove();
      return 0;
    case WM_FRAME_CANDOWNMOVE:
    case WM_FRAME_CANDOWNMOVEEND:
      if (pResult) *pResult = CanDownMove();
      return 0;
    case WM_FRAME_UPMOVETOP:
      UpMoveTop();
      return 0;
    case WM_FRAME_UPMOVE:
      UpMove();
      return 0;
    case WM_FRAME_DOWNMOVE:
      DownMove();
      return 0;
    case WM_FRAME_DOWNMOVEEND:
      DownMoveEnd();
      return 0;
    default:
      break;
  }
  return CScrollView::WindowProc(message, wParam, lParam);
}
