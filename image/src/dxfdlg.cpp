// The DXF conversion dialog and the conversion of a drawing into a JPEG file.
#include "DxfConvertDlg.h"
#include "imgfile.h"
#include "imgcodec.h"
#include "image_res.h"

#include <rc/resources.h>

#include <DxfBitmap.h>
#include <Dib.h>
#include <XRegKey.h>

#include <cstring>

namespace {
const char kOptionsKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
// Registry value in which OnDestroy stores the window placement and from which OnInitDialog
// restores it.
const char kPlacement[] = "DXFCNV_PLACE";
}

BEGIN_MESSAGE_MAP(CDxfConvertDlg, CSizingDlg)
  ON_BN_CLICKED(1033, OnConvert)
  ON_EN_UPDATE(1035, OnScaleUpdate)
  ON_BN_CLICKED(1048, OnWhite)
  ON_BN_CLICKED(1049, OnBlack)
  ON_WM_TIMER()
  ON_WM_MOUSEWHEEL()
  ON_WM_SIZING()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDxfConvertDlg::CDxfConvertDlg(CWnd* parent)
    : CSizingDlg(IDD, parent), m_server(nullptr), m_pDib(nullptr), m_scale(100), m_background(0), m_shownScale(0),
      m_rendering(false) {
  // A zero length marks the placement as absent, which OnInitDialog tests before applying it.
  std::memset(&m_placement, 0, sizeof m_placement);
  // A failure is reported here, but a constructor cannot stop the dialog; OnInitDialog cancels it
  // when it finds no server.
  m_server = DxfBitmapServer::Create();
  if (!m_server) {
    char system[256] = {0};
    ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ::GetLastError(), 0, system,
                    sizeof system, nullptr);
    CString text;
    text.Format("%s \nDXFファイルの読み込みに失敗しました。(dxfbitmap.Dll)", system);
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
  }
}

CDxfConvertDlg::~CDxfConvertDlg() {
  if (m_server) m_server->Release();
  delete m_pDib;
}

void CDxfConvertDlg::DoDataExchange(CDataExchange* pDX) {
  CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, 1036, m_spin);
  DDX_Control(pDX, 1035, m_scaleEdit);
  DDX_Control(pDX, 1044, m_sizeText);
  DDX_Control(pDX, 1040, m_scaleText);
  DDX_Control(pDX, 1041, m_sameSettings);
  DDX_Control(pDX, 1001, m_viewer);
  DDX_Control(pDX, 1042, m_nameText);
  DDX_Control(pDX, 1053, m_drawingSize);
  DDX_Text(pDX, 1035, m_scale);
  // Enforced when Render calls UpdateData: a scale outside 1 to 999 makes Render return before it
  // empties the file. The spin control starts at 0, so its lowest position is refused here.
  DDV_MinMaxInt(pDX, m_scale, 1, 999);
}

BOOL CDxfConvertDlg::OnInitDialog() {
  char fname[_MAX_FNAME] = "", ext[_MAX_EXT] = "";
  _splitpath(m_drawingPath, nullptr, nullptr, fname, ext);
  CXRegKey key;
  DWORD type = 0, size = sizeof m_placement;
  WINDOWPLACEMENT wp;
  // The stored bytes count only if they are binary and exactly as long as the structure; anything
  // else is treated as no stored placement.
  if (key.OpenPath(HKEY_CURRENT_USER, kOptionsKey) == ERROR_SUCCESS &&
      key.GetKeyValue(kPlacement, &type, &wp, &size) == ERROR_SUCCESS && type == REG_BINARY && size == sizeof wp)
    m_placement = wp;
  else
    std::memset(&m_placement, 0, sizeof m_placement);
  // Leaves before the base class attaches any control. DoModal then returns IDCANCEL and
  // RunDxfConversion reports 0.
  if (!m_server) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  CSizingDlg::OnInitDialog();
  m_nameText.SetWindowText(CString(fname) + ext);
  long e1 = 0, e2 = 0;
  short result = 1;
  // Success needs both a zero return and a zero result. result starts at 1, so a value the server
  // never set counts as failure.
  if (m_server->GetExtents(m_drawingPath, &e1, &e2, &result) == 0 && result == 0) {
    CString text;
    text.Format("元ｻｲｽﾞ %ld × %ld", e2, e1);
    m_drawingSize.SetWindowText(text);
  }
  CheckRadioButton(1048, 1049, 1048);
  m_spin.SetBuddy(&m_scaleEdit);
  m_spin.SetRange(0, 999);
  // Keep the up-down's position on the scale so that the buddy shows it.
  m_spin.SetPos(m_scale);
  m_header.SetTitleText("DXF-JPEG変換");
  m_header.SetDescText("縮尺（％）を指定して「変換」ボタンをクリックしてください。\n変換内容を確認し、よろしければ「OK」ボタンをクリックしてください。");
  HINSTANCE mod = rc::ThisModule();
  m_header.SetIconHandle(::LoadIcon(mod, MAKEINTRESOURCE(IDI_DXF)));
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (HICON small = (HICON)::LoadImage(mod, MAKEINTRESOURCE(IDI_DXF), IMAGE_ICON, 16, 16, 0)) SetIcon(small, FALSE);
  // Taken before the stored placement is applied: this initial size is the minimum that OnSizing
  // enforces.
  GetWindowRect(&m_startRect);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  // Fires once a second; OnTimer uses it to refresh the zoom and size texts.
  SetTimer(100, 1000, nullptr);
  if (m_placement.length == sizeof m_placement) {
    // A dialog closed while minimised comes back at normal size.
    if (m_placement.showCmd == SW_SHOWMINIMIZED) m_placement.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(&m_placement);
  }
  Render();
  return TRUE;
}

// Has the server draw the DXF into the bitmap file at m_bmpPath, then loads that file and shows
// it. IDOK is enabled only when the picture is on display, because RunDxfConversion later converts
// this very file.
void CDxfConvertDlg::Render() {
  // A call that arrives while another is at work returns at once, so m_rendering must be reset
  // when the work ends.
  if (m_rendering) return;
  if (!UpdateData(TRUE) || m_scale == 0) return;
  m_rendering = true;
  BeginWaitCursor();
  // The old rendering goes, but the file keeps its name: it is the caller's
  // private temporary file and must not be given up while the dialog runs.
  ImgEmptyFile(m_bmpPath);
  m_viewer.Initialize();
  m_background = GetCheckedRadioButton(1048, 1049) == 1049 ? 1 : 0;
  short result = 1;
  bool shown = false;
  if (m_server->RenderAtScale(m_drawingPath, m_bmpPath, m_scale, m_background, &result) == 0 && result == 0) {
    delete m_pDib;
    m_pDib = new CDib;
    if (FileCheck::LoadDib(*m_pDib, m_bmpPath, 0, 1)) {
      m_viewer.SetDib(m_pDib, 0);
      m_viewer.SetMode(3);
      m_viewer.LoadCursorA(1);
      shown = true;
    }
  }
  if (!shown) {
    AfxMessageBox("画像変換に失敗しました。\n(画像サイズが大きい場合は、小さくして再度変換してください。)", MB_OK);
    // Detaches the viewer, since m_pDib may hold an earlier rendering or one that failed to load.
    // The object itself lives on until the next rendering or the destructor deletes it.
    m_viewer.SetDib(nullptr, 0);
    m_viewer.SetMode(0);
    m_viewer.LoadCursorA(0);
  }
  GetDlgItem(IDOK)->EnableWindow(shown ? TRUE : FALSE);
  EndWaitCursor();
  m_rendering = false;
}

void CDxfConvertDlg::OnConvert() { Render(); }

// An edited scale no longer matches the rendered file, so IDOK stays disabled until Render
// succeeds again. The null check covers an update that arrives while the button does not exist.
void CDxfConvertDlg::OnScaleUpdate() {
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
}

// m_background is the colour of the last rendering, 0 for white and 1 for black. Choosing the
// other one disables IDOK, and going back does not enable it again; only Render does.
void CDxfConvertDlg::OnWhite() {
  if (m_background != 0) GetDlgItem(IDOK)->EnableWindow(FALSE);
}

void CDxfConvertDlg::OnBlack() {
  if (m_background != 1) GetDlgItem(IDOK)->EnableWindow(FALSE);
}

// Polls the viewer's zoom and rewrites the texts only when it differs from m_shownScale; a zoom of
// 0.5 appears as 50.0 %. Once the picture is gone the remembered value returns to 0, so the next
// picture is shown afresh.
void CDxfConvertDlg::OnTimer(UINT nIDEvent) {
  if (nIDEvent != 100) return;
  if (m_viewer.GetDib()) {
    double s = m_viewer.GetZoom();
    if (s != m_shownScale) {
      m_shownScale = s;
      CString a, b;
      a.Format("倍率  %7.1f %%", s * 100);
      CSize size = m_viewer.GetDib()->GetDimensions();
      b.Format("ｻｲｽﾞ  %d × %d", (int)size.cx, (int)size.cy);
      m_scaleText.SetWindowText(a);
      m_sizeText.SetWindowText(b);
    }
  } else if (m_shownScale != 0) {
    m_scaleText.SetWindowText("");
    m_sizeText.SetWindowText("");
    m_shownScale = 0;
  }
}

// Wheel messages go to the window with the focus, so the dialog rebuilds the message for the
// viewer, with flags in the low word and delta in the high word, when the viewer's HitTest
// accepts.
BOOL CDxfConvertDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (m_viewer.HitTest()) m_viewer.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
  return TRUE;
}

// Keeps the window at least as large as at the start by correcting the dragged edge, so that the
// opposite edge stays put. With a starting width of 400, dragging the left edge to a width of 300
// sets left to right - 400.
void CDxfConvertDlg::OnSizing(UINT fwSide, LPRECT pRect) {
  CSizingDlg::OnSizing(fwSide, pRect);
  if (pRect->right - pRect->left < m_startRect.Width()) {
    if (fwSide == WMSZ_LEFT || fwSide == WMSZ_TOPLEFT || fwSide == WMSZ_BOTTOMLEFT) pRect->left = pRect->right - m_startRect.Width();
    else pRect->right = pRect->left + m_startRect.Width();
  }
  if (pRect->bottom - pRect->top < m_startRect.Height()) {
    if (fwSide == WMSZ_TOP || fwSide == WMSZ_TOPLEFT || fwSide == WMSZ_TOPRIGHT) pRect->top = pRect->bottom - m_startRect.Height();
    else pRect->bottom = pRect->top + m_startRect.Height();
  }
}

void CDxfConvertDlg::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  m_header.MoveHeader(this);
}

void CDxfConvertDlg::OnDestroy() {
  WINDOWPLACEMENT wp;
  std::memset(&wp, 0, sizeof wp);
  // GetWindowPlacement requires the length to be set. It is saved with the structure and is what
  // OnInitDialog later checks.
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) {
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, kOptionsKey) == ERROR_SUCCESS) key.SetKeyValue(kPlacement, REG_BINARY, &wp, sizeof wp);
  }
  CSizingDlg::OnDestroy();
}

// Returns FileConv's result after OK, and 0 if the dialog is cancelled or no temporary file can be
// made. output is rewritten only after OK.
int RunDxfConversion(CString& drawing, CString& output, int quality, int mode) {
  HINSTANCE old = AfxGetResourceHandle();
  // The dialog template is looked up through this handle, so it points to this module while the
  // dialog runs. Each return has to put the caller's handle back.
  AfxSetResourceHandle(rc::ThisModule());
  // A private file of this conversion's own, removed on every way out.
  ImgTempFile temp(".bmp");
  if (!temp.IsValid()) {
    AfxMessageBox("テンポラリフォルダを取得できません。", MB_OK);
    AfxSetResourceHandle(old);
    return 0;
  }
  CString bmp(temp.Path());
  int result = 0;
  {
    // The enclosing block ends the dialog before the resource handle is restored and before temp
    // removes the file.
    CDxfConvertDlg dlg(AfxGetMainWnd());
    dlg.m_drawingPath = drawing;
    dlg.m_bmpPath = bmp;
    if (dlg.DoModal() == IDOK) {
      char out[MAX_PATH * 2];
      std::strncpy(out, output, sizeof out - 1);
      // strncpy adds no terminator when the text fills the count, so the last byte is set by hand;
      // longer paths are cut.
      out[sizeof out - 1] = 0;
      result = FileCheck::FileConv(bmp, out, quality, mode);
      // Copied back whatever the result, so a name changed in the buffer by FileConv reaches the
      // caller.
      output = out;
    }
  }
  AfxSetResourceHandle(old);
  return result;
}
