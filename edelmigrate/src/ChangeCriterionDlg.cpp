/*
 * Shows, binder by binder, the data that a target standard would drop, without changing the data
 * file. OnInitDialog starts one worker that reads the configuration and the data tree; OnLoaded
 * takes both over, fills the binder box and starts a second worker for the selected binder. That
 * worker queues rows, which OnRows moves into the list control, and OnListEnded closes the run.
 * Workers touch no controls: they fill members under m_mutex and post a message, and the dialog's
 * thread does the rest. The binder box holds bare pointers into m_pDataTree, so that tree must
 * outlive its entries and any running list worker.
 */
#include "ChangeCriterionDlg.h"

#include <rc/resources.h>

#include "CriterionModules.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "edelmigrate_res.h"

namespace {
// Posted by the workers without parameters; what they announce waits in members guarded by
// m_mutex.
const UINT WM_CNG_LOADED = WM_APP + 20;
const UINT WM_CNG_ROWS = WM_APP + 21;
const UINT WM_CNG_LISTENDED = WM_APP + 22;
}  // namespace

// ---- the list of dropped data ---------------------------------------------------

CDelDataListCtrl* CDelDataListCtrl::s_pSorting = nullptr;

BEGIN_MESSAGE_MAP(CDelDataListCtrl, CListCtrl)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

// The note is a child window of the list, laid over the empty rows area in
// the window's colours and the system font.
void CDelDataListCtrl::UpdateNote() {
  bool bEmpty = GetItemCount() == 0;
  // The note is created the first time the list is found empty. It starts without WS_VISIBLE and
  // with no size, and is placed and shown at the end of this method.
  if (!m_note.GetSafeHwnd()) {
    if (!bEmpty) return;
    m_note.Create("削除されるデータがありません", WS_CHILD | SS_CENTER, CRect(0, 0, 0, 0), this, 0xFFFF);
    m_note.SetFont(CFont::FromHandle((HFONT)::GetStockObject(SYSTEM_FONT)));
  }
  if (!bEmpty) {
    m_note.ShowWindow(SW_HIDE);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  // The header is one line of the list's font high, with its edges.
  int nHeader = 0;
  {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetFont());
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    nHeader = tm.tmHeight + 4;
  }
  // With a tmHeight of 16 the note starts at 16 + 4 + 20 = 40. In a list lower than that the next
  // line makes its height zero instead of negative.
  rc.top += nHeader + 20;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  m_note.MoveWindow(&rc);
  m_note.ShowWindow(SW_SHOW);
  m_note.BringWindowToTop();
}

void CDelDataListCtrl::OnSize(UINT nType, int cx, int cy) {
  CListCtrl::OnSize(nType, cx, cy);
  // Only an existing note is moved; without this test an early WM_SIZE on an empty list would
  // already create it.
  if (m_note.GetSafeHwnd()) UpdateNote();
}

// The list is the note's parent, so the note's colour request arrives here. The returned brush
// belongs to the system and must not be deleted.
HBRUSH CDelDataListCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd && pWnd->GetSafeHwnd() == m_note.GetSafeHwnd()) {
    pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
  }
  return CListCtrl::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Each answer asks for the next finer stage: the whole control, then each row, then each cell.
// Without the first two answers the cell stage, where the colour is set, would never be reached.
void CDelDataListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVCUSTOMDRAW* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      *pResult = CDRF_NOTIFYSUBITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      if (pDraw->iSubItem == 2)
        pDraw->clrText = GetItemText((int)pDraw->nmcd.dwItemSpec, 2).IsEmpty() ? RGB(0, 0, 0) : RGB(255, 0, 0);
      break;
  }
}

void CDelDataListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
  *pResult = 0;
}

// A click on the current column turns the direction round; a click on another column keeps the
// direction. From the initial state (column 0, ascending) a first click on "No" sorts descending,
// and a click on column 2 after it sorts that column descending too.
void CDelDataListCtrl::SortByColumn(int nColumn) {
  if (nColumn == m_nSortColumn)
    m_nSortDirection = m_nSortDirection ? 0 : 1;
  else
    m_nSortColumn = nColumn;
  char szHeader[256] = "";
  LVCOLUMN column = {};
  column.mask = LVCF_TEXT;
  column.pszText = szHeader;
  column.cchTextMax = sizeof szHeader;
  GetColumn(m_nSortColumn, &column);
  // Numeric order is chosen by the column's title, so it depends on the "No" given to InsertColumn
  // in OnInitDialog.
  m_bSortNumber = CString(szHeader) == "No";
  // The texts by row, taken before the rows move.
  m_sortTexts.clear();
  // The key is the item data, the number OnRows gave the row. It stays with the row while
  // SortItems moves it, which an index would not, and it must be unique within the list.
  for (int i = 0; i < GetItemCount(); ++i) m_sortTexts[(LPARAM)GetItemData(i)] = GetItemText(i, m_nSortColumn);
  s_pSorting = this;
  SortItems(Compare, (DWORD_PTR)this);
  s_pSorting = nullptr;
}

// Finds the control through s_pSorting, which is set only for the duration of SortItems; the third
// parameter is ignored.
int CALLBACK CDelDataListCtrl::Compare(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  CDelDataListCtrl* p = s_pSorting;
  if (!p) return 0;
  return CompareDroppedCells(p->m_sortTexts[lParam1], p->m_sortTexts[lParam2], p->m_bSortNumber,
                             p->m_nSortDirection);
}

// ---- the dialog -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChangeCriterionDlg, edelcore::CSizingDlg)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_LBN_SELCHANGE(IDC_CNG_BINDERS, OnSelChangeBinders)
  ON_MESSAGE(WM_CNG_LOADED, OnLoaded)
  ON_MESSAGE(WM_CNG_ROWS, OnRows)
  ON_MESSAGE(WM_CNG_LISTENDED, OnListEnded)
END_MESSAGE_MAP()

CChangeCriterionDlg::CChangeCriterionDlg(CWnd* pParent) : edelcore::CSizingDlg(IDD_CHANGE_CRITERION, pParent) {}

// The workers use this object and its trees, so both are joined before anything is deleted;
// destroying a joinable std::thread would also end the program. The two m_pLoaded trees are
// non-null here only when the dialog closed before OnLoaded took them.
CChangeCriterionDlg::~CChangeCriterionDlg() {
  m_bListFlag = 0;
  if (m_listThread.joinable()) m_listThread.join();
  if (m_loadThread.joinable()) m_loadThread.join();
  delete m_pLoadedCheck;
  delete m_pLoadedData;
  delete m_pCheckTree;
  delete m_pDataTree;
}

int CChangeCriterionDlg::DoModal() {
  // The dialog template and strings are looked up in this module while the dialog is up; the
  // caller's resource handle is put back afterwards.
  HINSTANCE hPrevious = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
  int nResult = edelcore::CSizingDlg::DoModal();
  AfxSetResourceHandle(hPrevious);
  return nResult;
}

BOOL CChangeCriterionDlg::OnInitDialog() {
  edelcore::CSizingDlg::OnInitDialog();
  m_header.SetTitleText("適用基準の変換");
  m_header.SetDescText(
      "適用基準の変換を行います。下記の項目が変更後の基準に無いためデータが削除されます。開始ボタンで処理を開始します。\n"
      "(赤字は削除されるデータです。また、削除されるデータが無い場合は全て取り込まれます。)");
  m_header.SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_EDELMIGRATE)));
  m_header.SetHeaderHeight(70);
  m_header.Init(this);

  CString strNames;
  strNames.Format("%s → %s", (LPCTSTR)m_strSrcName, (LPCTSTR)m_strTargetName);
  SetDlgItemText(IDC_CNG_NAMES, strNames);
  m_fontNames.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  m_fontList.CreateFont(19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  if (CWnd* p = GetDlgItem(IDC_CNG_NAMES)) p->SetFont(&m_fontNames);
  if (CWnd* p = GetDlgItem(IDC_CNG_BINDERS)) p->SetFont(&m_fontList);

  m_list.SubclassDlgItem(IDC_CNG_DELLIST, this);
  m_list.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_REGIONAL | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  m_list.InsertColumn(0, "No", LVCFMT_LEFT, 40);
  m_list.InsertColumn(1, "削除される項目名", LVCFMT_LEFT, 300);
  m_list.InsertColumn(2, "削除されるデータ", LVCFMT_LEFT, 200);
  m_list.UpdateNote();

  CRect rc;
  GetClientRect(&rc);
  // Layout ignores sizes that arrive before m_header has a window, so the first placing is done
  // here.
  Layout(rc.Width(), rc.Height());
  if (CProgressCtrl* pBar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_CNG_PROGRESS))) {
    pBar->SetRange(0, 100);
    pBar->SetStep(1);
    pBar->SetPos(0);
  }

  // The worker reads the folder, the path and the target code without a lock, so they must be
  // final before it starts.
  if (m_strModuleFolder.IsEmpty()) m_strModuleFolder = MigrateLibraryFolder();
  m_bLoading = true;
  m_loadThread = std::thread(&CChangeCriterionDlg::LoadWorker, this, m_hWnd);
  return TRUE;
}

// Places the controls from the client size and the size of the OK button. For 700 by 450 and a
// button of 90 by 25, the lists run from y 124 to 369, the progress bar from 375 to 395, and the
// buttons start at y 405, at x 500 and 600.
void CChangeCriterionDlg::Layout(int w, int h) {
  CWnd* pOK = GetDlgItem(IDOK);
  if (!pOK || !m_header.GetSafeHwnd()) return;
  CRect rcOK;
  pOK->GetWindowRect(&rcOK);
  int bw = rcOK.Width(), bh = rcOK.Height();
  m_header.MoveHeader(this);
  auto place = [this](UINT nID, int x, int y, int cx, int cy) {
    if (CWnd* p = GetDlgItem(nID)) p->MoveWindow(x, y, cx, cy);
  };
  place(IDC_CNG_NAMES, 20, 84, w - 20, 30);
  place(IDC_CNG_GROUP, 10, 72, w - 20, 38);
  place(IDC_CNG_BINDERS, 10, 124, 180, h - bh - 180);
  place(IDC_CNG_DELLIST, 200, 124, w - 210, h - bh - 180);
  place(IDC_CNG_PROGRESS, 10, h - bh - 50, w - 20, 20);
  place(IDOK, w - 2 * bw - 20, h - bh - 20, bw, bh);
  place(IDCANCEL, w - bw - 10, h - bh - 20, bw, bh);
}

void CChangeCriterionDlg::OnSize(UINT nType, int cx, int cy) {
  edelcore::CSizingDlg::OnSize(nType, cx, cy);
  Layout(cx, cy);
}

// The lists' height in Layout is h - bh - 180, which a very low window would bring to zero or
// below.
void CChangeCriterionDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  lpMMI->ptMinTrackSize.x = 700;
  lpMMI->ptMinTrackSize.y = 450;
}

// The configuration of the target standard and the data tree, read off the
// dialog's thread and handed over by message.
void CChangeCriterionDlg::LoadWorker(HWND hWnd) {
  CNodeOb* pCheck = ReadCheckTree(m_strModuleFolder, m_strTargetCode);
  CNodeOb* pData = nullptr;
  CReadXml reader(0);
  // With an empty path or a failed read pData stays null; the message is posted all the same, so
  // that OnLoaded can end the loading state.
  if (!m_strDataPath.IsEmpty() && reader.ReadFileSax(m_strDataPath, false)) {
    pData = reader.GetObTree();
    // Detached from the reader, because the dialog owns the tree from here on.
    reader.m_pObTree = nullptr;
    FilePathToAttribute(pData);
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pLoadedCheck = pCheck;
    m_pLoadedData = pData;
  }
  ::PostMessage(hWnd, WM_CNG_LOADED, 0, 0);
}

LRESULT CChangeCriterionDlg::OnLoaded(WPARAM, LPARAM) {
  if (m_loadThread.joinable()) m_loadThread.join();
  CNodeOb *pCheck, *pData;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    pCheck = m_pLoadedCheck;
    pData = m_pLoadedData;
    m_pLoadedCheck = m_pLoadedData = nullptr;
  }
  delete m_pCheckTree;
  m_pCheckTree = pCheck;
  CListBox* pBinders = static_cast<CListBox*>(GetDlgItem(IDC_CNG_BINDERS));
  if (pData && pBinders) {
    // The entries point into the old tree, so they go before it is deleted.
    pBinders->ResetContent();
    delete m_pDataTree;
    m_pDataTree = pData;
    pData = nullptr;
    if (CNodeOb* pDocs = m_pDataTree->GetChild("完成図書データ")) {
      for (int i = 0; i < pDocs->GetChildCnt(); ++i) {
        CNodeOb* pBinder = pDocs->GetChild(i);
        if (pBinder->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
        int n = pBinders->AddString(pBinder->EleName());
        // The pointer is attached at the index AddString returned, which need not be i: text nodes
        // are skipped.
        pBinders->SetItemDataPtr(n, pBinder);
      }
    }
    if (pBinders->GetCount() > 0) {
      pBinders->SetCurSel(0);
      StartList();
    }
  }
  delete pData;
  // Cleared only after StartList has set m_bListing, so IsBusy does not turn false between the
  // load and the first list.
  m_bLoading = false;
  return 0;
}

void CChangeCriterionDlg::OnSelChangeBinders() {
  CListBox* pBinders = static_cast<CListBox*>(GetDlgItem(IDC_CNG_BINDERS));
  if (m_bListing) {
    // A list is being made: it is asked to stop and the click has no effect.
    m_bListFlag = 0;
    // The rows shown belong to the previous selection, so it is restored. SetCurSel sends no
    // LBN_SELCHANGE, so this does not come back here.
    if (pBinders) pBinders->SetCurSel(m_nPrevSel);
    return;
  }
  StartList();
}

void CChangeCriterionDlg::StartList() {
  CListBox* pBinders = static_cast<CListBox*>(GetDlgItem(IDC_CNG_BINDERS));
  int nSel = pBinders ? pBinders->GetCurSel() : -1;
  if (nSel < 0) return;
  // The previous thread must be joined before m_listThread is assigned again; assigning over a
  // joinable std::thread ends the program.
  if (m_listThread.joinable()) m_listThread.join();
  m_list.DeleteAllItems();
  m_list.UpdateNote();
  m_nRows = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows.clear();
  }
  m_nPrevSel = nSel;
  // Both flags are set before the thread starts: a worker that found m_bListFlag at 0 would list
  // nothing.
  m_bListFlag = 1;
  m_bListing = true;
  m_listThread = std::thread(&CChangeCriterionDlg::ListWorker, this, m_hWnd,
                             static_cast<CNodeOb*>(pBinders->GetItemDataPtr(nSel)));
}

// The flag is looked at before the collecting and before each row, so a stop request during
// CollectDropped takes effect only when that call returns. The end message is posted in either
// case.
void CChangeCriterionDlg::ListWorker(HWND hWnd, CNodeOb* pBinder) {
  CNodeList found(0);
  if (m_bListFlag) CollectDropped(pBinder, m_pCheckTree, m_strTargetCode, &found);
  for (int i = 0; i < found.GetSize() && m_bListFlag; ++i) {
    CNodeOb* p = found.GetObjectA(i);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_rows.push_back(Row{DroppedPath(p), DroppedText(p)});
    }
    ::PostMessage(hWnd, WM_CNG_ROWS, 0, 0);
  }
  ::PostMessage(hWnd, WM_CNG_LISTENDED, 0, 0);
}

LRESULT CChangeCriterionDlg::OnRows(WPARAM, LPARAM) {
  std::deque<Row> rows;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes everything queued so far, so one call can show several rows. If three rows are waiting
    // at the first message, it adds No 1 to 3 and the next two messages may find nothing. The swap
    // keeps the lock short, away from the work on the control.
    rows.swap(m_rows);
  }
  for (const Row& row : rows) {
    CString strNo;
    strNo.Format("%d", ++m_nRows);
    int n = m_list.InsertItem(m_list.GetItemCount(), strNo);
    m_list.SetItemText(n, 1, row.path);
    m_list.SetItemText(n, 2, row.text);
    m_list.SetItemData(n, (DWORD_PTR)m_nRows);
  }
  m_list.UpdateNote();
  return 0;
}

LRESULT CChangeCriterionDlg::OnListEnded(WPARAM, LPARAM) {
  if (m_listThread.joinable()) m_listThread.join();
  // Picks up rows still in the queue now that the worker can add no more.
  OnRows(0, 0);
  m_bListFlag = 0;
  m_bListing = false;
  return 0;
}

// Waiting on the dialog's thread cannot deadlock, because the worker posts its messages and does
// not wait for them to be handled.
void CChangeCriterionDlg::StopList() {
  m_bListFlag = 0;
  if (m_listThread.joinable()) m_listThread.join();
  m_bListing = false;
}

void CChangeCriterionDlg::OnOK() {
  // Both workers must have ended before the trees are walked below. If OnLoaded has not run yet,
  // the box has no binders and the destructor frees the loaded trees.
  StopList();
  if (m_loadThread.joinable()) m_loadThread.join();
  // The same lists once more, for every binder; nothing is written back.
  CNodeList all(0);
  if (CListBox* pBinders = static_cast<CListBox*>(GetDlgItem(IDC_CNG_BINDERS)))
    for (int i = 0; i < pBinders->GetCount(); ++i)
      CollectDropped(static_cast<CNodeOb*>(pBinders->GetItemDataPtr(i)), m_pCheckTree, m_strTargetCode, &all);
  EndDialog(IDOK);
}

void CChangeCriterionDlg::OnCancel() {
  // Only a running list refuses the closing; during the load the dialog closes and the destructor
  // waits for the worker.
  if (m_bListing) {
    AfxMessageBox("処理中なので終了できません。", MB_OK);
    return;
  }
  EndDialog(IDCANCEL);
}
