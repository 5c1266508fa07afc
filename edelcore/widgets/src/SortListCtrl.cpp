#include "widgets/SortListCtrl.h"

#include <mbstring.h>
#include <stdlib.h>

#include <map>

namespace {
// The list whose rows are being sorted (the comparison gets only the rows'
// item data and the sort parameter).
CSortListCtrl* g_pSortingList = nullptr;
// The sort column's texts and heading of the list being sorted, by the
// rows' item data, read before the rows start to move.
std::map<LPARAM, CString> g_sortTexts;
CString g_sortHeading;
CSortListCtrl::RowResolver g_resolver = nullptr;

// The text without its last n characters (double-byte characters count one).
CString DropLastChars(const CString& text, int n) {
  const unsigned char* s = (const unsigned char*)(LPCTSTR)text;
  const unsigned char* end = s + text.GetLength();
  const unsigned char* p = end;
  for (int i = 0; i < n && p > s; ++i) p = _mbsdec(s, p);
  return text.Left((int)(p - s));
}
}  // namespace

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, CSortListCtrl::OnColumnclick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, CSortListCtrl::OnCustomdraw)
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl() { g_pSortingList = nullptr; }

void CSortListCtrl::SetRowResolver(RowResolver resolver) { g_resolver = resolver; }

int CSortListCtrl::GetSelectedItems(CDWordArray* pItems) {
  if (!pItems) return -1;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) pItems->Add((DWORD)i);
  return (int)pItems->GetSize();
}

void CSortListCtrl::NotifyParent(UINT code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  NMHDR nm = {};
  nm.hwndFrom = m_hWnd;
  nm.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.code = code;
  parent->SendMessage(WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

BOOL CSortListCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    if (pMsg->wParam == VK_RETURN) NotifyParent(NM_SORTLIST_ENTER);
    else if (pMsg->wParam == VK_DELETE) NotifyParent(NM_SORTLIST_DELETE);
  }
  return CListCtrl::PreTranslateMessage(pMsg);
}

void CSortListCtrl::OnColumnclick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  if (nm->iSubItem == m_nSortCol) m_bDescending = !m_bDescending;
  else m_nSortCol = nm->iSubItem;
  g_pSortingList = this;
  // Rows are found by their item data; the first row with a value answers
  // for it.
  g_sortTexts.clear();
  for (int i = GetItemCount() - 1; i >= 0; --i) g_sortTexts[(LPARAM)GetItemData(i)] = GetItemText(i, m_nSortCol);
  char title[256] = "";
  LVCOLUMN column = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = 255;
  GetColumn(m_nSortCol, &column);
  g_sortHeading = column.pszText ? column.pszText : "";
  SortItems(&CSortListCtrl::LvCompareFunc, (DWORD_PTR)(((DWORD)m_nSortCol << 16) | (m_bDescending ? 1u : 0u)));
  *pResult = 0;
}

int CALLBACK CSortListCtrl::LvCompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  if (!g_pSortingList) return 0;
  int sign = (lParamSort & 0xFFFF) ? -1 : 1;
  auto t1 = g_sortTexts.find(lParam1);
  auto t2 = g_sortTexts.find(lParam2);
  CString text1 = t1 != g_sortTexts.end() ? t1->second : CString();
  CString text2 = t2 != g_sortTexts.end() ? t2->second : CString();
  const CString& heading = g_sortHeading;

  bool numeric = false;
  CString n1 = text1, n2 = text2;
  if (heading == "ｻｲｽﾞ") {
    // "123 KB": the unit goes, the number counts.
    n1 = DropLastChars(text1, 3);
    n2 = DropLastChars(text2, 3);
    numeric = true;
  } else if (heading == "No" || heading == "ファイル件数") {
    numeric = true;
  }
  if (numeric) {
    long v1 = atol(n1), v2 = atol(n2);
    if (v1 > v2) return sign;
    if (v1 < v2) return -sign;
  }
  int c = _mbsicmp((const unsigned char*)(LPCTSTR)text1, (const unsigned char*)(LPCTSTR)text2);
  return (c > 0 ? 1 : c < 0 ? -1 : 0) * sign;
}

BOOL CSortListCtrl::RowColours(DWORD_PTR itemData, COLORREF& text, COLORREF& back) {
  if (!g_resolver || !itemData) return FALSE;
  CString no, dataPath, filePath;
  if (!g_resolver(itemData, no, dataPath, filePath)) return FALSE;
  BOOL coloured = FALSE;
  if (no == "1") {
    text = RGB(0, 0, 0);
    back = RGB(240, 240, 170);
    coloured = TRUE;
  }
  // A record whose file has gone: white on red, over the flag's colours.
  CString path;
  path.Format("%s\\%s", (LPCTSTR)dataPath, (LPCTSTR)filePath);
  CFileFind find;
  BOOL found = find.FindFile(path);
  find.Close();
  if (!found) {
    text = RGB(255, 255, 255);
    back = RGB(255, 0, 0);
    coloured = TRUE;
  }
  return coloured;
}

void CSortListCtrl::OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      // The cells take their colours at the sub-item stage.
      *pResult = CDRF_NEWFONT | (m_bPaintNo1 ? CDRF_NOTIFYSUBITEMDRAW : 0);
      if (m_bPaintNo1) RowColours(cd->nmcd.lItemlParam, cd->clrText, cd->clrTextBk);
      break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      if (m_bPaintNo1) RowColours(cd->nmcd.lItemlParam, cd->clrText, cd->clrTextBk);
      *pResult = CDRF_NEWFONT;
      break;
    default:
      break;
  }
}
