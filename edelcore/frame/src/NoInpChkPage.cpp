/*
 * Lists check records on a property page, one line for each record, in a report list of seven
 * columns. ShowNoInpList keeps the caller's list pointer and SetData fills the lines, giving each
 * its own heap copy of its record as item data. A double click sends that copy to the main window
 * and marks it viewed, and custom drawing reads the mark to shade the line. InitItemList frees the
 * copies, so it has to run before lines are dropped: on a refill, on DelNoInpList and when the
 * window is destroyed.
 */
#include "NoInpChkPage.h"

#include <algorithm>
#include <cstring>

#include <edelres/EdelResId.h>

#include "NoInpChk.h"
#include "NodeOb.h"

namespace {

// SetData writes its cells by position in this table, with 4 to 6 for pNode[0] to pNode[2], so a
// changed order has to be changed there too. The widths are pixels and act as minimums in
// FitColumns.
const struct {
  const char* title;
  int width;
} kColumns[] = {{"No", 30},       {"種類", 80},    {"データ名称", 120}, {"エラー内容", 200},
                {"項目1", 150}, {"項目2", 150}, {"項目3", 150}};

CString NameOf(const CNodeOb* pNode) { return pNode ? pNode->GetEleName() : CString(); }

// Null when the thread has no main window or that window has no handle; the double click then does
// nothing.
CWnd* ThreadMainWnd() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->m_pMainWnd : nullptr;
  return pMain && pMain->GetSafeHwnd() ? pMain : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(CNoInpChkPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CNoInpChkPage, CPropertyPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, IDC_EDEL_NOINPCHK_LIST, OnDblclkNoinpchkList)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_EDEL_NOINPCHK_LIST, OnCustomdraw)
END_MESSAGE_MAP()

CNoInpChkPage::CNoInpChkPage() : CPropertyPage(IDD_EDEL_INPUTCHECK), m_pNoInpList(nullptr) {}

CNoInpChkPage::~CNoInpChkPage() {
  // A window that outlives the page object would keep copies no one frees.
  if (m_ctrlList.GetSafeHwnd()) InitItemList();
}

void CNoInpChkPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_NOINPCHK_LIST, m_ctrlList);
}

BOOL CNoInpChkPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetListStyle();
  SetColumn();
  ReSizeCtrl();
  return TRUE;
}

void CNoInpChkPage::SetListStyle() {
  // The view type is a field of bits, not a set of flags, so it is cleared before LVS_REPORT goes
  // in: LVS_LIST (3) combined with LVS_REPORT (1) would stay 3.
  m_ctrlList.ModifyStyle(LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_ctrlList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_REGIONAL);
}

void CNoInpChkPage::SetColumn() {
  for (int i = 0; i < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++i)
    m_ctrlList.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
}

void CNoInpChkPage::ReSizeCtrl() {
  // WM_SIZE can arrive before DDX_Control has attached the list.
  if (!m_ctrlList.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_ctrlList.MoveWindow(1, 1, rc.Width() - 2, rc.Height() - 2);
}

void CNoInpChkPage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

void CNoInpChkPage::OnDestroy() {
  // The parent gets WM_DESTROY before its child windows go, so the list can still hand out its
  // item data here.
  InitItemList();
  CPropertyPage::OnDestroy();
}

void CNoInpChkPage::ShowNoInpList(CNoInpList* pList) {
  m_pNoInpList = pList;
  SetData();
}

void CNoInpChkPage::DelNoInpList() {
  // The source list itself is not freed here; only the pointer to it is dropped.
  InitItemList();
  m_pNoInpList = nullptr;
}

void CNoInpChkPage::InitItemList() {
  if (!m_ctrlList.GetSafeHwnd()) return;
  // DeleteAllItems knows nothing of the records behind the item data, so they are deleted first. A
  // line without a record holds 0, which delete ignores.
  for (int i = 0; i < m_ctrlList.GetItemCount(); ++i)
    delete reinterpret_cast<NOINPCHK_DATA*>(m_ctrlList.GetItemData(i));
  m_ctrlList.DeleteAllItems();
}

void CNoInpChkPage::SetData() {
  if (!m_pNoInpList || !m_ctrlList.GetSafeHwnd()) return;
  InitItemList();
  for (int i = 0; i < m_pNoInpList->GetSize(); ++i) {
    const NOINPCHK_DATA* pRec = m_pNoInpList->GetObjectA(i);
    if (!pRec) continue;
    CString strNo;
    // The number is the record's place in the source list, not the line's: if the second of three
    // records is null, the lines read 1 and 3.
    strNo.Format("%d", i + 1);
    int nLine = m_ctrlList.InsertItem(m_ctrlList.GetItemCount(), strNo);
    m_ctrlList.SetItemText(nLine, 1, NameOf(pRec->pDataNode));
    m_ctrlList.SetItemText(nLine, 2, pRec->pDataNode ? CString(pRec->szDataName) : CString());
    m_ctrlList.SetItemText(nLine, 3, pRec->szMessage);
    for (int k = 0; k < 3; ++k) m_ctrlList.SetItemText(nLine, 4 + k, NameOf(pRec->pNode[k]));
    auto* pCopy = new NOINPCHK_DATA;
    // A flat copy: the node pointers in it still refer to the caller's nodes, while nViewed
    // becomes the line's own.
    std::memcpy(pCopy, pRec, sizeof *pCopy);
    m_ctrlList.SetItemData(nLine, reinterpret_cast<DWORD_PTR>(pCopy));
  }
  FitColumns();
}

// The item columns hold element names, many longer than the column's
// standard width (施工計画書オリジナルファイル作成ソフトバージョン情報): a
// column widens to its longest text so that every name and message reads
// whole; it never becomes narrower than its standard width.
void CNoInpChkPage::FitColumns() {
  const int kMargin = 12;  // the cell's padding on both sides
  for (int c = 0; c < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++c) {
    int need = m_ctrlList.GetStringWidth(kColumns[c].title);
    for (int i = 0; i < m_ctrlList.GetItemCount(); ++i)
      need = std::max(need, m_ctrlList.GetStringWidth(m_ctrlList.GetItemText(i, c)));
    // For the column of width 80, a longest text of 60 pixels needs 72 and leaves it at 80; one of
    // 100 widens it to 112.
    m_ctrlList.SetColumnWidth(c, std::max(kColumns[c].width, need + kMargin));
  }
}

void CNoInpChkPage::OnDblclkNoinpchkList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CWnd* pMain = ThreadMainWnd();
  if (m_ctrlList.GetSelectedCount() != 1 || !pMain) return;
  int nLine = m_ctrlList.GetNextItem(-1, LVNI_SELECTED);
  auto* pRec = reinterpret_cast<NOINPCHK_DATA*>(m_ctrlList.GetItemData(nLine));
  if (!pRec) return;
  pMain->SendMessage(WM_NOINPCHK_SELECT, reinterpret_cast<WPARAM>(pRec), 0);
  // The mark goes into the line's copy, not the source record, so a refill takes nViewed from the
  // source again.
  pRec->nViewed = 1;
  m_ctrlList.Invalidate();
}

void CNoInpChkPage::OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  DWORD dwStage = pDraw->nmcd.dwDrawStage;
  // Item notifications come only if the prepaint stage of the whole list asks for them.
  if (dwStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (dwStage != CDDS_ITEMPREPAINT && dwStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return;
  auto* pRec = reinterpret_cast<const NOINPCHK_DATA*>(pDraw->nmcd.lItemlParam);
  // The item data is still 0 between InsertItem and SetItemData, and a line painted then has no
  // record to read.
  if (!pRec || pRec->nViewed != 1) return;
  pDraw->clrText = RGB(0, 0, 0);
  pDraw->clrTextBk = RGB(230, 230, 230);
  // The colours hold for every cell of the line.
  if (dwStage == CDDS_ITEMPREPAINT) *pResult = CDRF_NOTIFYSUBITEMDRAW;
}
