// The photo view's tooltip over the thumbnails, the marks the thumbnails
// draw, and the photo information sheet opened from the view.
#include "QvDBMainView.h"

#include "MainOption.h"
#include "PicPropSheet.h"
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Picture.h>

#include <algorithm>

namespace {
// The marks of a thumbnail, by the control's icon slot: a linked drawing,
// no drawing, a key photo, and a key photo beside the drawing mark.
const UINT kMarkIcons[] = {202, 253, 412, 413};
const int kMarkSize = 16;
}  // namespace

void CQvDBMainView::SetupTooltip() {
  if (!m_tooltip.GetSafeHwnd()) {
    if (!m_tooltip.Create(this)) return;
    m_tooltip.AddTool(&m_thumbs, LPSTR_TEXTCALLBACK);
  }
  m_tooltip.SetMaxTipWidth(1200);
  m_tooltip.Activate(TRUE);
  // The options keep the delays as 16-bit values.
  m_tooltip.SetDelayTime(TTDT_INITIAL, (int)(WORD)MainOption.m_nTooltipInit);
  m_tooltip.SetDelayTime(TTDT_AUTOPOP, (int)(WORD)MainOption.m_nTooltipAuto);
}

void CQvDBMainView::LoadMarkIcons() {
  HINSTANCE module = AfxGetResourceHandle();
  for (int slot = 0; slot < 4; slot++) {
    HICON icon = (HICON)::LoadImage(module, MAKEINTRESOURCE(kMarkIcons[slot]), IMAGE_ICON, kMarkSize, kMarkSize, 0);
    if (!icon) continue;
    IPictureDisp* picture = CreateThumbIconPicture(icon);
    m_thumbs.SetListIcon(slot, picture);
    if (picture) picture->Release();
  }
}

BOOL CQvDBMainView::PreTranslateMessage(MSG* pMsg) {
  const UINT msg = pMsg->message;
  const bool relayed = msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
                       ((msg == WM_KEYDOWN || msg == WM_KEYUP) && pMsg->wParam == VK_TAB);
  if (relayed && m_nViewMode != PV_LIST && m_nViewMode != PV_FILES && m_thumbs.GetSafeHwnd() &&
      (pMsg->hwnd == m_thumbs.GetSafeHwnd() || ::IsChild(m_thumbs.GetSafeHwnd(), pMsg->hwnd)))
    RelayToTooltip(pMsg);
  return CView::PreTranslateMessage(pMsg);
}

void CQvDBMainView::RelayToTooltip(MSG* pMsg) {
  if (!m_tooltip.GetSafeHwnd()) return;
  m_tooltip.RelayEvent(pMsg);
  if (pMsg->message != WM_MOUSEMOVE) return;
  CPoint pt((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam));
  ::MapWindowPoints(pMsg->hwnd, m_thumbs.GetSafeHwnd(), &pt, 1);
  const int under = m_thumbs.HitTest(pt.x, pt.y);
  // A tip of another item (or of none) is taken down before the new text.
  if (under == m_nTooltipItem && under >= 0) return;
  m_tooltip.Pop();
  m_nTooltipItem = under;
  m_strTooltip = ItemTooltip(under);
  m_tooltip.UpdateTipText(m_strTooltip, &m_thumbs);
}

void CQvDBMainView::OnThumbTopIndexChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Scrolling moves the items away from under the tip.
  if (m_tooltip.GetSafeHwnd()) m_tooltip.Pop();
  m_nTooltipItem = -1;
}

void CQvDBMainView::ReloadSelectedItems() {
  if (!m_pCab || m_nViewMode == PV_LIST || m_nViewMode == PV_FILES) return;
  // Large thumbnails and cards are read as the control draws them.
  const BOOL loadNow = m_nViewMode != PV_LARGE && m_nViewMode != PV_CARD;
  for (int i = m_thumbs.GetCount() - 1; i >= 0; i--) {
    if (!m_thumbs.GetIsItemSelected(i)) continue;
    CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(i));
    if (!pic) continue;
    m_thumbs.RemoveAt(i);
    int item = AddThumbnailItem(pic, loadNow, i);
    m_thumbs.SetIsItemSelected(item, 1);
  }
}

// ---- the photo information sheet --------------------------------------------------------------

int CQvDBMainView::ShowPictureInfo(int nIndex, int nPage, int nDrawing) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab || m_pCab->CountPic() == 0) return 0;
  HideEditors();
  // The photos in the order they are shown: the thumbnails' own order, else
  // the box's (list rows and file-list rows follow it).
  CArray<long, long&> ids;
  if (m_nViewMode != PV_LIST && m_nViewMode != PV_FILES) {
    for (int i = 0; i < m_thumbs.GetCount(); i++) {
      long id = m_thumbs.GetItemData(i);
      ids.Add(id);
    }
  } else {
    for (int i = 0; i < m_pCab->CountPic(); i++) {
      long id = m_pCab->ItemIDPic(i);
      ids.Add(id);
    }
  }
  if (ids.GetSize() == 0) return 0;
  if (nIndex < 0) {
    if (m_nViewMode == PV_LIST)
      nIndex = m_grid.GetRow() - 1;
    else if (m_nViewMode == PV_FILES)
      nIndex = m_files.GetNextItem(-1, LVNI_SELECTED);
    else
      nIndex = m_thumbs.GetListIndex();
  }
  if (nIndex < 0 || nIndex >= ids.GetSize()) nIndex = 0;
  // Only what the sheet changes is shown again afterwards.
  for (int i = 0; i < m_pCab->CountPic(); i++)
    if (CPicture* pic = m_pCab->ItemPic(i)) pic->ClrViewTouch();
  const int col = m_grid.GetSafeHwnd() ? m_grid.GetCol() : 1, left = m_grid.GetSafeHwnd() ? m_grid.GetLeftCol() : 1;
  ShowPicProp(this, doc, m_pCab, ids, nIndex, nPage, nDrawing);
  if (m_nViewMode == PV_FILES) {
    // A photo moved to another box by the sheet: the frame reloads the box
    // and counts the photos again.
    BOOL moved = FALSE;
    for (int i = 0; i < m_pCab->CountPic() && !moved; i++)
      if (CPicture* pic = m_pCab->ItemPic(i)) moved = pic->GetSectTouch();
    if (moved)
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 400);
    const int current = m_thumbs.GetListIndex();
    if (current >= 0 && current < m_files.GetItemCount()) {
      m_files.SetItemState(current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_files.EnsureVisible(current, FALSE);
    }
    m_files.SetFocus();
  } else if (m_nViewMode == PV_LIST) {
    UpdateChangedPictures();
    const int rows = m_grid.GetRows(), cols = m_grid.GetCols();
    // The current photo as the thumbnails hold it; while they hold none (the
    // list was filled alone) the row the sheet opened at.
    int current = m_thumbs.GetListIndex();
    if (current < 0 || current >= m_thumbs.GetCount()) current = nIndex;
    if (current < 0 || current + 1 >= rows) current = 0;
    if (rows > 1) {
      m_grid.SetLeftCol(left >= 1 && left < cols ? left : 1);
      m_grid.MoveCurrent(current + 1, col >= 1 && col < cols ? col : 1);
    }
    m_grid.SetFocus();
  } else {
    UpdateChangedPictures();
    m_thumbs.SetFocus();
  }
  return 1;
}
