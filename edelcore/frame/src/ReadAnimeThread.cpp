/*
 * Plays a five-picture animation in a window while other work goes on, and provides a dialog that
 * refuses to close until it is allowed to. InitInstance takes the given window or makes its own,
 * then sets a timer on it; OnTurn finds the object from the timer id, and Turn draws the next
 * picture when enough time has passed. Pictures therefore move only while that window's messages
 * are dispatched. ExitThread stops the timer, and the destructor calls it too.
 */
#include "ReadAnimeThread.h"

#include <edelres/EdelResId.h>

namespace {
// The order here is the order of drawing, so READ5 comes second.
const UINT kReadFrames[CReadAnimeThread::kFrames] = {IDB_EDEL_READ1, IDB_EDEL_READ5, IDB_EDEL_READ2, IDB_EDEL_READ3,
                                                     IDB_EDEL_READ4};
const UINT kSaveFrames[CReadAnimeThread::kFrames] = {IDB_EDEL_SAVE1, IDB_EDEL_SAVE2, IDB_EDEL_SAVE3, IDB_EDEL_SAVE4,
                                                     IDB_EDEL_SAVE5};
}  // namespace

// ---------------------------------------------------------------------------
// CAnimeDlg

IMPLEMENT_DYNAMIC(CAnimeDlg, CDialog)

CAnimeDlg::CAnimeDlg(CWnd* pParent) : CDialog(IDD_EDEL_ANIME, pParent) {}

// ---------------------------------------------------------------------------
// CReadAnimeThread

IMPLEMENT_DYNCREATE(CReadAnimeThread, CWinThread)

CReadAnimeThread::CReadAnimeThread(int nKind, CWnd* pWnd)
    : m_nRunFlg(0), m_pWnd(pWnd), m_nKind(nKind), m_nGivenWnd(1), m_hTimerWnd(nullptr), m_dwLastTick(0), m_nFrame(0) {
  // The creator deletes the object; the timer id is its address, so it must not delete itself when
  // the thread ends.
  m_bAutoDelete = FALSE;
}

CReadAnimeThread::~CReadAnimeThread() {
  // The timer goes first, since its callback would otherwise use an object and a window that are
  // being taken down.
  ExitThread();
  // m_nGivenWnd turns 0 only where InitInstance made the window, so a window passed in is left
  // alone.
  if (!m_nGivenWnd && m_pWnd) {
    m_pWnd->DestroyWindow();
    delete m_pWnd;
    m_pWnd = nullptr;
  }
}

UINT CReadAnimeThread::FrameBitmap(int nKind, int nIndex) {
  if (nIndex < 0 || nIndex >= kFrames) return 0;
  return nKind == 0 ? kReadFrames[nIndex] : kSaveFrames[nIndex];
}

BOOL CReadAnimeThread::InitInstance() {
  if (!m_pWnd) {
    CAnimeDlg* pDlg = new CAnimeDlg;
    if (!pDlg->Create(IDD_EDEL_ANIME, nullptr)) {
      delete pDlg;
      return FALSE;
    }
    pDlg->SetWindowText("図書管理ツール");
    int cx = ::GetSystemMetrics(SM_CXFULLSCREEN), cy = ::GetSystemMetrics(SM_CYFULLSCREEN);
    // With a full-screen area of 1920 x 1080 and a 230 x 46 frame, the window lands at 845, 517.
    pDlg->MoveWindow(cx / 2 - kFrameWidth / 2, cy / 2 - kFrameHeight / 2, kFrameWidth, kFrameHeight);
    pDlg->ShowWindow(SW_SHOW);
    m_pWnd = pDlg;
    m_nGivenWnd = 0;
  }
  if (!m_pWnd->GetSafeHwnd()) return FALSE;
  // The turns of the animation loop run from a timer of the target window;
  // the timer's id is this object, so several animations can share a window.
  m_dwLastTick = ::GetTickCount();
  m_nFrame = 0;
  m_nRunFlg = 1;
  // The handle is kept apart from m_pWnd so that KillTimer names the same window as SetTimer.
  m_hTimerWnd = m_pWnd->GetSafeHwnd();
  ::SetTimer(m_hTimerWnd, reinterpret_cast<UINT_PTR>(this), kTurnMs, &CReadAnimeThread::OnTurn);
  return TRUE;
}

int CReadAnimeThread::ExitInstance() { return CWinThread::ExitInstance(); }

void CReadAnimeThread::ExitThread() {
  m_nRunFlg = 0;
  if (m_hTimerWnd) {
    ::KillTimer(m_hTimerWnd, reinterpret_cast<UINT_PTR>(this));
    m_hTimerWnd = nullptr;
  }
}

void CALLBACK CReadAnimeThread::OnTurn(HWND, UINT, UINT_PTR nID, DWORD) {
  reinterpret_cast<CReadAnimeThread*>(nID)->Turn();
}

void CReadAnimeThread::Turn() {
  // KillTimer does not take back a WM_TIMER already posted, so a turn can still follow ExitThread;
  // it draws nothing.
  if (!m_nRunFlg) return;
  DWORD dwNow = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  if (dwNow - m_dwLastTick <= static_cast<DWORD>(kFrameMs)) return;
  DrawFrame();
  m_nFrame = (m_nFrame + 1) % kFrames;
  m_dwLastTick = dwNow;
}

void CReadAnimeThread::DrawFrame() {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return;
  CRect rc;
  m_pWnd->GetClientRect(&rc);
  CDC* pDC = m_pWnd->GetDC();
  if (!pDC) return;
  CDC mem;
  if (mem.CreateCompatibleDC(pDC)) {
    CBitmap bmp;
    // If the bitmap cannot be loaded, this picture is skipped and Turn still moves on to the next.
    if (bmp.LoadBitmap(FrameBitmap(m_nKind, m_nFrame))) {
      CBitmap* pOld = mem.SelectObject(&bmp);
      pDC->BitBlt(rc.Width() / 2 - kFrameWidth / 2, rc.Height() / 2 - kFrameHeight / 2, kFrameWidth, kFrameHeight,
                  &mem, 0, 0, SRCCOPY);
      // A bitmap cannot be deleted while it is selected into a device context.
      mem.SelectObject(pOld);
      bmp.DeleteObject();
    }
    mem.DeleteDC();
  }
  m_pWnd->ReleaseDC(pDC);
}

// ---------------------------------------------------------------------------
// CMakeTreeDlg

BEGIN_MESSAGE_MAP(CMakeTreeDlg, CDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CMakeTreeDlg::CMakeTreeDlg(CWnd* pParent) : CDialog(IDD_EDEL_TREEBUILD, pParent), m_nCloseFlg(0) {}

void CMakeTreeDlg::SetText(CString strText) {
  if (CWnd* pText = GetSafeHwnd() ? GetDlgItem(IDC_EDEL_TREEBUILD_TEXT) : nullptr) pText->SetWindowText(strText);
}

BOOL CMakeTreeDlg::PreTranslateMessage(MSG* pMsg) {
  // Escape is rewritten as Enter before the base class turns dialog keys into commands, so the key
  // itself leads to OnOK.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam == VK_ESCAPE) pMsg->wParam = VK_RETURN;
  return CDialog::PreTranslateMessage(pMsg);
}

// Enter and Escape reach OnOK and OnCancel; neither may end the dialog before
// the worker allows it.
void CMakeTreeDlg::OnOK() {
  if (m_nCloseFlg) CDialog::OnOK();
}

void CMakeTreeDlg::OnCancel() {
  if (m_nCloseFlg) CDialog::OnCancel();
}

void CMakeTreeDlg::OnClose() {
  // Once allowed, the default close goes on to OnCancel, which tests the same flag and ends the
  // dialog with IDCANCEL.
  if (m_nCloseFlg) CDialog::OnClose();
}
