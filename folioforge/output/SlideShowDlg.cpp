#include "SlideShowDlg.h"

#include "AlbumHelpers.h"
#include "AlbumState.h"
#include "AlbumObjects.h"
#include "PhotoLoader.h"
#include "imgdib.h"

namespace {
const UINT_PTR kTimer = 1;
const char kEnv[] = "Env";
}  // namespace

// ---- settings dialog ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlideShowSettingDlg, CDialog)
  ON_EN_CHANGE(1231, OnIntervalChange)
END_MESSAGE_MAP()

void CSlideShowSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, 1228, m_repeat);
  DDX_Text(pDX, 1231, m_interval);
}

BOOL CSlideShowSettingDlg::OnInitDialog() {
  m_filling = TRUE;
  CDialog::OnInitDialog();
  m_filling = FALSE;
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(1232)) spin->SetRange(1, 30);
  CheckRadioButton(1229, 1230, m_mode == 0 ? 1229 : 1230);
  CString caption;
  GetWindowText(caption);
  m_header.SetTitleText(caption);
  m_header.SetDescText("スライドショーの操作や表示方法について設定します。\n");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CSlideShowSettingDlg::OnIntervalChange() {
  if (m_filling || !GetDlgItem(1231)) return;
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(1231, &ok, TRUE);
  if (!ok) return;  // being typed
  int clamped = SlideSettings::ClampInterval(v);
  if (clamped != v) SetDlgItemInt(1231, clamped, TRUE);
}

void CSlideShowSettingDlg::OnOK() {
  m_mode = GetCheckedRadioButton(1229, 1230) == 1229 ? 0 : 1;
  CDialog::OnOK();
}

// ---- the show ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlideShowDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(32992, 32999, OnMenuCommand)
END_MESSAGE_MAP()

CSlideShowDlg::CSlideShowDlg(const CPageListObject& pages, CWnd* parent) : CDialog(IDD, parent), m_pages(pages) {
  m_show.m_mode = 0;
  m_show.m_interval = 5;
  m_show.m_repeat = TRUE;
  m_show.show = [this](const SLIDEENTRY& e) { Load(e); };
  m_show.saveSettings = [this] { SaveSettings(); };
}

CSlideShowDlg::~CSlideShowDlg() {
  if (m_pDib) DibFree(m_pDib);
}

void CSlideShowDlg::SetStartPicture(int page, int card, int object) {
  m_startPage = page;
  m_startCard = card;
  m_startObject = object;
  m_hasStart = TRUE;
}

BOOL CSlideShowDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("スライドショー");
  for (UINT id : {IDOK, IDCANCEL})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  CSlidePageList list;
  list.Build(m_pages);
  m_show.m_entries = list.m_entries;
  if (m_show.m_entries.empty()) {
    AfxMessageBox("アルバムに画像が存在していません。", MB_OK);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (m_hasStart) {
    if (!m_show.StartAt(m_startPage, m_startCard, m_startObject)) {
      EndDialog(IDCANCEL);
      return TRUE;
    }
  } else {
    SlideSettings s;
    CWinApp* app = AfxGetApp();
    s.Load([app](const char* key, int def) { return app ? (int)app->GetProfileInt(kEnv, key, def) : def; });
    CSlideShowSettingDlg dlg(this);
    dlg.m_repeat = s.repeat;
    dlg.m_interval = s.interval;
    dlg.m_mode = s.mode;
    if (dlg.DoModal() != IDOK) {
      EndDialog(IDCANCEL);
      return TRUE;
    }
    m_show.m_repeat = dlg.m_repeat;
    m_show.m_interval = SlideSettings::ClampInterval(dlg.m_interval);
    m_show.m_mode = dlg.m_mode;
    m_settingsTaken = TRUE;
  }
  CRect desk;
  CWnd::GetDesktopWindow()->GetWindowRect(&desk);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, desk.Width(), desk.Height(), SWP_SHOWWINDOW);
  m_show.ShowNext();
  if (m_show.m_mode == 1) StartTimer();
  return TRUE;
}

void CSlideShowDlg::StartTimer() {
  m_timerMs = m_show.m_interval * 1000;
  SetTimer(kTimer, m_timerMs, nullptr);
}

void CSlideShowDlg::Load(const SLIDEENTRY& e) {
  if (m_pDib) {
    DibFree(m_pDib);
    m_pDib = nullptr;
  }
  // The album's picture loader reads the file for the size of the screen
  // (layered formats at the level that covers it, JPEG scaled down and
  // turned upright by its Exif orientation); a picture that cannot be read
  // leaves the screen black and the title still names it.
  CPictureObject probe(-1);
  if (!e.imagePath.IsEmpty() && probe.CheckPictureFile(e.imagePath)) {
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    int ppi = dc.GetDeviceCaps(LOGPIXELSY);
    if (ppi <= 0) ppi = 96;
    const double dpi = ppi;
    CInchRect target(0, 0, client.Width() / dpi, client.Height() / dpi);
    CPictureLoader loader;
    m_pDib = loader.LoadPicture(e.imagePath, &target, nullptr, &dpi, 0, FALSE);
  }
  SetWindowText(m_show.GetWindowText());
  Invalidate(FALSE);
}

void CSlideShowDlg::Draw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(client, RGB(0, 0, 0));
  if (m_pDib) {
    LONG w = DibWidth(m_pDib), h = labs(DibHeight(m_pDib));
    CRect r = FitRectToArea(client, CRect(0, 0, w, h), FALSE, FALSE, TRUE);
    BOOL half = GetAlbumState().halftone;
    SetStretchBltMode(mem.m_hDC, half ? HALFTONE : COLORONCOLOR);
    if (half) SetBrushOrgEx(mem.m_hDC, 0, 0, nullptr);
    StretchDIBits(mem.m_hDC, r.left, r.top, r.Width(), r.Height(), 0, 0, w, h, DibGetBits(m_pDib),
                  (const BITMAPINFO*)m_pDib, DIB_RGB_COLORS, SRCCOPY);
  }
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void CSlideShowDlg::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

BOOL CSlideShowDlg::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(client, RGB(0, 0, 0));
  return TRUE;
}

void CSlideShowDlg::OnTimer(UINT id) {
  if (id != kTimer) return;
  KillTimer(kTimer);
  // At the last picture an automatic show turns manual and stays there.
  if (m_show.OnTimer()) StartTimer();
}

void CSlideShowDlg::StepOrEnd(CAlbumSlideShow::Action a) {
  if (a == CAlbumSlideShow::END) EndDialog(IDCANCEL);
}

BOOL CSlideShowDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    CAlbumSlideShow::Action a = m_show.OnKey((UINT)pMsg->wParam);
    if (a != CAlbumSlideShow::NONE) {
      StepOrEnd(a);
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CSlideShowDlg::OnLButtonDown(UINT, CPoint) {
  if (!m_show.ShowNext()) EndDialog(IDCANCEL);
}

void CSlideShowDlg::OnContextMenu(CWnd*, CPoint point) {
  KillTimer(kTimer);
  CMenu menu;
  if (menu.LoadMenu(302)) {
    if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
  }
  if (GetSafeHwnd() && m_show.m_mode == 1) StartTimer();
}

void CSlideShowDlg::OnMenuCommand(UINT id) {
  switch (id) {
    case 32993: StepOrEnd(m_show.ShowPrev() ? CAlbumSlideShow::STEPPED : CAlbumSlideShow::END); break;
    case 32992: StepOrEnd(m_show.ShowNext() ? CAlbumSlideShow::STEPPED : CAlbumSlideShow::END); break;
    case 32998: StepOrEnd(m_show.First()); break;
    case 32999: StepOrEnd(m_show.Last()); break;
    case 32995:
      if (const SLIDEENTRY* e = m_show.Current())
        if (showPicturePage) showPicturePage(*e);
      EndDialog(IDCANCEL);
      break;
    case 32994: EndDialog(IDCANCEL); break;
  }
}

void CSlideShowDlg::SaveSettings() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  SlideSettings s;
  s.mode = m_show.m_mode;
  s.repeat = m_show.m_repeat;
  s.interval = m_show.m_interval;
  s.Save([app](const char* key, int value) { app->WriteProfileInt(kEnv, key, value); });
}

void CSlideShowDlg::OnDestroy() {
  KillTimer(kTimer);
  if (m_pDib) {
    DibFree(m_pDib);
    m_pDib = nullptr;
  }
  // Only a show set up through the settings dialog stores them; one that
  // ended before (no pictures, settings cancelled) leaves them as they were.
  if (m_settingsTaken && !m_show.m_fromPicture) SaveSettings();
  CDialog::OnDestroy();
}
