/*
 * Shows a borderless-looking picture with two texts as a modeless dialog. Show creates the window,
 * and creation runs OnInitDialog, which sizes it to the bitmap loaded in the constructor and fades
 * it in before Show continues. The drawing is done in the erase handler: picture first, then the
 * version, then the server lines on top. Both texts are fetched again on every erase, so a later
 * repaint picks up a server name that has become known since.
 */
#include "SplashWnd.h"

#include <ApiDataSource.h>
#include <VerUtils.h>

#include <algorithm>

namespace {
const UINT kSplashBitmap = 238;
const UINT kTimerId = 1;
const char kFontName[] = "ＭＳ Ｐゴシック";

// The size of "ス" in the font selected into the context.
CSize CharSize(CDC* dc) { return dc->GetTextExtent("ス", 2); }
}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd(CWnd* pParent) : CDialog(IDD, pParent) { m_bitmap.LoadBitmap(kSplashBitmap); }

BOOL CSplashWnd::Show() {
  if (!Create(IDD, GetParent())) return FALSE;
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

CString CSplashWnd::VersionText() { return verutils::VersionValue("PhotoDesk.exe", "FileVersion"); }

CString CSplashWnd::ServerText(const CString& server) {
  CString s;
  if (!server.IsEmpty()) s.Format("『%s』に接続中...", (LPCTSTR)server);
  return s;
}

BOOL CSplashWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  // Centred on the screen at the picture's size.
  BITMAP bm = {};
  if (m_bitmap.GetSafeHandle()) m_bitmap.GetBitmap(&bm);
  // Without a loaded bitmap the window falls back to 400 by 260, so the texts still have room.
  int cx = bm.bmWidth > 0 ? bm.bmWidth : 400, cy = bm.bmHeight > 0 ? bm.bmHeight : 260;
  int sx = ::GetSystemMetrics(SM_CXSCREEN), sy = ::GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(nullptr, (sx - cx) / 2, (sy - cy) / 2, cx, cy, SWP_NOZORDER);
  SetTimer(kTimerId, 3000, nullptr);
  m_hidden.Create("", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this, IDOK);
  ::AnimateWindow(m_hWnd, 500, AW_BLEND);
  ::Sleep(500);
  return TRUE;
}

BOOL CSplashWnd::OnEraseBkgnd(CDC* pDC) {
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return 0;
  CRect rc;
  GetClientRect(&rc);
  if (m_bitmap.GetSafeHandle()) {
    CBitmap* old = mem.SelectObject(&m_bitmap);
    pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into one context at a time, so it is released here for the next
    // erase.
    mem.SelectObject(old);
  }
  int oldMode = pDC->SetBkMode(TRANSPARENT);

  CFont version;
  version.CreateFont(16, 0, 0, 0, 600, TRUE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontName);
  CFont* oldFont = pDC->SelectObject(&version);
  CSize ch = CharSize(pDC);
  pDC->SetTextColor(RGB(128, 128, 128));
  CString text = VersionText();
  // The version's place was set for a font whose "ス" is narrower than the
  // installed Japanese fonts': the text is kept inside the window.
  int x = rc.Width() / 2 + 14 * ch.cx;
  CSize extent = pDC->GetTextExtent(text);
  // The outer max wins when the text is wider than the window, so it then starts at 0. In a
  // 400-pixel client area an 80-pixel text starts at 316 at the latest.
  x = std::max(0, std::min(x, (int)rc.Width() - (int)extent.cx - 4));
  pDC->TextOut(x, rc.Height() - 2 * ch.cy, text);

  CString server;
  GetServerName(server);
  CFont connect;
  connect.CreateFont(18, 0, 0, 0, 600, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontName);
  pDC->SelectObject(&connect);
  if (!server.IsEmpty()) {
    ch = CharSize(pDC);
    int x = rc.Width() / 2;
    CString line2 = ServerText(server);
    // The white copy sits one pixel lower than the dark one drawn after it, which leaves a light
    // edge under the letters.
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->TextOut(x, rc.Height() - 5 * ch.cy + 1, "データベース");
    pDC->TextOut(x, rc.Height() - 4 * ch.cy + 1, line2);
    pDC->SetTextColor(RGB(48, 48, 48));
    pDC->TextOut(x, rc.Height() - 5 * ch.cy, "データベース");
    pDC->TextOut(x, rc.Height() - 4 * ch.cy, line2);
  }
  // Takes the local font out of the context before its destructor deletes it.
  pDC->SelectObject(oldFont);
  pDC->SetBkMode(oldMode);
  return 1;
}
