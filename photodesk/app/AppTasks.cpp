// The photo task queue, the context menus and small window utilities.
#include <Construction.h>
#include <Dib.h>
#include <XRegKey.h>
#include <afxtreemark.h>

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
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_NULL);
    return;
  }
  if (m_nTaskIndex >= m_aryTasks.GetSize()) m_nTaskIndex = 0;
  if (m_aryTasks.GetSize() == 0) {
    StopFrameTimer(PD_TIMER_TASK);
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetIdleStatusText();
    return;
  }
  CPicTask* pTask = m_aryTasks[m_nTaskIndex++];
  const INT_PTR before = m_aryTasks.GetSize();
  m_bInTaskStep = 1;
  pTask->Step();
  m_bInTaskStep = 0;
  // A task that ended changed boxes: the idle pass brings the tree's
  // captions and the tabs' counts up to date. The run loop starts it again
  // only after a message other than a timer tick, so one is posted.
  if (m_aryTasks.GetSize() < before)
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_NULL);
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
  // The photo menu of an unsorted box has neither the class submenu nor the
  // key photo items.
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
// Read, not set and set back: the idle handler asks for it each time it
// runs, and a tree given a colour repaints itself, which would start the
// idle handler again.
COLORREF GetTreeBkColor(CTreeCtrl& tree) { return TreeGetBkColor(tree); }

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

namespace {

// A bitmap of the display's kind drawn into a memory bitmap of its size and
// taken as a 24-bit picture; the stretch mode follows the user's half-tone
// setting.
BOOL RenderBitmap(HBITMAP hSource, CDib* pDib) {
  BITMAP bm{};
  if (!hSource || !::GetObject(hSource, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) return FALSE;
  int cx = bm.bmWidth, cy = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  HDC screen = ::GetDC(nullptr);
  HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
  HBITMAP mem = ::CreateCompatibleBitmap(screen, cx, cy);
  BOOL ok = FALSE;
  if (src && dst && mem) {
    HGDIOBJ oldSrc = ::SelectObject(src, hSource), oldDst = ::SelectObject(dst, mem);
    ::SetStretchBltMode(dst, (int)GetRegStretchBltMode());
    ::StretchBlt(dst, 0, 0, cx, cy, src, 0, 0, cx, cy, SRCCOPY);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ok = pDib->GetDIBits(CDC::FromHandle(screen), mem, nullptr, 24);
  }
  if (mem) ::DeleteObject(mem);
  if (src) ::DeleteDC(src);
  if (dst) ::DeleteDC(dst);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace

// The size a metafile picture is played at: the desktop's client area,
// unless an isotropic or anisotropic picture gives its size (hundredths of
// a millimetre) or its aspect ratio (negative extents).
CSize MetaPictSize(const METAFILEPICT& mfp, CSize desktop, HDC hdc) {
  if (mfp.mm != MM_ISOTROPIC && mfp.mm != MM_ANISOTROPIC) return desktop;
  if (mfp.xExt > 0 && mfp.yExt > 0) {
    int hmm = ::GetDeviceCaps(hdc, HORZSIZE), vmm = ::GetDeviceCaps(hdc, VERTSIZE);
    if (hmm <= 0 || vmm <= 0) return desktop;
    return CSize((int)((double)mfp.xExt * ::GetDeviceCaps(hdc, HORZRES) / hmm / 100),
                 (int)((double)mfp.yExt * ::GetDeviceCaps(hdc, VERTRES) / vmm / 100));
  }
  if (mfp.xExt < 0 && mfp.yExt < 0) {
    double sx = (double)desktop.cx / -mfp.xExt, sy = (double)desktop.cy / -mfp.yExt;
    double scale = sx < sy ? sx : sy;
    return CSize((int)(-mfp.xExt * scale), (int)(-mfp.yExt * scale));
  }
  return desktop;
}

namespace {

// Plays the picture into a bitmap filled with the current brush and takes
// it as a 24-bit picture.
BOOL RenderMetaPict(const METAFILEPICT& mfp, CDib* pDib) {
  if (!mfp.hMF) return FALSE;
  CRect desk(0, 0, 0, 0);
  ::GetClientRect(::GetDesktopWindow(), &desk);
  HDC screen = ::GetDC(nullptr);
  CSize size = MetaPictSize(mfp, desk.Size(), screen);
  BOOL ok = FALSE;
  if (size.cx > 0 && size.cy > 0) {
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP mem = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (dc && mem) {
      HGDIOBJ old = ::SelectObject(dc, mem);
      ::PatBlt(dc, 0, 0, size.cx, size.cy, PATCOPY);
      ::SetMapMode(dc, (int)mfp.mm);
      if (mfp.mm == MM_ISOTROPIC || mfp.mm == MM_ANISOTROPIC) ::SetViewportExtEx(dc, size.cx, size.cy, nullptr);
      ::PlayMetaFile(dc, mfp.hMF);
      ::SelectObject(dc, old);
      ok = pDib->GetDIBits(CDC::FromHandle(screen), mem, nullptr, 24);
    }
    if (mem) ::DeleteObject(mem);
    if (dc) ::DeleteDC(dc);
  }
  ::ReleaseDC(nullptr, screen);
  return ok;
}

// A device-independent bitmap is taken as it is: its header is checked
// against the block's size before the picture takes a copy.
BOOL TakeDib(HGLOBAL h, CDib* pDib) {
  SIZE_T size = ::GlobalSize(h);
  const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)::GlobalLock(h);
  BOOL ok = FALSE;
  if (bih && size >= sizeof(BITMAPINFOHEADER) && bih->biSize >= sizeof(BITMAPINFOHEADER) && bih->biSize <= size) {
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy) {
      // The picture keeps the copy locked and frees it when it lets go.
      void* p = ::GlobalLock(copy);
      memcpy(p, bih, size);
      ok = pDib->AttachMemory(p, TRUE, copy) ? TRUE : FALSE;
      if (!ok) {
        ::GlobalUnlock(copy);
        ::GlobalFree(copy);
      }
    }
  }
  if (bih) ::GlobalUnlock(h);
  return ok;
}

}  // namespace

// The clipboard's picture: a metafile picture first, then a device-independent
// bitmap (its bit-field form through the display bitmap when one is offered
// too), then a display bitmap.
BOOL GetClipboardImage(CDib* pDib) {
  if (!pDib || !::OpenClipboard(nullptr)) return FALSE;
  BOOL ok = FALSE;
  if (::IsClipboardFormatAvailable(CF_METAFILEPICT)) {
    HGLOBAL h = ::GetClipboardData(CF_METAFILEPICT);
    if (const METAFILEPICT* mfp = h && ::GlobalSize(h) >= sizeof(METAFILEPICT) ? (const METAFILEPICT*)::GlobalLock(h)
                                                                             : nullptr) {
      METAFILEPICT copy = *mfp;
      ::GlobalUnlock(h);
      ok = RenderMetaPict(copy, pDib);
    }
  } else if (::IsClipboardFormatAvailable(CF_DIB)) {
    HGLOBAL h = ::GetClipboardData(CF_DIB);
    BOOL bitFields = FALSE;
    if (h && ::GlobalSize(h) >= sizeof(BITMAPINFOHEADER)) {
      const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)::GlobalLock(h);
      bitFields = bih && bih->biCompression == BI_BITFIELDS;
      ::GlobalUnlock(h);
    }
    if (bitFields && ::IsClipboardFormatAvailable(CF_BITMAP))
      ok = RenderBitmap((HBITMAP)::GetClipboardData(CF_BITMAP), pDib);
    else if (h)
      ok = TakeDib(h, pDib);
  } else if (::IsClipboardFormatAvailable(CF_BITMAP)) {
    ok = RenderBitmap((HBITMAP)::GetClipboardData(CF_BITMAP), pDib);
  }
  ::CloseClipboard();
  return ok;
}
