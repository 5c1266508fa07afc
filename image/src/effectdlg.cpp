// The effect dialog.
#include "EffectDlg.h"
#include "image_res.h"
#include "imgfile.h"

#include <rc/resources.h>

// Lets the user tune a picture with sliders while an untouched and an adjusted copy are shown in
// two frames. OnInitDialog loads the picture, scales it to the preview and copies it. When a
// slider move ends, the effects run again from the untouched copy, so adjustments don't pile up.
// OnOK loads the picture from its path again, applies the same effects and leaves the result for
// GetBitmapInfo. The dialog owns both pictures until it is destroyed.
BEGIN_MESSAGE_MAP(CEffectDialog, CDialog)
  ON_WM_PAINT()
  ON_WM_HSCROLL()
  ON_BN_CLICKED(1001, OnReset)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {
// Position plus offset is the effect value: slider 1003 centred at 100 yields 100 - 100 = 0, while
// 1010 rests at 20, where ApplyChain turns from blur to sharpen.
const CEffectDialog::Slider kSliders[7] = {
    {1003, 200, -100, 100}, {1006, 200, -100, 100}, {1007, 200, -100, 100}, {1009, 200, -100, 100},
    {1010, 40, 0, 20},      {1014, 200, -100, 100}, {1015, 512, -256, 256},
};
// Gives the control id for each index of m_slider. The order differs from kSliders, so lookups
// must match by id, not by position.
const int kBound[7] = {1015, 1014, 1010, 1009, 1007, 1006, 1003};

// The caller owns the copy; null means there was no source or SetDib failed.
DibCon* CopyOf(DibCon* src) {
  if (!src || !src->m_pDib) return nullptr;
  DibCon* c = new DibCon;
  if (!c->SetDib(reinterpret_cast<BITMAPINFO*>(src->m_pDib), src->m_pBits)) {
    delete c;
    return nullptr;
  }
  return c;
}

DibCon* LoadInto(const CString& path, CInchRect* rect) {
  CString p(path);
  void* dib = CFileRead::LoadPicture(p, rect, nullptr, nullptr, 0);
  if (!dib) return nullptr;
  DibCon* con = new DibCon;
  if (!con->SetDib(static_cast<BITMAPINFO*>(dib), nullptr)) {
    delete con;
    con = nullptr;
  }
  DibFree(dib);
  return con;
}
}

CRect FitRectToPicture(const CRect& area, LONG pw, LONG ph) {
  int W = area.Width(), H = area.Height();
  if (pw <= 0 || ph <= 0) return area;
  int w, h, x = 0, y = 0;
  // For an area of 300 x 200 and a square picture, 1.5 > 1: h is 200, w is 200 and x is 50.
  if ((double)W / H > (double)pw / ph) {
    h = H;
    w = (int)((double)H * pw / ph);
    x = (W - w) / 2;
  } else {
    w = W;
    h = (int)((double)W * ph / pw);
    y = (H - h) / 2;
  }
  // A very thin picture can come out as 0: 1 x 1000 in 300 x 200 gives w = 0, and DrawPreview
  // skips an empty rectangle.
  if (w == 0) w = 2;
  if (h == 0) h = 2;
  return CRect(area.left + x, area.top + y, area.left + x + w, area.top + y + h);
}

CEffectDialog::CEffectDialog(CWnd* parent, LPCTSTR path)
    : CDialog(IDD, parent), m_path(path), m_pResult(nullptr), m_pPicture(nullptr), m_step(1), m_min(0) {
  for (int i = 0; i < 7; ++i) m_table[i] = kSliders[i];
  // Resources are looked up through this handle, so the switch lasts until the destructor puts the
  // old one back.
  m_hSavedResource = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
}

CEffectDialog::~CEffectDialog() {
  delete m_pResult;
  delete m_pPicture;
  AfxSetResourceHandle(m_hSavedResource);
}

void CEffectDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < 7; ++i) DDX_Control(pDX, kBound[i], m_slider[i]);
}

BITMAPINFO* CEffectDialog::GetBitmapInfo() {
  return m_pPicture ? reinterpret_cast<BITMAPINFO*>(m_pPicture->m_pDib) : nullptr;
}

int CEffectDialog::Value(int id) {
  for (int i = 0; i < 7; ++i)
    if (kBound[i] == id)
      for (const Slider& s : m_table)
        if (s.id == id) return m_slider[i].GetPos() + s.offset;
  return 0;
}

void CEffectDialog::ApplyChain(DibCon* source, DibCon* target) {
  int e = Value(1010);
  if (e < 20) target->Blur(source, (20 - e) / 2);
  else target->Sharpen(source, e - 20);
  // Blur or Sharpen has filled target from source; the steps from here on rework target in place.
  // The first step must therefore run even at strength 0.
  target->BrightnessContrast(Value(1015), 0);
  target->HueSaturationLightness(0, 0, Value(1014));
  target->BrightnessContrast(0, Value(1009));
  target->ColorBalance(Value(1003), Value(1006), Value(1007));
}

int CEffectDialog::CreateEffectDib(DibCon* con) {
  if (!con || !con->m_pDib) return 1;
  BeginWaitCursor();
  // con is the target of the chain, so the source has to be a separate copy.
  DibCon* copy = CopyOf(con);
  if (copy) {
    ApplyChain(copy, con);
    delete copy;
  }
  EndWaitCursor();
  return 1;
}

void CEffectDialog::ResetSliders() {
  for (int i = 0; i < 7; ++i)
    for (Slider& s : m_table)
      if (s.id == kBound[i]) {
        m_slider[i].SetRange(m_min, s.rangeMax);
        // Half the range is the neutral place: 512 / 2 = 256, which the offset -256 turns into 0.
        m_slider[i].SetPos(s.lastPos = s.rangeMax / 2);
        m_slider[i].SetTicFreq(s.rangeMax / 4);
        m_slider[i].SetPageSize(m_step);
        m_slider[i].SetLineSize(m_step);
      }
}

BOOL CEffectDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HINSTANCE mod = rc::ThisModule();
  if (HICON small = (HICON)::LoadImage(mod, MAKEINTRESOURCE(IDI_EFFECT), IMAGE_ICON, 16, 16, 0)) SetIcon(small, FALSE);
  if (CButton* reset = (CButton*)GetDlgItem(1001)) {
    reset->ModifyStyle(0, BS_ICON);
    reset->SetIcon((HICON)::LoadImage(mod, MAKEINTRESOURCE(IDI_EFFECT_RESET), IMAGE_ICON, 87, 20, 0));
  }
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(1001)->EnableWindow(FALSE);
  CWnd* frame = GetDlgItem(1002);
  if (frame) {
    frame->GetClientRect(&m_preview);
    m_preview.left += 2;
    m_preview.top += 2;
    m_preview.right -= 3;
    m_preview.bottom -= 3;
  }
  CInchRect fit(0, 0, m_preview.Width() / 300.0, m_preview.Height() / 300.0);
  m_pPicture = LoadInto(m_path, &fit);
  if (m_pPicture) {
    // The rectangle takes the picture's shape first, then the picture is resized to exactly that
    // rectangle, so DrawPreview needs no scaling.
    m_preview = FitRectToPicture(m_preview, m_pPicture->m_pDib->biWidth, m_pPicture->m_pDib->biHeight);
    if (!m_pPicture->ResizeNearest(m_preview.Width(), m_preview.Height(), nullptr)) {
      delete m_pPicture;
      m_pPicture = nullptr;
    } else {
      m_pResult = CopyOf(m_pPicture);
    }
  }
  ResetSliders();
  return TRUE;
}

void CEffectDialog::DrawPreview(DibCon* con, int frameId) {
  if (!m_pResult || !con || m_preview.IsRectEmpty()) return;
  CWnd* frame = GetDlgItem(frameId);
  if (!frame) return;
  CClientDC dc(frame);
  con->Draw(dc.GetSafeHdc(), m_preview.left, m_preview.top, SRCCOPY);
}

void CEffectDialog::OnPaint() {
  // Needed although the drawing goes through the frames' own DCs: it validates the window, and
  // without it WM_PAINT would keep coming.
  CPaintDC dc(this);
  DrawPreview(m_pPicture, 1002);
  DrawPreview(m_pResult, 1004);
}

void CEffectDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
  // The chain runs once, when the move ends, not at each thumb position.
  if (nSBCode != 8 /* SB_ENDSCROLL */ || !m_pPicture) return;
  BeginWaitCursor();
  if (!GetDlgItem(IDOK)->IsWindowEnabled()) {
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(1001)->EnableWindow(TRUE);
  }
  if (!m_pResult) m_pResult = CopyOf(m_pPicture);
  if (m_pResult) ApplyChain(m_pPicture, m_pResult);
  DrawPreview(m_pResult, 1004);
  EndWaitCursor();
}

void CEffectDialog::OnReset() {
  if (!m_pPicture) return;
  delete m_pResult;
  m_pResult = CopyOf(m_pPicture);
  ResetSliders();
  DrawPreview(m_pPicture, 1002);
  DrawPreview(m_pResult, 1004);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(1001)->EnableWindow(FALSE);
}

HBRUSH CEffectDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  switch (pWnd ? pWnd->GetDlgCtrlID() : 0) {
    case 1061: pDC->SetTextColor(RGB(255, 0, 0)); break;
    case 1062: pDC->SetTextColor(RGB(0, 113, 0)); break;
    case 1063: pDC->SetTextColor(RGB(0, 0, 255)); break;
    default: break;
  }
  return brush;
}

void CEffectDialog::OnOK() {
  // Without a preview picture there is nothing adjusted to hand back.
  if (!m_pPicture) {
    CDialog::OnOK();
    return;
  }
  CInchRect whole;
  DibCon* full = LoadInto(m_path, &whole);
  if (full) {
    delete m_pPicture;
    m_pPicture = full;
  }
  // Reads the slider positions, so it runs before CDialog::OnOK ends the dialog.
  CreateEffectDib(m_pPicture);
  CDialog::OnOK();
}
