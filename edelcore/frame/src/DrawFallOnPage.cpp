/*
 * Lists the drawings of up to five groups-of-drawings lists on a property page. ShowFallOnList
 * stores the list pointers and SetData turns each drawing into a line, with drawings of one group
 * sharing a number and a background shade. Each line's item data owns a small heap record, which
 * custom drawing reads for the colour and a double click reads for the node to send to the main
 * window. InitItemList frees those records, so lines must be cleared through it.
 */
#include "DrawFallOnPage.h"

#include <edelres/EdelResId.h>

#include "DrawFallOnChk.h"
#include "NodeOb.h"

namespace {

const struct {
  const char* title;
  int width;
} kColumns[] = {{"No", 30}, {"種類", 100}, {"図面名", 200}, {"図面ファイル名", 100}};

// Indexed like m_pLists, so the order must match the assignments in ShowFallOnList.
const char* const kKinds[5] = {"発注図面", "完成図面", "D施工図面", "D施工図面 OTHRSﾌｫﾙﾀﾞ", "完成図面 OTHRSﾌｫﾙﾀﾞ"};

// What each line keeps: its drawing and its background.
struct FallOnLine {
  // Borrowed, not owned: deleting the record leaves the node alone, and the node must live as long
  // as the line.
  CNodeOb* pNode;
  COLORREF clrBack;
};

CString Text(CNodeOb* pNode, const char* pszName) {
  CString s;
  pNode->GetChildText(CString(pszName), &s);
  return s;
}

CWnd* ThreadMainWnd() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->m_pMainWnd : nullptr;
  return pMain && pMain->GetSafeHwnd() ? pMain : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDrawFallOnPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDrawFallOnPage, CPropertyPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, IDC_EDEL_DRAWFALLON_LIST, OnDblclkList)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_EDEL_DRAWFALLON_LIST, OnCustomdraw)
END_MESSAGE_MAP()

CDrawFallOnPage::CDrawFallOnPage() : CPropertyPage(IDD_EDEL_DRAWNAME_CHECK), m_pLists{} {}

CDrawFallOnPage::~CDrawFallOnPage() {
  // Frees the records only if the list window still exists; OnDestroy has normally done so
  // already.
  if (m_ctrlList.GetSafeHwnd()) InitItemList();
}

void CDrawFallOnPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_DRAWFALLON_LIST, m_ctrlList);
}

BOOL CDrawFallOnPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The view type is a two-bit value, so its old bits are cleared before LVS_REPORT is set; adding
  // it to LVS_SMALLICON would give LVS_LIST.
  m_ctrlList.ModifyStyle(LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_ctrlList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_REGIONAL);
  for (int i = 0; i < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++i)
    m_ctrlList.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
  ReSizeCtrl();
  return TRUE;
}

void CDrawFallOnPage::ReSizeCtrl() {
  // A size message can arrive before the dialog data exchange has attached the list control.
  if (!m_ctrlList.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  // Leaves a one-pixel border: a client area of 300 by 200 gives a list of 298 by 198.
  m_ctrlList.MoveWindow(1, 1, rc.Width() - 2, rc.Height() - 2);
}

void CDrawFallOnPage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

void CDrawFallOnPage::OnDestroy() {
  // This has to come while the list window still exists, since the record pointers are stored only
  // in its items.
  InitItemList();
  CPropertyPage::OnDestroy();
}

void CDrawFallOnPage::ShowFallOnList(CDrawFallOnList* pDraws, CDrawFallOnList* pDrawf, CDrawFallOnList* pDDraw,
                                     CDrawFallOnList* pDDrawOthrs, CDrawFallOnList* pDrawfOthrs) {
  m_pLists[0] = pDraws;
  m_pLists[1] = pDrawf;
  m_pLists[2] = pDDraw;
  m_pLists[3] = pDDrawOthrs;
  m_pLists[4] = pDrawfOthrs;
  SetData();
}

void CDrawFallOnPage::DelFallOnList() {
  // The lines go first, as they hold node pointers taken from these lists.
  InitItemList();
  for (CDrawFallOnList*& p : m_pLists) p = nullptr;
}

void CDrawFallOnPage::InitItemList() {
  if (!m_ctrlList.GetSafeHwnd()) return;
  // The records are freed before the items are removed, because DeleteAllItems does not free what
  // the item data points to.
  for (int i = 0; i < m_ctrlList.GetItemCount(); ++i) delete reinterpret_cast<FallOnLine*>(m_ctrlList.GetItemData(i));
  m_ctrlList.DeleteAllItems();
}

void CDrawFallOnPage::SetData() {
  if (!m_ctrlList.GetSafeHwnd()) return;
  InitItemList();
  int g = 0;
  for (int k = 0; k < 5; ++k) {
    CDrawFallOnList* pList = m_pLists[k];
    if (!pList) continue;
    // g counts groups across all five lists and does not restart. If the first list has 2 groups,
    // the next list's first group has g = 2, so it shows number 3 and the lighter shade. A null or
    // empty group adds no line but still uses up a number.
    for (int i = 0; i < pList->GetSize(); ++i, ++g) {
      CNodeList* pGroup = pList->GetObjectA(i);
      for (int j = 0; pGroup && j < pGroup->GetSize(); ++j) {
        CNodeOb* pDrawing = pGroup->GetObjectA(j);
        CString strNo;
        strNo.Format("%d", g + 1);
        int nLine = m_ctrlList.InsertItem(m_ctrlList.GetItemCount(), strNo);
        m_ctrlList.SetItemText(nLine, 1, kKinds[k]);
        m_ctrlList.SetItemText(nLine, 2, Text(pDrawing, "図面名"));
        m_ctrlList.SetItemText(nLine, 3, Text(pDrawing, "図面ファイル名"));
        auto* pLine = new FallOnLine{pDrawing, g % 2 == 0 ? RGB(245, 245, 245) : RGB(235, 235, 235)};
        m_ctrlList.SetItemData(nLine, reinterpret_cast<DWORD_PTR>(pLine));
      }
    }
  }
}

void CDrawFallOnPage::OnDblclkList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CWnd* pMain = ThreadMainWnd();
  if (m_ctrlList.GetSelectedCount() != 1 || !pMain) return;
  int nLine = m_ctrlList.GetNextItem(-1, LVNI_SELECTED);
  auto* pLine = reinterpret_cast<FallOnLine*>(m_ctrlList.GetItemData(nLine));
  // SendMessage returns only after the main window has handled the node, so the record is read
  // before anything can clear the list.
  if (pLine) pMain->SendMessage(WM_DRAWFALLON_SELECT, reinterpret_cast<WPARAM>(pLine->pNode), 0);
}

void CDrawFallOnPage::OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  DWORD dwStage = pDraw->nmcd.dwDrawStage;
  if (dwStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  // Drawing comes in stages: the reply to the first asks for a call per item, and the reply to
  // that asks for one per cell. Other stages keep the default drawing.
  if (dwStage != CDDS_ITEMPREPAINT && dwStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return;
  auto* pLine = reinterpret_cast<const FallOnLine*>(pDraw->nmcd.lItemlParam);
  // An item has no record between InsertItem and SetItemData, and may be drawn in that state.
  if (!pLine) return;
  pDraw->clrText = RGB(0, 0, 0);
  pDraw->clrTextBk = pLine->clrBack;
  // The colours hold for every cell of the line.
  if (dwStage == CDDS_ITEMPREPAINT) *pResult = CDRF_NOTIFYSUBITEMDRAW;
}
