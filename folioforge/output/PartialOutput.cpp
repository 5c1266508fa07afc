#include "PartialOutput.h"

#include <cstdlib>
#include <memory>

#include "AlbumHelpers.h"
#include "AlbumState.h"
#include "JpegOutputDlg.h"
#include "imgdib.h"

CPartialOutputDlg::CPartialOutputDlg(CWnd* parent, int first, int last)
    : CDialog(IDD, parent), m_first(first), m_last(last), m_pageCount(last) {}

BOOL CPartialOutputDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemInt(1136, m_first, TRUE);
  SetDlgItemInt(1137, m_last, TRUE);
  for (UINT id : {1138u, 1139u})
    if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(id)) spin->SetRange32(1, m_last);
  m_header.SetTitleText("アルバムの部分出力");
  m_header.SetDescText("部分出力したいページを選択してください。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(310) : nullptr);
  m_header.SetHeaderHeight(50);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CPartialOutputDlg::OnOK() {
  if (!CheckPageRange(this, 1, m_pageCount, m_first, m_last, 1136, 1137)) return;
  CDialog::OnOK();
}

CString GetAlbumPreviewPath(const char* albumPath) {
  char drive[8] = {0}, dir[512] = {0}, fname[256] = {0}, ext[256] = {0};
  _splitpath(albumPath ? albumPath : "", drive, dir, fname, ext);
  CString s;
  s.Format("%s%s%s.jpg", drive, dir, fname);
  return s;
}

BEGIN_MESSAGE_MAP(CAlbumPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CAlbumPreview::~CAlbumPreview() { Release(); }

void CAlbumPreview::Release() {
  if (m_cache) {
    if (m_oldBitmap) m_cache->SelectObject(m_oldBitmap);
    delete m_cache;
    m_cache = nullptr;
  }
  delete m_bitmap;
  m_bitmap = nullptr;
  m_oldBitmap = nullptr;
}

void CAlbumPreview::SetAlbumPath(const char* path) {
  m_path = path ? path : "";
  Release();
}

void CAlbumPreview::DrawPreview() {
  CRect client;
  GetClientRect(&client);
  CRect inner = client;
  inner.DeflateRect(1, 1);
  if (inner.IsRectEmpty()) return;
  CClientDC dc(this);
  if (!m_cache || client != m_cachedFor) {
    Release();
    m_cache = new CDC;
    m_bitmap = new CBitmap;
    if (!m_cache->CreateCompatibleDC(&dc) || !m_bitmap->CreateCompatibleBitmap(&dc, inner.Width(), inner.Height())) {
      Release();
      return;  // nothing to show without the memory image
    }
    m_oldBitmap = m_cache->SelectObject(m_bitmap);
    CRect area(0, 0, inner.Width(), inner.Height());
    m_cache->FillSolidRect(area, ::GetSysColor(COLOR_BTNFACE));
    m_showsPicture = FALSE;
    if (!m_path.IsEmpty()) {
      CString preview = GetAlbumPreviewPath(m_path);
      if (GetFileAttributes(preview) != INVALID_FILE_ATTRIBUTES) {
        std::unique_ptr<CTime> albumTime(GetFileLastWriteTime(m_path)), previewTime(GetFileLastWriteTime(preview));
        if (albumTime && previewTime && *previewTime < *albumTime) {
          DeleteFile(preview);  // older than its album: out of date
        } else {
          DibCon con;
          if (con.LoadFile(preview)) {
            LONG w = DibWidth(con.m_pDib), h = labs(DibHeight(con.m_pDib));
            CRect r = FitRectToArea(area, CRect(0, 0, w, h), FALSE, TRUE, TRUE);
            BOOL half = GetAlbumState().halftone;
            m_cache->SetStretchBltMode(half ? HALFTONE : COLORONCOLOR);
            if (half) SetBrushOrgEx(m_cache->m_hDC, 0, 0, nullptr);
            StretchDIBits(m_cache->m_hDC, r.left, r.top, r.Width(), r.Height(), 0, 0, w, h, DibGetBits(con.m_pDib),
                          (const BITMAPINFO*)con.m_pDib, DIB_RGB_COLORS, SRCCOPY);
            m_showsPicture = TRUE;
          }
        }
      }
    }
    if (!m_showsPicture) {
      m_cache->FillSolidRect(area, ::GetSysColor(COLOR_BTNFACE));
      CString text = "プレビュー画像がありません。\nアルバムを開いた後に上書き保存するとプレビューが表示されるようになります。";
      CFont* old = m_cache->SelectObject(GetFont());
      CRect measure = area;
      m_cache->DrawText(text, measure, DT_WORDBREAK | DT_LEFT | DT_CALCRECT);
      CRect place = area;
      place.top = area.Height() / 2 - measure.Height() / 2;
      m_cache->SetBkMode(TRANSPARENT);
      m_cache->DrawText(text, place, DT_WORDBREAK | DT_LEFT);
      if (old) m_cache->SelectObject(old);
    }
    m_cachedFor = client;
  }
  dc.BitBlt(inner.left, inner.top, inner.Width(), inner.Height(), m_cache, 0, 0, SRCCOPY);
}

void CAlbumPreview::OnPaint() {
  CPaintDC dc(this);
  if (!m_path.IsEmpty()) DrawPreview();
}
