/*
 * Passes OLE drag events over an original-file page on to that page and scrolls its list near the
 * edges. While the mouse moves, the page draws the insertion line and picks the effect; on a drop
 * the data format decides whether rows are reordered or files added. The handles fetched from the
 * data object are freed here after the page has used them.
 */
#include "OrgFileDropTarget.h"

#include "DragDropPayload.h"
#include "FilePage.h"
#include "OrgFilePage.h"

COrgFilePageCommon* COrgFileDropTarget::Page(CWnd* pWnd) { return DYNAMIC_DOWNCAST(COrgFilePageCommon, pWnd); }

DROPEFFECT COrgFileDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT COrgFileDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  COrgFilePageCommon* pPage = Page(pWnd);
  if (!pPage) return DROPEFFECT_NONE;
  // Near the list's top or bottom edge the list scrolls a line.
  CListCtrl* pList = pPage->GetListCtrl();
  if (pList->GetSafeHwnd()) {
    CRect rcItem, rcClient;
    pList->GetClientRect(&rcClient);
    CPoint pt = point;
    pPage->ClientToScreen(&pt);
    pList->ScreenToClient(&pt);
    int h = pList->GetItemRect(0, &rcItem, LVIR_BOUNDS) ? rcItem.Height() : 0;
    int pos = pList->GetScrollPos(SB_VERT);
    // With rows 17 high and a client height of 200, y 0 to 16 scrolls up and 184 to 200 scrolls
    // down. Scrolling comes before DragOver, so the insertion line is measured on the moved rows.
    if (h > 0 && pt.y >= 0 && pt.y < h) pList->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, pos), 0);
    else if (h > 0 && pt.y > rcClient.Height() - h && pt.y <= rcClient.Height())
      pList->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, pos), 0);
  }
  return pPage->DragOver(pDataObject, dwKeyState, point);
}

void COrgFileDropTarget::OnDragLeave(CWnd* pWnd) {
  if (COrgFilePageCommon* pPage = Page(pWnd)) pPage->DeleteDragLine();
}

BOOL COrgFileDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  COrgFilePageCommon* pPage = Page(pWnd);
  if (!pPage) return FALSE;
  pPage->DeleteDragLine();
  // The private format is tested first because BuildDragData also offers CF_HDROP; otherwise
  // reordering rows would add their files again.
  if (pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvOrgFileNode);
    int n = pPage->DropNode(h, dropEffect, point);
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvNoRegistFile);
    CDragDropNoRegFile files;
    int n = 0;
    if (files.Attach(h)) {
      CStringArray paths;
      for (int i = 0; i < files.GetSize(); ++i) paths.Add(files.GetPath(i));
      CWnd* pSender = files.GetSenderWnd();
      n = pPage->DropFiles(&paths, dropEffect, point);
      // A move from the daily management folder of this process: the files
      // that got a record leave the folder, the others stay.
      auto* pFilePage = DYNAMIC_DOWNCAST(CFilePage, pSender);
      // DropFiles answers 1 even when it added nothing, so the recorded list decides whether files
      // leave the folder.
      if (n && dropEffect == DROPEFFECT_LINK && pFilePage && pFilePage->GetSafeHwnd() &&
          pPage->GetDropRecorded().GetSize() > 0)
        pFilePage->DeleteSelectedItems(pPage->GetDropRecorded());
    }
    files.Empty();
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(CF_HDROP)) {
    HGLOBAL h = pDataObject->GetGlobalData(CF_HDROP);
    CStringArray paths;
    ReadDropFilePaths(h, paths);
    if (h) ::GlobalFree(h);
    return pPage->DropFiles(&paths, dropEffect, point);
  }
  return FALSE;
}
