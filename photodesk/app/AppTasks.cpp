// The photo task queue, the context menus and small window utilities.
#include <Construction.h>
#include <Dib.h>

#include <cstring>

#include "MainFrm.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

// ---- Task queue ------------------------------------------------------------------
void CQvDBMainApp::AddTask(CPicTask* pTask) {
  if (m_aryTasks.GetSize() == 0) StartFrameTimer(PD_TIMER_TASK, 100);
  m_aryTasks.Add(pTask);
}

void CQvDBMainApp::RemoveTask(CPicTask* pTask) {
  for (INT_PTR i = 0; i < m_aryTasks.GetSize(); i++) {
    if (m_aryTasks[i] != pTask) continue;
    m_aryTasks.RemoveAt(i);
    if (i < m_nTaskIndex) m_nTaskIndex--;
    return;
  }
}

void CQvDBMainApp::CancelAllTasks() {
  while (m_aryTasks.GetSize() > 0) {
    INT_PTR before = m_aryTasks.GetSize();
    m_aryTasks[0]->End();
    // A task that failed to unqueue itself is dropped here, so the loop ends.
    if (m_aryTasks.GetSize() == before) m_aryTasks.RemoveAt(0);
  }
}

void CQvDBMainApp::OnTaskTimer() {
  if (m_bInTaskStep) return;
  if (m_bCancelAllTasks) {
    CancelAllTasks();
    m_bCancelAllTasks = 0;
    return;
  }
  if (m_nTaskIndex >= m_aryTasks.GetSize()) m_nTaskIndex = 0;
  if (m_aryTasks.GetSize() == 0) {
    StopFrameTimer(PD_TIMER_TASK);
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetIdleStatusText();
    return;
  }
  CPicTask* pTask = m_aryTasks[m_nTaskIndex++];
  m_bInTaskStep = 1;
  pTask->Step();
  m_bInTaskStep = 0;
}

// ---- Context menus -------------------------------------------------------------
static void FillKindMenu(CMenu* pMenu, CQvDBMainDoc* pDoc) {
  if (!pMenu) return;
  while (pMenu->GetMenuItemCount() > 0) pMenu->DeleteMenu(0, MF_BYPOSITION);
  if (!pDoc) return;
  for (INT_PTR i = 1; i < pDoc->m_aryTabs.GetSize(); i++)
    pMenu->AppendMenu(MF_STRING, ID_PICKIND_FIRST + (UINT)(i - 1), pDoc->m_aryTabs[i]->strCaption);
}

UINT CQvDBMainApp::TrackContextMenu(int nPopup, int x, int y, CWnd* pWnd, BOOL bSend) {
  CQvDBMainDoc* pDoc = GetMainDoc();
  BOOL unsorted = pDoc && pDoc->IsNoFillingCab(pDoc->m_nCurCab);
  CMenu& menu = unsorted ? (CMenu&)m_menuUnsorted : (CMenu&)m_menuMain;
  CMenu* pPopup = menu.GetSubMenu(nPopup);
  if (!pPopup) return 0;
  if (nPopup == 7) FillKindMenu(pPopup, pDoc);
  if (nPopup == 0 && !unsorted) {
    FillKindMenu(pPopup->GetSubMenu(8), pDoc);
    pPopup->DeleteMenu(ID_CLR_REPPHOTO, MF_BYCOMMAND);
    pPopup->DeleteMenu(ID_SET_REPPHOTO, MF_BYCOMMAND);
    CConstruction* pCon = GetOpenConstruction();
    int kind = pCon ? pCon->GetEnterKbn() : -1;
    if (kind >= 8 && kind <= 10) {
      pPopup->InsertMenu(10, MF_BYPOSITION | MF_STRING, ID_CLR_REPPHOTO, "代表写真を解除する(&O)");
      pPopup->InsertMenu(10, MF_BYPOSITION | MF_STRING, ID_SET_REPPHOTO, "代表写真にする(&K)");
    }
  }
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame) pFrame->SetTrackingContextMenu(TRUE);
  UINT cmd = (UINT)pPopup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, m_pMainWnd ? m_pMainWnd : pWnd);
  if (pFrame) pFrame->SetTrackingContextMenu(FALSE);
  if (bSend && cmd && m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, cmd, 0);
  return cmd;
}

// ---- Window utilities -----------------------------------------------------------
COLORREF GetTreeBkColor(CTreeCtrl& tree) {
  COLORREF c = tree.SetBkColor(0);
  tree.SetBkColor(c);
  return c;
}

void MoveWndTwips(CWnd* pWnd, int left, int top, int right, int bottom) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  CRect rc(0, 0, 0, 0);
  if (CWnd* parent = pWnd->GetParent()) parent->GetClientRect(&rc);
  int cx = rc.Width() * g_nTwipsPerPixelX, cy = rc.Height() * g_nTwipsPerPixelY;
  if (left < 0) left += cx;
  if (right < 0) right += cx;
  if (top < 0) top += cy;
  if (bottom < 0) bottom += cy;
  left /= g_nTwipsPerPixelX;
  right /= g_nTwipsPerPixelX;
  top /= g_nTwipsPerPixelY;
  bottom /= g_nTwipsPerPixelY;
  pWnd->MoveWindow(left, top, right - left, bottom - top, TRUE);
}

void MoveDlgItem(CWnd* pDlg, UINT nID, int dx, int dy, int mode) {
  if (!pDlg) return;
  CWnd* pItem = pDlg->GetDlgItem(nID);
  if (!pItem) return;
  CRect rc;
  pItem->GetWindowRect(&rc);
  pDlg->ScreenToClient(&rc);
  switch (mode) {
    case 0: rc.right += dx; rc.bottom += dy; break;
    case 1: rc.OffsetRect(dx, dy); break;
    case 2: rc.right += dx; rc.OffsetRect(0, dy); break;
  }
  pItem->MoveWindow(&rc, TRUE);
  pItem->Invalidate();
}

BOOL IsClipboardImage() {
  return ::IsClipboardFormatAvailable(CF_BITMAP) || ::IsClipboardFormatAvailable(CF_DIB) ||
         ::IsClipboardFormatAvailable(CF_METAFILEPICT);
}

// A device-independent bitmap on the clipboard is taken as it is: its header
// is checked against the block's size before the bitmap object takes a copy.
// Metafile pictures are not pasted as drawings on this system.
BOOL GetClipboardImage(CDib* pDib) {
  if (!pDib || !::OpenClipboard(nullptr)) return FALSE;
  BOOL ok = FALSE;
  HGLOBAL h = ::GetClipboardData(CF_DIB);
  if (h) {
    SIZE_T size = ::GlobalSize(h);
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)::GlobalLock(h);
    if (bih && size >= sizeof(BITMAPINFOHEADER) && bih->biSize >= sizeof(BITMAPINFOHEADER) && bih->biSize <= size) {
      HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
      if (copy) {
        void* p = ::GlobalLock(copy);
        memcpy(p, bih, size);
        ::GlobalUnlock(copy);
        ok = pDib->AttachMemory(copy) ? TRUE : FALSE;
        if (!ok) ::GlobalFree(copy);
      }
    }
    if (bih) ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return ok;
}
