/*
 * Gives tool bars full-colour images and labels that can be hidden. InitToolBarText stores the
 * labels and ChangeBarSize shows or blanks them, so it must run first.
 */
#include "toolbarwt.h"

BOOL CToolBar24::SetFullColorImage(UINT nBitmapID, COLORREF crMask, CSize sizeImage) {
  // The old list goes first, because Create needs an object without one.
  m_imageList.DeleteImageList();
  if (!m_imageList.Create(nBitmapID, sizeImage.cx, 0, crMask)) return FALSE;
  m_sizeImage = sizeImage;
  SetSizes(CSize(sizeImage.cx + 7, sizeImage.cy + 7), sizeImage);
  GetToolBarCtrl().SetImageList(&m_imageList);
  return TRUE;
}

void CToolBarWT::InitToolBarText(const TOOLBAR_TEXT_INFO* pInfo, int nCount, CSize sizeImage) {
  m_labels.clear();
  for (int i = 0; pInfo && i < nCount; i++) m_labels.push_back({pInfo[i].nIndex, pInfo[i].lpszText});
  ChangeBarSize(TRUE, sizeImage);
}

void CToolBarWT::ChangeBarSize(BOOL bLarge, CSize sizeImage) {
  m_bLarge = bLarge;
  // Without labels the buttons are the image plus the button's edges; each
  // label makes every button as wide as the widest label.
  SetSizes(CSize(sizeImage.cx + 7, sizeImage.cy + 7), sizeImage);
  // The stored texts stay in m_labels, so a later large size can restore them.
  for (const Label& l : m_labels) SetButtonText(l.index, bLarge ? (LPCTSTR)l.text : "");
}

void CToolBarWT::RefreshFloatingBar(BOOL) {
  // The size is calculated without stretching, and only the size changes, not the position.
  if (!IsFloating() || !GetSafeHwnd()) return;
  CSize size = CalcFixedLayout(FALSE, (GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0);
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
